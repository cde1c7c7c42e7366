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

// The register's indexes (CREATE INDEX IF NOT EXISTS), part of what
// create() runs; running them again on a database that has them changes
// nothing, so they also bring an older database up to date.
QStringList registerIndexes(bool postgres);

// The statements create() runs, for the given backend (the text search's
// structures, which may be missing on PostgreSQL, come after them).
QStringList statements(bool postgres);

// The table linking a voucher to the voucher that reverses it, and its
// index (CREATE ... IF NOT EXISTS, so running them again changes nothing).
// statements() ends with them; a database made before reversals existed
// gets them from createReversalLinks, which runs them on db in whatever
// transaction the caller holds.
QStringList reversalLinkStatements(bool postgres);
void createReversalLinks(const QSqlDatabase& db);

// How the register's "Search All" finds its rows (the rows are the same
// whichever way; see registerSearchQuery):
//   Plain    every voucher of the financial year is read and tested (the
//            reference the others are checked against);
//   Indexed  a date search walks the year's distinct dates through the
//            register's index (company, year, date) and reads the vouchers
//            of the dates that match; a number search reads the year;
//   Trigram  as Indexed, and a number search of three characters or more
//            goes through a trigram index of the numbers:
//              SQLite      the FTS5 table JournalSearch (tokenizer trigram),
//                          one row per voucher keyed searchKey(company, id),
//                          kept in step by triggers on the voucher header;
//              PostgreSQL  pg_trgm's GIN index ix_jth_no_trgm, where the
//                          server has the extension.
// textSearch tells which a database allows: Trigram when the trigram
// index is there and complete, else Indexed.
enum class TextSearch { Plain, Indexed, Trigram };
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
