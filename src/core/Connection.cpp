/*
 * Turns the user's database argument into a Target, then opens it either as a SQLite file or on a
 * PostgreSQL server. open runs parse, the file or driver checks, the connection, the journal-table
 * check and configure, and stops at the first failure. Each failure goes through failWith, which
 * closes and removes the named connection and leaves one line in error. describe gives the
 * target's name for messages without any password.
 */
#include "core/Connection.h"

#include "core/Schema.h"
#include "core/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <unistd.h>

namespace kv7jr208::connection {

bool parse(const QString& spec, Target& out, QString& error)
{
    // Resets out first, so fields from an earlier call never carry over.
    out = Target();
    const QString s = spec.trimmed();
    if (s.isEmpty()) {
        error = QStringLiteral("No database given.");
        return false;
    }
    // Only these two prefixes choose PostgreSQL; any other text is taken as a file path.
    if (s.startsWith(QLatin1String("postgresql://")) || s.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(s, QUrl::StrictMode);
        // StrictMode refuses loosely formed addresses; the message shows the address with any
        // password removed.
        if (!url.isValid() || url.host().isEmpty()) {
            error = QStringLiteral("The address \"%1\" is not of the form postgresql://user@host:port/dbname.")
                        .arg(QUrl(s).toDisplayString(QUrl::RemovePassword));
            return false;
        }
        // An address holding a password is refused outright rather than used.
        if (!url.password().isEmpty()) {
            error = QStringLiteral("Do not put the password in the database address; "
                                   "set PGPASSWORD or use ~/.pgpass.");
            return false;
        }
        out.postgres = true;
        out.host = url.host();
        // With no port in the address, 5432 is used.
        out.port = url.port(5432);
        out.user = url.userName();
        // The path "/books" gives the database name "books"; a bare host with no path leaves it
        // empty and is refused below.
        out.dbname = url.path().mid(1);
        if (out.dbname.isEmpty()) {
            error = QStringLiteral("The address %1 names no database.").arg(describe(out));
            return false;
        }
        return true;
    }
    QString path = s;
    // "sqlite:" alone leaves an empty path and is refused as giving no file.
    if (path.startsWith(QLatin1String("sqlite:")))
        path = path.mid(7);
    if (path.isEmpty()) {
        error = QStringLiteral("No database file given.");
        return false;
    }
    // A relative path becomes absolute against the working directory and is cleaned, so
    // "a/../b.db" names b.db in that directory.
    out.path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return true;
}

QString describe(const Target& t)
{
    if (!t.postgres)
        return t.path;
    return QStringLiteral("postgresql://%1%2:%3/%4")
        .arg(t.user.isEmpty() ? QString() : t.user + QLatin1Char('@'), t.host)
        .arg(t.port).arg(t.dbname);
}

void configure(const QSqlDatabase& db)
{
    if (sql::isPostgres(db)) {
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
        return;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.finish();
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    q.exec(QStringLiteral("PRAGMA busy_timeout = 30000"));
}

namespace {

bool isSqliteFile(const QString& path)
{
    // A file that cannot be opened for reading is not taken as SQLite.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return true;  // an empty file is an empty SQLite database
    const QByteArray head = f.read(16);
    // The first 16 bytes must match the SQLite header text including its closing NUL; a shorter
    // file reads fewer bytes and fails.
    return head == QByteArray("SQLite format 3\0", 16);
}

// Driver errors may run over several lines; only the first is kept, so the caller's message stays
// one line.
QString firstLine(const QString& s)
{
    QString t = s.trimmed();
    const int nl = t.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        t = t.left(nl).trimmed();
    return t;
}

} // namespace

QSqlDatabase open(const QString& spec, const QString& connectionName, Mode mode, QString& error)
{
    Target t;
    if (!parse(spec, t, error))
        return QSqlDatabase();

    QSqlDatabase db;
    // The handle is dropped before removeDatabase so no copy of the connection stays in use here;
    // the returned invalid database lets each check return failWith(...) directly.
    auto failWith = [&](const QString& message) {
        error = message;
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        if (QSqlDatabase::contains(connectionName))
            QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    };

    if (!t.postgres) {
        const QFileInfo fi(t.path);
        if (!fi.dir().exists())
            return failWith(QStringLiteral("The folder %1 does not exist.")
                                .arg(QDir::toNativeSeparators(fi.dir().path())));
        if (fi.exists() && fi.isDir())
            return failWith(QStringLiteral("%1 is a folder, not a database file.")
                                .arg(QDir::toNativeSeparators(t.path)));
        // In Create mode a missing file is allowed; SQLite creates it when it is opened.
        if (!fi.exists() && mode == Mode::Existing)
            return failWith(QStringLiteral("The database %1 does not exist. Create it with: journal init --db %1 --demo")
                                .arg(QDir::toNativeSeparators(t.path)));
        if (fi.exists() && !isSqliteFile(t.path))
            return failWith(QStringLiteral("%1 is not a journal database (it is not an SQLite file).")
                                .arg(QDir::toNativeSeparators(t.path)));
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return failWith(QStringLiteral("The SQLite driver of Qt is not installed (package libqt6sql6-sqlite)."));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(t.path);
        // Waits up to 30 seconds for another program's lock, as busy_timeout in configure does.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open())
            return failWith(QStringLiteral("Cannot open %1: %2")
                                .arg(QDir::toNativeSeparators(t.path), firstLine(db.lastError().text())));
        // Check before configuring: WAL mode would rewrite a foreign file's header.
        bool has = false;
        try {
            has = schema::present(db);
        } catch (const JournalError& e) {
            // A database in WAL mode is read through its -shm file beside
            // it: in a folder that cannot be written (a read-only disk),
            // with no other program holding it open, it cannot be read at
            // all. That is no foreign file.
            if (::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0)
                return failWith(QStringLiteral("Cannot open %1: its folder cannot be written, and the "
                                               "journal keeps its working files (-wal, -shm) beside the "
                                               "database.")
                                    .arg(QDir::toNativeSeparators(t.path)));
            return failWith(QStringLiteral("%1 is not a journal database: %2")
                                .arg(QDir::toNativeSeparators(t.path), e.description));
        }
        // Create mode skips this check, so a new file without tables opens.
        if (mode == Mode::Existing && !has)
            return failWith(QStringLiteral("%1 has no journal tables. Create them with: journal init --db %1")
                                .arg(QDir::toNativeSeparators(t.path)));
        // Configuring comes only after the file is known to be a journal database or is opened in
        // Create mode, which the earlier comment gives the reason for.
        configure(db);
        return db;
    }

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return failWith(QStringLiteral("The PostgreSQL driver of Qt is not installed (package libqt6sql6-psql)."));
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(t.host);
    db.setPort(t.port);
    db.setDatabaseName(t.dbname);
    if (!t.user.isEmpty())
        db.setUserName(t.user);
    // An unreachable server fails after 10 seconds instead of waiting on.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
        return failWith(QStringLiteral("Cannot connect to %1: %2")
                            .arg(describe(t), firstLine(db.lastError().databaseText().isEmpty()
                                                            ? db.lastError().text()
                                                            : db.lastError().databaseText())));
    // Configured before the table check, unlike SQLite: this setting changes nothing in the
    // database.
    configure(db);
    bool has = false;
    try {
        has = schema::present(db);
    } catch (const JournalError& e) {
        return failWith(QStringLiteral("Cannot read %1: %2").arg(describe(t), e.description));
    }
    if (mode == Mode::Existing && !has)
        return failWith(QStringLiteral("%1 has no journal tables. Create them with: journal init --db %1")
                            .arg(describe(t)));
    return db;
}

} // namespace kv7jr208::connection
