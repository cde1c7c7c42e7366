// Saving a 100-line voucher into a company holding about 1,000 vouchers and
// into one holding about 1,000,000, each beside the same rows written with
// plain QSqlQuery in one transaction (id by max + 1, a fixed number). The
// save's time should hardly grow with the company: the numbering seeks the
// highest number through an index instead of reading every number.
//
//   bench_save [--small PATH] [--big PATH] [--copy PATH] [--runs N]
// --small: made once (demo data topped up to 1,000 vouchers) when missing.
// --big: a copy is made of it (default /tmp/journal-bench-1m.db, made by
// `journal init --demo --vouchers 1000000`) so that the original stays as
// it is; the copy is kept in /tmp for later runs (--copy: where, default
// /tmp/journal-bench-save-1m.db).
#include "BenchSupport.h"

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

using namespace kv7jr208;

namespace {

// Used for the voucher's line count and for the printed heading of the results.
constexpr int kLines = 100;

store::Voucher benchVoucher(const demo::Login& login)
{
    store::Voucher v;
    v.companyId = login.companyId;
    v.financialId = login.financialId;
    v.departmentId = login.departmentId;
    v.date = login.processDate;
    v.remarks = QStringLiteral("bench: a voucher of 100 lines");
    v.exchangeRates = QStringLiteral("1:-1:");
    for (int i = 0; i < kLines; ++i)
        v.lines.push_back({1000 + i % 20, i % 2 == 1, 12345 + (i / 2) * 100, QStringLiteral("bench line"), 0});
    return v;
}

// The same rows written the plain way, as a baseline.
void plainSave(const QSqlDatabase& db, const store::Voucher& v)
{
    // BEGIN IMMEDIATE takes SQLite's write lock before the max + 1 read, so the id read and the
    // inserts that use it happen under the same lock.
    QSqlQuery q(db);
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // COALESCE makes the first voucher of an empty company get id 1.
    q.prepare(QStringLiteral("SELECT COALESCE(max(JournalTransID), 0) + 1 FROM JournalTransHeader WHERE CompanyID = ?"));
    q.addBindValue(v.companyId);
    q.exec();
    q.next();
    const qint64 id = q.value(0).toLongLong();
    // Ends the select before the same query object is prepared again for the inserts.
    q.finish();
    // depexrates is written as the literal 1, and JournalNo is made from the new id, e.g.
    // PLAIN/42.
    q.prepare(QStringLiteral("INSERT INTO JournalTransHeader (JournalTransID, CompanyID, JournalNo, JournalTransDate, "
                             "Remarks, FinancialID, DepartmentID, exchangerates, depexrates) VALUES (?,?,?,?,?,?,?,?,1)"));
    for (const QVariant& b : QVariantList{id, v.companyId, QStringLiteral("PLAIN/%1").arg(id), v.date, v.remarks,
                                          v.financialId, v.departmentId, v.exchangeRates})
        q.addBindValue(b);
    q.exec();
    q.prepare(QStringLiteral("INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, "
                             "AccountID, JournalTransCredit, Amount, Remarks) VALUES (?,?,?,?,?,?,?)"));
    int n = 0;
    for (const store::VoucherLine& l : v.lines) {
        // Detail ids are fixed numbers, 1 to 100 in line order, rather than looked up.
        q.bindValue(0, ++n);
        q.bindValue(1, v.companyId);
        q.bindValue(2, id);
        q.bindValue(3, l.accountId);
        q.bindValue(4, l.credit ? 1 : 0);
        // The amount goes in as text with two decimals: 12345 cents becomes "123.45".
        q.bindValue(5, QString::number(l.amountCents / 100.0, 'f', 2));
        q.bindValue(6, l.remarks);
        q.exec();
    }
    q.exec(QStringLiteral("COMMIT"));
}

// vouchers is the company's count before any timed save; ours and base are the best times in
// milliseconds of store::save and plainSave.
struct Result {
    qint64 vouchers = 0;
    double ours = 0, base = 0;
};

// Each save and each plain save adds a voucher, so the company grows by 2 + 2 × runs vouchers
// while it is measured. The connection lives in an inner scope so that no QSqlDatabase copy is
// alive when removeDatabase drops the named connection.
Result measure(const QString& path, const char* name, int runs)
{
    Result r;
    QString error;
    {
        QSqlDatabase db = connection::open(path, QString::fromLatin1(name), connection::Mode::Existing, error);
        if (!db.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        const demo::Login login = demo::defaultLogin(db);
        r.vouchers = sql::toInt(*sql::scalar(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ?"),
                                             {login.companyId}));
        const store::Voucher v = benchVoucher(login);
        // One save of each kind first, so the timed runs don't carry the cost of a cold page cache
        // or of first preparing the statements.
        store::save(db, v);  // warm the caches once
        plainSave(db, v);
        r.ours = bench::bestMs(runs, [&] { store::save(db, v); });
        r.base = bench::bestMs(runs, [&] { plainSave(db, v); });
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(name));
    return r;
}

// Creates the schema and demo data, then tops company 1 up to 1,000 vouchers; a demo that already
// holds 1,000 or more gets none added.
void makeSmall(const QString& path)
{
    std::printf("making %s (demo data, 1,000 vouchers) ...\n", qPrintable(path));
    QString error;
    {
        QSqlDatabase db = connection::open(path, QStringLiteral("make"), connection::Mode::Create, error);
        schema::create(db);
        demo::populate(db);
        const qint64 have = sql::toInt(*sql::scalar(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader "
                                                                       "WHERE CompanyID = 1")));
        if (have < 1000)
            demo::addVouchers(db, 1000 - have, 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// Copies the main file and its -wal file, removing the destination's first so nothing stale is
// left; a source without a -wal is skipped. The destination's -shm is removed because SQLite
// rebuilds it from the files.
bool copyDatabase(const QString& from, const QString& to)
{
    std::printf("copying %s to %s ...\n", qPrintable(from), qPrintable(to));
    for (const char* suffix : {"", "-wal"}) {
        const QString s = from + QLatin1String(suffix), d = to + QLatin1String(suffix);
        QFile::remove(d);
        if (QFileInfo::exists(s) && !QFile::copy(s, d))
            return false;
    }
    QFile::remove(to + QLatin1String("-shm"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString small = QStringLiteral("/tmp/journal-bench-save-1k.db");
    QString big = QStringLiteral("/tmp/journal-bench-1m.db");
    QString copy = QStringLiteral("/tmp/journal-bench-save-1m.db");
    int runs = 15;
    const QStringList args = app.arguments();
    // A flag given last, without a value after it, is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--small"))
            small = args[i + 1];
        else if (args[i] == QLatin1String("--big"))
            big = args[i + 1];
        else if (args[i] == QLatin1String("--copy"))
            copy = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    if (!QFileInfo::exists(big)) {
        std::fprintf(stderr, "%s is missing: make it with `journal init --db %s --demo --vouchers 1000000`\n",
                     qPrintable(big), qPrintable(big));
        return 1;
    }
    try {
        if (!QFileInfo::exists(small))
            makeSmall(small);
        // The copy is made only when it is missing, so a kept copy still holds the vouchers saved
        // by earlier runs.
        if (!QFileInfo::exists(copy) && !copyDatabase(big, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(big));
            return 1;
        }

        // Small is measured before big, each on its own named connection.
        const Result s = measure(small, "small", runs);
        const Result b = measure(copy, "big", runs);
        std::printf("save of one %d-line voucher, best of %d\n", kLines, runs);
        bench::header();
        bench::row("save, company of ~1,000 vouchers", s.vouchers, s.ours, s.base, bench::peakMiB());
        bench::row("save, company of ~1,000,000 vouchers", b.vouchers, b.ours, b.base, bench::peakMiB());
        // A zero time for the small company gives a ratio of 0 rather than a division by zero; 3.0
        // ms against 2.5 ms prints 1.20.
        const double ratio = s.ours > 0 ? b.ours / s.ours : 0;
        std::printf("\nsave time 1,000,000 / 1,000 vouchers: %.2f (target < 1.5)\n", ratio);
        return 0;
    } catch (const JournalError& e) {
        std::fprintf(stderr, "bench_save: %s\n", qPrintable(e.description));
        return 1;
    }
}
