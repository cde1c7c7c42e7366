// The data model: tables, keys, indexes and views, on SQLite and PostgreSQL.
#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace kv7jr208::schema {

// Creates every table, index and view in one transaction. Throws
// JournalError (and leaves nothing behind) when a statement fails.
void create(const QSqlDatabase& db);

// True when the database holds the module's tables.
bool present(const QSqlDatabase& db);

// The statements create() runs, for the given backend (the text search's
// structures, which may be missing on PostgreSQL, come after them).
QStringList statements(bool postgres);

// The register's text search ("Search All" on JournalNo and Date) can use
// a trigram index:
//   SQLite      the FTS5 table JournalSearch (tokenizer trigram), one row per
//               voucher keyed searchKey(company, id), holding the number
//               and the date written dd-mm-yyyy; triggers on the voucher
//               header keep it in step;
//   PostgreSQL  pg_trgm GIN indexes on the number and on the date written
//               dd-mm-yyyy (journal_date_text), where the server has the
//               extension.
// Trigram is used when the structures are there and complete; Plain
// otherwise (the search then reads the year as before, with the same
// results).
enum class TextSearch { Plain, Trigram };
TextSearch textSearch(const QSqlDatabase& db);

// The FTS5 row key of a voucher on SQLite: unique per (company, id) for
// 32-bit ids, and the rows of one company form one range of keys.
constexpr qint64 kSearchKeyStride = qint64(1) << 32;
constexpr qint64 searchKey(int companyId, int id) { return companyId * kSearchKeyStride + id; }

// Brings a database made by an earlier create() up to what create() makes
// now: the indexes, the triggers and the text search's structures that are
// missing are added; what is there is left alone, so a second run changes
// nothing. Safe beside running users: every step is its own short
// transaction; on PostgreSQL indexes are built CONCURRENTLY (an index left
// unfinished by an interrupted run is built again), on SQLite the search
// table is filled in batches under the name JournalSearchFill, its
// triggers already keeping it in step, and takes its name JournalSearch
// (which turns the quick search on) only when it is complete. `said`
// receives one line per step taken or note. Throws JournalError when a
// statement fails; what was done before stays (each step is whole).
void upgrade(const QSqlDatabase& db, const std::function<void(const QString&)>& said);

} // namespace kv7jr208::schema
