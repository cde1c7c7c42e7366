// The export of a financial year: CSV and XLSX, each beside a plain
// baseline that reads the same rows with a QSqlQuery and writes each as its
// fields' texts joined by commas (no quoting, no amounts made exact).
//
//   bench_export [--db PATH] [--vouchers N]
// Without --db a database of the demo data plus N vouchers (default
// 20,000, about 100,000 lines) is made once in /tmp and kept.
#include "BenchSupport.h"

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "io/Export.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace kv7jr208;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 vouchers = 20000;
    QString path;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            path = args[i + 1];
        if (args[i] == QLatin1String("--vouchers"))
            vouchers = args[i + 1].toLongLong();
    }
    if (path.isEmpty())
        path = QStringLiteral("/tmp/journal-bench-export-%1.db").arg(vouchers);
    QSqlDatabase db = bench::demoDatabase(path, vouchers);
    if (!db.isValid())
        return 1;
    const demo::Login login = demo::defaultLogin(db);
    io::ExportFilter filter;
    filter.companyId = login.companyId;
    filter.financialId = login.financialId;

    QTemporaryDir dir;
    // The same rows as the export reads, in the same order.
    const QString plainSql = QStringLiteral(
        "SELECT h.JournalNo, h.JournalTransDate, d.DepartmentName, h.Remarks, a.AccountDesc, l.Remarks, "
        "l.JournalTransCredit, l.Amount, h.Posted, h.Confirmed, h.Cancelled, h.exchangerates "
        "FROM JournalTransHeader h "
        "JOIN JournalTransDetails l ON l.CompanyID = h.CompanyID AND l.JournalTransID = h.JournalTransID "
        "LEFT JOIN adepartmentmaster d ON d.CompanyID = h.CompanyID AND d.DepartmentID = h.DepartmentID "
        "LEFT JOIN AACCOUNTMASTER a ON a.CompanyID = l.CompanyID AND a.AccountID = l.AccountID "
        "WHERE h.CompanyID = ? AND h.FinancialID = ? AND h.Cancelled = 0 "
        "ORDER BY h.JournalTransDate, h.JournalTransID, l.JournalTransDetailID");
    qint64 plainRows = 0;
    const double base = bench::bestMs(3, [&] {
        QFile out(dir.filePath("plain.csv"));
        out.open(QIODevice::WriteOnly);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(plainSql);
        q.addBindValue(filter.companyId);
        q.addBindValue(*filter.financialId);
        q.exec();
        plainRows = 0;
        while (q.next()) {
            QStringList fields;
            for (int c = 0; c < 12; ++c)
                fields << q.value(c).toString();
            out.write(fields.join(QLatin1Char(',')).toUtf8() + "\r\n");
            ++plainRows;
        }
    });
    io::ExportResult r;
    const double csv = bench::bestMs(3, [&] {
        r = io::exportToFile(db, filter, dir.filePath("ours.csv"), io::Format::Csv);
    });
    if (!r.ok() || r.lines != plainRows) {
        std::fprintf(stderr, "export failed: %s (%lld lines, baseline %lld)\n", qPrintable(r.error),
                     static_cast<long long>(r.lines), static_cast<long long>(plainRows));
        return 1;
    }
    std::printf("database %s: %lld lines (%lld vouchers) in the current year\n\n", qPrintable(path),
                static_cast<long long>(r.lines), static_cast<long long>(r.vouchers));
    bench::header();
    bench::row("export CSV (lines)", r.lines, csv, base, bench::peakMiB());
    const double xlsx = bench::bestMs(3, [&] {
        r = io::exportToFile(db, filter, dir.filePath("ours.xlsx"), io::Format::Xlsx);
    });
    bench::row("export XLSX (lines)", r.lines, xlsx, base, bench::peakMiB());
    return r.ok() ? 0 : 1;
}
