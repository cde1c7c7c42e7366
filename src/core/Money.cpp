/*
 * Converts between amount texts and whole cents. parse is the strict reader, fromVariant falls
 * back to doubles for stored values it refuses, and format, formatGrouped and toBind write cents
 * back as two-decimal text.
 */
#include "core/Money.h"

#include <cmath>

namespace kv7jr208::money {

std::optional<qint64> parse(const QString& input)
{
    QString t = input.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    // A single leading sign is taken off and applied only at the end, so rounding works on the
    // magnitude and is half away from zero for negatives too.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    const int point = int(t.indexOf(QLatin1Char('.')));
    QString intPart = point >= 0 ? t.left(point) : t;
    const QString decPart = point >= 0 ? t.mid(point + 1) : QString();
    if (intPart.contains(QLatin1Char(','))) {
        // Grouping commas must stand every three digits.
        const QStringList groups = intPart.split(QLatin1Char(','));
        for (int i = 0; i < groups.size(); ++i) {
            // The first group may have one to three digits and every later group exactly three:
            // "1,234" passes, "12,34" and ",123" fail.
            if ((i == 0 && (groups[i].isEmpty() || groups[i].size() > 3)) || (i > 0 && groups[i].size() != 3))
                return std::nullopt;
        }
        intPart.remove(QLatin1Char(','));
    }
    // "." alone is refused; ".5" has an empty integer part and gives 50.
    if (intPart.isEmpty() && decPart.isEmpty())
        return std::nullopt;
    for (QChar c : intPart)
        if (!c.isDigit())
            return std::nullopt;
    for (QChar c : decPart)
        if (!c.isDigit())
            return std::nullopt;
    // Leading zeros carry nothing; more than 16 integer digits is too big.
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    if (intPart.size() > 16)
        return std::nullopt;
    qint64 cents = intPart.isEmpty() ? 0 : intPart.toLongLong() * 100;
    // The decimals are padded or cut to two: "5" gives "50". For "2.675", "67" is kept and the
    // third decimal '5' adds one cent, giving 268.
    const QString two = (decPart + QStringLiteral("00")).left(2);
    cents += two.toLongLong();
    if (decPart.size() > 2 && decPart[2] >= QLatin1Char('5'))
        cents += 1;
    if (cents > kMaxCents)
        return std::nullopt;
    return negative ? -cents : cents;
}

qint64 fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        if (auto c = parse(v.toString()))
            return *c;
        // Texts parse refuses, such as exponent forms, go through a double and are rounded to the
        // nearest cent.
        return qint64(std::llround(v.toString().toDouble() * 100.0));
    }
    return qint64(std::llround(v.toDouble() * 100.0));
}

QString format(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 a = negative ? quint64(-cents) : quint64(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString formatGrouped(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 a = negative ? quint64(-cents) : quint64(cents);
    QString whole = QString::number(a / 100);
    // Commas are inserted from the right every three digits: "1234567" becomes "1,234,567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QVariant toBind(qint64 cents)
{
    return format(cents);
}

} // namespace kv7jr208::money
