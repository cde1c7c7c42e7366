#include "core/Demo.h"

#include "core/JournalError.h"
#include "core/Sql.h"
#include "core/demo/DemoShared.h"

// The demo data set is written by parts, each in src/core/demo/: the chart
// and settings, the documents, the vouchers; the bulk vouchers of
// addVouchers() are there too.
namespace kv7jr208::demo {

void populate(const QSqlDatabase& db, const QDate& today)
{
    if (!today.isValid())
        throw JournalError(err::BadInput, detail::kSource, QStringLiteral("The demo data needs a valid date."));
    sql::WriteTransaction tx(db, 0);
    // One random source for the whole run, drawn from in this order: the
    // rows are the same run after run.
    detail::Build b(db, today);
    detail::writeSettings(b);
    for (const detail::CompanyDef& c : detail::companies())
        detail::writeCompany(b, c);
    detail::writeUsers(b);
    const detail::Documents docs = detail::writeDocuments(b);
    detail::writeVouchers(b, docs);
    detail::fitBudgets(b);
    detail::writeCatalogue(b);
    tx.commit();
    sql::refreshStatistics(db);
}

Login defaultLogin(const QSqlDatabase& db)
{
    Login l;
    l.companyId = 1;
    l.userId = 1;
    l.departmentId = 1;
    l.processDate = QDate::currentDate();
    if (auto v = sql::scalar(db, QStringLiteral(
            "SELECT financialid FROM afinancialyear WHERE curfinancialyear = 1 ORDER BY financialid")))
        l.financialId = int(sql::toInt(*v));
    return l;
}

} // namespace kv7jr208::demo
