// Importing a voucher file on SQLite: 100,000 lines (20,000 vouchers of
// five lines, in four departments) into the demo company, beside the same
// rows (headers, lines and an audit record per voucher) written as plain
// multi-row INSERTs in one transaction by the sqlite3 shell (the limit:
// ours within 3x of it). Ours reads and checks the file as well; the
// baseline only inserts. Then the peak memory of importing 10,000 and
// 100,000 lines, each in a process of its own, to show that it does not
// grow with the file.
//
//   bench_import [--lines N] [--runs N]
//   bench_import --peak DB FILE     (the child: imports, prints VmHWM in KiB)
#include "BenchSupport.h"

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Money.h"
#include "core/Sql.h"
#include "io/VoucherImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <sys/resource.h>

using namespace kv7jr208;

namespace {

const QDate kToday(2026, 6, 15);
constexpr int kLinesPerVoucher = 5;

// One voucher line of the file and of the baseline.
struct Line {
    int voucher, department, account;
    QDate date;
    qint64 cents;
    bool credit;
};

// The lines of `count`: vouchers of five lines in departments 1 to 4,
// four debits of expense accounts and one credit of accrued expenses,
// dated in the current year after the freeze date and before the package
// date.
std::vector<Line> makeLines(int count)
{
    static const int debits[] = {1201, 1202, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211};
    std::vector<Line> out;
    out.reserve(size_t(count));
    for (int v = 0; int(out.size()) < count; ++v) {
        const int department = 1 + v % 4;
        const QDate date = kToday.addDays(-(v % 120));
        qint64 total = 0;
        for (int i = 0; i < kLinesPerVoucher - 1 && int(out.size()) < count - 1; ++i) {
            const qint64 cents = 1000 + (v * 7 + i * 13) % 50000;
            total += cents;
            out.push_back({v, department, debits[(v + i * 3) % 10], date, cents, false});
        }
        out.push_back({v, department, 702, date, total, true});
    }
    return out;
}

QByteArray csvOf(const std::vector<Line>& lines)
{
    QByteArray out = "voucher,date,department,remarks,account,description,debit,credit\n";
    for (const Line& l : lines) {
        const QByteArray amount = money::format(l.cents).toLatin1();
        out += "v" + QByteArray::number(l.voucher) + "," + l.date.toString(Qt::ISODate).toLatin1() + ","
               + QByteArray::number(l.department) + ",\"Bench voucher " + QByteArray::number(l.voucher)
               + ", monthly\"," + QByteArray::number(l.account) + ",Bench line," + (l.credit ? "" : amount) + ","
               + (l.credit ? amount : "") + "\n";
    }
    return out;
}

// The same headers, lines and audit records as plain multi-row INSERTs in one
// transaction, ids after the company's highest.
QByteArray plainSql(const std::vector<Line>& lines, qint64 firstId)
{
    // The headers' statements first: the lines refer to them.
    QByteArray headerSql, detailSql;
    auto flush = [](QByteArray& out, QByteArray& values, const char* head) {
        if (values.isEmpty())
            return;
        out += head;
        values.chop(1);
        out += values + ";\n";
        values.clear();
    };
    const char* headerInsert = "INSERT INTO JournalTransHeader (JournalTransID, CompanyID, JournalNo, JournalTransDate, "
                               "Remarks, Cancelled, Posted, FinancialID, DepartmentID, exchangerate, exchangerates, "
                               "depexrates, Confirmed) VALUES ";
    const char* lineInsert = "INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, "
                             "AccountID, JournalTransCredit, Amount, Remarks) VALUES ";
    const char* auditInsert = "INSERT INTO auseraudit (audittime, companyid, userid, departmentid, interfaceid, "
                              "voucherid, voucherno, action) VALUES ";
    QByteArray headers, details, audits, auditSql;
    int rowsH = 0, rowsD = 0, lastVoucher = -1, lineId = 0;
    for (const Line& l : lines) {
        const qint64 id = firstId + l.voucher;
        if (l.voucher != lastVoucher) {
            lastVoucher = l.voucher;
            lineId = 0;
            headers += "(" + QByteArray::number(id) + ",1,'PLAIN/" + QByteArray::number(id) + "','"
                       + l.date.toString(Qt::ISODate).toLatin1() + "','Bench voucher " + QByteArray::number(l.voucher)
                       + ", monthly',0,0,3," + QByteArray::number(l.department) + ",1,'1:-1:',1,0),";
            audits += "('2026-06-15T10:00:00',1,1," + QByteArray::number(l.department) + ",5004,"
                      + QByteArray::number(id) + ",'PLAIN/" + QByteArray::number(id) + "','N'),";
            if (++rowsH == 500) {
                flush(headerSql, headers, headerInsert);
                flush(auditSql, audits, auditInsert);
                rowsH = 0;
            }
        }
        details += "(" + QByteArray::number(++lineId) + ",1," + QByteArray::number(id) + ","
                   + QByteArray::number(l.account) + "," + (l.credit ? "1" : "0") + ","
                   + money::format(l.cents).toLatin1() + ",'Bench line'),";
        if (++rowsD == 500) {
            flush(detailSql, details, lineInsert);
            rowsD = 0;
        }
    }
    flush(headerSql, headers, headerInsert);
    flush(detailSql, details, lineInsert);
    flush(auditSql, audits, auditInsert);
    return "BEGIN;\n" + headerSql + detailSql + auditSql + "COMMIT;\n";
}

// Processor time (user and system) of this process or of its waited-for
// children, in milliseconds: the machine may be shared, and wall time then
// counts the waits for a processor too.
double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A fresh copy of the demo database to write into.
QString freshCopy(const QString& master, const QString& copy)
{
    QFile::remove(copy);
    QFile::remove(copy + "-wal");
    QFile::remove(copy + "-shm");
    QFile::copy(master, copy);
    return copy;
}

int peakChild(const QString& dbPath, const QString& file)
{
    QString error;
    QSqlDatabase db = connection::open(dbPath, QStringLiteral("peak"), connection::Mode::Existing, error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double before = bench::peakMiB();
    const io::ImportResult r = io::importVouchers(db, file, {});
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errors.first()));
        return 1;
    }
    std::printf("%.1f %.1f %lld\n", before, bench::peakMiB(), static_cast<long long>(r.rows));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--peak"))
        return peakChild(args[2], args[3]);
    int count = 100000, runs = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--lines"))
            count = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "bench_import needs the sqlite3 shell (Debian package sqlite3) for its baseline\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString master = dir.filePath("master.db");
    qint64 firstId = 0;
    {
        QSqlDatabase db = bench::scratchDatabase(dir, "master.db");
        if (!db.isValid())
            return 1;
        demo::populate(db, kToday);
        firstId = sql::toInt(*sql::scalar(db, "SELECT COALESCE(max(JournalTransID), 0) + 1 FROM JournalTransHeader "
                                              "WHERE CompanyID = 1"));
        sql::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");

    const std::vector<Line> lines = makeLines(count);
    const QString csv = dir.filePath("vouchers.csv");
    const QString sqlFile = dir.filePath("plain.sql");
    if (!writeFile(csv, csvOf(lines)) || !writeFile(sqlFile, plainSql(lines, firstId)))
        return 1;
    const int vouchers = lines.back().voucher + 1;

    std::vector<double> ours, base, oursCpu, baseCpu;
    for (int run = 0; run < runs; ++run) {
        // Ours: the file read, checked and written through the import.
        {
            const QString target = freshCopy(master, dir.filePath("ours.db"));
            QString error;
            QSqlDatabase db = connection::open(target, "ours", connection::Mode::Existing, error);
            QElapsedTimer t;
            const double cpu = cpuMs(RUSAGE_SELF);
            t.start();
            const io::ImportResult r = io::importVouchers(db, csv, {});
            ours.push_back(t.nsecsElapsed() / 1e6);
            oursCpu.push_back(cpuMs(RUSAGE_SELF) - cpu);
            if (!r.ok() || int(r.vouchers.size()) != vouchers) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(r.errors.value(0)));
                return 1;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("ours");
        // The baseline: the sqlite3 shell running the multi-row inserts,
        // with the connection settings the program uses (WAL, normal sync,
        // foreign keys).
        {
            const QString target = freshCopy(master, dir.filePath("plain.db"));
            QProcess p;
            p.setStandardInputFile(sqlFile);
            QElapsedTimer t;
            const double cpu = cpuMs(RUSAGE_CHILDREN);
            t.start();
            p.start(shell, {"-bail", "-cmd", "PRAGMA journal_mode=WAL", "-cmd", "PRAGMA synchronous=NORMAL", "-cmd",
                     "PRAGMA foreign_keys=ON", target});
            p.waitForFinished(-1);
            base.push_back(t.nsecsElapsed() / 1e6);
            baseCpu.push_back(cpuMs(RUSAGE_CHILDREN) - cpu);
            if (p.exitCode() != 0) {
                std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
                return 1;
            }
        }
    }
    for (auto* v : {&ours, &base, &oursCpu, &baseCpu})
        std::sort(v->begin(), v->end());
    bench::header();
    bench::row("import, wall time, best of runs", count, ours.front(), base.front(), 0);
    bench::row("import, wall time, worst of runs", count, ours.back(), base.back(), 0);
    bench::row("import, processor time, best of runs", count, oursCpu.front(), baseCpu.front(), 0);
    bench::row("import, processor time, worst of runs", count, oursCpu.back(), baseCpu.back(), 0);
    std::printf("vouchers: %d; runs: %d\n", vouchers, runs);

    // Peak memory of the import alone, each size in a process of its own.
    std::printf("%-44s %10s %12s %12s\n", "peak memory (VmHWM)", "lines", "before MiB", "after MiB");
    for (int n : {10000, 100000}) {
        const QString file = dir.filePath(QStringLiteral("peak%1.csv").arg(n));
        if (!writeFile(file, csvOf(makeLines(n))))
            return 1;
        const QString target = freshCopy(master, dir.filePath("peak.db"));
        QProcess p;
        p.start(app.applicationFilePath(), {"--peak", target, file});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (p.exitCode() != 0 || f.size() != 3) {
            std::fprintf(stderr, "peak run failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        std::printf("%-44s %10d %12s %12s\n", "import in its own process", n, f[0].constData(), f[1].constData());
    }
    return 0;
}
