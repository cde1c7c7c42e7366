// The order of a list sorted by one column, as text or as numbers, worked
// out on the column's texts alone. The lines list applies it to its rows;
// the window shows what a failed sort says.
//
// Columns are numbered as the lists' callers number them: 1 is the first
// column.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv7jr208 {

enum ListSortKind { SortAsText = 0, SortAsNumber = 1 };

// The sort a list was last given, kept with the list for its header icons.
struct ListSortState {
    bool sorted = false;   // a sort has completed on this list
    int column = 0;        // 1-based column of the last sort
    int order = 0;         // 0 ascending, 1 descending
};

namespace listsort {

// A cell whose number does not fit a double.
struct TooBig {};

struct Arrangement {
    // positions[i]: the row (before the sort) that goes to place i.
    std::vector<int> positions;
    // A numeric sort rewrites the column normalised, by the row before the
    // sort: column 1 as a plain number ("007" -> "7") with 0 written as
    // empty text, other columns as "0.00" (an empty cell becomes "0.00").
    // Empty for a text sort.
    QStringList rewritten;
    // The order applied: 0 ascending, 1 descending.
    int order = 0;
};

// The order of rows whose cells in `column` (1-based, of columnCount) are
// `cells`.
// order: 0 ascending, 1 descending, any other value keeps previousOrder.
// kind 0 (text): by the texts, case-sensitive; kind 1 (number): by the
// numeric values, an empty cell counting as 0, grouping commas accepted.
// Rows with equal keys keep their relative order.
// Throws TooBig for a value beyond the double range, and JournalError for a
// text that is not a number, an unknown kind or a column the list does not
// have; nothing is worked out then.
Arrangement arrange(const QStringList& cells, int column, int columnCount, int order, int previousOrder, int kind);

} // namespace listsort
} // namespace kv7jr208
