// Importing journal vouchers from a CSV file (`journal import`).
//
// The file: UTF-8 (a byte-order mark allowed), comma-separated, RFC 4180
// quoting, a header row naming the columns in any order:
//   voucher      a key that groups rows into one voucher (any text)
//   date         the voucher's date (ISO YYYY-MM-DD, or DMY / MDY as asked)
//   department   the department's id or exact name
//   remarks      the voucher's remarks
//   account      the account's id or exact name in the company's chart
//   description  the line's description
//   debit        the line's amount on the debit side, or empty / zero
//   credit       the line's amount on the credit side, or empty / zero
// One row per line. A voucher's header values (date, department, remarks)
// come from its first row and may not differ on its later rows, and its
// rows come together: a key met again after another voucher is refused.
// Of the columns the export adds, number, posted and confirmed are read
// past (a voucher comes in unposted, confirmed as a save in the window
// confirms it). A "rates" column gives the voucher its own rate list, kept
// as an edited voucher keeps its rates (currencies missing from it are
// added at their current rates); a blank one gives it the current rates.
// A voucher whose "cancelled" column says Yes is skipped, not imported.
//
// Every voucher passes the entry window's save checks (voucher::judge) and
// every row the line editor's rules (lines::checkEntries, one side, no
// account twice); a department is one the user may post to, an account one
// the line editor offers for it. All or nothing: the vouchers are written
// in one write transaction (the same company lock as a save in the
// window), numbered as the window numbers them, each with its audit
// record; on any error nothing is written and every error is listed.
//
// The file is read as a stream: one voucher's rows are held at a time.
// The importer sets the session's company, user and connection while it
// runs (the save checks and the rate routines read them) and puts them
// back after.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv7jr208::io {

enum class DateOrder { ISO, DMY, MDY };

struct ImportOptions {
    int companyId = 1;
    int userId = 1;
    DateOrder dates = DateOrder::ISO;
    // Check everything (numbering and writing included, inside the
    // transaction), then roll back: nothing is written.
    bool dryRun = false;
    // Yes, beforehand, to the window's question for a date in another open
    // financial year; refused for a user without rights on past years.
    bool otherYear = false;
    // Called every few hundred rows: bytes read of the file's size, rows.
    std::function<void(qint64 bytes, qint64 size, qint64 rows)> progress;
};

struct ImportedVoucher {
    QString key;      // the file's voucher key
    qint64 line = 0;  // its first row's line
    QString number;   // the number given (in a dry run: would be given)
};

struct ImportResult {
    // "FILE:LINE: message" for a fault of the file, one per line; a fault
    // of the command itself (no such company, no right) without a place.
    QStringList errors;
    std::vector<ImportedVoucher> vouchers;  // empty unless ok()
    // Vouchers the file marks cancelled (an export's "cancelled" column
    // says Yes), not imported; their number is left empty.
    std::vector<ImportedVoucher> skipped;
    qint64 rows = 0;                        // lines of vouchers read, the skipped ones' included
    qint64 skippedRows = 0;                 // lines of the skipped vouchers
    bool ok() const { return errors.isEmpty(); }
};

// The most lines one voucher of a file may have when its department cannot
// be read (otherwise the accounts the department offers bound it, since
// no account may come twice). Keeps the memory of one voucher bounded.
constexpr int kMaxLinesPerVoucher = 10000;

// Reads, checks and (unless a dry run) writes the file's vouchers. A
// database fault while writing is listed as an error like the others, and
// nothing is written.
ImportResult importVouchers(const QSqlDatabase& db, const QString& path, const ImportOptions& options);

// The file's date text as a date in the given order; invalid when it is
// not one (ISO: 2026-03-31; DMY: 31/03/2026; MDY: 03/31/2026; "/", "-" or
// "." between the parts, day and month with one or two digits).
QDate parseImportDate(const QString& text, DateOrder order);

} // namespace kv7jr208::io
