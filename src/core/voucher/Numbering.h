// Journal numbers: the prefix of a company, financial year and department,
// and the next number of the prefix's series. The entry window shows the
// number a new voucher would get; the save draws it again inside its write
// transaction, where the number stays free until the commit. Both go
// through nextNumber, so they cannot number differently.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kv7jr208::numbering {

// The journal number prefix of a company, financial year and department
// (department 0 stands for a prefix row without department); empty text
// when there is no prefix row. A prefix row holding null is refused with
// JournalError, so that no voucher is numbered from a broken setting.
QString journalPrefix(const QSqlDatabase& db, int companyId, int financialId, int departmentId);

// The next number of the prefix's series: the prefix followed by the
// numeric maximum of the tails plus one (1 when there is none). Only numbers
// longer than the prefix whose tail is all digits count; the series spans
// every year and department of the company that uses the same prefix.
// Seeks the maximum through the numbering index, one length at a time,
// rather than reading every number of the company, all in one statement.
// Tails are 64-bit: a tail too large for that (another program's number, a typing slip) is no
// number of the series, as a tail with a letter is not, and the series
// goes on past it. Only a series whose greatest tail is the largest 64-bit
// value cannot go on; that is refused with JournalError.
// nextVoucherId: when given, also the company's next voucher id (the
// greatest id plus one, 1 when there is none), read in the same statement
// as the number, so a save reads both in one round trip.
QString nextJournalNo(const QSqlDatabase& db, int companyId, const QString& prefix,
                      qint64* nextVoucherId = nullptr);

// The number a new voucher of the company, year and department gets:
// journalPrefix, then nextJournalNo of that prefix. Called inside the
// save's transaction it is the number the voucher is stored under.
QString nextNumber(const QSqlDatabase& db, int companyId, int financialId, int departmentId);

// The decimal value of number's tail after prefix, when number is longer
// than the prefix, starts with it, the rest is digits only (0-9) and its
// value fits 64 bits; nullopt otherwise.
std::optional<qint64> numericTail(const QString& number, const QString& prefix);

} // namespace kv7jr208::numbering
