// The database procedures the module calls, as functions of the data layer:
// the company's current rate list, the conversion of a document amount into
// a department's currency, and the budget check of an account. Next to them
// the party look-ups that the currency routines build on.
//
// All values are bound; a failing statement throws JournalError.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace kv7jr208::procedures {

// The company's current rates from ExchangeRateDetail as an exchange-rate
// list ("1:2:-1:1.25:"), ordered by currency id, rates as plain decimal
// text. Empty text when the company has no rates.
QString GetExchangeRates(const QSqlDatabase& db, int companyId);

// amountCents, held in the currency of a party, expressed in the currency
// of department departmentId of companyId, using the rates of rateList:
// amount * rate(party currency) / rate(department currency), rounded half
// away from zero to whole cents. A currency missing from the list (or
// listed with rate 0) counts as rate 1.
// partyKind: "d" department, "a" account, "c" customer, "v" vendor (any
// case; "z" takes the company itself). targetKind must be "d".
// nullopt when the party or the department does not exist. A malformed
// rate list throws JournalError (err::TypeMismatch); an unknown kind
// err::BadInput; a result beyond 64 bits err::Overflow.
std::optional<qint64> ConvertEquiAmount(const QSqlDatabase& db, int companyId, int partyId,
                                        const QString& partyKind, int departmentId,
                                        const QString& targetKind, const QString& rateList,
                                        qint64 amountCents);

// 1 when a line of amountCents takes the account past its budget in
// abudget for that company and year; 0 otherwise, and 0 when the account
// has no budget. amountCents is signed: a debit line's amount is positive,
// a credit line's negative. The account's use of the year is its net saved
// amount, debits less credits, on the company's vouchers with that
// FinancialID that are not cancelled. excludeVoucherId (0: none) leaves out
// the saved lines of the voucher being edited, whose lines are the ones
// being checked, so that a saved line committed again is not counted twice.
// A line that does not add to the use (a credit) never exceeds.
int BudgetExceeds(const QSqlDatabase& db, int companyId, int accountId, qint64 amountCents,
                  int financialId, qint64 excludeVoucherId = 0);

// ---- party look-ups
// Party kinds, compared after upper-casing: "Z" the company (the party id
// is the company id), "D" department, "V" vendor, "C" customer, "A" account.
// Any other kind throws JournalError (err::BadInput).

// The party's currency id: nullopt when there is no such party, 0 when the
// party has no currency.
std::optional<int> PartyCurrencyOf(const QSqlDatabase& db, int companyId, const QString& kind,
                                   int partyId);

// The party's currency and its current rate (SellingRate of the party's
// company); nullopt when the party does not exist or its currency has no
// rate row.
struct PartyRate {
    int currencyId = 0;
    QString rate;   // plain decimal text, see RateText
};
std::optional<PartyRate> PartyRateOf(const QSqlDatabase& db, int companyId, const QString& kind,
                                     int partyId);

// A stored rate as plain decimal text without trailing zeros: "1", "1.25",
// "0.00001". The same on both backends (PostgreSQL hands numeric as
// "1.25000000", SQLite as "1.25" or a number). Empty for null.
QString RateText(const QVariant& v);

} // namespace kv7jr208::procedures
