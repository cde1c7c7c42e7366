/*
 * Puts the module-wide session globals into a known state for a test. resetSession sets each one
 * to zero, blank, false or null. logIn calls it first and then copies in the Login's fields, so
 * the globals a Login does not carry (rate arrays, user departments, previous days) stay at their
 * start values.
 */
#include "Login.h"

#include "core/Session.h"

using namespace kv7jr208;

namespace testsupport {

void resetSession()
{
    GIntCompanyID = 0;
    GIntUserID = 0;
    GIntFinancialID = 0;
    GIntDepartmentID = 0;
    GDtProcessDate = QDateTime();
    GStrMsgboxCaption.clear();
    GStrMasterNewEditFlag.clear();
    GStrUserRights.clear();
    GStrExchangeRates.clear();
    GStrSavedExchangeRates.clear();
    GArrRateCurrencyIDs.clear();
    GArrRateValues.clear();
    GStrUserDepartments.clear();
    GIntNoOfPreviousDays = 0;
    GBlnLineAdd = false;
    GBlnLineEdit = false;
    GBlnEntryEditable = false;
}

void logIn(const Login& login)
{
    resetSession();
    GIntCompanyID = login.company;
    GIntUserID = login.user;
    GIntFinancialID = login.financial;
    GIntDepartmentID = login.department;
    // A null processDate leaves GDtProcessDate as the null QDateTime that resetSession set, and a
    // valid one becomes midnight of that day.
    if (login.processDate.isValid())
        GDtProcessDate = QDateTime(login.processDate, QTime(0, 0));
    GStrMsgboxCaption = login.caption;
    GStrUserRights = login.rights;
    GStrMasterNewEditFlag = login.newEditFlag;
    GStrExchangeRates = login.rates;
    GStrSavedExchangeRates = login.savedRates;
    GBlnLineAdd = login.lineAdd;
    GBlnLineEdit = login.lineEdit;
    GBlnEntryEditable = login.entryEditable;
}

} // namespace testsupport
