/*
 * Runs the main journal command line. parse reads the arguments into Options and picks init,
 * upgrade, help, version or opening the register. runInit, runUpgrade and runOpen each open the
 * database under one connection name, do their work, close it and remove that name. runOpen first
 * builds the demo database through runInit when no --db is given and the default file is missing.
 * It then checks the company and user and shows the journal window with the session values set.
 */
#include "cli.h"

#include "core/JournalError.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"

#include <kv7jr208/clsJournal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

namespace journalapp {

using namespace kv7jr208;

namespace {

// Writes one "journal:"-prefixed line on stderr.
void say(const QString& line) { std::fprintf(stderr, "journal: %s\n", qPrintable(line)); }

// Accepts 0 and up. Text toInt cannot read, or a negative number, fills error and leaves out
// unchanged.
bool takeInt(const QString& name, const QString& value, std::optional<int>& out, QString& error)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < 0) {
        error = QStringLiteral("%1 takes a whole number, not \"%2\".").arg(name, value);
        return false;
    }
    out = v;
    return true;
}

// Connection name shared by runInit, runUpgrade and runOpen. runInit removes it at its end, which
// lets runOpen use the name again right after creating the demo database.
const QString kConnection = QStringLiteral("journal");

} // namespace

// Help text printed for --help; the import section comes from importUsage.
QString usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  journal [--db DB] [--company C] [--user U] [--year F] [--department D]\n"
        "          [--date YYYY-MM-DD] [--caption TEXT]\n"
        "      Opens the journal register as user U of company C. Without --db the\n"
        "      demo database in your data folder is used (created on first run).\n"
        "      Defaults: the demo accountant (company 1, user 1), the current\n"
        "      financial year, department 1, today.\n"
        "  journal init --db DB [--demo] [--vouchers N] [--company C]\n"
        "      Creates the journal tables in a new database; --demo adds the demo\n"
        "      data, --vouchers N adds N more vouchers to company C (for measuring).\n"
        "      A database that already holds the tables is left as it is.\n"
        "  journal export --db DB [--company C] [--year F] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
        "                 [--department D] [--cancelled] [--format csv|xlsx] [--out FILE]\n"
        "      Writes the vouchers' lines (one row each: voucher, date, department,\n"
        "      remarks, account, description, debit, credit, then number, posted,\n"
        "      confirmed, cancelled, rates) as CSV, to FILE or standard output, or as\n"
        "      an XLSX workbook (--format xlsx, or a FILE ending in .xlsx). Without\n"
        "      --year, --from or --to: the current financial year; cancelled vouchers\n"
        "      only with --cancelled. D is a department's id or name.\n"
        "  journal reverse --db DB --voucher NUMBER --date YYYY-MM-DD [--company C]\n"
        "                  [--user U] [--other-year]\n"
        "      Reverses the saved voucher NUMBER: a new voucher at the date with each\n"
        "      line's side swapped, checked and numbered as any new voucher; user U\n"
        "      needs the right to create vouchers. --other-year allows a date in an\n"
        "      open year other than the current one (with the right to use it).\n"
        "  journal upgrade --db DB\n"
        "      Adds what journal init makes now and the database lacks (indexes,\n"
        "      triggers, the text search of Search All). Safe to run again, and\n"
        "      while others work in the database.\n"
        )
        + importUsage() + QStringLiteral(
        "  journal --help | --version\n"
        "\n"
        "DB is an SQLite file (PATH or sqlite:PATH) or postgresql://user@host:port/dbname;\n"
        "the PostgreSQL password comes from PGPASSWORD or ~/.pgpass.\n");
}

QString versionText() { return QStringLiteral("journal 0.1.0\n"); }

// Only the first argument can name init or upgrade. With neither, command keeps the value
// Options() gives it.
bool parse(const QStringList& args, Options& out, QString& error)
{
    out = Options();
    int i = 0;
    if (!args.isEmpty() && args[0] == QLatin1String("init")) {
        out.command = Options::Command::Init;
        i = 1;
    } else if (!args.isEmpty() && args[0] == QLatin1String("upgrade")) {
        out.command = Options::Command::Upgrade;
        i = 1;
    }
    bool companyGiven = false;
    for (; i < args.size(); ++i) {
        const QString a = args[i];
        // --help and --version end parsing at once, so arguments after them are not checked.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.command = Options::Command::Help;
            return true;
        }
        if (a == QLatin1String("--version")) {
            out.command = Options::Command::Version;
            return true;
        }
        // --demo is a flag only after init. Elsewhere it reaches the valued check and is an
        // unknown argument.
        if (a == QLatin1String("--demo") && out.command == Options::Command::Init) {
            out.demo = true;
            continue;
        }
        static const QStringList valued = {"--db", "--company", "--user", "--year", "--department",
                                           "--date", "--caption", "--vouchers"};
        QString name = a, value;
        const int eq = a.indexOf(QLatin1Char('='));
        // "--name=value" splits at the first '='. A listed name without '=' takes the next
        // argument as its value, whatever that is.
        if (a.startsWith(QLatin1String("--")) && eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        } else if (valued.contains(a)) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            value = args[++i];
        }
        // A bare word such as a stray file name, or an unlisted option, ends here.
        if (!valued.contains(name)) {
            error = QStringLiteral("Unknown argument \"%1\".").arg(a);
            return false;
        }
        const bool init = out.command == Options::Command::Init;
        // Upgrade takes --db and nothing else.
        if (out.command == Options::Command::Upgrade && name != QLatin1String("--db")) {
            error = QStringLiteral("%1 does not go with upgrade.").arg(name);
            return false;
        }
        if (name == QLatin1String("--db")) {
            out.db = value;
        } else if (name == QLatin1String("--vouchers") && init) {
            bool ok = false;
            out.vouchers = value.toLongLong(&ok);
            if (!ok || out.vouchers < 0) {
                error = QStringLiteral("--vouchers takes a whole number, not \"%1\".").arg(value);
                return false;
            }
        } else if (name == QLatin1String("--company")) {
            if (!takeInt(name, value, out.company, error))
                return false;
            companyGiven = true;
        } else if (name == QLatin1String("--user") && !init) {
            if (!takeInt(name, value, out.user, error))
                return false;
        } else if (name == QLatin1String("--year") && !init) {
            if (!takeInt(name, value, out.year, error))
                return false;
        } else if (name == QLatin1String("--department") && !init) {
            if (!takeInt(name, value, out.department, error))
                return false;
        } else if (name == QLatin1String("--date") && !init) {
            const QDate d = QDate::fromString(value, Qt::ISODate);
            if (!d.isValid()) {
                error = QStringLiteral("--date takes a date as YYYY-MM-DD, not \"%1\".").arg(value);
                return false;
            }
            out.date = d;
        } else if (name == QLatin1String("--caption") && !init) {
            out.caption = value;
        } else {
            // A listed option that does not fit the command ends here, named against init or
            // opening the register.
            error = QStringLiteral("%1 does not go with %2.")
                        .arg(name, init ? QStringLiteral("init") : QStringLiteral("opening the register"));
            return false;
        }
    }
    if (out.command == Options::Command::Upgrade && out.db.isEmpty()) {
        error = QStringLiteral("upgrade needs --db DB.");
        return false;
    }
    if (out.command == Options::Command::Init) {
        if (out.db.isEmpty()) {
            error = QStringLiteral("init needs --db DB.");
            return false;
        }
        // --vouchers without --demo is refused because the added vouchers use the demo's accounts.
        if (out.vouchers > 0 && !out.demo) {
            error = QStringLiteral("--vouchers needs --demo (the vouchers use the demo's accounts).");
            return false;
        }
        // The voucher company follows --company only when it was given; otherwise vouchersCompany
        // keeps what Options() gave it.
        if (companyGiven)
            out.vouchersCompany = *out.company;
    }
    return true;
}

QString defaultDatabasePath()
{
    // The generic data folder, or the home folder when Qt reports none; the file is
    // journal/journal.db under it.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("journal/journal.db"));
}

namespace {

// Creates the schema (and data) in db; the caller removes a file it made
// when this fails.
bool initialise(const QSqlDatabase& db, const Options& o)
{
    try {
        // Schema first, then the demo data, then the extra vouchers. A JournalError or
        // std::exception from any step is reported and gives false, even if earlier steps have
        // already written.
        schema::create(db);
        if (o.demo)
            demo::populate(db);
        if (o.vouchers > 0) {
            const bool tty = isatty(fileno(stderr));
            // -1 makes the first callback print. After that a line is printed only when the whole
            // percentage changes, so at most 101 lines for any count, and a total of 0 shows 100.
            qint64 shown = -1;
            demo::addVouchers(db, o.vouchers, o.vouchersCompany, [&](qint64 done, qint64 total) {
                if (!tty)
                    return;
                const qint64 pct = total ? done * 100 / total : 100;
                if (pct != shown) {
                    shown = pct;
                    std::fprintf(stderr, "\rjournal: adding vouchers: %lld of %lld (%lld%%)",
                                 static_cast<long long>(done), static_cast<long long>(total),
                                 static_cast<long long>(pct));
                    std::fflush(stderr);
                }
            });
            // Ends the progress line once the vouchers are added.
            if (tty)
                std::fputc('\n', stderr);
        }
    } catch (const JournalError& e) {
        say(QStringLiteral("could not create the database: %1").arg(e.description));
        return false;
    } catch (const std::exception& e) {
        say(QStringLiteral("could not create the database: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

} // namespace

int runInit(const Options& o)
{
    connection::Target target;
    QString error;
    if (!connection::parse(o.db, target, error)) {
        say(error);
        return 1;
    }
    // Checked before opening, so a failure removes only a SQLite file that was absent before this
    // call. PostgreSQL targets are never removed.
    const bool newFile = !target.postgres && !QFileInfo::exists(target.path);
    int rc = 0;
    {
        QSqlDatabase db = connection::open(o.db, kConnection, connection::Mode::Create, error);
        if (!db.isValid()) {
            say(error);
            return 1;
        }
        bool present = false;
        try {
            // If the check itself throws, present is set true and rc 1, so neither branch below
            // runs; the error is already said.
            present = schema::present(db);
        } catch (const JournalError& e) {
            say(e.description);
            present = true;
            rc = 1;
        }
        // A database that already has the schema is refused with status 1 and left unchanged.
        if (rc == 0 && present) {
            say(QStringLiteral("%1 already holds the journal tables; nothing was changed.")
                    .arg(connection::describe(target)));
            rc = 1;
        } else if (rc == 0 && !initialise(db, o)) {
            rc = 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    // On failure a new SQLite file is deleted together with its -wal and -shm side files, after
    // the connection has been removed.
    if (rc != 0 && newFile) {
        QFile::remove(target.path);
        QFile::remove(target.path + QStringLiteral("-wal"));
        QFile::remove(target.path + QStringLiteral("-shm"));
    }
    // The success line goes to stderr like the other messages.
    if (rc == 0)
        std::fprintf(stderr, "journal: created %s\n", qPrintable(connection::describe(target)));
    return rc;
}

int runUpgrade(const Options& o)
{
    connection::Target target;
    QString error;
    if (!connection::parse(o.db, target, error)) {
        say(error);
        return 1;
    }
    int rc = 0;
    {
        QSqlDatabase db = connection::open(o.db, kConnection, connection::Mode::Existing, error);
        if (!db.isValid()) {
            say(error);
            return 1;
        }
        // changed becomes true when schema::upgrade reports any line, and it picks between the two
        // closing messages.
        bool changed = false;
        try {
            schema::upgrade(db, [&](const QString& line) {
                changed = true;
                say(line);
            });
            say(changed ? QStringLiteral("%1 is up to date.").arg(connection::describe(target))
                        : QStringLiteral("%1 was up to date already; nothing was changed.")
                              .arg(connection::describe(target)));
        } catch (const JournalError& e) {
            // A failed upgrade keeps whatever it added before the error; the message says that
            // running it again continues.
            say(QStringLiteral("could not upgrade %1: %2 (what was added before stays; run the upgrade "
                               "again to go on)").arg(connection::describe(target), e.description));
            rc = 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    return rc;
}

int runOpen(const Options& o)
{
    QString spec = o.db;
    // Without --db the default file is used. When it is absent, its folder is made and runInit
    // fills it with the demo data.
    if (spec.isEmpty()) {
        spec = defaultDatabasePath();
        if (!QFileInfo::exists(spec)) {
            QDir().mkpath(QFileInfo(spec).path());
            Options init;
            init.command = Options::Command::Init;
            init.db = spec;
            init.demo = true;
            // A failed init has already said why, so only 1 is returned.
            if (runInit(init) != 0)
                return 1;
        }
    }
    int rc = 0;
    {
        QString error;
        QSqlDatabase db = connection::open(spec, kConnection, connection::Mode::Existing, error);
        if (!db.isValid()) {
            say(error);
            return 1;
        }
        try {
            const int company = o.company.value_or(1);
            const int user = o.user.value_or(1);
            // The company is checked before the user. A missing one is reported with status 1, and
            // the window is not shown.
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM acompanymaster WHERE CompanyID = ?"), {company})) {
                say(QStringLiteral("There is no company %1 in this database.").arg(company));
                rc = 1;
            } else if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM ausers WHERE userid = ?"), {user})) {
                say(QStringLiteral("There is no user %1 in this database.").arg(user));
                rc = 1;
            } else {
                int year = 0;
                // --year wins. Otherwise the year is the highest id marked current, or 0 when none
                // is.
                if (o.year) {
                    year = *o.year;
                } else if (auto y = sql::scalar(db, QStringLiteral(
                               "SELECT financialid FROM afinancialyear WHERE curfinancialyear = 1 "
                               "ORDER BY financialid DESC"))) {
                    year = int(sql::toInt(*y));
                }
                // The register reads its session from these fields, so all are set before show.
                clsJournal journal;
                journal.adocon = db;
                journal.strMsgboxCaption = o.caption;
                journal.intCompanyID = company;
                journal.intuserid = user;
                journal.intFinancialID = year;
                // Department defaults to 1.
                journal.intdepartmentid = o.department.value_or(1);
                // The process date defaults to today, at midnight.
                journal.dtProcessDate = QDateTime(o.date.value_or(QDate::currentDate()), QTime(0, 0));
                journal.show();
            }
        } catch (const JournalError& e) {
            say(e.description);
            rc = 1;
        }
        // The handle is closed inside the block, so no live handle remains when removeDatabase
        // runs.
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    return rc;
}

} // namespace journalapp
