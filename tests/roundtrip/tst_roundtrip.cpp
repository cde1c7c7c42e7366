// Vouchers out and back in: a year of the demo company exported as CSV,
// imported into a fresh database with the same chart, exported again. The
// two files hold the same rows in the same order; what may differ is said
// column by column (kMayDiffer). Runs on SQLite and on PostgreSQL (two
// databases on the test's server).
#include "TestDb.h"

#include "core/Demo.h"
#include "core/Money.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "core/voucher/LineRules.h"
#include "core/voucher/VoucherCommands.h"
#include "io/CsvReader.h"
#include "io/Export.h"
#include "io/VoucherImport.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {

// The demo's day: the current year 2025-12-01..2026-11-30, accounts frozen
// up to 2025-02-28, package date 2026-08-14.
const QDate kToday(2026, 6, 15);

// The export's columns by position.
enum { Voucher, Date, Department, Remarks, Account, Description, Debit, Credit, Number, Posted, Confirmed,
       Cancelled, Rates, ColumnCount };

// Rows of a CSV file as the import's reader reads them (the header first).
QList<QStringList> rowsOf(const QString& path)
{
    QList<QStringList> out;
    io::CsvReader csv;
    QString why;
    if (!csv.open(path, why))
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(why));
    io::CsvRow row;
    while (csv.next(row))
        out << row.fields;
    if (!csv.fault().isEmpty())
        qFatal("%s:%lld: %s", qPrintable(path), static_cast<long long>(csv.faultLine()), qPrintable(csv.fault()));
    return out;
}

// The accounts the line editor offers for a department of company 1.
QSet<qint64> offered(const QSqlDatabase& db, int department)
{
    QSet<qint64> out;
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT a.AccountID FROM ") + lines::kOfferedAccountTables
                                   + QStringLiteral(" WHERE ") + lines::kOfferedAccountCondition,
                           lines::offeredAccountBinds(1, department));
    while (q.next())
        out.insert(sql::toInt(q.value(0)));
    return out;
}

// A fresh database with the demo's chart, settings, users and documents,
// and no vouchers.
void clearVouchers(const TestDb& t)
{
    for (const char* table : {"journalreversal", "JournalTransDetails", "JournalTransHeader", "auseraudit"})
        t.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
}

// Vouchers of company 1 through the store (the window's save path), with
// content a file must carry whole. Returns their remarks, to find them in
// the file.
QStringList addAwkwardVouchers(const TestDb& t, int year)
{
    QStringList remarks;
    auto save = [&](store::Voucher v) {
        v.companyId = 1;
        v.financialId = year;
        const store::Saved s = store::save(t.db, v);
        remarks << v.remarks;
        return s.id;
    };
    // Quotes, commas, line breaks (LF and CRLF) and other scripts; the
    // largest amount both backends keep exactly (SQLite's NUMERIC holds 15
    // digits).
    {
        store::Voucher v;
        v.departmentId = 1;
        v.date = QDate(2026, 6, 10);
        v.remarks = QStringLiteral("Accrual, \"Q2\"; Zürich — ₹ 5 € 日本\r\nsecond line\nthird, \"quoted\"");
        v.exchangeRates = QStringLiteral("1:2:3:4:5:-1:20.1:73.5:87:101.5:");
        v.lines = {{1204, false, 999999999999999, QStringLiteral("Rent, \"HQ\"\nline two ü"), 0},
                   {702, true, 999999999999999, QStringLiteral("Payable — 日本, \"x\""), 0}};
        save(v);
    }
    // As many lines as the department offers accounts, one account each,
    // in a stored order that is not the accounts' order.
    {
        QList<qint64> accounts = offered(t.db, 2).values();
        std::sort(accounts.begin(), accounts.end(), std::greater<>());
        store::Voucher v;
        v.departmentId = 2;
        v.date = QDate(2026, 6, 11);
        v.remarks = QStringLiteral("Many lines");
        v.exchangeRates = QStringLiteral("1:2:3:4:5:-1:20.35:74.5:88.2:102.75:");
        qint64 net = 0;  // debits less credits
        for (int i = 1; i < accounts.size(); ++i) {
            const bool credit = i % 2 == 0;
            const qint64 cents = 100 + i * 1237;
            net += credit ? -cents : cents;
            v.lines.push_back({accounts[i], credit, cents, QStringLiteral("Line %1").arg(i), 0});
        }
        v.lines.push_back({accounts[0], net > 0, net > 0 ? net : -net, QStringLiteral("Balance"), 0});
        save(v);
    }
    // Another currency's department with rates of another day, posted and
    // confirmed.
    {
        store::Voucher v;
        v.departmentId = 3;
        v.date = QDate(2026, 6, 12);
        v.remarks = QStringLiteral("Dubai, at last month's rates");
        v.exchangeRates = QStringLiteral("1:2:3:4:5:-1:19.75:70.5:85.25:99.125:");
        v.exchangeRate = 1 / 19.75;
        v.confirmed = true;
        v.lines = {{1204, false, 12345, QStringLiteral("Rent"), 0},
                   {702, true, 12345, QStringLiteral("Payable"), 0}};
        const qint64 id = save(v);
        t.exec("UPDATE JournalTransHeader SET Posted = 1 WHERE CompanyID = 1 AND JournalTransID = ?", {id});
    }
    return remarks;
}

// The stored factor into the company's currency of each voucher, by number.
QHash<QString, double> factors(const QSqlDatabase& db)
{
    QHash<QString, double> out;
    QSqlQuery q = sql::run(db, QStringLiteral("SELECT JournalNo, exchangerate FROM JournalTransHeader WHERE CompanyID = 1"));
    while (q.next())
        out.insert(sql::text(q.value(0)), q.value(1).toDouble());
    return out;
}

} // namespace

class TstRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void exportImportExportKeepsAllButNumbers();
};

// What the second export may show differently, and why:
//  - voucher, number: the new database numbers the vouchers itself (the
//    file's key is the old number); each old number maps to one new one;
//  - posted: an import never posts (posting is the posting journal's), so
//    every voucher comes back unposted;
//  - confirmed: an imported voucher is confirmed as a save in the window
//    confirms it, by the company's setting, not by the file.
// Everything else is equal: dates, departments, remarks, lines in order,
// accounts, descriptions, amounts and sides, the cancelled mark and the
// rate list (and the stored factor drawn from it). Vouchers the file marks
// cancelled are skipped by the import, so an export with --cancelled comes
// back without them.
void TstRoundTrip::exportImportExportKeepsAllButNumbers()
{
    TestDb first, second;
    demo::populate(first.db, kToday);
    demo::populate(second.db, kToday);
    clearVouchers(second);
    const int year = demo::defaultLogin(first.db).financialId;
    const QStringList awkward = addAwkwardVouchers(first, year);

    // Vouchers raised against documents hold control-account lines, which
    // the line editor does not offer and a file cannot bring in without the
    // document: they are set aside (cancelled) before the export.
    QHash<int, QSet<qint64>> offers;
    for (int d = 1; d <= 4; ++d)
        offers.insert(d, offered(first.db, d));
    QSet<qint64> asideIds;
    {
        QSqlQuery q = sql::run(first.db, QStringLiteral(
            "SELECT h.JournalTransID, h.DepartmentID, l.AccountID FROM JournalTransHeader h "
            "JOIN JournalTransDetails l ON l.CompanyID = h.CompanyID AND l.JournalTransID = h.JournalTransID "
            "WHERE h.CompanyID = 1 AND h.FinancialID = ? AND h.Cancelled = 0"), {year});
        while (q.next())
            if (!offers.value(int(sql::toInt(q.value(1)))).contains(sql::toInt(q.value(2))))
                asideIds.insert(sql::toInt(q.value(0)));
    }
    QVERIFY(!asideIds.isEmpty());
    for (qint64 id : asideIds)
        first.exec("UPDATE JournalTransHeader SET Cancelled = 1 WHERE CompanyID = 1 AND JournalTransID = ?", {id});

    QTemporaryDir dir;
    io::ExportFilter year3;
    year3.companyId = 1;
    year3.financialId = year;
    const QString out1 = dir.filePath("first.csv"), out2 = dir.filePath("second.csv");
    const io::ExportResult e1 = io::exportToFile(first.db, year3, out1, io::Format::Csv);
    QVERIFY2(e1.ok(), qPrintable(e1.error));
    const QList<QStringList> rows1 = rowsOf(out1);

    // The first file holds the awkward texts whole (the export loses none).
    QSet<QString> remarks1, descriptions1;
    for (const QStringList& r : rows1) {
        remarks1.insert(r.value(Remarks));
        descriptions1.insert(r.value(Description));
    }
    for (const QString& r : awkward)
        QVERIFY2(remarks1.contains(r), qPrintable(r));
    QVERIFY(descriptions1.contains(QStringLiteral("Rent, \"HQ\"\nline two ü")));
    QVERIFY(descriptions1.contains(QStringLiteral("Payable — 日本, \"x\"")));

    const io::ImportResult in = io::importVouchers(second.db, out1, {});
    QVERIFY2(in.ok(), qPrintable(in.errors.join('\n')));
    QCOMPARE(qint64(in.vouchers.size()), e1.vouchers);
    QVERIFY(in.skipped.empty());

    const io::ExportResult e2 = io::exportToFile(second.db, year3, out2, io::Format::Csv);
    QVERIFY2(e2.ok(), qPrintable(e2.error));
    QCOMPARE(e2.vouchers, e1.vouchers);
    QCOMPARE(e2.lines, e1.lines);
    const QList<QStringList> rows2 = rowsOf(out2);
    QCOMPARE(rows2.size(), rows1.size());
    QCOMPARE(rows2.first(), rows1.first());

    const QString confirmedNow = commands::autoConfirm(second.db) ? QStringLiteral("Yes") : QStringLiteral("No");
    QHash<QString, QString> newNumber;  // first file's number -> second's
    QSet<QString> taken;
    const QList<int> kMayDiffer{Voucher, Number, Posted, Confirmed};
    bool postedSeen = false, bigSeen = false;
    for (int i = 1; i < rows1.size(); ++i) {
        QStringList a = rows1[i], b = rows2[i];
        QCOMPARE(a.size(), int(ColumnCount));
        QCOMPARE(b.size(), int(ColumnCount));
        // One old number, one new number, both ways.
        const auto known = newNumber.constFind(a[Number]);
        if (known == newNumber.constEnd()) {
            QVERIFY2(!taken.contains(b[Number]), qPrintable(b[Number]));
            newNumber.insert(a[Number], b[Number]);
            taken.insert(b[Number]);
        } else {
            QCOMPARE(b[Number], *known);
        }
        QCOMPARE(b[Voucher], b[Number]);
        QCOMPARE(b[Posted], QStringLiteral("No"));
        QCOMPARE(b[Confirmed], confirmedNow);
        postedSeen = postedSeen || a[Posted] == QLatin1String("Yes");
        bigSeen = bigSeen || a[Debit] == QLatin1String("9999999999999.99");
        for (int c : kMayDiffer)
            a[c] = b[c] = QString();
        QCOMPARE(b, a);
    }
    QCOMPARE(newNumber.size(), int(e1.vouchers));
    QVERIFY(postedSeen && bigSeen);
    // The factor into the company's currency follows the voucher's own
    // rates, not today's.
    const QHash<QString, double> f1 = factors(first.db), f2 = factors(second.db);
    for (auto it = newNumber.constBegin(); it != newNumber.constEnd(); ++it)
        QVERIFY2(qAbs(f1.value(it.key()) - f2.value(*it)) <= 1e-9 * qAbs(f1.value(it.key())),
                 qPrintable(QStringLiteral("%1: %2, %3: %4").arg(it.key()).arg(f1.value(it.key()), 0, 'g', 12)
                                .arg(*it).arg(f2.value(*it), 0, 'g', 12)));

    // With --cancelled: the cancelled vouchers are named and skipped, the
    // others pass (checked only: the database holds them already).
    year3.cancelled = true;
    const QString out3 = dir.filePath("with-cancelled.csv");
    const io::ExportResult e3 = io::exportToFile(first.db, year3, out3, io::Format::Csv);
    QVERIFY2(e3.ok(), qPrintable(e3.error));
    const qint64 cancelled = sql::toInt(first.value(
        "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = 1 AND FinancialID = ? AND Cancelled = 1", {year}));
    QVERIFY(cancelled > qint64(asideIds.size()));  // the demo's own cancelled vouchers too
    io::ImportOptions dry;
    dry.dryRun = true;
    const qint64 before = sql::toInt(second.value("SELECT count(*) FROM JournalTransHeader"));
    const io::ImportResult in3 = io::importVouchers(second.db, out3, dry);
    QVERIFY2(in3.ok(), qPrintable(in3.errors.join('\n')));
    QCOMPARE(qint64(in3.skipped.size()), cancelled);
    QCOMPARE(qint64(in3.vouchers.size()), e1.vouchers);
    QCOMPARE(in3.rows - in3.skippedRows, e1.lines);
    QCOMPARE(sql::toInt(second.value("SELECT count(*) FROM JournalTransHeader")), before);
}

QTEST_GUILESS_MAIN(TstRoundTrip)
#include "tst_roundtrip.moc"
