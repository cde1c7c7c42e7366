// The data model: tables, keys, indexes and views, on SQLite and PostgreSQL.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kv7jr208::schema {

// Creates every table, index and view in one transaction. Throws
// JournalError (and leaves nothing behind) when a statement fails.
void create(const QSqlDatabase& db);

// True when the database holds the module's tables.
bool present(const QSqlDatabase& db);

// The statements create() runs, for the given backend.
QStringList statements(bool postgres);

// The table linking a voucher to the voucher that reverses it, and its
// index (CREATE ... IF NOT EXISTS, so running them again changes nothing).
// statements() ends with them; a database made before reversals existed
// gets them from createReversalLinks, which runs them on db in whatever
// transaction the caller holds.
QStringList reversalLinkStatements(bool postgres);
void createReversalLinks(const QSqlDatabase& db);

} // namespace kv7jr208::schema
