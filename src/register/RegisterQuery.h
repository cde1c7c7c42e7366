// The register's list query: the company's vouchers of a financial year (and
// department) dated on or after the start of the date window, oldest id first.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kv7jr208 {

struct BoundQuery {
    QString sql;
    QVariantList binds;
};

// departmentId 0 lists every department of the company.
BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate);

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
std::optional<BoundQuery> registerSearchQuery(int companyId, int financialId, int departmentId,
                                              const QDate& windowStart, SearchColumn column,
                                              const QString& text, bool postgres);

} // namespace kv7jr208
