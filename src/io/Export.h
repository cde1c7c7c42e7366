// Vouchers out: the lines of a company's vouchers written as CSV (libcsv's
// quoting) or as an XLSX workbook (libxlsxwriter), one row per line.
//
// The columns are the import's (voucher, date, department, remarks,
// account, description, debit, credit), so a file re-imports into another
// company or database with the same chart: the voucher's number is its
// key, the department and the account go by name. Then number, posted,
// confirmed, cancelled and the rate list; the import reads past the first
// three, keeps each voucher's rate list and skips the cancelled vouchers.
// Amounts come from the stored cents and are written as decimal text (CSV)
// or as numbers shown with two decimals (XLSX).
//
// A file is written whole or not at all: the rows go to a temporary file in
// the same folder, which takes the file's name only once it is complete.
#pragma once

#include <QDate>
#include <QIODevice>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kv7jr208::io {

enum class Format { Csv, Xlsx };

// Which vouchers are written. Either the vouchers `voucherIds` names, in
// that order (the register's rows, cancelled ones included when listed),
// or those the other fields select, by date and id.
struct ExportFilter {
    int companyId = 0;
    std::optional<int> financialId;
    std::optional<QDate> from, to;
    std::optional<int> departmentId;
    bool cancelled = false;  // also the cancelled vouchers
    std::optional<std::vector<qint64>> voucherIds;
};

// One line of a voucher with its voucher's header values.
struct ExportLine {
    qint64 voucherId = 0;
    QString voucher;  // the grouping key: the voucher's number
    QDate date;
    QString department;
    QString remarks;
    QString account;
    QString description;
    bool credit = false;     // the line's side
    qint64 amountCents = 0;  // on that side; the other side is left empty
    QString number;
    bool posted = false;
    bool confirmed = false;
    bool cancelled = false;
    QString rates;
};

// The header row, in column order.
const QStringList& exportColumns();

// Reads the selected lines in order and hands each to `take`. Throws
// JournalError when a statement fails.
void readLines(const QSqlDatabase& db, const ExportFilter& filter,
               const std::function<void(const ExportLine&)>& take);

// The format a file name asks for: XLSX for ".xlsx" (any letter case),
// otherwise CSV.
Format formatFor(const QString& path);

struct ExportResult {
    QString error;  // not empty: nothing was written
    qint64 vouchers = 0;
    qint64 lines = 0;
    bool ok() const { return error.isEmpty(); }
};

// Writes the selected lines to the file at path in the given format. A
// folder that does not exist, a file that cannot be written, or a
// database error gives one line in `error`, and the file is left as it
// was (not created when it did not exist).
ExportResult exportToFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& path,
                          Format format);

// Writes the selected lines as CSV to an open device (standard output).
ExportResult exportCsv(const QSqlDatabase& db, const ExportFilter& filter, QIODevice& out);

// The CSV text of one row: each field quoted only when it holds a comma,
// a quote, a line break or blanks at its ends (libcsv doubles the quotes),
// ending with CRLF.
QByteArray csvRow(const QStringList& fields);

// The texts of one line in column order, as the CSV file holds them.
QStringList csvFields(const ExportLine& line);

} // namespace kv7jr208::io
