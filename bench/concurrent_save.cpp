// Several processes saving vouchers into one company at once: saves per
// second, duplicate voucher ids, line ids and numbers (must be 0), failed
// saves (must be 0) and the number of vouchers written (processes x saves).
// On a SQLite file always, and on PostgreSQL when a server is given.
//
//   bench_concurrent_save [--processes 4] [--saves 250] [--rounds 3] [--pg URL]
// Without --pg the URL is taken from JOURNAL_BENCH_PG_URL or
// JOURNAL_TEST_PG_URL when set; a database is created on that server for
// the run and dropped afterwards. On PostgreSQL the server's own limit is
// printed beside ours: pgbench (when it is on the PATH) running the same
// statements as a save (bench/concurrent_save.pgbench) with as many clients
// and transactions, on the same database right after ours; ours and
// pgbench take turns for --rounds rounds.
#include "BenchSupport.h"

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

using namespace kv7jr208;

namespace {

const QString kRemarks = QStringLiteral("concurrent bench");

// --child DB COUNT: connects, prints "ready" and waits for a line on its
// standard input, then saves COUNT four-line vouchers; prints "failed N".
// The parent starts its clock when every child is ready, as pgbench leaves
// out its connection time: process start-up is not a save.
int child(const QString& spec, qint64 saves)
{
    QString error;
    QSqlDatabase db = connection::open(spec, QStringLiteral("child"), connection::Mode::Existing, error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    const demo::Login login = demo::defaultLogin(db);
    store::Voucher v;
    v.companyId = login.companyId;
    v.financialId = login.financialId;
    v.departmentId = login.departmentId;
    v.date = login.processDate;
    v.remarks = kRemarks;
    v.lines = {{1001, false, 10000, QStringLiteral("a"), 0}, {1002, false, 5000, QStringLiteral("b"), 0},
               {1003, true, 7500, QStringLiteral("c"), 0}, {1004, true, 7500, QStringLiteral("d"), 0}};
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 4;
    int failed = 0;
    for (qint64 i = 0; i < saves; ++i) {
        try {
            store::save(db, v);
        } catch (const JournalError& e) {
            ++failed;
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.description));
        }
    }
    std::printf("failed %d\n", failed);
    return 0;
}

qint64 count(const QSqlDatabase& db, const QString& sql)
{
    return sql::toInt(sql::scalar(db, sql).value_or(QVariant()));
}

// Runs the processes against spec and prints one result row.
bool run(const char* backend, const QString& spec, int processes, int saves, double* rate = nullptr)
{
    QString error;
    const QString name = QStringLiteral("parent");
    bool good = false;
    {
        QSqlDatabase db = connection::open(spec, name, connection::Mode::Create, error);
        if (!db.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        if (!schema::present(db)) {
            schema::create(db);
            demo::populate(db);
        }
        const qint64 before = count(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader"));

        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < processes; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--child"), spec, QString::number(saves)});
            children.push_back(std::move(p));
        }
        for (auto& p : children)
            while (!p->canReadLine() && p->state() != QProcess::NotRunning)
                p->waitForReadyRead(1000);
        QElapsedTimer timer;
        timer.start();
        for (auto& p : children) {
            p->readLine();
            p->write("go\n");
            p->waitForBytesWritten(-1);
        }
        int failed = 0;
        for (auto& p : children) {
            p->waitForFinished(-1);
            const QByteArray out = p->readAllStandardOutput();
            const qsizetype at = out.indexOf("failed ");
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || at < 0)
                failed += saves;  // the whole process counts as failed
            else
                failed += out.mid(at + 7).trimmed().toInt();
            const QByteArray err = p->readAllStandardError();
            if (!err.isEmpty())
                std::fprintf(stderr, "%s", err.left(2000).constData());
        }
        const double seconds = timer.nsecsElapsed() / 1e9;

        const qint64 total = count(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader")) - before;
        const qint64 dupIds = count(db, QStringLiteral(
            "SELECT count(*) FROM (SELECT CompanyID, JournalTransID FROM JournalTransHeader "
            "GROUP BY CompanyID, JournalTransID HAVING count(*) > 1) x"));
        const qint64 dupLines = count(db, QStringLiteral(
            "SELECT count(*) FROM (SELECT CompanyID, JournalTransID, JournalTransDetailID FROM JournalTransDetails "
            "GROUP BY CompanyID, JournalTransID, JournalTransDetailID HAVING count(*) > 1) x"));
        const qint64 dupNumbers = count(db, QStringLiteral(
            "SELECT count(*) FROM (SELECT CompanyID, JournalNo FROM JournalTransHeader WHERE JournalNo <> '' "
            "GROUP BY CompanyID, JournalNo HAVING count(*) > 1) x"));
        const qint64 withoutLines = count(db, QStringLiteral(
            "SELECT count(*) FROM JournalTransHeader h WHERE NOT EXISTS (SELECT 1 FROM JournalTransDetails d "
            "WHERE d.CompanyID = h.CompanyID AND d.JournalTransID = h.JournalTransID)"));
        if (rate)
            *rate = seconds > 0 ? total / seconds : 0.0;
        std::printf("%-12s %4d x %-5d %10.1f %8lld %9lld %8lld %8lld %8lld %7d\n", backend, processes, saves,
                    seconds > 0 ? total / seconds : 0.0, static_cast<long long>(total), static_cast<long long>(dupIds),
                    static_cast<long long>(dupLines), static_cast<long long>(dupNumbers),
                    static_cast<long long>(withoutLines), failed);
        std::fflush(stdout);
        good = total == qint64(processes) * saves && dupIds == 0 && dupLines == 0 && dupNumbers == 0 && failed == 0
               && withoutLines == 0;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return good;
}

// pgbench's transactions per second for the same saves on the database
// of url (prepared statements, one client and thread per process), or 0
// when pgbench is not on the PATH or fails; it prints its own row.
double pgbenchRate(const QString& url, int processes, int saves)
{
    const QString pgbench = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    if (pgbench.isEmpty()) {
        std::printf("(pgbench not on the PATH: the server's limit is not measured)\n");
        return 0;
    }
    QString error;
    demo::Login login;
    {
        QSqlDatabase db = connection::open(url, QStringLiteral("pgbench-login"), connection::Mode::Existing, error);
        if (!db.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 0;
        }
        login = demo::defaultLogin(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgbench-login"));
    QProcess p;
    p.start(pgbench, {QStringLiteral("--no-vacuum"), QStringLiteral("--protocol=prepared"),
                      QStringLiteral("--client=%1").arg(processes), QStringLiteral("--jobs=%1").arg(processes),
                      QStringLiteral("--transactions=%1").arg(saves),
                      QStringLiteral("--file=" JOURNAL_BENCH_DIR "/concurrent_save.pgbench"),
                      QStringLiteral("--define=company=%1").arg(login.companyId),
                      QStringLiteral("--define=financial=%1").arg(login.financialId),
                      QStringLiteral("--define=department=%1").arg(login.departmentId),
                      QStringLiteral("--define=day=%1").arg(login.processDate.toString(Qt::ISODate)), url});
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype at = out.indexOf("tps = ");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || at < 0) {
        std::fprintf(stderr, "pgbench failed:\n%s%s\n", out.right(1000).constData(),
                     p.readAllStandardError().right(1000).constData());
        return 0;
    }
    const double tps = out.mid(at + 6).split(' ').value(0).toDouble();
    const qsizetype failedAt = out.indexOf("number of failed transactions: ");
    const int failed = failedAt < 0 ? 0 : out.mid(failedAt + 31).split(' ').value(0).toInt();
    std::printf("%-12s %4d x %-5d %10.1f %8d %9s %8s %8s %8s %7d\n", "pgbench", processes, saves, tps,
                processes * saves, "-", "-", "-", "-", failed);
    std::fflush(stdout);
    return tps;
}

// A new database on the PostgreSQL server of url; its URL, or empty.
QString createPgDatabase(const QString& url, const QString& dbName, bool drop)
{
    QString error;
    const QString admin = QStringLiteral("admin");
    QString out;
    {
        QSqlDatabase a = connection::open(url, admin, connection::Mode::Create, error);
        if (a.isValid()) {
            QSqlQuery q(a);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + dbName + QStringLiteral(" WITH (FORCE)"));
            if (drop || q.exec(QStringLiteral("CREATE DATABASE ") + dbName)) {
                QUrl u(url);
                u.setPath(QLatin1Char('/') + dbName);
                out = u.toString();
            }
            a.close();
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(error));
        }
    }
    QSqlDatabase::removeDatabase(admin);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3].toLongLong());

    int processes = 4, saves = 250, rounds = 3;
    QString pg = qEnvironmentVariable("JOURNAL_BENCH_PG_URL", qEnvironmentVariable("JOURNAL_TEST_PG_URL"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--processes"))
            processes = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--saves"))
            saves = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--pg"))
            pg = args[i + 1];
    }
    bool good = true;
    try {
        std::printf("%-12s %-12s %10s %8s %9s %8s %8s %8s %7s\n", "backend", "processes", "saves/s", "total",
                    "dup ids", "dup line", "dup no", "no lines", "failed");
        QTemporaryDir dir;
        good = run("SQLite", dir.filePath(QStringLiteral("concurrent.db")), processes, saves) && good;
        if (!pg.isEmpty()) {
            const QString name = QStringLiteral("jbench_save_%1").arg(QCoreApplication::applicationPid());
            const QString url = createPgDatabase(pg, name, false);
            if (url.isEmpty()) {
                good = false;
            } else {
                // The disk's flush time drifts from second to second on a
                // shared machine: ours and pgbench take turns, and the
                // ratio of each pair is printed with their median.
                std::vector<double> ratios;
                for (int round = 0; round < rounds; ++round) {
                    double ours = 0;
                    good = run("PostgreSQL", url, processes, saves, &ours) && good;
                    if (const double limit = pgbenchRate(url, processes, saves); limit > 0)
                        ratios.push_back(ours / limit);
                }
                if (!ratios.empty()) {
                    std::sort(ratios.begin(), ratios.end());
                    QStringList each;
                    for (double r : ratios)
                        each << QString::number(r, 'f', 2);
                    std::printf("PostgreSQL saves/s beside pgbench's: median %.2fx (rounds: %s)\n",
                                ratios[ratios.size() / 2], qPrintable(each.join(QStringLiteral(", "))));
                }
                createPgDatabase(pg, name, true);
            }
        } else {
            std::printf("(PostgreSQL skipped: give --pg URL or set JOURNAL_BENCH_PG_URL)\n");
        }
    } catch (const JournalError& e) {
        std::fprintf(stderr, "bench_concurrent_save: %s\n", qPrintable(e.description));
        return 1;
    }
    return good ? 0 : 1;
}
