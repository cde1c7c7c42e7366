// A journal voucher as plain values: what the entry window holds of one
// voucher (its header and its lines), read from the window's controls into
// a draft that the save checks judge and the store writes. No widget here.
#pragma once

#include "core/VoucherStore.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace kv7jr208::voucher {

using store::Reference;

// How the entry window was opened (GStrMasterNewEditFlag): a new or
// duplicated voucher ("N"), an existing voucher edited ("E"), or neither
// (any other flag: no check of the new or the edited voucher applies).
enum class Opened { New, Edited, Other };
Opened openedAs(const QString& newEditFlag);

// One line of the voucher, as a row of the lines list holds it.
struct Line {
    int serial = 0;
    qint64 accountId = 0;
    QString accountHead;
    QString description;
    qint64 debitCents = 0;   // 0 on a credit line
    qint64 creditCents = 0;  // 0 on a debit line
    qint64 payrollLinkId = 0;  // 0: no payroll link
};

struct Voucher {
    Opened opened = Opened::New;
    qint64 id = 0;  // the edited voucher's id; 0 for a new one
    QString number;
    int companyId = 0;
    // The financial year the voucher is stored in (a new voucher's number
    // prefix follows it); the save checks give the year of the date.
    int financialId = 0;
    QDate date;
    std::optional<int> departmentId;  // nullopt: no department chosen
    Reference reference = Reference::None;
    std::optional<qint64> referenceId;  // the chosen document; nullopt: none chosen
    QString remarks;
    // The rate list and the factors drawn from it (see store::Voucher).
    QString exchangeRates;
    double exchangeRate = 1;
    double depExRates = 1;
    bool confirmed = false;
    std::vector<Line> lines;  // in the order they are stored
};

// The store's record of the voucher: each line on its side (a line with a
// debit is a debit line, any other a credit line) with its amount, the
// document only for a voucher of a reference kind. Throws JournalError
// when no department is chosen.
store::Voucher storeRecord(const Voucher& v);

} // namespace kv7jr208::voucher
