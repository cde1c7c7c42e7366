// Amounts as whole cents, so that sums of thousands of lines stay exact.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace kv7jr208::money {

// Largest amount a line may hold: 18 digits before the point are accepted
// by the key filter, but the stored column has 16; beyond that is refused.
constexpr qint64 kMaxCents = 9999999999999999LL;  // 99,999,999,999,999.99

// Parses "1234.5", " 12 ", "-3.25", "1,234.50" (grouping commas allowed) into
// cents, rounding half away from zero past the second decimal. nullopt for
// anything that is not a plain number or is beyond kMaxCents.
std::optional<qint64> parse(const QString& text);

// A stored amount (exact decimal text from PostgreSQL, a number from SQLite).
qint64 fromVariant(const QVariant& v);

// "1234.50": two decimals, no grouping.
QString format(qint64 cents);
// "1,234.50": grouped, for tool tips.
QString formatGrouped(qint64 cents);

// The value to bind for an amount column (exact decimal text).
QVariant toBind(qint64 cents);

} // namespace kv7jr208::money
