#include "core/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstring>
#include <unordered_map>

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
        // read-only transaction (a standby, or a database set read-only),
        // the server's disk full.
        if (native == QLatin1String("55P03"))
            fault = Fault::Busy;
        else if (native == QLatin1String("25006"))
            fault = Fault::ReadOnly;
        else if (native == QLatin1String("53100"))
            fault = Fault::Full;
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

namespace {
// A query ready to run: forward-only, numbers at high precision so amounts
// arrive as exact decimal text.
void setUp(QSqlQuery& q)
{
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

// The statements run with values through scalar() and exec(), prepared
// once per connection and kept for its life. A PostgreSQL statement
// prepared through Qt costs three round trips to the server (PREPARE,
// EXECUTE, DEALLOCATE) where a kept one costs one; SQLite is spared
// parsing and planning the statement again. The cache hangs on the
// connection's driver, so it goes with the connection: the driver's
// destruction ends the kept queries after the connection itself, and
// the queries then leave the server alone. A connection opened again
// on the same driver has another native handle: the statements prepared
// on the old one are dropped then. At most kKept statements are kept, the
// least recently used going first, so statements built from changing
// texts cannot make it grow without end.
class StatementCache : public QObject {
public:
    static constexpr int kKept = 64;

    static StatementCache& of(const QSqlDatabase& db)
    {
        QSqlDriver* driver = db.driver();
        auto* cache = driver->findChild<StatementCache*>(QString(), Qt::FindDirectChildrenOnly);
        if (!cache)
            cache = new StatementCache(driver);
        const void* handle = nativeHandle(db);
        if (handle != cache->m_handle) {
            cache->clear();
            cache->m_handle = handle;
        }
        return *cache;
    }

    void clear()
    {
        m_kept.clear();
        m_session = 0;
    }

    // The PostgreSQL server process of the session, as a write transaction
    // reads it: a new one means the connection was opened again (its
    // native handle may well sit at the old address), and the statements
    // kept are gone from the server.
    void session(qint64 serverProcess)
    {
        if (m_session != 0 && m_session != serverProcess)
            m_kept.clear();
        m_session = serverProcess;
    }

    // The prepared query of sql, prepared now when it is not kept; throws
    // through fail() when the database refuses to prepare it (nothing is
    // kept then).
    QSqlQuery& query(const QSqlDatabase& db, const QString& sql)
    {
        const auto found = m_kept.find(sql);
        // A SQLite statement is finalised by the driver when the connection
        // closes; the query then holds none and is prepared again.
        if (found != m_kept.end() && (isPostgres(db) || statementHandle(found->second.query)))
        {
            found->second.used = ++m_clock;
            return found->second.query;
        }
        if (found != m_kept.end())
            m_kept.erase(found);
        QSqlQuery q(db);
        setUp(q);
        if (!q.prepare(sql))
            fail(db, q.lastError());
        if (m_kept.size() >= size_t(kKept)) {
            auto oldest = m_kept.begin();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it->second.used < oldest->second.used)
                    oldest = it;
            m_kept.erase(oldest);
        }
        Kept& k = m_kept.emplace(sql, Kept{std::move(q), ++m_clock}).first->second;
        return k.query;
    }

private:
    explicit StatementCache(QSqlDriver* driver) : QObject(driver) {}

    // A native handle held in a variant (sqlite3*, PGconn*, sqlite3_stmt*)
    // as an address; null when there is none.
    static const void* address(const QVariant& h)
    {
        const void* out = nullptr;
        if (h.isValid() && h.metaType().sizeOf() == int(sizeof(void*)))
            std::memcpy(&out, h.constData(), sizeof(void*));
        return out;
    }
    // The native connection behind the driver: another one when the
    // connection was opened again (unless it took the old one's address).
    static const void* nativeHandle(const QSqlDatabase& db) { return address(db.driver()->handle()); }
    static const void* statementHandle(const QSqlQuery& q) { return q.result() ? address(q.result()->handle()) : nullptr; }

    struct Kept {
        QSqlQuery query;
        quint64 used;
    };
    std::unordered_map<QString, Kept> m_kept;
    const void* m_handle = nullptr;
    qint64 m_session = 0;
    quint64 m_clock = 0;
};

// Binds values to a prepared query that keeps those of its last run: a
// value equal to the one bound before (same type, both null or both not)
// is left bound, as binding through Qt costs more than comparing and the
// runs of one statement share many of their values (company, voucher,
// side...).
void bindChanged(QSqlQuery& q, const QVariantList& binds)
{
    for (int i = 0; i < int(binds.size()); ++i) {
        const QVariant& v = binds[i];
        const QVariant bound = q.boundValue(i);
        // (An invalid value is bound every time: it is also what a value
        // never bound reads as.)
        if (bound.isValid() && bound.typeId() == v.typeId() && bound.isNull() == v.isNull() && bound == v)
            continue;
        q.bindValue(i, v);
    }
}

// Runs sql with binds on its kept prepared query and hands the active query
// to read; the query is finished afterwards, also when read throws.
template <typename Read>
auto runKept(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, Read read)
{
    refuseNul(binds);
    if (!db.isOpen())
        notOpen(db);
    StatementCache& cache = StatementCache::of(db);
    const auto runOnce = [&]() -> QSqlQuery& {
        QSqlQuery& q = cache.query(db, sql);
        bindChanged(q, binds);
        q.exec();
        return q;
    };
    QSqlQuery* q = &runOnce();
    // A statement the PostgreSQL server does not know (SQLSTATE 26000):
    // the session is another one than the statements were prepared in.
    // They are all dropped, and this one is prepared and run again; inside
    // a transaction the first attempt has ended it, so the second fails and
    // its error is the one reported (nothing was written).
    if (!q->isActive() && isPostgres(db) && q->lastError().nativeErrorCode() == QLatin1String("26000")) {
        cache.clear();
        q = &runOnce();
    }
    if (!q->isActive())
        fail(db, q->lastError());
    struct Finish {
        QSqlQuery& q;
        ~Finish() { q.finish(); }
    } finish{*q};
    return read(*q);
}
} // namespace

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    refuseNul(binds);
    if (!db.isOpen())
        notOpen(db);
    QSqlQuery q(db);
    setUp(q);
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

namespace {
// Runs sql and hands the active query to read: with values on the kept
// statement, without as it is (statements without values are transaction
// control and schema statements, which PostgreSQL cannot prepare). The
// query is finished before returning.
template <typename Read>
auto runRead(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, Read read)
{
    if (!binds.isEmpty())
        return runKept(db, sql, binds, read);
    QSqlQuery q = run(db, sql);
    const auto out = read(q);
    q.finish();
    return out;
}
} // namespace

std::optional<QVariant> scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    return runRead(db, sql, binds, [](QSqlQuery& q) {
        std::optional<QVariant> out;
        if (q.next())
            out = q.value(0);
        return out;
    });
}

std::optional<QVariantList> firstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                                     int columns)
{
    std::vector<QVariantList> out = rows(db, sql, binds, columns, 1);
    if (out.empty())
        return std::nullopt;
    return std::move(out.front());
}

std::vector<QVariantList> rows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, int columns,
                               int limit)
{
    return runRead(db, sql, binds, [columns, limit](QSqlQuery& q) {
        std::vector<QVariantList> out;
        while ((limit <= 0 || int(out.size()) < limit) && q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            out.push_back(std::move(row));
        }
        return out;
    });
}

void read(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
          const std::function<void(QSqlQuery&)>& read)
{
    runRead(db, sql, binds, [&read](QSqlQuery& q) {
        read(q);
        return true;
    });
}

int exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    return runRead(db, sql, binds, [](QSqlQuery& q) { return q.numRowsAffected(); });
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
    bindChanged(m_query, binds);
    if (!m_query.exec())
        fail(m_db, m_query.lastError());
    const int n = m_query.numRowsAffected();
    m_query.finish();
    return n;
}

void refreshStatistics(const QSqlDatabase& db)
{
    if (isPostgres(db))
        run(db, QStringLiteral("ANALYZE"));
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
        if (!m_db.isOpen())
            notOpen(m_db);
        m_open = true;
        // The transaction and its lock in one round trip to the server: the
        // two statements go as one text, so the company (an int, written
        // out here) is its only value. Key space 0x4a52 ("JR") keeps our
        // locks apart from other users of advisory locks on the same
        // server. The server process of the session comes back with the
        // lock and tells the kept statements whether they are still there.
        try {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED; "
                                       "SELECT pg_advisory_xact_lock(19026, %1), pg_backend_pid()")
                            .arg(companyId))
                || !q.nextResult() || !q.next())
                fail(m_db, q.lastError());
            const qint64 serverProcess = q.value(1).toLongLong();
            q.finish();
            StatementCache::of(m_db).session(serverProcess);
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
