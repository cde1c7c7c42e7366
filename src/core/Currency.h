// Exchange-rate lists and the currency routines built on them.
//
// A voucher carries one list of currencies and rates as text: the currency
// ids, each followed by ":", then "-", then the rates in the same order,
// each followed by ":". Currencies 1 and 3 with rates 1 and 74.5 read
// "1:3:-1:74.5:". A blank text means there is no list yet. A rate is the
// value of one unit of the currency in the company's base currency.
//
// The pure functions work on plain values; the routines below them read the
// database through RegisterConnection() for company GIntCompanyID and keep
// the last parsed list in GArrRateCurrencyIDs / GArrRateValues. None of them
// traps errors: a database failure or a malformed list throws JournalError
// to the caller's trap.
#pragma once

#include <QString>
#include <QStringList>

namespace kv7jr208 {

// ---- the list format (pure)

struct RateList {
    QStringList ids;     // currency ids, whole numbers as text
    QStringList rates;   // rates as decimal text, parallel to ids
    bool operator==(const RateList&) const = default;
};

// True for an empty or all-blank text: no list yet.
bool isBlankRateList(const QString& text);

// Splits a list text into its ids and rates (elements trimmed). A blank
// text, and "-", give an empty list; a missing ":" after the last element
// is tolerated. Throws JournalError (err::TypeMismatch) naming the fault
// when the text has no "-" or more than one, an id is not a whole number, a
// rate is not a finite number, or the counts of ids and rates differ.
RateList parseRateList(const QString& text);

// The list text of ids and rates; empty text for an empty list.
QString buildRateList(const RateList& list);

// The rate listed for a currency, the last entry winning when it is listed
// twice; empty text when it is not listed.
QString listedRate(const RateList& list, int currencyId);

// rate(b) / rate(a) from the list; 1 when either rate is missing or 0.
double rateFactor(const RateList& list, int a, int b);

// ---- module routines (register connection, login company)

// The company's current rate list (the rates procedure for GIntCompanyID).
QString CompanyRates();

// The currency id of a party, 0 when there is no such party. kind is one
// of "Z" company (the id is ignored: the login company is meant), "D"
// department, "V" vendor, "C" customer, "A" account, in any case; another
// kind throws JournalError (err::BadInput).
int PartyCurrency(const QString& kind, int partyId);

// list with the party's currency present: parses list (when not blank)
// into the module arrays and, when the party's currency has a rate row,
// appends its id and current rate unless the currency is listed already (a
// listed currency keeps its rate). For kind "Z" the id is the company.
// When the party or its rate row does not exist the result is
// GStrExchangeRates as it stands (not list): the callers store the result
// back into GStrExchangeRates, so the working list is left as it was.
QString MergeRate(const QString& list, const QString& kind, int partyId);

// True when the id is one of GArrRateCurrencyIDs (the last parsed list).
bool CurrencyInList(int currencyId);

// Factor from currency a to currency b by the working list:
// rate(b) / rate(a), 1 when either rate is missing or 0 (so a to a is 1).
// Parses GStrExchangeRates into the module arrays when it is not blank; a
// blank working list gives 1 and leaves the arrays as they were.
double ConversionFactor(int a, int b);

} // namespace kv7jr208
