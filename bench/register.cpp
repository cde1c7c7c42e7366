// The register on a large database: the load with a date window of about
// 10,000 vouchers and the fill of a whole financial year, each beside the
// limit, the same SQL stepped through SQLite's C API on the connection's own
// handle with every column read, and beside the same SQL read with a plain
// QSqlQuery. Where the build has no SQLite C API (the Qt driver does not use
// the system libsqlite3) the limit column is left out and says so.
//
//   bench_register [--db PATH] [--vouchers N] [--only-ours K] [--only-load K]
// Without --db a database of N vouchers (default 1,000,000) is made once in
// /tmp and kept for later runs. --only-ours runs the whole year's fill K
// times and nothing else, --only-load the register's load, for a profiler.
#include "BenchSupport.h"

#include "core/Session.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "register/FrmMaster.h"
#include "core/register/RegisterQuery.h"

#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#ifdef JOURNAL_SQLITE_C_API
#include <sqlite3.h>
#endif

using namespace kv7jr208;

namespace {

// The limit: the SQL prepared, bound and stepped through the C API, each
// column of each row read as text. Returns the number of rows, -1 when
// there is no C API in this build.
qint64 limitRead(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
#ifdef JOURNAL_SQLITE_C_API
    sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < binds.size(); ++i) {
        if (binds[i].typeId() == QMetaType::QDate) {
            const QByteArray d = binds[i].toDate().toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(st, i + 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, binds[i].toLongLong());
        }
    }
    const int n = sqlite3_column_count(st);
    qint64 rows = 0;
    std::size_t sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            sink += std::size_t(sqlite3_column_bytes(st, i)) + (t ? t[0] : 0);
        }
        ++rows;
    }
    sqlite3_finalize(st);
    if (sink == 0)
        std::fprintf(stderr, "(nothing read)\n");
    return rows;
#else
    Q_UNUSED(db);
    Q_UNUSED(sql);
    Q_UNUSED(binds);
    return -1;
#endif
}

// Best of `runs` timings, in milliseconds: wall time and the thread's CPU
// time. On a machine shared with other work the CPU time is the steadier
// of the two; each ratio is printed for both.
struct Timing {
    double wall = 1e300, cpu = 1e300;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the works in turn, one run of each per round, keeping each one's
// best times: a slow or quick moment of the machine (shared with other
// work) falls on all of them alike rather than on whichever ran through it.
void bestInTurn(int rounds, const std::vector<std::pair<Timing*, std::function<void()>>>& works)
{
    for (int i = 0; i < rounds; ++i) {
        for (const auto& [b, fn] : works) {
            QElapsedTimer t;
            const double c0 = threadCpuMs();
            t.start();
            fn();
            b->wall = std::min(b->wall, t.nsecsElapsed() / 1e6);
            b->cpu = std::min(b->cpu, threadCpuMs() - c0);
        }
    }
}

void header()
{
    std::printf("%-40s %5s %8s %10s %10s %10s %9s %9s %9s\n", "work", "time", "rows", "ours ms", "limit ms",
                "plain ms", "ours/lim", "ours/pln", "peak MiB");
}

void row(const char* work, qint64 rows, const Timing& ours, const Timing& limit, bool haveLimit, const Timing& plain)
{
    for (int k = 0; k < 2; ++k) {
        const double o = k ? ours.cpu : ours.wall, l = haveLimit ? (k ? limit.cpu : limit.wall) : 0,
                     p = k ? plain.cpu : plain.wall;
        std::printf("%-40s %5s %8lld %10.1f %10.1f %10.1f %9.2f %9.2f %9.0f\n", work, k ? "cpu" : "wall",
                    static_cast<long long>(rows), o, l, p, l > 0 ? o / l : 0.0, p > 0 ? o / p : 0.0,
                    bench::peakMiB());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    QString path = QStringLiteral("/tmp/journal-bench-1m.db");
    qint64 vouchers = 1000000;
    int onlyOurs = 0, onlyLoad = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            path = args[i + 1];
        if (args[i] == QLatin1String("--vouchers"))
            vouchers = args[i + 1].toLongLong();
        if (args[i] == QLatin1String("--only-ours"))
            onlyOurs = args[i + 1].toInt();
        if (args[i] == QLatin1String("--only-load"))
            onlyLoad = args[i + 1].toInt();
    }
    QSqlDatabase db = bench::demoDatabase(path, vouchers);
    if (!db.isValid())
        return 1;
    const demo::Login login = demo::defaultLogin(db);
    GIntCompanyID = login.companyId;
    GIntUserID = login.userId;
    GIntFinancialID = login.financialId;
    GIntDepartmentID = 0;  // every department of the company
    GDtProcessDate = QDateTime(login.processDate, QTime(0, 0));

    const QDate yearStart = sql::date(*sql::scalar(db, QStringLiteral(
        "SELECT sdate FROM afinancialyear WHERE financialid = ?"), {login.financialId}));
    const qint64 yearCount = sql::toInt(*sql::scalar(db, QStringLiteral(
        "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ? AND FinancialID = ? AND JournalTransDate >= ?"),
        {login.companyId, login.financialId, yearStart}));
    const qint64 days = std::max<qint64>(1, yearStart.daysTo(login.processDate) + 1);
    const int windowDays = int(std::ceil(10000.0 / (double(yearCount) / double(days))));
    sql::exec(db, QStringLiteral("UPDATE asettings SET NoOfPreviousDays = ? WHERE CompanyID = ?"),
              {windowDays, login.companyId});
    std::printf("database %s: %lld vouchers in the current year; window of %d days\n\n", qPrintable(path),
                static_cast<long long>(yearCount), windowDays);

    // The register's indexes of this build (a database made before them
    // gets them here, once).
    for (const QString& s : schema::registerIndexes(false))
        sql::exec(db, s);
    if (limitRead(db, QStringLiteral("SELECT 1"), {}) < 0)
        std::printf("no SQLite C API in this build (the Qt driver does not use the system libsqlite3): "
                    "no limit column, the register reads through QSqlQuery\n\n");

    for (int i = 0; i < onlyLoad; ++i) {
        QElapsedTimer t;
        const double c0 = threadCpuMs();
        t.start();
        {
            FrmMaster frm;
            frm.adocon = db;
            frm.load();
        }
        std::printf("register load (date window): %.1f ms wall, %.1f ms cpu\n", t.nsecsElapsed() / 1e6,
                    threadCpuMs() - c0);
    }
    if (onlyLoad > 0)
        return 0;
    if (onlyOurs > 0) {
        const BoundQuery yearQuery = registerListQuery(GIntCompanyID, GIntFinancialID, 0, yearStart);
        FrmMaster frm;
        frm.adocon = db;
        frm.load();
        for (int i = 0; i < onlyOurs; ++i) {
            QElapsedTimer t;
            const double c0 = threadCpuMs();
            t.start();
            frm.GridPopulate(yearQuery.sql, yearQuery.binds, QStringLiteral("JournalTransHeader"));
            std::printf("GridPopulate (whole financial year): %.1f ms wall, %.1f ms cpu\n", t.nsecsElapsed() / 1e6,
                        threadCpuMs() - c0);
        }
        return 0;
    }

    header();
    // 1. The register's load with the date window.
    // (The register's own statement: a window of a few days is found by
    // date. The same list read in id order is timed beside it, the limit
    // of the statement the register ran before.)
    const QDate windowStart = registerWindowStart(login.processDate, windowDays);
    const BoundQuery windowQuery = registerListQuery(GIntCompanyID, GIntFinancialID, 0, windowStart,
                                                     windowDays <= kFewDays);
    const BoundQuery windowById = registerListQuery(GIntCompanyID, GIntFinancialID, 0, windowStart, false);
    qint64 rows = 0, limitRows = 0;
    Timing base1, limit1, ours1, limitById;
    bestInTurn(3, {{&base1, [&] { rows = bench::plainRead(db, windowQuery.sql, windowQuery.binds); }},
                   {&limit1, [&] { limitRows = limitRead(db, windowQuery.sql, windowQuery.binds); }},
                   {&limitById, [&] { limitRead(db, windowById.sql, windowById.binds); }},
                   {&ours1, [&] {
                        FrmMaster frm;
                        frm.adocon = db;
                        frm.load();
                        if (frm.Rows() - 1 != rows)
                            std::fprintf(stderr, "row count differs: %d vs %lld\n", frm.Rows() - 1,
                                         static_cast<long long>(rows));
                    }}});
    if (limitRows >= 0 && limitRows != rows)
        std::fprintf(stderr, "limit rows differ: %lld vs %lld\n", static_cast<long long>(limitRows),
                     static_cast<long long>(rows));
    row("register load (date window)", rows, ours1, limit1, limitRows >= 0, base1);
    if (limitRows >= 0)
        std::printf("%-40s %5s %8lld %10s %10.1f   (the list read in id order, as before)\n", "", "wall",
                    static_cast<long long>(rows), "", limitById.wall);

    // 2. GridPopulate of the whole financial year.
    const BoundQuery yearQuery = registerListQuery(GIntCompanyID, GIntFinancialID, 0, yearStart);
    FrmMaster frm;
    frm.adocon = db;
    frm.load();
    const double before = bench::rssMiB();
    Timing base2, limit2, ours2;
    bestInTurn(3, {{&base2, [&] { rows = bench::plainRead(db, yearQuery.sql, yearQuery.binds); }},
                   {&limit2, [&] { limitRows = limitRead(db, yearQuery.sql, yearQuery.binds); }},
                   {&ours2, [&] {
                        frm.GridPopulate(yearQuery.sql, yearQuery.binds, QStringLiteral("JournalTransHeader"));
                    }}});
    const double grid = bench::rssMiB() - before;
    row("GridPopulate (whole financial year)", rows, ours2, limit2, limitRows >= 0, base2);
    std::printf("\ngrid of %lld rows holds about %.0f MiB more than the window's grid; %s\n",
                static_cast<long long>(rows), grid,
                frm.lastFillDirect() ? "read through the SQLite C API" : "read through QSqlQuery");
    return 0;
}
