/*
 * Builds the journal register's SQL with positional binds: the list of voucher headers (three
 * flags shown as Yes/No), the start date of its date window, and a one-row form of a list query.
 * Each `?` in `sql` is matched by position to an entry of `binds`, so anything appended to the
 * text must append its value in the same order.
 */
#include "register/RegisterQuery.h"

namespace kv7jr208 {

namespace {
const char* const kColumns =
    "SELECT h.JournalTransID, h.JournalNo, h.JournalTransDate, "
    "CASE h.Cancelled WHEN 1 THEN 'Yes' ELSE 'No' END AS cancelled, "
    "CASE h.Posted WHEN 1 THEN 'Yes' ELSE 'No' END AS posted, "
    "CASE h.Confirmed WHEN 1 THEN 'Yes' ELSE 'No' END AS Confirmed "
    "FROM JournalTransHeader h ";
}

BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate)
{
    BoundQuery q;
    q.sql = QString::fromLatin1(kColumns) + QStringLiteral("WHERE ");
    // A departmentId of 0 leaves out the department condition. With 5, binds are [5, companyId,
    // financialId, fromDate]; with 0 they are [companyId, financialId, fromDate].
    if (departmentId != 0) {
        q.sql += QStringLiteral("h.DepartmentID = ? AND ");
        q.binds << departmentId;
    }
    q.sql += QStringLiteral("h.CompanyID = ? AND h.FinancialID = ? AND h.JournalTransDate >= ? "
                            "ORDER BY h.JournalTransID");
    q.binds << companyId << financialId << fromDate;
    return q;
}

QDate registerWindowStart(const QDate& processDate, int previousDays)
{
    // Widened before negating. previousDays 30 moves back 30 days; a negative count moves forward.
    return processDate.addDays(-qint64(previousDays));
}

BoundQuery singleRowQuery(const BoundQuery& list, const QString& conditionColumn, const QVariant& value)
{
    BoundQuery q = list;
    // The first "order by" in any letter case is cut, so the new condition lands inside the WHERE
    // clause. The copied binds keep their order, and the new value goes last to match the `?`
    // appended at the end.
    const int order = q.sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    if (order >= 0)
        q.sql = q.sql.left(order);
    q.sql = q.sql.trimmed();
    q.sql += q.sql.contains(QLatin1String("where"), Qt::CaseInsensitive) ? QStringLiteral(" AND ")
                                                                        : QStringLiteral(" WHERE ");
    q.sql += conditionColumn + QStringLiteral(" = ?");
    q.binds << value;
    return q;
}

} // namespace kv7jr208
