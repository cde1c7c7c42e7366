/*
 * Reads the company's rate list, a party's currency and rate, converts amounts between currencies,
 * and checks budgets. ConvertEquiAmount parses the rate list first, then looks up the party's and
 * the department's currencies through PartyCurrencyOf. partyTable maps the kind to a table, and
 * scaleAmount does the exact decimal scaling. Texts from RateText are plain decimals, which
 * exactDecimal can read exactly.
 */
#include "core/Procedures.h"

#include "core/Currency.h"
#include "core/JournalError.h"
#include "core/Money.h"
#include "core/Sql.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace kv7jr208::procedures {

namespace {

const QString kSource = QStringLiteral("kv7jr208.Procedures");

// Where each party kind keeps its currency. The company is its own party:
// its row is found by CompanyID alone.
struct PartyTable {
    const char* table;
    const char* currencyColumn;
    const char* idColumn;
    bool companyScoped;   // the row also carries the company to filter on
};

// Comparison is after upper-casing, so "d" and "D" are the same kind.
PartyTable partyTable(const QString& kind)
{
    const QString k = kind.toUpper();
    if (k == QLatin1String("Z"))
        return {"acompanymaster", "CurrencyID", "CompanyID", false};
    if (k == QLatin1String("D"))
        return {"adepartmentmaster", "depcurrencyid", "DepartmentID", true};
    if (k == QLatin1String("V"))
        return {"avendormaster", "currencyid", "vendorID", true};
    if (k == QLatin1String("C"))
        return {"acustomermaster", "currencyid", "customerID", true};
    if (k == QLatin1String("A"))
        return {"AACCOUNTMASTER", "currencyid", "AccountID", true};
    throw JournalError(err::BadInput, kSource,
                       QStringLiteral("Unknown party kind \"%1\": expected Z, D, V, C or A.").arg(kind));
}

// A decimal number held exactly: digits * 10^-scale.
struct Decimal {
    __int128 digits = 0;
    int scale = 0;
};

// Plain decimal text ("12", "1.25", ".5", "+3.") as an exact decimal;
// nullopt for anything else (exponents, signs inside, too many digits).
std::optional<Decimal> exactDecimal(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    Decimal d;
    bool point = false;
    int significant = 0;
    bool anyDigit = false;
    for (QChar c : t) {
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        anyDigit = true;
        // Leading zeros are not counted. Thirty significant digits keep the value well inside
        // __int128.
        if (d.digits != 0 || c != QLatin1Char('0'))
            ++significant;
        if (significant > 30)
            return std::nullopt;
        // The digits are accumulated as one integer, and the scale counts the digits after the
        // point: "1.25" gives digits 125 and scale 2.
        d.digits = d.digits * 10 + (c.unicode() - '0');
        if (point)
            ++d.scale;
    }
    // A text with no digit at all, such as "", "+" or ".", is refused.
    if (!anyDigit)
        return std::nullopt;
    if (negative)
        d.digits = -d.digits;
    return d;
}

bool mulChecked(__int128 a, __int128 b, __int128& out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

bool pow10Checked(int n, __int128& out)
{
    out = 1;
    for (int i = 0; i < n; ++i)
        if (!mulChecked(out, 10, out))
            return false;
    return true;
}

// round(amount * numerator / denominator) half away from zero, exactly when
// the rates are plain decimals that fit, else in long double.
qint64 scaleAmount(qint64 amount, const QString& numerator, const QString& denominator)
{
    const auto n = exactDecimal(numerator);
    const auto d = exactDecimal(denominator);
    // The exact path takes only positive rates; zero, negative or unreadable rates use the long
    // double path below.
    if (n && d && n->digits > 0 && d->digits > 0) {
        __int128 p10n = 0, p10d = 0, num = 0, den = 0;
        // amount·n/d becomes (amount·nd·10^ds)/(dd·10^ns). For 1000 cents, "1.25" and "0.5": num =
        // 1000·125·10 = 1,250,000 and den = 5·100 = 500, so q = 2500 cents.
        if (pow10Checked(d->scale, p10d) && pow10Checked(n->scale, p10n)
            && mulChecked(amount, n->digits, num) && mulChecked(num, p10d, num)
            && mulChecked(d->digits, p10n, den)) {
            __int128 q = num / den;
            const __int128 r = num % den;
            // Division truncates toward zero, and den is positive here. A remainder of at least
            // half of den moves q one step away from zero, in the direction of num's sign.
            const __int128 twice = (r < 0 ? -r : r) * 2;
            if (twice >= den)
                q += num < 0 ? -1 : 1;
            if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
                throw JournalError(err::Overflow, kSource,
                                   QStringLiteral("The converted amount is too large."));
            return qint64(q);
        }
    }
    // Reached when a rate is not plain decimal text or an exact product would overflow 128 bits.
    const long double v = static_cast<long double>(amount) * numerator.toDouble() / denominator.toDouble();
    // 9.2e18 stays just below the qint64 limit, so llroundl cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18L)
        throw JournalError(err::Overflow, kSource, QStringLiteral("The converted amount is too large."));
    return qint64(std::llroundl(v));
}

// A rate usable as a divisor: the listed text, or "1" when the currency is
// not listed or listed as 0.
QString usableRate(const RateList& list, int currencyId)
{
    const QString r = listedRate(list, currencyId);
    bool ok = false;
    const double v = r.toDouble(&ok);
    // The rate is tested as a number, so "0.00" and unreadable text both give "1".
    return ok && v != 0.0 ? r : QStringLiteral("1");
}

} // namespace

QString RateText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // Numbers held as numbers are written directly, integers whole and doubles in their shortest
    // round-trip form.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    // Text that exactDecimal refuses is rewritten through a double when it parses. Otherwise it is
    // returned trimmed, as it came.
    if (!exactDecimal(s)) {
        // Exponent forms and the like: write the number plainly.
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? QString::number(d, 'f', QLocale::FloatingPointShortest) : s;
    }
    QString t = s;
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    QString whole = point >= 0 ? t.left(point) : t;
    QString fraction = point >= 0 ? t.mid(point + 1) : QString();
    // Leading zeros of the whole part and trailing zeros of the fraction are dropped: "001.2500"
    // gives "1.25", ".5" gives "0.5", and "-0.000" gives "0" with no sign.
    while (whole.size() > 1 && whole[0] == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString GetExchangeRates(const QSqlDatabase& db, int companyId)
{
    QSqlQuery q = sql::run(db, QStringLiteral(
        "SELECT CurrencyID, SellingRate FROM ExchangeRateDetail WHERE CompanyID = ? ORDER BY CurrencyID"),
        {companyId});
    RateList list;
    while (q.next()) {
        // Ids and rates are appended in the same row order, so the i-th id pairs with the i-th
        // rate.
        list.ids << QString::number(sql::toInt(q.value(0)));
        list.rates << RateText(q.value(1));
    }
    q.finish();
    return buildRateList(list);
}

std::optional<int> PartyCurrencyOf(const QSqlDatabase& db, int companyId, const QString& kind, int partyId)
{
    const PartyTable p = partyTable(kind);
    // Table and column names come only from partyTable's fixed strings; the id values are bound.
    QString text = QStringLiteral("SELECT p.%1 FROM %2 p WHERE p.%3 = ?")
                       .arg(QLatin1String(p.currencyColumn), QLatin1String(p.table), QLatin1String(p.idColumn));
    QVariantList binds{partyId};
    // The company kind is found by its CompanyID alone; every other kind also filters on the
    // company.
    if (p.companyScoped) {
        text += QStringLiteral(" AND p.CompanyID = ?");
        binds << companyId;
    }
    const auto v = sql::scalar(db, text, binds);
    if (!v)
        return std::nullopt;
    return int(sql::toInt(*v));
}

std::optional<PartyRate> PartyRateOf(const QSqlDatabase& db, int companyId, const QString& kind, int partyId)
{
    const PartyTable p = partyTable(kind);
    // %1 appears twice, once as the selected currency and once in the join. The rate is taken from
    // the party's own company.
    QString text = QStringLiteral(
        "SELECT p.%1, r.SellingRate FROM %2 p JOIN ExchangeRateDetail r "
        "ON r.CompanyID = p.CompanyID AND r.CurrencyID = p.%1 WHERE p.%3 = ?")
                       .arg(QLatin1String(p.currencyColumn), QLatin1String(p.table), QLatin1String(p.idColumn));
    QVariantList binds{partyId};
    if (p.companyScoped) {
        text += QStringLiteral(" AND p.CompanyID = ?");
        binds << companyId;
    }
    QSqlQuery q = sql::run(db, text, binds);
    std::optional<PartyRate> out;
    // Only the first row is read; with no row, or no matching rate row, the result stays empty.
    if (q.next())
        out = PartyRate{int(sql::toInt(q.value(0))), RateText(q.value(1))};
    q.finish();
    return out;
}

std::optional<qint64> ConvertEquiAmount(const QSqlDatabase& db, int companyId, int partyId,
                                        const QString& partyKind, int departmentId,
                                        const QString& targetKind, const QString& rateList,
                                        qint64 amountCents)
{
    // The target kind is checked before the list is parsed or the database is read.
    if (targetKind.compare(QLatin1String("d"), Qt::CaseInsensitive) != 0)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Unknown target kind \"%1\": amounts convert into a department's "
                                          "currency (\"d\").").arg(targetKind));
    // Refuse a bad list before touching the database.
    const RateList rates = parseRateList(rateList);
    const auto partyCurrency = PartyCurrencyOf(db, companyId, partyKind, partyId);
    if (!partyCurrency)
        return std::nullopt;
    const auto departmentCurrency = PartyCurrencyOf(db, companyId, QStringLiteral("D"), departmentId);
    if (!departmentCurrency)
        return std::nullopt;
    // When both currencies are the same, the amount comes back untouched, with no rate applied and
    // no rounding.
    if (*partyCurrency == *departmentCurrency)
        return amountCents;
    // Party rate "1.25" and department rate "0.5" turn 1000 cents into 2500.
    return scaleAmount(amountCents, usableRate(rates, *partyCurrency), usableRate(rates, *departmentCurrency));
}

int BudgetExceeds(const QSqlDatabase& db, int companyId, int accountId, qint64 amountCents, int financialId,
                  qint64 excludeVoucherId)
{
    // A zero or credit amount returns at once, without any query.
    if (amountCents <= 0)
        return 0;
    const auto budget = sql::scalar(db, QStringLiteral(
        "SELECT amount FROM abudget WHERE companyid = ? AND financialid = ? AND accountid = ?"),
        {companyId, financialId, accountId});
    if (!budget || budget->isNull())
        return 0;
    // Debits less credits, summed as whole cents so that the total is exact
    // on both backends.
    const auto used = sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN d.JournalTransCredit = 0 THEN 1 ELSE -1 END"
        " * CAST(ROUND(d.Amount * 100) AS bigint)), 0) "
        "FROM JournalTransDetails d JOIN JournalTransHeader h "
        "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
        "WHERE h.CompanyID = ? AND h.FinancialID = ? AND h.Cancelled = 0 AND d.AccountID = ? "
        "AND h.JournalTransID <> ?"),
        {companyId, financialId, accountId, excludeVoucherId});
    // Only a total strictly above the budget exceeds it. With a budget of 100.00 and 60.00 used, a
    // line of 40.00 gives 1 only if it is 40.01 or more.
    const qint64 total = (used ? sql::toInt(*used) : 0) + amountCents;
    return total > money::fromVariant(*budget) ? 1 : 0;
}

} // namespace kv7jr208::procedures
