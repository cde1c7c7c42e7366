#include "component/ListSort.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "component/basJournal.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLocale>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kv7jr208 {

namespace {

// Where the list keeps its last sort (0-based key column, 0/1 order).
constexpr char kSortOrder[] = "SortOrder";
constexpr char kSortKey[] = "SortKey";
constexpr char kSorted[] = "Sorted";

const QString kSource = QStringLiteral("kv7jr208.ListSort");

// A cell whose number does not fit a double.
struct TooBig {};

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

// Sorts and rewrites the list; throws before anything is changed when a
// cell cannot be read.
void arrange(QTreeWidget& list, int column, int order, int kind)
{
    if (kind != SortAsText && kind != SortAsNumber)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Unknown sort kind %1: 0 sorts as text, 1 as numbers.").arg(kind));
    if (column < 1 || column > std::max(list.columnCount(), 1))
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("The list has no column %1.").arg(column));
    const int col = column - 1;
    const int count = list.topLevelItemCount();
    const bool numeric = kind == SortAsNumber;

    // Read every key first: a bad cell stops the sort with the list untouched.
    struct Row {
        QTreeWidgetItem* item;
        QString text;
        double number;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        const QString t = item->text(col);
        rows.push_back({item, t, numeric ? cellNumber(t, i + 1, column) : 0.0});
    }

    int effectiveOrder = order;
    if (order != 0 && order != 1)
        effectiveOrder = list.property(kSortOrder).toInt() == 1 ? 1 : 0;
    const bool descending = effectiveOrder == 1;

    std::vector<int> positions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        positions[size_t(i)] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const Row& x = rows[size_t(descending ? b : a)];
        const Row& y = rows[size_t(descending ? a : b)];
        if (numeric)
            return x.number < y.number;
        return x.text.compare(y.text, Qt::CaseSensitive) < 0;
    });

    // Rearrange without repainting or telling listeners about the rows
    // leaving and coming back; the same rows stay current and selected.
    const bool updates = list.updatesEnabled();
    list.setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(&list);
        // Qt's own sorting must stay off (it would undo this order); turning
        // it off also makes the headers unclickable, which they must not be.
        const bool clickable = list.header()->sectionsClickable();
        list.setSortingEnabled(false);
        list.header()->setSectionsClickable(clickable);
        QTreeWidgetItem* current = list.currentItem();
        std::vector<bool> selected(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            selected[size_t(i)] = rows[size_t(i)].item->isSelected();

        QList<QTreeWidgetItem*> ordered;
        ordered.reserve(count);
        for (int p : positions)
            ordered.append(rows[size_t(p)].item);
        if (count > 0) {
            list.invisibleRootItem()->takeChildren();
            list.addTopLevelItems(ordered);
        }

        if (QItemSelectionModel* sm = list.selectionModel(); sm && count > 0) {
            QAbstractItemModel* model = list.model();
            const int lastColumn = std::max(model->columnCount() - 1, 0);
            QItemSelection selection;
            for (int r = 0; r < count;) {
                if (!selected[size_t(positions[size_t(r)])]) {
                    ++r;
                    continue;
                }
                int end = r;
                while (end + 1 < count && selected[size_t(positions[size_t(end + 1)])])
                    ++end;
                selection.select(model->index(r, 0), model->index(end, lastColumn));
                r = end + 1;
            }
            if (current) {
                const int r = list.indexOfTopLevelItem(current);
                if (r >= 0)
                    sm->setCurrentIndex(model->index(r, 0), QItemSelectionModel::NoUpdate);
            }
            sm->select(selection, QItemSelectionModel::ClearAndSelect);
        }

        if (numeric) {
            for (const Row& row : rows)
                row.item->setText(col, numberText(row.text, row.number, column == 1));
        }
    }
    list.setUpdatesEnabled(updates);

    list.setProperty(kSortOrder, effectiveOrder);
    list.setProperty(kSortKey, col);
    list.setProperty(kSorted, true);
}

bool sortTrapped(QTreeWidget& list, int column, int order, int kind, bool restoringSerials)
{
    try {
        arrange(list, column, order, kind);
        return true;
    } catch (const TooBig&) {
        // Put the rows back into serial order before telling the user; a
        // serial column that is itself too big is left as it stands.
        if (!restoringSerials) {
            sortTrapped(list, 1, 0, SortAsNumber, true);
            MsgBox(QStringLiteral("Values in this column is too big to sort."), QMessageBox::Ok,
                   QMessageBox::Information);
        }
        return false;
    } catch (const JournalError& e) {
        MsgBox(QStringLiteral("ERROR IN SORT ROUTINE:") + QLatin1Char('\n') + QString::number(e.number)
                   + QLatin1Char('\t') + e.description,
               QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, QStringLiteral(""));
        return false;
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("ERROR IN SORT ROUTINE:") + QLatin1Char('\n') + QString::number(err::BadInput)
                   + QLatin1Char('\t') + QString::fromLocal8Bit(e.what()),
               QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, QStringLiteral(""));
        return false;
    }
}

} // namespace

bool SortList(QTreeWidget& list, int column, int order, int kind)
{
    return sortTrapped(list, column, order, kind, false);
}

ListSortState listSortState(const QTreeWidget& list)
{
    ListSortState s;
    s.sorted = list.property(kSorted).toBool();
    s.column = list.property(kSortKey).toInt() + 1;
    s.order = list.property(kSortOrder).toInt() == 1 ? 1 : 0;
    if (!s.sorted)
        s.column = 0;
    return s;
}

} // namespace kv7jr208
