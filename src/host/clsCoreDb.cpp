/*
 * Builds SELECT statements against strTableName on the adocon connection and returns either one
 * value or rows loaded into a combo box. Both methods pass the caller's condition through
 * whereClause, so a plain condition and an ORDER BY-only condition are handled the same way.
 */
#include "host/clsCoreDb.h"

#include "core/Sql.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSqlQuery>

namespace kv7jr208 {

namespace {
QString whereClause(const QString& condition)
{
    const QString c = condition.trimmed();
    // An empty or all-blank condition adds nothing, so every row of the table is read.
    if (c.isEmpty())
        return QString();
    // A condition made only of an ORDER BY needs no WHERE.
    if (c.startsWith(QLatin1String("order by"), Qt::CaseInsensitive))
        return QLatin1Char(' ') + c;
    // Example: "status = ?" becomes " WHERE status = ?"; "a = ? order by b" does not start with
    // the ORDER BY, so it also gets the WHERE.
    return QStringLiteral(" WHERE ") + c;
}
} // namespace

QVariant clsCoreDb::fnreturnfield(const QString& expression, const QString& condition,
                                  const QVariantList& binds)
{
    const QString q = QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM ")
                      + strTableName + whereClause(condition);
    auto v = sql::scalar(adocon, q, binds);
    // When the scalar helper gives no value, the caller gets an invalid QVariant.
    if (!v)
        return QVariant();
    return *v;
}

void clsCoreDb::populatecomboorlist(QComboBox* combo, const QString& idColumn,
                                    const QString& descColumn, const QString& condition,
                                    const QVariantList& binds)
{
    const QString text = QStringLiteral("SELECT ") + idColumn + QStringLiteral(", ") + descColumn
                         + QStringLiteral(" FROM ") + strTableName + whereClause(condition);
    QSqlQuery q = sql::run(adocon, text, binds);
    QList<QPair<QString, QVariant>> items;
    while (q.next())
        items.append({sql::text(q.value(1)), q.value(0)});
    // All rows are copied out and the query finished before the combo is touched.
    q.finish();
    {
        // The blocker keeps clear, addItem and setCurrentIndex from raising the combo's signals
        // while the list is only half built.
        const QSignalBlocker block(combo);
        combo->clear();
        for (const auto& it : items)
            combo->addItem(it.first, it.second);
        combo->setCurrentIndex(-1);
    }
}

} // namespace kv7jr208
