/*
 * Records are queued in m_held, seven values each, and flush writes them with one multi-row INSERT
 * whose prepared statement is cached by row count. The timestamp is added only at flush, so every
 * row of one statement gets the same moment. write flushes once rowsAtOnce records are held. The
 * free write function uses a one-row Writer, which flushes inside its own write.
 */
#include "core/AuditRecord.h"

#include "core/Sql.h"

#include <QDateTime>
#include <algorithm>

namespace kv7jr208::audit {

// A rowsAtOnce of 0 or less is raised to 1, so each record is then written at once.
Writer::Writer(const QSqlDatabase& db, int rowsAtOnce) : m_db(db), m_rowsAtOnce(std::max(1, rowsAtOnce)) {}

void Writer::write(const Who& who, int voucherId, const QString& voucherNo, const QString& action)
{
    m_held << who.companyId << who.userId << who.departmentId << who.interfaceId << voucherId << voucherNo << action;
    if (++m_heldRows >= m_rowsAtOnce)
        flush();
}

void Writer::flush()
{
    if (m_heldRows == 0)
        return;
    // The held records are cleared before the statement runs, so a failing exec leaves none of
    // them queued for a later flush.
    const QVariantList held = std::move(m_held);
    const int rows = m_heldRows;
    m_held.clear();
    m_heldRows = 0;
    auto it = m_inserts.find(rows);
    if (it == m_inserts.end()) {
        QString sql = QStringLiteral("INSERT INTO auseraudit (audittime, companyid, userid, departmentid, interfaceid, "
                                     "voucherid, voucherno, action) VALUES ");
        for (int i = 0; i < rows; ++i)
            sql += i ? QStringLiteral(",(?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?)");
        // A statement is prepared once for each row count, so a final partial batch of 3 rows gets
        // its own statement.
        it = m_inserts.try_emplace(rows, m_db, sql).first;
    }
    // Each record carries the moment it was written.
    const QVariant when = QDateTime::currentDateTime();
    QVariantList binds;
    binds.reserve(qsizetype(rows) * 8);
    // Row r binds the time, then held[r*7] to held[r*7+6]; row 1 takes held[7] to held[13].
    for (int r = 0; r < rows; ++r) {
        binds << when;
        for (int c = 0; c < 7; ++c)
            binds << held[qsizetype(r) * 7 + c];
    }
    it->second.exec(binds);
}

void write(const QSqlDatabase& db, const Who& who, int voucherId, const QString& voucherNo,
           const QString& action)
{
    Writer(db).write(who, voucherId, voucherNo, action);
}

} // namespace kv7jr208::audit
