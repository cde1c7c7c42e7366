// Opening the database named by the user: a SQLite file (PATH or
// sqlite:PATH) or a PostgreSQL server (postgresql://user@host:port/db, the
// password from PGPASSWORD or ~/.pgpass, never from the address).
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kv7jr208::connection {

enum class Mode {
    Existing,   // the database must exist and hold the module's tables
    Create,     // a new database: a SQLite file may not exist yet; no tables checked
};

struct Target {
    bool postgres = false;
    QString path;          // SQLite file
    QString host, user, dbname;
    int port = 5432;
};

// Parses a database argument. Returns false with a message when it is not
// a path or a postgresql:// address.
bool parse(const QString& spec, Target& out, QString& error);

// Opens the database under connectionName. On failure returns an invalid
// QSqlDatabase, removes the connection and sets error to one clear line.
// Nothing is created or changed on failure.
QSqlDatabase open(const QString& spec, const QString& connectionName, Mode mode, QString& error);

// Applies the settings every connection of ours runs with (SQLite: WAL,
// busy timeout, foreign keys).
void configure(const QSqlDatabase& db);

// A readable name of the target for messages (no password, ever).
QString describe(const Target& t);

} // namespace kv7jr208::connection
