// Sorting a report-view list (a QTreeWidget of top-level rows) by one
// column, as text or as numbers.
//
// Columns are numbered as the lists' callers number them: 1 is the item's
// own text (tree column 0), n > 1 is sub-item n-1 (tree column n-1).
#pragma once

class QTreeWidget;

namespace kv7jr208 {

enum ListSortKind { SortAsText = 0, SortAsNumber = 1 };

// Sorts the rows of list by column.
// order: 0 ascending, 1 descending, any other value keeps the order the
//   list was last sorted in (ascending for a list never sorted).
// kind 0 (text): by the cells' texts, case-sensitive.
// kind 1 (number): by the cells' numeric values, an empty cell counting as
//   0; afterwards the column is rewritten normalised: column 1 as a plain
//   number ("007" -> "7") with 0 written as empty text, other columns
//   formatted "0.00" (an empty cell becomes "0.00").
// Rows with equal keys keep their relative order; the current item and the
// selection stay on the same rows. The list does not repaint while it is
// rearranged, and its visibility is left as it was. Qt's own sorting of the
// list is switched off (it would undo this order on the next change).
//
// Returns true when the list was sorted. A numeric value too large for a
// double: the list is sorted by column 1, ascending, as numbers (serial
// order) and "Values in this column is too big to sort." is shown; a text
// that is not a number (or a column the list does not have): the error box
// "ERROR IN SORT ROUTINE:" with the error's number and description, OK only
// and no caption, and the list is left exactly as it was. Both return
// false; nothing is thrown.
bool SortList(QTreeWidget& list, int column, int order, int kind);

// The sort the list was last given, kept on the list for its header icons.
struct ListSortState {
    bool sorted = false;   // SortList has completed on this list
    int column = 0;        // 1-based column of the last sort
    int order = 0;         // 0 ascending, 1 descending
};
ListSortState listSortState(const QTreeWidget& list);

} // namespace kv7jr208
