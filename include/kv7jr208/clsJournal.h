// The journal-voucher component: the one class a host program creates.
//
// The host opens the database, writes the login values into the public
// members and calls show(), which runs the journal register modally and
// returns when the user closes it.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#if defined(KV7JR208_LIBRARY_BUILD)
#  define KV7JR208_EXPORT __attribute__((visibility("default")))
#else
#  define KV7JR208_EXPORT
#endif

namespace kv7jr208 {

class KV7JR208_EXPORT clsJournal {
public:
    clsJournal();
    ~clsJournal();

    // The host's open connection to the accounting database.
    QSqlDatabase adocon;
    // Title of every message box the module shows.
    QString strMsgboxCaption;
    int intCompanyID = 0;
    int intuserid = 0;
    int intFinancialID = 0;
    int intdepartmentid = 0;
    // Processing date: default voucher date and start of the register's window.
    QDateTime dtProcessDate;
    // Kept and returned for the host; the module never reads it.
    QString MyProperty;

    // Publishes the login values, opens the register modally and returns
    // when it is closed.
    void show();
};

} // namespace kv7jr208
