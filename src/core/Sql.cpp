#include "core/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlRecord>

namespace kv7jr208::sql {

Backend backend(const QSqlDatabase& db)
{
    const QString d = db.driverName();
    if (d.startsWith(QLatin1String("QSQLITE")))
        return Backend::SQLite;
    if (d.startsWith(QLatin1String("QPSQL")))
        return Backend::PostgreSQL;
    return Backend::Other;
}

QString nulRefusal()
{
    return QStringLiteral("A text holds the NUL character, which cannot be stored. Remove it and try again.");
}

void refuseNul(const QVariantList& binds)
{
    for (const QVariant& v : binds) {
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw JournalError(err::BadInput, QStringLiteral("kv7jr208"), nulRefusal());
    }
}

namespace {
// Marks a connection whose server went away; kept on the connection's
// driver, so it lives exactly as long as the connection.
const char* const kLostProperty = "kv7jr208ConnectionLost";

[[noreturn]] void notOpen(const QSqlDatabase& db)
{
    if (connectionLost(db))
        throw JournalError(err::NoConnection, QStringLiteral("kv7jr208.Connection"),
                           QStringLiteral("The connection to the database was lost. "
                                          "Close the journal and open it again."));
    throw JournalError(err::NoConnection, QStringLiteral("kv7jr208.Connection"),
                       QStringLiteral("The database connection is not open."));
}

// What the user is told when the database cannot take a write for a
// reason outside the module: the disk is full, the database cannot be
// written, or another writer holds it past the wait. The drivers' own texts
// ("database or disk is full", "database is locked") say neither that
// nothing was written nor what to do. Empty for any other error.
QString outsideFault(const QSqlDatabase& db, const QSqlError& e)
{
    enum class Fault { None, Full, ReadOnly, Busy };
    Fault fault = Fault::None;
    const QString native = e.nativeErrorCode();
    if (isPostgres(db)) {
        // SQLSTATEs: a lock not had within lock_timeout, a write in a
        // read-only transaction (a standby, or a database set read-only).
        if (native == QLatin1String("55P03"))
            fault = Fault::Busy;
        else if (native == QLatin1String("25006"))
            fault = Fault::ReadOnly;
    } else if (backend(db) == Backend::SQLite) {
        bool ok = false;
        const int code = native.toInt(&ok);
        // The primary result code is the low byte of the extended one.
        switch (ok ? code & 0xff : 0) {
        case 13: fault = Fault::Full; break;      // SQLITE_FULL
        case 8: fault = Fault::ReadOnly; break;   // SQLITE_READONLY
        case 5: fault = Fault::Busy; break;       // SQLITE_BUSY
        default: break;
        }
    }
    switch (fault) {
    case Fault::Full:
        return QStringLiteral("The disk that holds the database is full, so nothing was written. "
                              "Free some space on it and try again.");
    case Fault::ReadOnly:
        return QStringLiteral("The database is read-only (a file, folder or disk that cannot be written, "
                              "or a read-only server), so nothing was written.");
    case Fault::Busy:
        return QStringLiteral("The database is busy: another user or program is writing to it, so "
                              "nothing was written. Try again in a moment.");
    case Fault::None:
        break;
    }
    return QString();
}

} // namespace

bool connectionLost(const QSqlDatabase& db)
{
    const QSqlDriver* d = db.driver();
    return !db.isOpen() && d && d->property(kLostProperty).toBool();
}

void fail(const QSqlDatabase& db, const QSqlError& e, const QString& source, const QString& fallback)
{
    // The connection was open when the statement began: a driver that
    // closes it under the statement has lost its server. So has a
    // PostgreSQL session the server ended (a restart, a terminated
    // backend: SQLSTATE class 57P, "operator intervention", or class 08,
    // a connection exception) even while the driver still calls it open:
    // it is closed here, and every later statement says it is lost.
    const QString state = e.nativeErrorCode();
    if (isPostgres(db) && db.isOpen()
        && (state == QLatin1String("57P01") || state == QLatin1String("57P02")
            || state == QLatin1String("57P03") || state.startsWith(QLatin1String("08")))) {
        QSqlDatabase(db).close();
    }
    if (!db.isOpen()) {
        if (QSqlDriver* d = db.driver())
            d->setProperty(kLostProperty, true);
        notOpen(db);
    }
    QString what = outsideFault(db, e);
    if (what.isEmpty())
        what = e.databaseText().trimmed();
    if (what.isEmpty())
        what = e.driverText().trimmed();
    if (what.isEmpty())
        what = fallback;
    qint64 number = err::Database;
    bool ok = false;
    const qint64 native = e.nativeErrorCode().toLongLong(&ok);
    if (ok && native != 0)
        number = native;
    throw JournalError(number, source, what);
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    refuseNul(binds);
    if (!db.isOpen())
        notOpen(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Statements without values run as they are: PostgreSQL cannot prepare
    // transaction control or schema statements.
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            fail(db, q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        fail(db, q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        fail(db, q.lastError());
    return q;
}

std::optional<QVariant> scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(db, sql, binds);
    std::optional<QVariant> out;
    if (q.next())
        out = q.value(0);
    q.finish();
    return out;
}

int exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(db, sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

Statement::Statement(const QSqlDatabase& db, const QString& sql) : m_db(db), m_sql(sql), m_query(db) {}

int Statement::exec(const QVariantList& binds)
{
    refuseNul(binds);
    if (!m_db.isOpen())
        notOpen(m_db);
    if (!m_prepared) {
        if (!m_query.prepare(m_sql))
            fail(m_db, m_query.lastError());
        m_prepared = true;
    }
    // A prepared statement keeps its values from one run to the next, so a
    // value equal to the one bound before (same type, both null or both
    // not) is left bound: binding through Qt costs more than comparing, and
    // the many rows of one voucher share their company, voucher, side...
    for (int i = 0; i < int(binds.size()); ++i) {
        const QVariant& v = binds[i];
        const QVariant bound = m_query.boundValue(i);
        if (bound.typeId() == v.typeId() && bound.isNull() == v.isNull() && bound == v)
            continue;
        m_query.bindValue(i, v);
    }
    if (!m_query.exec())
        fail(m_db, m_query.lastError());
    const int n = m_query.numRowsAffected();
    m_query.finish();
    return n;
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    if (!db.isOpen())
        return false;
    if (isPostgres(db)) {
        auto v = scalar(db, QStringLiteral(
            "SELECT count(*) FROM information_schema.tables "
            "WHERE table_schema = current_schema() AND lower(table_name) = lower(?)"), {table});
        return v && toInt(*v) > 0;
    }
    auto v = scalar(db, QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = lower(?)"),
        {table});
    return v && toInt(*v) > 0;
}

qint64 toInt(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok ? qint64(d) : 0;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v.toLongLong();
    }
}

QString text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    return v.toString().trimmed();
}

bool flag(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("true");
    }
    return v.toLongLong() != 0;
}

QDate date(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default: {
        const QString s = v.toString().trimmed();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QDateTime::fromString(s, Qt::ISODate).date();
        return d;
    }
    }
}

WriteTransaction::WriteTransaction(const QSqlDatabase& db, int companyId) : m_db(db)
{
    if (isPostgres(m_db)) {
        exec(m_db, QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"));
        m_open = true;
        // Key space 0x4a52 ("JR") keeps our locks apart from other users of
        // advisory locks on the same server.
        try {
            scalar(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(19026, ?)"), {companyId});
        } catch (...) {
            // A constructor that throws gets no destructor: the transaction
            // begun above is ended here when the lock is not had (a lock
            // timeout, a cancelled wait), or the connection would stay in
            // the failed transaction and refuse every later statement.
            rollback();
            throw;
        }
    } else {
        exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        m_open = true;
    }
}

WriteTransaction::~WriteTransaction()
{
    rollback();
}

void WriteTransaction::rollback() noexcept
{
    if (!m_open)
        return;
    m_open = false;
    // On a lost connection this fails too; the server has ended the
    // transaction with the session.
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

void WriteTransaction::commit()
{
    exec(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace kv7jr208::sql
