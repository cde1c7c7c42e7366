// Vouchers as an XLSX workbook (libxlsxwriter): one sheet, the header row
// bold and frozen, dates as dates, amounts as numbers shown with two
// decimals, each column as wide as its longest text (within a limit).
// The workbook is written in libxlsxwriter's constant-memory mode, row by
// row, so a year of vouchers does not have to fit in memory.
#include "io/ExportWriters.h"

#include "core/JournalError.h"

#include <QFile>
#include <vector>
#include <xlsxwriter.h>

namespace kv7jr208::io::detail {

namespace {

// The sheet's rows below the header.
constexpr qint64 kMaxLines = LXW_ROW_MAX - 1;
// Column widths in characters.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;

enum Column { Voucher, Date, Department, Remarks, Account, Description, Debit, Credit, Number, Posted,
              Confirmed, Cancelled, Rates };

struct TooManyLines {};

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

QString writeXlsxFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& tempPath,
                      ExportResult& counts)
{
    const QByteArray file = QFile::encodeName(tempPath);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return QStringLiteral("could not start the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Vouchers");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* amountFormat = workbook_add_format(book);
    format_set_num_format(amountFormat, "0.00");

    const QStringList& columns = exportColumns();
    std::vector<double> widths(size_t(columns.size()), kMinWidth);
    auto fit = [&](int col, qsizetype chars) {
        // A little over a character per character: the default font's
        // letters are mostly wider than its digit, which the width counts.
        widths[size_t(col)] = std::min(kMaxWidth, std::max(widths[size_t(col)], double(chars) * 1.1 + 2));
    };
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (failed == LXW_NO_ERROR && e != LXW_NO_ERROR)
            failed = e;
    };
    for (int c = 0; c < columns.size(); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].toUtf8().constData(), bold));
        fit(c, columns[c].size() + 1);  // bold is wider
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Printed: landscape, one page wide, the header on every page.
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    check(worksheet_repeat_rows(sheet, 0, 0));

    QString error;
    Counter count{counts};
    lxw_row_t row = 0;
    try {
        readLines(db, filter, [&](const ExportLine& l) {
            if (counts.lines >= kMaxLines)
                throw TooManyLines{};
            count(l);
            ++row;
            auto text = [&](int col, const QString& s) {
                if (s.isEmpty())
                    return;
                check(worksheet_write_string(sheet, row, lxw_col_t(col), s.toUtf8().constData(), nullptr));
                fit(col, s.size());
            };
            text(Voucher, l.voucher);
            if (l.date.isValid()) {
                lxw_datetime d{l.date.year(), l.date.month(), l.date.day(), 0, 0, 0};
                check(worksheet_write_datetime(sheet, row, Date, &d, dateFormat));
                fit(Date, 10);
            }
            text(Department, l.department);
            text(Remarks, l.remarks);
            text(Account, l.account);
            text(Description, l.description);
            // The stored cents as a number: a double holds any amount up
            // to 2^53 cents exactly enough for two decimals.
            const int side = l.credit ? Credit : Debit;
            check(worksheet_write_number(sheet, row, lxw_col_t(side), double(l.amountCents) / 100.0, amountFormat));
            fit(side, QString::number(l.amountCents).size() + 2);
            text(Number, l.number);
            text(Posted, l.posted ? QStringLiteral("Yes") : QStringLiteral("No"));
            text(Confirmed, l.confirmed ? QStringLiteral("Yes") : QStringLiteral("No"));
            text(Cancelled, l.cancelled ? QStringLiteral("Yes") : QStringLiteral("No"));
            text(Rates, l.rates);
        });
    } catch (const TooManyLines&) {
        error = QStringLiteral("the selection has more than %1 lines, more than a sheet holds; export it as CSV "
                               "or in parts (--from, --to)")
                    .arg(kMaxLines);
    } catch (const JournalError& e) {
        error = e.description;
    }
    for (int c = 0; c < columns.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr));
    const lxw_error closed = workbook_close(book);
    if (error.isEmpty() && failed != LXW_NO_ERROR)
        error = QStringLiteral("could not write the workbook: %1").arg(lxwText(failed));
    if (error.isEmpty() && closed != LXW_NO_ERROR)
        error = QStringLiteral("could not write the workbook: %1").arg(lxwText(closed));
    return error;
}

} // namespace kv7jr208::io::detail
