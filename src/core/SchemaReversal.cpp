// The link between a voucher and the voucher that reverses it: a table of
// the module's own, so the original voucher's row is never changed by its
// reversal. Written with IF NOT EXISTS, so the same statements serve a new
// database (schema::create) and one made before reversals existed.
#include "core/Schema.h"

#include "core/Sql.h"

namespace kv7jr208::schema {

QStringList reversalLinkStatements(bool postgres)
{
    Q_UNUSED(postgres);  // the same text on both backends
    return {
        // One row per reversing voucher: which voucher of the company it
        // reverses. A voucher reversed again after its reversal was
        // cancelled has several rows, only one of them live.
        QStringLiteral("CREATE TABLE IF NOT EXISTS journalreversal ("
                       "companyid integer NOT NULL, "
                       "reversalid integer NOT NULL, "
                       "originalid integer NOT NULL, "
                       "PRIMARY KEY (companyid, reversalid))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_journalreversal_original "
                       "ON journalreversal (companyid, originalid)"),
    };
}

void createReversalLinks(const QSqlDatabase& db)
{
    for (const QString& s : reversalLinkStatements(sql::isPostgres(db)))
        sql::exec(db, s);
}

} // namespace kv7jr208::schema
