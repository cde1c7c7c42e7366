// The register on a large database: the load with a date window of about
// 10,000 vouchers and the fill of a whole financial year, each beside the
// same query read with a plain QSqlQuery.
//
//   bench_register [--db PATH] [--vouchers N]
// Without --db a database of N vouchers (default 1,000,000) is made once in
// /tmp and kept for later runs.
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
#include <cmath>

using namespace kv7jr208;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString path = QStringLiteral("/tmp/journal-bench-1m.db");
    qint64 vouchers = 1000000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            path = args[i + 1];
        if (args[i] == QLatin1String("--vouchers"))
            vouchers = args[i + 1].toLongLong();
    }
    QString error;
    if (!QFileInfo::exists(path)) {
        std::printf("making %s with %lld vouchers ...\n", qPrintable(path), static_cast<long long>(vouchers));
        QSqlDatabase db = connection::open(path, QStringLiteral("make"), connection::Mode::Create, error);
        schema::create(db);
        demo::populate(db);
        demo::addVouchers(db, vouchers, 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    QSqlDatabase db = connection::open(path, QStringLiteral("bench"), connection::Mode::Existing, error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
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

    bench::header();
    // 1. The register's load with the date window.
    const BoundQuery windowQuery = registerListQuery(GIntCompanyID, GIntFinancialID, 0,
                                                     registerWindowStart(login.processDate, windowDays));
    qint64 rows = 0;
    const double base1 = bench::bestMs(3, [&] { rows = bench::plainRead(db, windowQuery.sql, windowQuery.binds); });
    const double ours1 = bench::bestMs(3, [&] {
        FrmMaster frm;
        frm.adocon = db;
        frm.load();
        if (frm.Rows() - 1 != rows)
            std::fprintf(stderr, "row count differs: %d vs %lld\n", frm.Rows() - 1, static_cast<long long>(rows));
    });
    bench::row("register load (date window)", rows, ours1, base1, bench::peakMiB());

    // 2. GridPopulate of the whole financial year.
    const BoundQuery yearQuery = registerListQuery(GIntCompanyID, GIntFinancialID, 0, yearStart);
    const double base2 = bench::bestMs(3, [&] { rows = bench::plainRead(db, yearQuery.sql, yearQuery.binds); });
    FrmMaster frm;
    frm.adocon = db;
    frm.load();
    const double before = bench::rssMiB();
    const double ours2 = bench::bestMs(3, [&] {
        frm.GridPopulate(yearQuery.sql, yearQuery.binds, QStringLiteral("JournalTransHeader"));
    });
    const double grid = bench::rssMiB() - before;
    bench::row("GridPopulate (whole financial year)", rows, ours2, base2, bench::peakMiB());
    std::printf("\ngrid of %lld rows holds about %.0f MiB more than the window's grid\n",
                static_cast<long long>(rows), grid);
    return 0;
}
