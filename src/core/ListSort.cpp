#include "core/ListSort.h"

#include "core/JournalError.h"
#include "core/Money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kv7jr208::listsort {

namespace {

const QString kSource = QStringLiteral("kv7jr208.ListSort");

// The numeric value of a cell: empty counts as 0; grouping commas are
// accepted. Throws TooBig beyond the double range and JournalError for a
// text that is not a number.
double cellNumber(const QString& text, int row, int column)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (std::isinf(v))
        throw TooBig{};
    if (!ok || std::isnan(v))
        throw JournalError(err::TypeMismatch, kSource,
                           QStringLiteral("Type mismatch: \"%1\" in row %2, column %3 is not a number.")
                               .arg(t)
                               .arg(row)
                               .arg(column));
    return v;
}

// The normalised text a numeric sort writes back into a cell.
QString numberText(const QString& original, double value, bool firstColumn)
{
    if (firstColumn)
        return value == 0.0 ? QString() : QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Amount texts are rounded as decimals (half away from zero, "2.675"
    // gives "2.68"), not through the nearest double.
    if (const auto cents = money::parse(original.trimmed().isEmpty() ? QStringLiteral("0") : original))
        return money::format(*cents);
    return QString::number(value, 'f', 2);
}

} // namespace

Arrangement arrange(const QStringList& cells, int column, int columnCount, int order, int previousOrder, int kind)
{
    if (kind != SortAsText && kind != SortAsNumber)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Unknown sort kind %1: 0 sorts as text, 1 as numbers.").arg(kind));
    if (column < 1 || column > std::max(columnCount, 1))
        throw JournalError(err::BadInput, kSource, QStringLiteral("The list has no column %1.").arg(column));
    const int count = int(cells.size());
    const bool numeric = kind == SortAsNumber;

    // Every key is read first: a bad cell stops the sort before anything
    // is worked out.
    std::vector<double> numbers;
    if (numeric) {
        numbers.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            numbers.push_back(cellNumber(cells[i], i + 1, column));
    }

    Arrangement a;
    a.order = (order == 0 || order == 1) ? order : (previousOrder == 1 ? 1 : 0);
    const bool descending = a.order == 1;
    a.positions.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        a.positions[size_t(i)] = i;
    std::stable_sort(a.positions.begin(), a.positions.end(), [&](int x, int y) {
        if (descending)
            std::swap(x, y);
        if (numeric)
            return numbers[size_t(x)] < numbers[size_t(y)];
        return cells[x].compare(cells[y], Qt::CaseSensitive) < 0;
    });
    if (numeric) {
        a.rewritten.reserve(count);
        for (int i = 0; i < count; ++i)
            a.rewritten << numberText(cells[i], numbers[size_t(i)], column == 1);
    }
    return a;
}

} // namespace kv7jr208::listsort
