// Small helpers shared by the benchmarks: timing, memory, table printing,
// and the measuring database (made once, kept in /tmp).
#pragma once

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <cstdio>
#include <functional>

namespace bench {

// Resident memory now and at its peak, in MiB (Linux /proc).
inline double memoryMiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
inline double rssMiB() { return memoryMiB("VmRSS:"); }
inline double peakMiB() { return memoryMiB("VmHWM:"); }

// Best of `runs` timings of fn, in milliseconds.
inline double bestMs(int runs, const std::function<void()>& fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

inline void header()
{
    std::printf("%-44s %10s %12s %12s %7s %10s\n", "work", "size", "ours (ms)", "base (ms)", "ratio",
                "peak MiB");
}

inline void row(const char* work, qint64 size, double ours, double base, double peak)
{
    std::printf("%-44s %10lld %12.1f %12.1f %7.2f %10.0f\n", work, static_cast<long long>(size), ours, base,
                base > 0 ? ours / base : 0.0, peak);
    std::fflush(stdout);
}

// The baseline of a listing: the same query read row by row with a plain
// QSqlQuery, each of the first `columns` values taken as text. Returns the
// number of rows.
inline qint64 plainRead(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, int columns = 6)
{
    QSqlQuery r(db);
    r.setForwardOnly(true);
    r.prepare(sql);
    for (const QVariant& v : binds)
        r.addBindValue(v);
    r.exec();
    qint64 n = 0;
    QString sink;
    while (r.next()) {
        for (int i = 0; i < columns; ++i)
            sink = r.value(i).toString();
        ++n;
    }
    return n;
}

// A new SQLite database with the module's tables in dir, opened under the
// connection name "bench"; on failure the reason is printed and the
// returned connection is invalid.
inline QSqlDatabase scratchDatabase(const QTemporaryDir& dir, const QString& file)
{
    QString error;
    QSqlDatabase db = kv7jr208::connection::open(dir.filePath(file), QStringLiteral("bench"),
                                                 kv7jr208::connection::Mode::Create, error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return db;
    }
    kv7jr208::schema::create(db);
    return db;
}

// The measuring database at path, opened as "bench": made first when it is
// not there yet (the demo data and `vouchers` more vouchers of company 1)
// and kept for later runs. An invalid database, the reason printed, when it
// cannot be opened.
inline QSqlDatabase demoDatabase(const QString& path, qint64 vouchers)
{
    QString error;
    // A PostgreSQL database is one made before (journal init).
    if (!path.startsWith(QLatin1String("postgresql://")) && !QFileInfo::exists(path)) {
        std::printf("making %s with %lld more vouchers ...\n", qPrintable(path), static_cast<long long>(vouchers));
        {
            QSqlDatabase db = kv7jr208::connection::open(path, QStringLiteral("make"),
                                                         kv7jr208::connection::Mode::Create, error);
            kv7jr208::schema::create(db);
            kv7jr208::demo::populate(db);
            kv7jr208::demo::addVouchers(db, vouchers, 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
    }
    QSqlDatabase db = kv7jr208::connection::open(path, QStringLiteral("bench"), kv7jr208::connection::Mode::Existing,
                                                 error);
    if (!db.isValid())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return db;
}

// Without a display the windows are drawn off screen; call before the
// QApplication is made.
inline void offscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The database the register's search benches measure, opened as "bench":
// the SQLite file or postgresql:// address after --db, else a copy of the
// measuring database (/tmp/journal-bench-1m.db, made by bench_register)
// kept for the benches that write, since the register writes its opening
// into the audit table. The session is the demo's default login with every
// department. An invalid database, the reason printed, on failure.
inline QSqlDatabase registerBenchDatabase(const QStringList& args, kv7jr208::demo::Login& login)
{
    QString spec = QStringLiteral("/tmp/journal-bench-1m-search.db");
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--db"))
            spec = args[i + 1];
    const QString source = QStringLiteral("/tmp/journal-bench-1m.db");
    if (!spec.startsWith(QLatin1String("postgres")) && !QFileInfo::exists(spec)) {
        if (!QFileInfo::exists(source)) {
            std::fprintf(stderr, "%s is missing: run bench_register first\n", qPrintable(source));
            return QSqlDatabase();
        }
        std::printf("copying %s to %s ...\n", qPrintable(source), qPrintable(spec));
        if (!QFile::copy(source, spec)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(spec));
            return QSqlDatabase();
        }
    }
    QString error;
    QSqlDatabase db = kv7jr208::connection::open(spec, QStringLiteral("bench"), kv7jr208::connection::Mode::Existing,
                                                 error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return db;
    }
    login = kv7jr208::demo::defaultLogin(db);
    kv7jr208::GIntCompanyID = login.companyId;
    kv7jr208::GIntUserID = login.userId;
    kv7jr208::GIntFinancialID = login.financialId;
    kv7jr208::GIntDepartmentID = 0;
    kv7jr208::GDtProcessDate = QDateTime(login.processDate, QTime(0, 0));
    return db;
}

} // namespace bench
