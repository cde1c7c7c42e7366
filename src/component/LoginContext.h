// Module-wide state: the host's login values as copied by clsJournal::show()
// and the working values that the windows hand to each other.
//
// Everything runs on the user-interface thread, so these are plain values.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kv7jr208 {

class clsAuditTrail;
class clsFormTheme;
class FrmMaster;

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

inline clsAuditTrail* GObjAuditTrail = nullptr;
inline clsFormTheme* GObjFormTheme = nullptr;

// The register window of the running module. Module routines reach the
// database through its connection.
inline QPointer<FrmMaster> GFrmMaster;

// The register's connection (the module routines' connection).
QSqlDatabase& RegisterConnection();

// The processing date as a date (a null date-time counts as day zero,
// 30 December 1899).
QDate ProcessDate();

} // namespace kv7jr208
