// Sorting the voucher's lines list by one column, as text or as numbers,
// with the messages a failed sort shows. The order itself is worked out by
// listsort::arrange (core/ListSort.h).
//
// Columns are numbered as the lists' callers number them: 1 is the first
// column (the serial).
#pragma once

#include "core/ListSort.h"

namespace kv7jr208 {

namespace lines {
class JournalLines;
}

// Sorts the rows of list by column.
// order: 0 ascending, 1 descending, any other value keeps the order the
//   list was last sorted in (ascending for a list never sorted).
// kind 0 (text): by the cells' texts, case-sensitive.
// kind 1 (number): by the cells' numeric values, an empty cell counting as
//   0; afterwards the column is rewritten normalised: column 1 as a plain
//   number ("007" -> "7") with 0 written as empty text, other columns
//   formatted "0.00" (an empty cell becomes "0.00").
// Rows with equal keys keep their relative order; a view's current row and
// selection stay on the same rows.
//
// Returns true when the list was sorted. A numeric value too large for a
// double: the list is sorted by column 1, ascending, as numbers (serial
// order) and "Values in this column is too big to sort." is shown; a text
// that is not a number (or a column the list does not have): the error box
// "ERROR IN SORT ROUTINE:" with the error's number and description, OK only
// and no caption, and the list is left exactly as it was. Both return
// false; nothing is thrown.
bool SortList(lines::JournalLines& list, int column, int order, int kind);

// The sort the list was last given, for its header icons.
ListSortState listSortState(const lines::JournalLines& list);

} // namespace kv7jr208
