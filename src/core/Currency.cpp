/*
 * Parses and builds the rate-list text, looks up a currency's rate and derives conversion factors;
 * these pure functions take only plain values. The module routines call the procedures on
 * RegisterConnection() for GIntCompanyID. MergeRate and ConversionFactor also overwrite
 * GArrRateCurrencyIDs and GArrRateValues with the list they parse, and CurrencyInList reads those
 * arrays, so its answer depends on which of them ran last.
 */
#include "core/Currency.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Procedures.h"

#include <algorithm>
#include <cmath>

namespace kv7jr208 {

namespace {

const QString kSource = QStringLiteral("kv7jr208.Currency");

[[noreturn]] void malformed(const QString& description)
{
    // Every format fault is reported as err::TypeMismatch under this file's source name.
    throw JournalError(err::TypeMismatch, kSource, description);
}

// One half of a list text: the elements between the ":", without the empty
// element that follows the closing ":".
QStringList splitHalf(const QString& half)
{
    // "1:3:" splits into "1", "3" and an empty element, which is dropped; "1:3" gives the same two
    // elements, so a missing final ":" is accepted.
    QStringList parts = half.split(QLatin1Char(':'));
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty())
        parts.removeLast();
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

// The rate as a number; 0 when the text is not a number (parseRateList has
// refused such lists before they get here).
double rateValue(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Infinity and NaN also count as 0, which makes rateFactor fall back to 1.
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

bool isBlankRateList(const QString& text)
{
    return text.trimmed().isEmpty();
}

RateList parseRateList(const QString& text)
{
    RateList out;
    if (isBlankRateList(text))
        return out;
    const QString t = text.trimmed();
    // "-" alone splits into two empty halves, giving an empty list with equal counts.
    const QStringList halves = t.split(QLatin1Char('-'));
    if (halves.size() < 2)
        malformed(QStringLiteral("The exchange-rate list \"%1\" has no \"-\" between its currencies and its rates.")
                      .arg(t));
    if (halves.size() > 2)
        malformed(QStringLiteral("The exchange-rate list \"%1\" has more than one \"-\".").arg(t));
    out.ids = splitHalf(halves[0]);
    out.rates = splitHalf(halves[1]);
    for (const QString& id : out.ids) {
        bool ok = false;
        // Only whole numbers pass: "1.5" and "x" are refused.
        id.toInt(&ok);
        if (!ok)
            malformed(QStringLiteral("The currency id \"%1\" in the exchange-rate list \"%2\" is not a whole number.")
                          .arg(id, t));
    }
    for (const QString& rate : out.rates) {
        bool ok = false;
        const double v = rate.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            malformed(QStringLiteral("The rate \"%1\" in the exchange-rate list \"%2\" is not a number.")
                          .arg(rate, t));
    }
    // The counts are compared only after every element has been checked, so a bad element is
    // reported before a count mismatch.
    if (out.ids.size() != out.rates.size())
        malformed(QStringLiteral("The exchange-rate list \"%1\" has %2 currencies but %3 rates.")
                      .arg(t)
                      .arg(out.ids.size())
                      .arg(out.rates.size()));
    return out;
}

QString buildRateList(const RateList& list)
{
    // An empty list gives empty text rather than "-", so it reads back as blank. Ids 1, 3 with
    // rates 1, 74.5 give "1:3:-1:74.5:".
    if (list.ids.isEmpty() && list.rates.isEmpty())
        return QString();
    QString out;
    for (const QString& id : list.ids)
        out += id + QLatin1Char(':');
    out += QLatin1Char('-');
    for (const QString& rate : list.rates)
        out += rate + QLatin1Char(':');
    return out;
}

QString listedRate(const RateList& list, int currencyId)
{
    QString rate;
    const qsizetype n = std::min(list.ids.size(), list.rates.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        // The loop keeps going after a match, so the last entry for a repeated id wins; ok is
        // tested so that unreadable text, which gives 0, never matches currency 0.
        if (list.ids[i].toInt(&ok) == currencyId && ok)
            rate = list.rates[i];
    }
    return rate;
}

double rateFactor(const RateList& list, int a, int b)
{
    const double rateA = rateValue(listedRate(list, a));
    const double rateB = rateValue(listedRate(list, b));
    // A missing or zero rate leaves amounts unconverted rather than dividing by zero.
    if (rateA == 0.0 || rateB == 0.0)
        return 1.0;
    // With rates 1 for currency 1 and 74.5 for currency 3, a=1, b=3 gives 74.5 and a=3, b=1 gives
    // 1/74.5.
    return rateB / rateA;
}

QString CompanyRates()
{
    return procedures::GetExchangeRates(RegisterConnection(), GIntCompanyID);
}

int PartyCurrency(const QString& kind, int partyId)
{
    // The company's own currency is always the login company's.
    const bool company = kind.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0;
    // value_or(0) turns a party with no currency row into 0.
    return procedures::PartyCurrencyOf(RegisterConnection(), GIntCompanyID, kind,
                                       company ? GIntCompanyID : partyId)
        .value_or(0);
}

QString MergeRate(const QString& list, const QString& kind, int partyId)
{
    const bool blank = isBlankRateList(list);
    // A blank list leaves the arrays untouched until a rate row is found.
    if (!blank) {
        const RateList parsed = parseRateList(list);
        GArrRateCurrencyIDs = parsed.ids;
        GArrRateValues = parsed.rates;
    }
    const auto row = procedures::PartyRateOf(RegisterConnection(), GIntCompanyID, kind, partyId);
    if (!row)
        return GStrExchangeRates;
    const QString id = QString::number(row->currencyId);
    if (blank) {
        // From a blank list the result holds only the party's currency: "3:-74.5:".
        GArrRateCurrencyIDs = QStringList{id};
        GArrRateValues = QStringList{row->rate};
    } else if (!CurrencyInList(row->currencyId)) {
        GArrRateCurrencyIDs.append(id);
        GArrRateValues.append(row->rate);
    }
    // From "1:-1:" and a party with currency 3 at 74.5 the result is "1:3:-1:74.5:".
    return buildRateList(RateList{GArrRateCurrencyIDs, GArrRateValues});
}

bool CurrencyInList(int currencyId)
{
    for (const QString& id : GArrRateCurrencyIDs) {
        bool ok = false;
        if (id.trimmed().toInt(&ok) == currencyId && ok)
            return true;
    }
    return false;
}

double ConversionFactor(int a, int b)
{
    if (isBlankRateList(GStrExchangeRates))
        return 1.0;
    const RateList parsed = parseRateList(GStrExchangeRates);
    // The arrays are refreshed so that CurrencyInList afterwards sees the working list.
    GArrRateCurrencyIDs = parsed.ids;
    GArrRateValues = parsed.rates;
    return rateFactor(parsed, a, b);
}

} // namespace kv7jr208
