/*
 * Turns the line editor's amount texts into cents, balance captions and navigation button states.
 * balanceText sums whole lists through leadingCents, while LineTally keeps the same sums
 * incrementally as rows are added and removed. Both render through one shared helper, so the two
 * always produce the same caption for the same lines. Committed amounts and displayed texts go
 * through the money module's parse and format instead of the lenient leading read.
 */
#include "core/voucher/LineFigures.h"

#include "core/Money.h"

namespace kv7jr208::lines {

qint64 leadingCents(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int decimals = 0;      // decimals read so far (only the first three count)
    qint64 fraction = 0;   // the first three decimals as a number
    bool point = false;
    for (; i < n; ++i) {
        const QChar ch = text[i];
        if (ch.isDigit()) {
            const int d = ch.digitValue();
            if (!point) {
                // Beyond the largest amount the field can hold the text is
                // no amount of this module; stop reading rather than overflow.
                if (whole > money::kMaxCents / 10)
                    break;
                whole = whole * 10 + d;
            } else if (decimals < 3) {
                fraction = fraction * 10 + d;
                ++decimals;
            }
        } else if (ch == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Pads the fraction to thousandths: "12.5" has fraction 5, padded to 500.
    while (decimals < 3) {
        fraction *= 10;
        ++decimals;
    }
    // Trace "12.345": 1200 + 34 + 1 = 1235. The sign is applied after rounding, so negatives round
    // away from zero too.
    const qint64 cents = whole * 100 + fraction / 10 + (fraction % 10 >= 5 ? 1 : 0);
    return negative ? -cents : cents;
}

namespace {
BalanceText balanceOfSums(qint64 debit, qint64 credit)
{
    const qint64 difference = debit - credit;
    if (difference > 0)
        return {QStringLiteral("Dr Balance :"), money::format(difference)};
    if (difference < 0)
        return {QStringLiteral("Cr Balance :"), money::format(-difference)};
    return {QStringLiteral("Balance :"), QStringLiteral("0.00")};
}
} // namespace

BalanceText balanceText(const QStringList& debits, const QStringList& credits)
{
    // Only when both lists are empty is the label left empty; lists of blank texts give "Balance
    // :".
    if (debits.isEmpty() && credits.isEmpty())
        return {QString(), QStringLiteral("0.00")};
    qint64 debit = 0, credit = 0;
    for (const QString& d : debits)
        debit += leadingCents(d);
    for (const QString& c : credits)
        credit += leadingCents(c);
    return balanceOfSums(debit, credit);
}

void LineTally::clear()
{
    m_debit = m_credit = 0;
    m_rows = 0;
    m_heads.clear();
}

void LineTally::add(const QString& head, const QString& debit, const QString& credit)
{
    m_debit += leadingCents(debit);
    m_credit += leadingCents(credit);
    ++m_rows;
    // operator[] inserts a head at 0 before incrementing, so the first line of an account counts
    // 1.
    ++m_heads[head];
}

void LineTally::remove(const QString& head, const QString& debit, const QString& credit)
{
    m_debit -= leadingCents(debit);
    m_credit -= leadingCents(credit);
    --m_rows;
    auto it = m_heads.find(head);
    // remove must be given the same texts that add received, or the sums drift. An unknown head
    // leaves the map alone, but the sums and row count still drop.
    if (it != m_heads.end() && --it.value() <= 0)
        m_heads.erase(it);
}

BalanceText LineTally::balance() const
{
    // Mirrors balanceText's empty case so both agree.
    if (m_rows == 0)
        return {QString(), QStringLiteral("0.00")};
    return balanceOfSums(m_debit, m_credit);
}

NavigationState navigationState(int index, int count)
{
    // Checked before the last-row test, so a single row (count 1) enables Next and Last.
    if (index == 1)
        return {false, false, true, true};
    if (index == count)
        return {true, true, false, false};
    return {true, true, true, true};
}

std::optional<qint64> lineAmountCents(const QString& text)
{
    const auto cents = money::parse(text);
    // Zero and negative amounts are refused like unparsable text.
    if (!cents || *cents <= 0)
        return std::nullopt;
    return cents;
}

bool withinTwoDecimals(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // "12.345" has three digits after the point, giving false; "12." and "12" give true.
    return point < 0 || t.size() - point - 1 <= 2;
}

QString amountText(const QString& text)
{
    if (const auto cents = money::parse(text))
        return money::format(*cents);
    return text;
}

QString amountTip(const QString& text)
{
    if (const auto cents = money::parse(text))
        return money::formatGrouped(*cents);
    return text;
}

} // namespace kv7jr208::lines
