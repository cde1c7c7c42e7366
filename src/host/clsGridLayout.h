// Per-user column widths of a grid: restored when the grid is set up and
// saved whenever the user resizes a column.
#pragma once

#include <QSqlDatabase>

class QTableView;

namespace kv7jr208 {

class clsGridLayout {
public:
    // Applies the user's saved widths to the grid and starts saving the
    // user's later resizes. Hidden columns (width 0) stay hidden. Returns
    // true; the connection is kept as it is.
    bool fnGridSettings(int userId, int companyId, QTableView* grid, QSqlDatabase& db, bool apply);

    // Stores one column's width for the user (insert or update).
    static void saveWidth(const QSqlDatabase& db, int userId, int companyId, const QString& gridName,
                          int column, int width);
};

} // namespace kv7jr208
