// Bulk vouchers for measuring (journal init --vouchers N): random vouchers
// of one company spread over its financial years and departments, ids and
// numbers going on from what the database holds.
#include "core/Demo.h"
#include "core/demo/DemoShared.h"

#include "core/JournalError.h"
#include "core/Sql.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace kv7jr208::demo {

using namespace detail;

namespace {

// Everything the bulk writer needs about one company, read once under its write lock: departments
// with their rate text and factor, usable date ranges per year, number prefixes, the last number
// per prefix, accounts per side and the last voucher id.
struct BulkSetup {
    struct Dept { int id; QString rates; double exchangeRate; };
    struct YearRange { int id; QDate from, to; };
    std::vector<Dept> depts;
    std::vector<YearRange> years;
    // Keyed by yearDept(year, department); a pair with no prefix row reads as a default QString
    // from value().
    QHash<quint64, QString> prefix;        // (year << 32 | dept) -> prefix
    // Keyed by prefix, so year and department pairs that share a prefix draw from one counter.
    QHash<QString, qint64> nextNumber;     // prefix -> last number used
    SidedAccounts accounts;
    qint64 lastId = 0;
};

// Packs both ids into one key, year in the high 32 bits and department in the low ones:
// yearDept(3, 7) gives 3 << 32 | 7 = 12884901895. Casting through quint32 first keeps a negative
// department from filling the high half with sign bits.
quint64 yearDept(int year, int dept) { return (quint64(quint32(year)) << 32) | quint32(dept); }

BulkSetup loadSetup(const QSqlDatabase& db, int companyId)
{
    BulkSetup s;
    // The company's base currency; a company without a master row is refused before anything else
    // is read.
    const auto company = sql::scalar(db, QStringLiteral("SELECT CurrencyID FROM acompanymaster WHERE CompanyID = ?"), {companyId});
    if (!company)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has no master data; write the demo data first.").arg(companyId));
    const int baseCurrency = int(sql::toInt(*company));

    std::vector<std::pair<int, qint64>> rates;
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT CurrencyID, SellingRate FROM ExchangeRateDetail "
                                                  "WHERE CompanyID = ? ORDER BY CurrencyID"), {companyId});
        // Selling rates are kept as integers scaled by 10000, so 1.2345 becomes 12345.
        while (q.next())
            rates.push_back({int(sql::toInt(q.value(0))), qRound64(q.value(1).toDouble() * 10000.0)});
    }
    const QString rateText = rateList(rates);
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT DepartmentID, depcurrencyid FROM adepartmentmaster "
                                                  "WHERE CompanyID = ? ORDER BY DepartmentID"), {companyId});
        // Every department gets the same rate list, but its own factor from its currency into the
        // base one.
        while (q.next())
            s.depts.push_back({int(sql::toInt(q.value(0))), rateText,
                               factor(rates, int(sql::toInt(q.value(1))), baseCurrency)});
    }

    // Dates run to today, or to the package date when that is earlier.
    QDate last = QDate::currentDate();
    if (auto p = sql::scalar(db, QStringLiteral("SELECT packagedate FROM apackagesettings"))) {
        const QDate pd = sql::date(*p);
        if (pd.isValid() && pd < last)
            last = pd;
    }
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT financialid, sdate, edate FROM afinancialyear ORDER BY sdate"));
        while (q.next()) {
            BulkSetup::YearRange y{int(sql::toInt(q.value(0))), sql::date(q.value(1)), sql::date(q.value(2))};
            // A year that contains the last date is cut short at it, so no voucher is dated past
            // it.
            if (y.to > last && last >= y.from)
                y.to = last;
            // Drops years with an invalid start and years whose range ends before it starts.
            if (y.from.isValid() && y.to >= y.from)
                s.years.push_back(y);
        }
    }
    if (s.depts.empty() || s.years.empty())
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has no departments or financial years; write the demo data first.")
                               .arg(companyId));

    {
        QSqlQuery q = sql::run(db, QStringLiteral(
            "SELECT FinancialId, COALESCE(departmentid, 0), Prefix FROM aPrefix "
            "WHERE CompanyID = ? AND InterfaceID = ? AND shopid IS NULL AND godownid IS NULL"),
            {companyId, kJournalInterface});
        while (q.next()) {
            const quint64 k = yearDept(int(sql::toInt(q.value(0))), int(sql::toInt(q.value(1))));
            // Rows come in no stated order; the first one met for a year and department pair is
            // kept.
            if (!s.prefix.contains(k))   // the first row counts, as for a new voucher
                s.prefix.insert(k, q.value(2).toString());
        }
    }
    // Seeds a counter at 0 for the prefix of every year and department pair in use; the scan below
    // raises it.
    for (const auto& y : s.years)
        for (const auto& d : s.depts)
            s.nextNumber.insert(s.prefix.value(yearDept(y.id, d.id)), 0);
    // The highest numeric tail of every series in use: one pass over the
    // company's numbers.
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT JournalNo FROM JournalTransHeader "
                                                  "WHERE CompanyID = ? AND JournalNo IS NOT NULL"), {companyId});
        while (q.next()) {
            const QString no = q.value(0).toString();
            for (auto it = s.nextNumber.begin(); it != s.nextNumber.end(); ++it) {
                const QString& p = it.key();
                // Skips numbers no longer than the prefix or not starting with it. With prefix
                // "JV", "JV15" reads tail 15; "JV1A" fails toLongLong and is ignored.
                if (no.size() <= p.size() || !no.startsWith(p))
                    continue;
                bool ok = false;
                const qint64 n = QStringView(no).mid(p.size()).toLongLong(&ok);
                if (ok && n > it.value())
                    it.value() = n;
            }
        }
    }
    std::vector<int> all;
    {
        QSqlQuery q = sql::run(db, QStringLiteral(
            "SELECT a.AccountID, a.groupid FROM AACCOUNTMASTER a WHERE a.CompanyID = ? AND a.active = 1 "
            "AND a.groupid <> COALESCE((SELECT bankgroupID FROM asettings WHERE CompanyID = ?), -1) "
            "AND a.groupid <> COALESCE((SELECT CashGroupID FROM asettings WHERE CompanyID = ?), -1) "
            "AND NOT EXISTS (SELECT 1 FROM adepcontrolaccounts c WHERE c.companyid = a.CompanyID "
            "AND c.controlaccid = a.AccountID) ORDER BY a.AccountID"),
            {companyId, companyId, companyId});
        // Each account on its side; when a side has none (a chart of other
        // groups), every account serves both sides.
        while (q.next()) {
            const int account = int(sql::toInt(q.value(0)));
            all.push_back(account);
            // Only accounts whose group creditSide places on a side are sorted into it; the rest
            // still count in all.
            if (const auto credit = creditSide(int(sql::toInt(q.value(1))), account))
                (*credit ? s.accounts.credit : s.accounts.debit).push_back(account);
        }
        // If either side would be empty, both sides use every account, so random lines can always
        // find a debit and a credit account.
        if (s.accounts.debit.empty() || s.accounts.credit.empty())
            s.accounts = {all, all};
    }
    // At least two accounts are needed, one for each side of a voucher.
    if (all.size() < 2)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has too few accounts for vouchers.").arg(companyId));
    // Ids go on from the greatest one stored for the company, or from 0 when it has none.
    s.lastId = sql::toInt(sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(MAX(JournalTransID), 0) FROM JournalTransHeader WHERE CompanyID = ?"), {companyId}).value_or(0));
    return s;
}


} // namespace

void addVouchers(const QSqlDatabase& db, qint64 count, int companyId, const Progress& progress, quint32 seed)
{
    if (count <= 0)
        return;
    // Vouchers are written in transactions of at most 20000, each committed before the next
    // begins.
    constexpr qint64 kBatch = 20000;
    Rng rng(seed);
    const std::vector<QString> narrations = detail::narrations();
    const std::vector<QString> lineNarrations = detail::lineNarrations();
    const std::vector<QString> reasons = detail::cancelReasons();

    // SQLite: a page cache large enough for the indexes being filled keeps
    // dirty pages in memory until the commit instead of spilling them into
    // the log again and again; the connection's own size comes back after.
    std::optional<qint64> savedCache;
    if (sql::backend(db) == sql::Backend::SQLite) {
        // SQLite reads a negative cache_size as KiB; -262144 is 256 MiB. The old value, or -2000
        // when none is read, is kept for restoring.
        savedCache = sql::toInt(sql::scalar(db, QStringLiteral("PRAGMA cache_size")).value_or(-2000));
        sql::exec(db, QStringLiteral("PRAGMA cache_size = -262144"));   // 256 MB
    }
    // Runs on every exit, a thrown error included. QSqlQuery::exec only returns false on failure,
    // so restoring never throws from the guard.
    const auto restoreCache = qScopeGuard([&] {
        if (savedCache)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(*savedCache));
    });

    BulkSetup s;
    std::vector<std::vector<QDate>> dayValues;   // per year: its days
    std::unique_ptr<VoucherWriter> writer;
    qint64 done = 0;
    while (done < count) {
        const qint64 n = std::min(kBatch, count - done);
        sql::WriteTransaction tx(db, companyId);
        // The setup and the day lists are read only in the first transaction; later ones go on
        // from the counters held in s, which every voucher written so far has advanced.
        if (!writer) {
            // Read under the company's write lock, so ids and numbers go on
            // from what is there.
            s = loadSetup(db, companyId);
            for (const auto& y : s.years) {
                std::vector<QDate> days;
                for (QDate d = y.from; d <= y.to; d = d.addDays(1))
                    days.push_back(d);
                dayValues.push_back(std::move(days));
            }
            writer = std::make_unique<VoucherWriter>(db);
        }
        // One voucher is reused; every field set below is set again for each voucher.
        Voucher v;
        v.company = companyId;
        for (qint64 i = 0; i < n; ++i) {
            // The year is picked first and the date from that year's own days, so date and
            // financialId always agree.
            const size_t yi = size_t(rng.between(0, qint64(s.years.size()) - 1));
            const auto& dept = s.depts[size_t(rng.between(0, qint64(s.depts.size()) - 1))];
            const auto& days = dayValues[yi];
            v.date = days[size_t(rng.between(0, qint64(days.size()) - 1))];
            v.financialId = s.years[yi].id;
            v.department = dept.id;
            v.id = int(++s.lastId);
            // The prefix depends on year and department; the counter it keys is bumped before use,
            // so a series with stored tail 15 goes on at 16.
            const QString& prefix = s.prefix.value(yearDept(v.financialId, dept.id));
            v.number = prefix + QString::number(++s.nextNumber[prefix]);
            v.remarks = rng.pick(narrations);
            v.exchangeRates = dept.rates;
            v.exchangeRate = dept.exchangeRate;
            // about 10% posted, 3% cancelled, 30% confirmed (half the posted
            // ones among them)
            const int r = int(rng.between(0, 999));
            v.posted = r < 100;
            v.cancelled = r >= 100 && r < 130;
            v.confirmed = r < 50 || (r >= 130 && r < 380);
            // Only a cancelled voucher can have its posting cancelled, 30% of them.
            v.postingCancelled = v.cancelled && rng.percent(30);
            v.cancelledRemarks = v.cancelled ? rng.pick(reasons) : QString();
            v.lines = randomLines(rng, int(rng.between(2, 10)), s.accounts, lineNarrations);
            writer->add(v);
        }
        // Held vouchers are written before the commit, so none of this transaction's vouchers is
        // left out of it.
        writer->flush();
        tx.commit();
        done += n;
        // Reports the running total written so far against the total asked for, once per committed
        // transaction.
        if (progress)
            progress(done, count);
    }
    sql::refreshStatistics(db);
}

} // namespace kv7jr208::demo
