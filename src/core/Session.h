// The session: the host's login values as copied by clsJournal::show(), the
// working values that the windows hand to each other, and the connection
// the module's routines use. No window lives here.
//
// Everything runs on the user-interface thread, so these are plain values.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kv7jr208 {

inline int GIntCompanyID = 0;
inline int GIntUserID = 0;
inline int GIntFinancialID = 0;
inline int GIntDepartmentID = 0;
inline QDateTime GDtProcessDate;
inline QString GStrMsgboxCaption;

inline QString GStrMasterNewEditFlag;      // "N" new or duplicated, "E" edited
inline QString GStrUserRights;             // right letters of interface 5004
inline QString GStrExchangeRates;          // working exchange-rate list
inline QString GStrSavedExchangeRates;     // the list as last seeded or saved
inline QStringList GArrRateCurrencyIDs;    // last parsed list: currency ids
inline QStringList GArrRateValues;         // last parsed list: rates
inline QString GStrUserDepartments;        // " IN (1,2)" filter text
inline int GIntNoOfPreviousDays = 0;       // register's date window in days
inline bool GBlnLineAdd = false;
inline bool GBlnLineEdit = false;
inline bool GBlnEntryEditable = false;

// The module's connection: the one the open register works on. Without one
// it is an invalid connection, on which every statement fails with a
// reported error instead of crashing.
QSqlDatabase& RegisterConnection();
// Points the module at a connection (the register's own, owned by it), or
// at none with nullptr.
void SetRegisterConnection(QSqlDatabase* db);

// The processing date as a date (a null date-time counts as day zero,
// 30 December 1899).
QDate ProcessDate();

} // namespace kv7jr208
