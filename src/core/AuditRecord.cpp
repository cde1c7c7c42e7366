#include "core/AuditRecord.h"

#include "core/Sql.h"

#include <QDateTime>

namespace kv7jr208::audit {

void write(const QSqlDatabase& db, const Who& who, int voucherId, const QString& voucherNo,
           const QString& action)
{
    // Each record carries the moment it was written.
    const QDateTime when = QDateTime::currentDateTime();
    sql::exec(db, QStringLiteral(
        "INSERT INTO auseraudit (audittime, companyid, userid, departmentid, interfaceid, voucherid, "
        "voucherno, action) VALUES (?,?,?,?,?,?,?,?)"),
        {when, who.companyId, who.userId, who.departmentId, who.interfaceId, voucherId, voucherNo, action});
}

} // namespace kv7jr208::audit
