// Table look-ups bound to a connection: one value, or a combo box's items.
// strTableName and the column expressions are fragments written in our code;
// every value in a condition is a '?' placeholder bound from binds.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QComboBox;

namespace kv7jr208 {

class clsCoreDb {
public:
    QSqlDatabase adocon;
    QString strTableName;

    // The expression's value in the first matching row; an invalid QVariant
    // (null, converts to 0) when no row matches.
    QVariant fnreturnfield(const QString& expression, const QString& condition = QString(),
                           const QVariantList& binds = {});

    // Replaces the combo's items by the matching rows in the order returned
    // (text = description column, data = id column); nothing is selected.
    // condition may end with an "order by" clause.
    void populatecomboorlist(QComboBox* combo, const QString& idColumn, const QString& descColumn,
                             const QString& condition = QString(), const QVariantList& binds = {});
};

} // namespace kv7jr208
