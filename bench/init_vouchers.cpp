// Writing bulk demo vouchers into a new SQLite database: the schema, the
// demo data, then N vouchers (default 200000, first argument).
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv7jr208;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument, read with toLongLong, sets the voucher count; text that is not a number
    // gives 0, and no argument gives 200000.
    const qint64 n = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QString error;
    {
        QSqlDatabase db = connection::open(path, QStringLiteral("bench"), connection::Mode::Create, error);
        if (!db.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        try {
            QElapsedTimer setup;
            setup.start();
            schema::create(db);
            demo::populate(db);
            // The setup time is kept apart, so the rate printed for the bulk vouchers covers only
            // addVouchers.
            const qint64 setupMs = setup.elapsed();

            QElapsedTimer timer;
            timer.start();
            // Progress goes to stderr behind a carriage return, so it redraws one line and stdout
            // keeps only the table.
            demo::addVouchers(db, n, 1, [&](qint64 done, qint64 total) {
                std::fprintf(stderr, "\r%lld / %lld", (long long)done, (long long)total);
            });
            const double secs = double(timer.nsecsElapsed()) / 1e9;
            std::fprintf(stderr, "\n");
            // This counts every detail line, the demo data's included, not only the bulk vouchers'
            // lines.
            const qint64 lines = sql::toInt(*sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM JournalTransDetails")));
            std::printf("%-28s %12s %12s %14s\n", "work", "vouchers", "seconds", "vouchers/s");
            std::printf("%-28s %12d %12.2f %14s\n", "schema + demo data", 0, setupMs / 1000.0, "-");
            // For example, 200000 vouchers in 40 seconds prints 5000 vouchers/s.
            std::printf("%-28s %12lld %12.2f %14.0f\n", "bulk vouchers", (long long)n, secs, n / secs);
            std::printf("lines in the database: %lld; file size %.0f MB\n", (long long)lines,
                        QFileInfo(path).size() / 1048576.0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            return 1;
        }
        db.close();
    }
    // The inner block has already destroyed the QSqlDatabase handle, as Qt requires before a
    // connection name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
