// journal import: vouchers from a CSV file into a company, all or nothing
// (src/io/VoucherImport.h holds the file format and the checks).
#include "cli.h"

#include "core/Connection.h"
#include "io/VoucherImport.h"

#include <QSqlDatabase>
#include <cstdio>
#include <unistd.h>

namespace journalapp {

namespace {

// Connection name that runImport opens and removes within one call.
const QString kImportConnection = QStringLiteral("journal-import");

// Same "journal:" line on stderr as command::say, kept local to this file.
void say(const QString& line) { std::fprintf(stderr, "journal: %s\n", qPrintable(line)); }

// Rows from which progress is shown on a terminal: smaller files are done
// before it would be read.
constexpr qint64 kProgressRows = 5000;

// The parsed import arguments: the database spec, the one CSV file, the options handed to
// importVouchers, and whether help was asked for.
struct ImportArgs {
    QString db, file;
    kv7jr208::io::ImportOptions options;
    bool help = false;
};

// Parses by hand rather than with command::parseOptions, because it takes a bare file name and
// converts values as it reads them. --help stops parsing at once, so arguments after it are not
// checked.
bool parseImport(const QStringList& args, ImportArgs& out, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.help = true;
            return true;
        }
        if (a == QLatin1String("--dry-run")) {
            out.options.dryRun = true;
            continue;
        }
        if (a == QLatin1String("--other-year")) {
            out.options.otherYear = true;
            continue;
        }
        // Any argument without a leading "--" is the file, including one that starts with a single
        // '-'. A second such argument is an error.
        if (!a.startsWith(QLatin1String("--"))) {
            if (!out.file.isEmpty()) {
                error = QStringLiteral("import takes one file, not \"%1\" and \"%2\".").arg(out.file, a);
                return false;
            }
            out.file = a;
            continue;
        }
        QString name = a, value;
        const int eq = int(a.indexOf(QLatin1Char('=')));
        // eq > 0 splits "--name=value". Otherwise eq is -1, and the value is taken from the next
        // argument below, whatever it looks like.
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        }
        // --dry-run and --other-year were handled above, so only these four take values.
        static const QStringList valued = {"--db", "--company", "--user", "--date-format"};
        if (!valued.contains(name)) {
            error = QStringLiteral("%1 does not go with import.").arg(a);
            return false;
        }
        if (eq < 0) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            value = args[++i];
        }
        // A later repeat of a valued option overwrites the earlier one; only the file is checked
        // for repeats.
        if (name == QLatin1String("--db")) {
            out.db = value;
        } else if (name == QLatin1String("--date-format")) {
            // The order is matched in any letter case, so "dmy" selects DMY.
            const QString f = value.toUpper();
            if (f == QLatin1String("ISO"))
                out.options.dates = kv7jr208::io::DateOrder::ISO;
            else if (f == QLatin1String("DMY"))
                out.options.dates = kv7jr208::io::DateOrder::DMY;
            else if (f == QLatin1String("MDY"))
                out.options.dates = kv7jr208::io::DateOrder::MDY;
            else {
                error = QStringLiteral("--date-format takes ISO, DMY or MDY, not \"%1\".").arg(value);
                return false;
            }
        } else {
            bool ok = false;
            const int v = value.toInt(&ok);
            // Company and user must be above zero here, unlike command::wholeNumber, which also
            // allows 0.
            if (!ok || v <= 0) {
                error = QStringLiteral("%1 takes a whole number, not \"%2\".").arg(name, value);
                return false;
            }
            (name == QLatin1String("--company") ? out.options.companyId : out.options.userId) = v;
        }
    }
    // The required --db and file are checked after the loop, so --help given anywhere wins over
    // these errors.
    if (out.db.isEmpty()) {
        error = QStringLiteral("import needs --db DB.");
        return false;
    }
    if (out.file.isEmpty()) {
        error = QStringLiteral("import needs the file to read (FILE.csv).");
        return false;
    }
    return true;
}

} // namespace

// Import's section of the help text; usage() joins it into the general text, and runImport prints
// it for import --help.
QString importUsage()
{
    return QStringLiteral(
        "  journal import --db DB [--company C] [--user U] [--date-format ISO|DMY|MDY]\n"
        "                 [--other-year] [--dry-run] FILE.csv\n"
        "      Adds the vouchers of a CSV file to company C as user U (defaults: 1 and 1),\n"
        "      all or nothing, numbered as the entry window numbers them. The header\n"
        "      names the columns voucher, date, department, remarks, account,\n"
        "      description, debit, credit in any order; an export's rates column gives\n"
        "      the vouchers their own rates, and those it marks cancelled are skipped;\n"
        "      number, posted and confirmed are ignored. Errors are listed as\n"
        "      FILE:LINE: message and nothing is written; --dry-run checks only.\n"
        "      --other-year allows dates in another open financial year (needs the\n"
        "      right on past years). The numbers given are printed, one a line.\n");
}

int runImport(const QStringList& args)
{
    ImportArgs a;
    QString error;
    // Argument errors give status 2, as in the other commands.
    if (!parseImport(args, a, error)) {
        std::fprintf(stderr, "journal: %s\nTry 'journal --help'.\n", qPrintable(error));
        return 2;
    }
    if (a.help) {
        std::fputs(qPrintable(QStringLiteral("Usage:\n") + importUsage()), stdout);
        return 0;
    }
    // Progress only on a terminal, and only for files large enough to wait for.
    const bool tty = isatty(fileno(stderr));
    // shown records whether a progress line was drawn, so a newline can end that line after the
    // import.
    bool shown = false;
    if (tty) {
        // The callback captures shown by reference and runs during importVouchers, while this
        // frame is alive.
        a.options.progress = [&](qint64 bytes, qint64 size, qint64 rows) {
            // Nothing is drawn before 5000 rows have been read, so small files print no progress.
            if (rows < kProgressRows)
                return;
            shown = true;
            // The percentage is bytes read over file size, and a size of 0 shows 100. The leading
            // \r redraws the same terminal line each time.
            std::fprintf(stderr, "\rjournal: importing: %lld rows (%lld%%)", static_cast<long long>(rows),
                         static_cast<long long>(size > 0 ? bytes * 100 / size : 100));
            std::fflush(stderr);
        };
    }
    int rc = 0;
    {
        QSqlDatabase db = kv7jr208::connection::open(a.db, kImportConnection, kv7jr208::connection::Mode::Existing,
                                                     error);
        // An open failure gives status 1 and skips the import entirely.
        if (!db.isValid()) {
            say(error);
            return 1;
        }
        const kv7jr208::io::ImportResult r = kv7jr208::io::importVouchers(db, a.file, a.options);
        if (shown)
            std::fputc('\n', stderr);
        // On failure each error line is printed first, then the count with "error" or "errors" to
        // match it, e.g. "1 error" or "3 errors".
        if (!r.ok()) {
            for (const QString& e : r.errors)
                std::fprintf(stderr, "%s\n", qPrintable(e));
            say(QStringLiteral("%1 %2; nothing was imported.")
                    .arg(r.errors.size())
                    .arg(r.errors.size() == 1 ? QStringLiteral("error") : QStringLiteral("errors")));
            rc = 1;
        } else {
            // The numbers go to standard output in one write, one "number<TAB>key" line per
            // voucher, apart from the messages on stderr.
            QByteArray out;
            for (const auto& v : r.vouchers)
                out += (v.number + QLatin1Char('\t') + v.key + QLatin1Char('\n')).toUtf8();
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            // Vouchers marked cancelled in the file are reported on stderr as FILE:LINE messages,
            // after the numbers.
            for (const auto& v : r.skipped)
                std::fprintf(stderr, "%s\n",
                             qPrintable(QStringLiteral("%1:%2: voucher \"%3\" is cancelled in the file; not imported")
                                            .arg(a.file)
                                            .arg(v.line)
                                            .arg(v.key)));
            const QString skipped = r.skipped.empty()
                                        ? QString()
                                        : QStringLiteral("; %1 cancelled voucher(s) skipped").arg(r.skipped.size());
            // The line count leaves out the rows of skipped vouchers: rows minus skippedRows. A
            // dry run says nothing was written.
            say(a.options.dryRun
                    ? QStringLiteral("dry run: %1 vouchers (%2 lines) of %3 pass the checks%4; nothing was written.")
                          .arg(r.vouchers.size())
                          .arg(r.rows - r.skippedRows)
                          .arg(a.file, skipped)
                    : QStringLiteral("imported %1 vouchers (%2 lines) from %3%4.")
                          .arg(r.vouchers.size())
                          .arg(r.rows - r.skippedRows)
                          .arg(a.file, skipped));
        }
        // The handle is closed here and destroyed at the end of the block, before the connection
        // is removed by name.
        db.close();
    }
    QSqlDatabase::removeDatabase(kImportConnection);
    return rc;
}

} // namespace journalapp
