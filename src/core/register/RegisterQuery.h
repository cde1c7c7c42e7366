// The register's queries: the list of the company's vouchers of a financial year
// (and department) dated on or after the start of the date window, oldest id
// first; the re-read of one row; and the database search, whose columns are
// fixed fragments chosen by header and whose typed text is a bound value.
#pragma once

#include "core/Schema.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kv7jr208 {

struct BoundQuery {
    QString sql;
    QVariantList binds;
};

// The columns of the register's queries: 0 the voucher id (hidden in the
// grid), 1 the number, 2 the date, then Cancelled, Posted and Confirmed as
// "Yes"/"No". The number is the one column of many distinct texts.
constexpr int kRegisterNumberColumn = 1;

// departmentId 0 lists every department of the company. fewDays: the
// list reaches back no more than kFewDays before the processing date, and
// its vouchers are found by their date and then sorted by id; otherwise the
// year is read in id order, which sorts nothing. Both give the same rows in
// the same order; each is the quicker where it is used.
constexpr int kFewDays = 31;
BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate,
                             bool fewDays = false);

// The date a register cell shows in the locale's short form, read back as a
// date; an invalid date when the text is not one. Where the short form
// writes the year with two digits, the century is the one that puts the
// year within 50 years of the processing date (a plain read would put
// every such date in the 1900s). The 29 February of a year ending in 00
// that the 1900s lack (2000) does not read back in such locales.
QDate GridTextDate(const QString& text);

// First day of the register's window: previousDays before the process date.
QDate registerWindowStart(const QDate& processDate, int previousDays);

// A list query cut before its ORDER BY with one more condition
// ("<column> = ?") appended, for re-reading one voucher's row.
BoundQuery singleRowQuery(const BoundQuery& list, const QString& conditionColumn, const QVariant& value);

// The columns the register's database search can look in, recognised by
// their exact header text; any other header searches no column.
enum class SearchColumn { None, JournalNo, Date, Cancelled, Posted };
SearchColumn searchColumnOfHeader(const QString& header);

// A LIKE pattern matching any text that contains `text` literally: the
// wildcards % and _ and the escape character ! typed by the user are
// escaped (use with ESCAPE '!').
QString likeContains(const QString& text);

// The register's database search. An empty text lists the date window
// (vouchers on or after windowStart) of the whole year; otherwise the whole
// financial year, limited by the condition of the column:
//   JournalNo  contains the text as typed (letter case ignored);
//   Date       the date written dd-mm-yyyy (the text holds "-") or
//              dd/mm/yyyy (otherwise) contains the trimmed text, or,
//              when the whole text is a date as the register's grid writes
//              dates, the voucher is of that day;
//   Cancelled, Posted  1 when the trimmed text holds Y or y, else 0 when it
//              holds N or n; a text with neither letter gives no query.
// Column names come from fixed fragments here, the text only as a bound
// value. Oldest voucher id first.
//
// `search` chooses how the rows are found (schema::TextSearch); the rows,
// their order and texts are the same whichever way:
//   Plain    the whole year read with the condition;
//   Indexed  Date: the year's distinct dates walked through the register's
//            index, the condition tested on each date, the vouchers of the
//            dates that pass read through the index;
//   Trigram  as Indexed, and on SQLite JournalNo with three characters or
//            more: the company's numbers holding the text found in
//            JournalSearch (FTS5 phrase, letter case folded, so at least
//            every voucher the condition takes), each voucher read by its
//            key and the same condition applied; on PostgreSQL
//            JournalNo with more than five characters: the pg_trgm index
//            finds the numbers holding the last five, and the whole text
//            is tested on them (shorter texts: the planner takes the index
//            for the ILIKE as it is).
std::optional<BoundQuery> registerSearchQuery(int companyId, int financialId, int departmentId,
                                              const QDate& windowStart, SearchColumn column,
                                              const QString& text, bool postgres,
                                              schema::TextSearch search = schema::TextSearch::Plain);

// The FTS5 query for a phrase holding `text` literally in one column of
// JournalSearch (the quotes doubled, as FTS5 reads a quoted string).
QString ftsPhrase(const QString& column, const QString& text);

} // namespace kv7jr208
