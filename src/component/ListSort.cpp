/*
 * Wraps JournalLines::sortBy so that a failed sort never throws: SortList hands the call to
 * sortTrapped, which turns each exception into a message box and a false result. listSortState
 * passes the list's own sort state through unchanged.
 */
#include "component/ListSort.h"

#include "component/basJournal.h"
#include "core/JournalError.h"
#include "core/voucher/JournalLines.h"

namespace kv7jr208 {

namespace {

// restoringSerials is true only on the inner call that puts rows back in serial order, so a second
// TooBig returns false quietly instead of recursing again.
bool sortTrapped(lines::JournalLines& list, int column, int order, int kind, bool restoringSerials)
{
    try {
        list.sortBy(column, order, kind);
        return true;
    } catch (const listsort::TooBig&) {
        // Put the rows back into serial order before telling the user; a
        // serial column that is itself too big is left as it stands.
        if (!restoringSerials) {
            // Re-sorts by column 1, ascending, as numbers.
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
        // A std::exception carries no error number, so err::BadInput's number is shown in its
        // place.
        MsgBox(QStringLiteral("ERROR IN SORT ROUTINE:") + QLatin1Char('\n') + QString::number(err::BadInput)
                   + QLatin1Char('\t') + QString::fromLocal8Bit(e.what()),
               QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, QStringLiteral(""));
        return false;
    }
}

} // namespace

bool SortList(lines::JournalLines& list, int column, int order, int kind)
{
    return sortTrapped(list, column, order, kind, false);
}

ListSortState listSortState(const lines::JournalLines& list)
{
    return list.sortState();
}

} // namespace kv7jr208
