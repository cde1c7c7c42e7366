#include "core/AuditRecord.h"

#include "core/Sql.h"

#include <QDateTime>

namespace kv7jr208::audit {

Writer::Writer(const QSqlDatabase& db)
    : m_insert(db, QStringLiteral("INSERT INTO auseraudit (audittime, companyid, userid, departmentid, interfaceid, "
                                  "voucherid, voucherno, action) VALUES (?,?,?,?,?,?,?,?)"))
{
}

void Writer::write(const Who& who, int voucherId, const QString& voucherNo, const QString& action)
{
    // Each record carries the moment it was written.
    const QDateTime when = QDateTime::currentDateTime();
    m_insert.exec({when, who.companyId, who.userId, who.departmentId, who.interfaceId, voucherId, voucherNo, action});
}

void write(const QSqlDatabase& db, const Who& who, int voucherId, const QString& voucherNo,
           const QString& action)
{
    Writer(db).write(who, voucherId, voucherNo, action);
}

} // namespace kv7jr208::audit
