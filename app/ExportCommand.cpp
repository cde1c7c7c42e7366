// journal export: a company's vouchers to a CSV file (or standard output)
// or an XLSX workbook.
#include "cli.h"
#include "CommandSupport.h"

#include "core/JournalError.h"
#include "core/Sql.h"
#include "io/Export.h"

#include <QFile>
#include <cstdio>

namespace journalapp {

using namespace kv7jr208;

namespace {
// Connection name passed to runFor, which removes it again when the export ends.
const QString kConnection = QStringLiteral("journal-export");

// --department: an id, or the exact name of one of the company's departments.
std::optional<int> department(const QSqlDatabase& db, int company, const QString& given, QString& error)
{
    // A value that parses as an integer is looked up only as an id; anything else is matched
    // exactly against DepartmentName. Both lookups are limited to the given company.
    bool isNumber = false;
    const int id = given.toInt(&isNumber);
    const auto found = isNumber
        ? sql::scalar(db, QStringLiteral(
              "SELECT DepartmentID FROM adepartmentmaster WHERE CompanyID = ? AND DepartmentID = ?"), {company, id})
        : sql::scalar(db, QStringLiteral(
              "SELECT DepartmentID FROM adepartmentmaster WHERE CompanyID = ? AND DepartmentName = ?"),
              {company, given});
    // No match fills error and returns nullopt, and the caller turns that into a thrown
    // JournalError.
    if (!found) {
        error = QStringLiteral("There is no department \"%1\" in company %2.").arg(given).arg(company);
        return std::nullopt;
    }
    return int(sql::toInt(*found));
}
} // namespace

int runExport(const QStringList& args)
{
    command::Options o;
    QString error;
    int company = 1, year = 0;
    std::optional<QDate> from, to;
    // All options are read and converted before any database is opened. Company defaults to 1 and
    // year to 0, with from and to left empty when absent. Any failure returns 2, the usage-error
    // status.
    if (!command::parseOptions(QStringLiteral("export"), args,
                               {"--db", "--company", "--year", "--from", "--to", "--department", "--format", "--out"},
                               {"--cancelled"}, o, error)
        || !command::wholeNumber(o, QStringLiteral("--company"), 1, company, error)
        || !command::wholeNumber(o, QStringLiteral("--year"), 0, year, error)
        || !command::isoDate(o, QStringLiteral("--from"), from, error)
        || !command::isoDate(o, QStringLiteral("--to"), to, error)) {
        std::fprintf(stderr, "journal: %s\nTry 'journal --help'.\n", qPrintable(error));
        return 2;
    }
    // --db is checked here because parseOptions accepts any subset of the listed options.
    if (!o.has(QStringLiteral("--db"))) {
        std::fputs("journal: export needs --db DB.\nTry 'journal --help'.\n", stderr);
        return 2;
    }
    const QString out = o.value(QStringLiteral("--out"));
    // The format is first taken from the output file's name. --format, when given, overrides it in
    // any letter case.
    io::Format format = io::formatFor(out);
    if (o.has(QStringLiteral("--format"))) {
        const QString f = o.value(QStringLiteral("--format")).toLower();
        if (f != QLatin1String("csv") && f != QLatin1String("xlsx")) {
            std::fprintf(stderr, "journal: --format takes csv or xlsx, not \"%s\".\n",
                         qPrintable(o.value(QStringLiteral("--format"))));
            return 2;
        }
        format = f == QLatin1String("xlsx") ? io::Format::Xlsx : io::Format::Csv;
    }
    // Without --out the CSV goes to standard output, which a workbook may not do.
    if (format == io::Format::Xlsx && out.isEmpty()) {
        std::fputs("journal: an XLSX export needs --out FILE (a workbook is not written to the terminal).\n",
                   stderr);
        return 2;
    }

    // Export acts as no user, so runFor checks only the company.
    return command::runFor(o.value(QStringLiteral("--db")), kConnection, company, std::nullopt,
                           [&](const QSqlDatabase& db) {
        io::ExportFilter filter;
        filter.companyId = company;
        filter.from = from;
        filter.to = to;
        filter.cancelled = o.flags.contains(QStringLiteral("--cancelled"));
        // Without a year or dates: the current financial year.
        if (o.has(QStringLiteral("--year")))
            filter.financialId = year;
        else if (!from && !to)
            filter.financialId = command::currentYear(db);
        if (o.has(QStringLiteral("--department"))) {
            // error is the outer variable, captured by reference. It carries the lookup's message
            // into the JournalError, which runFor reports with status 1.
            filter.departmentId = department(db, company, o.value(QStringLiteral("--department")), error);
            if (!filter.departmentId)
                throw JournalError(err::BadInput, QStringLiteral("journal"), error);
        }
        io::ExportResult r;
        if (out.isEmpty()) {
            // QFile wraps the already open stdout stream, so exportCsv gets a QIODevice here just
            // as for a file.
            QFile stdOut;
            if (!stdOut.open(stdout, QIODevice::WriteOnly))
                throw JournalError(err::BadInput, QStringLiteral("journal"),
                                   QStringLiteral("cannot write to standard output"));
            r = io::exportCsv(db, filter, stdOut);
        } else {
            r = io::exportToFile(db, filter, out, format);
        }
        // A failed export is reported and gives 1 without throwing.
        if (!r.ok()) {
            command::say(r.error);
            return 1;
        }
        // The summary goes to stderr so it never mixes with CSV written to standard output. The
        // target is named only for a file.
        command::say(QStringLiteral("exported %1 voucher(s), %2 line(s)%3")
                         .arg(r.vouchers)
                         .arg(r.lines)
                         .arg(out.isEmpty() ? QString() : QStringLiteral(" to ") + out));
        return 0;
    });
}

} // namespace journalapp
