/*
 * Restores and records per-user column widths of a QTableView in the agridlayout table, keyed by
 * user, company, grid object name and column index. fnGridSettings can apply the stored widths,
 * then hooks the header once so that later resizes are written back through saveWidth.
 * HeaderDragWatcher supplies the press state that the hook checks.
 */
#include "host/clsGridLayout.h"

#include "host/ErrorTrap.h"
#include "core/Sql.h"

#include <QEvent>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>

namespace kv7jr208 {

namespace {
// Tells whether a mouse button is held on the header, i.e. the user is
// dragging a column border.
class HeaderDragWatcher : public QObject {
public:
    explicit HeaderDragWatcher(QObject* parent) : QObject(parent) {}
    bool dragging = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            dragging = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            dragging = false;
        // The event always goes on to the header unchanged; the watcher only records the button
        // state.
        return QObject::eventFilter(o, e);
    }
};
} // namespace

void clsGridLayout::saveWidth(const QSqlDatabase& db, int userId, int companyId, const QString& gridName,
                              int column, int width)
{
    // An upsert: one row per user, company, grid and column, so saving a column again overwrites
    // its width.
    sql::exec(db, QStringLiteral(
        "INSERT INTO agridlayout (userid, companyid, gridname, colindex, width) VALUES (?,?,?,?,?) "
        "ON CONFLICT (userid, companyid, gridname, colindex) DO UPDATE SET width = excluded.width"),
        {userId, companyId, gridName, column, width});
}

bool clsGridLayout::fnGridSettings(int userId, int companyId, QTableView* grid, QSqlDatabase& db, bool apply)
{
    if (!grid)
        return true;
    QHeaderView* header = grid->horizontalHeader();
    const QString name = grid->objectName();
    if (apply) {
        QList<QPair<int, int>> widths;
        for (const QVariantList& row : sql::rows(db, QStringLiteral(
                 "SELECT colindex, width FROM agridlayout WHERE userid = ? AND companyid = ? AND gridname = ?"),
                 {userId, companyId, name}, 2))
            widths.append({int(sql::toInt(row.at(0))), int(sql::toInt(row.at(1)))});
        for (const auto& [col, width] : widths) {
            // Stored columns outside the header, hidden sections and non-positive widths are
            // skipped.
            if (col < 0 || col >= header->count() || header->isSectionHidden(col) || width <= 0)
                continue;
            if (grid->columnWidth(col) == 0)
                continue;  // a hidden column stays hidden
            grid->setColumnWidth(col, width);
        }
    }
    // Save what the user resizes by hand (a drag on the header), not the
    // widths the code sets.
    if (!grid->property("_layoutHooked").toBool()) {
        // The property marks the grid hooked, so a second call does not add another watcher and
        // connection, which would save each resize twice.
        grid->setProperty("_layoutHooked", true);
        auto* watcher = new HeaderDragWatcher(header);
        header->viewport()->installEventFilter(watcher);
        // With the grid as context, the connection ends when the grid is destroyed; db and the
        // keys are captured by value at hook time.
        QObject::connect(header, &QHeaderView::sectionResized, grid,
                         [watcher, db, userId, companyId, name](int col, int, int newSize) {
                             // setColumnWidth in the apply step also raises sectionResized;
                             // dragging is false then, so widths set by code are not saved back.
                             if (newSize <= 0 || !watcher->dragging)
                                 return;
                             Trap(QStringLiteral("FrmMaster"), QStringLiteral("GrdMaster_ColResize"), [&] {
                                 saveWidth(db, userId, companyId, name, col, newSize);
                             });
                         });
    }
    // The result is true on every path, including a null grid.
    return true;
}

} // namespace kv7jr208
