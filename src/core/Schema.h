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

// The register's indexes (CREATE INDEX IF NOT EXISTS), part of what
// create() runs; running them again on a database that has them changes
// nothing, so they also bring an older database up to date.
QStringList registerIndexes(bool postgres);

// The statements create() runs, for the given backend.
QStringList statements(bool postgres);

} // namespace kv7jr208::schema
