// The user-auditing record: which user of which company and department did
// what ("O" opened, "N" new, "E" edited, "D" deleted, "V" deleted when
// posted, "C" posting cancelled) to which voucher, on which screen.
#pragma once

#include "core/Sql.h"

#include <QSqlDatabase>
#include <QString>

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

// The same records through one prepared statement, for the many vouchers
// of one transaction (the file import).
class Writer {
public:
    explicit Writer(const QSqlDatabase& db);
    void write(const Who& who, int voucherId, const QString& voucherNo, const QString& action);

private:
    sql::Statement m_insert;
};

} // namespace kv7jr208::audit
