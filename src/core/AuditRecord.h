// The user-auditing record: which user of which company and department did
// what ("O" opened, "N" new, "E" edited, "D" deleted, "V" deleted when
// posted, "C" posting cancelled) to which voucher, on which screen.
#pragma once

#include "core/Sql.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <map>

namespace kv7jr208::audit {

// The login values every record of the screen carries.
struct Who {
    int companyId = 0;
    int userId = 0;
    int departmentId = 0;
    int interfaceId = 0;
};

// Writes one record stamped with the present moment. Throws JournalError
// when it cannot be written, so that a change that cannot be audited is
// rolled back with the write transaction it was made in.
void write(const QSqlDatabase& db, const Who& who, int voucherId, const QString& voucherNo,
           const QString& action);

// The same records through prepared statements, for the many vouchers of
// one transaction (the file import). With rowsAtOnce above 1 the records
// are held and written that many to a statement, each stamped with the
// moment its statement runs; the caller flushes what is left before
// committing (records not flushed are dropped with the writer, as the
// transaction is then rolled back).
class Writer {
public:
    explicit Writer(const QSqlDatabase& db, int rowsAtOnce = 1);
    void write(const Who& who, int voucherId, const QString& voucherNo, const QString& action);
    // Writes the held records. Throws JournalError.
    void flush();

private:
    QSqlDatabase m_db;
    int m_rowsAtOnce;
    std::map<int, sql::Statement> m_inserts;  // by rows
    QVariantList m_held;                      // seven values a record, the moment left out
    int m_heldRows = 0;
};

} // namespace kv7jr208::audit
