// Statement helpers over QSqlDatabase. Every value reaches SQL as a bound
// parameter; the SQL text holds only fixed fragments written in our code.
// A failing statement throws JournalError with the driver's message and
// native error code (fail() below, the one place that converts a
// QSqlError), so the caller's trap reports it.
#pragma once

#include "core/JournalError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace kv7jr208::sql {

enum class Backend { SQLite, PostgreSQL, Other };
Backend backend(const QSqlDatabase& db);
inline bool isPostgres(const QSqlDatabase& db) { return backend(db) == Backend::PostgreSQL; }

// Message used wherever a text holding the NUL character is refused.
QString nulRefusal();
// Throws JournalError when any text value holds NUL.
void refuseNul(const QVariantList& binds);

// True when the connection was open and broke under a statement (the
// server went away): it stays closed, and every statement on it fails at
// once with the message that says so.
bool connectionLost(const QSqlDatabase& db);

// Throws the module's error for a statement the database refused; every
// statement error is converted here. The text is the database's own
// message, else the driver's, else `fallback`; the number is the native
// error code (SQLite's extended result code, PostgreSQL's SQLSTATE such as
// 23505 when it is all digits), err::Database when there is none; the
// source names what ran the statement. A full disk, a read-only database
// and another writer holding the database past the wait are told in plain
// words (nothing was written, what to do), with the native code kept as the
// number. A connection that closed under the
// statement has lost its server: it is marked lost and reported as such.
[[noreturn]] void fail(const QSqlDatabase& db, const QSqlError& error,
                       const QString& source = QStringLiteral("kv7jr208.Database"),
                       const QString& fallback = QStringLiteral("The statement failed."));

// Prepares and runs sql with binds; returns the active query (forward-only,
// numbers at high precision so amounts arrive as exact decimal text).
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// The first column of the first row, or nullopt when there is no row. The
// query is finished before returning.
std::optional<QVariant> scalar(const QSqlDatabase& db, const QString& sql,
                               const QVariantList& binds = {});
// The first `columns` columns of the first row, or nullopt when there is
// no row; finished before returning, as scalar.
std::optional<QVariantList> firstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                                     int columns);
// The first `columns` columns of each row, at most limit rows (all when
// limit is 0); finished before returning, as scalar. For the few rows of
// one statement, not for reading a table.
std::vector<QVariantList> rows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, int columns,
                               int limit = 0);
// Runs sql with binds and hands the active query to read, which steps
// through its rows; the query is finished afterwards, also when read
// throws. With values the statement is the connection's kept one, as in
// scalar: a statement run again and again (a window's fill) is prepared
// once.
void read(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
          const std::function<void(QSqlQuery&)>& read);
// The number of rows a statement changed.
int exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});

// A statement prepared once and run many times with bound values, for
// the many rows of one transaction; each run refuses NUL as run does and
// throws JournalError through fail() when the database refuses it.
class Statement {
public:
    Statement(const QSqlDatabase& db, const QString& sql);
    // Runs it with binds; returns the number of rows changed.
    int exec(const QVariantList& binds);

private:
    QSqlDatabase m_db;
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};

// After a bulk write (the demo data, generated vouchers): on PostgreSQL the
// planner's statistics are gathered at once (ANALYZE), so that the first
// statements on the new rows are planned for them rather than for empty
// tables until autovacuum comes round; a prepared statement's plan made
// meanwhile would stay. SQLite plans without statistics: nothing to do.
void refreshStatistics(const QSqlDatabase& db);

// True when the table (or view) exists.
bool tableExists(const QSqlDatabase& db, const QString& table);

// Integer value of a variant that may be a number, a decimal text or null.
qint64 toInt(const QVariant& v);
// Trimmed text of a field; empty for null.
QString text(const QVariant& v);
// Boolean of a flag column (0/1, true/false, "t"/"f"), false for null.
bool flag(const QVariant& v);
// A date column's value as a date (SQLite keeps dates as ISO text).
QDate date(const QVariant& v);

// A write transaction that serialises writers of one company.
// SQLite: BEGIN IMMEDIATE (the write lock is taken at once).
// PostgreSQL: BEGIN at READ COMMITTED, then a transaction-level advisory
// lock keyed by the company. Rolls back on destruction unless committed.
class WriteTransaction {
public:
    WriteTransaction(const QSqlDatabase& db, int companyId);
    ~WriteTransaction();
    void commit();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

private:
    // Ends the transaction when it is still open; never throws.
    void rollback() noexcept;
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace kv7jr208::sql
