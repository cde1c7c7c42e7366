// Saving a voucher: the window's numbering, the store's writing of new and
// rewritten vouchers and its rollback, the entry window's save checks as
// the window shows them and what a successful save does to the window and
// the register, several processes saving at once, and processes killed in
// the middle of a save.
//
// The test program doubles as the saving process of the concurrency and
// crash tests: run with --save-child it saves vouchers into a database and
// exits (see childMain).
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "core/Money.h"
#include "component/basJournal.h"
#include "core/Connection.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "entry/frmJournal.h"
#include "lines/frmJournalDetails.h"
#include "host/clsAuditTrail.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>
#include <cstdio>

using namespace kv7jr208;
using testsupport::TestDb;
using Line = frmJournal::Line;

namespace {
// The process date of every test. Vouchers are dated on it unless a test moves the date, and the
// package and freeze limits are set relative to it: one day before it, on it, or one day after.
const QDate kToday(2026, 6, 15);

// Logs in user 1 of department 1 by default; init() calls it before each test. Tests that need
// another user or no own department call it again (department 0) after the Window is built and
// before it is opened.
void login(int user = 1, int department = 1)
{
    testsupport::logIn({.user = user,
                        .department = department,
                        .processDate = kToday,
                        .rights = QStringLiteral("NEDUPI"),
                        .newEditFlag = QStringLiteral("N")});
}

QVariant value(const TestDb& t, const QString& sql, const QVariantList& binds = {}) { return t.value(sql, binds); }
// Reads a single number from a query (count, max) through sql::toInt, so each backend's integer
// type compares equal to a plain integer.
qint64 count(const TestDb& t, const QString& sql, const QVariantList& binds = {})
{
    return sql::toInt(t.value(sql, binds));
}

// Amounts are whole cents: 40000 is 400.00, and 12345 is stored as 123.45 (see
// newVoucherWritesHeaderAndLines). The fields follow the aggregate's order: account, side (true is
// credit), cents, remarks, payroll link.
store::VoucherLine storeLine(qint64 account, bool credit, qint64 cents, const QString& remarks = QString(),
                             qint64 payroll = 0)
{
    return {account, credit, cents, remarks, payroll};
}

// A balanced two-line voucher of company 1, department 1, year 1.
store::Voucher twoLineVoucher(const QString& remarks = QStringLiteral("Rent"))
{
    store::Voucher v;
    v.companyId = 1;
    v.financialId = 1;
    v.departmentId = 1;
    v.date = kToday;
    v.remarks = remarks;
    // Debit 101 and credit 103, both 400.00, so the voucher balances.
    v.lines = {storeLine(101, false, 40000, "Rent June"), storeLine(103, true, 40000, "Rent June")};
    return v;
}

// The window's Line takes serial, account head, description, debit, credit, account id and
// payroll, all as text. Amounts are written with two decimals, the way the window lists them.
Line debitLine(const QString& serial, const QString& debit, const QString& account = "101",
               const QString& description = "Rent June", const QString& payroll = "0")
{
    return {serial, "Rent", description, debit, "0.00", account, payroll};
}
// The credit line passes an empty payroll text where the debit line passes "0".
Line creditLine(const QString& serial, const QString& credit, const QString& account = "103")
{
    return {serial, "Sales", "Sales June", "0.00", credit, account, ""};
}

// A seeded company, the register loaded on it (the module routines reach
// the database through it) and the entry window open with flag "N" or "E".
struct Window {
    // The order matters. The company is seeded before the callback, so the callback can change
    // seeded settings and add vouchers. The register loads only after that, so it lists them. The
    // module routines get the register, and the new/edit flag is set, before the entry window is
    // loaded in open().
    explicit Window(const QString& flag = QStringLiteral("N"), const std::function<void(TestDb&)>& seed = {})
    {
        testsupport::seedCompany(t, kToday);
        if (seed)
            seed(t);
        reg.adocon = t.db;
        reg.load();
        SetModuleRegister(&reg);
        GStrMasterNewEditFlag = flag;
        frm.adocon = t.db;
    }
    // The window is made active after show(), because the key clicks and the focus checks of the
    // tests need an active window.
    void open()
    {
        frm.load();
        frm.show();
        QApplication::setActiveWindow(&frm);
    }
    // Two lines of 400.00 on opposite sides, so the tally check passes and only the check under
    // test can refuse the save.
    void addBalancedLines()
    {
        frm.addLine(debitLine("1", "400.00"));
        frm.addLine(creditLine("2", "400.00"));
    }
    // Scans the register from row 1 for the row whose column 0 holds the id as text. Returns -1
    // when the voucher is not listed.
    int rowOfId(qint64 id) const
    {
        for (int r = 1; r < reg.Rows(); ++r)
            if (reg.TextMatrix(r, 0) == QString::number(id))
                return r;
        return -1;
    }
    // Counts the headers of every company, not only company 1.
    qint64 headers() const { return count(t, "SELECT count(*) FROM JournalTransHeader"); }

    // The members are destroyed in reverse order (frm, then reg, then t), so the database outlives
    // both widgets that hold its connection.
    TestDb t;
    FrmMaster reg;
    frmJournal frm;
};

// Also true when focus sits inside the target. A date edit or combo box, for example, passes focus
// to an inner child widget.
bool hasFocus(QWidget* window, QWidget* target)
{
    QWidget* w = window->focusWidget();
    return w && (w == target || target->isAncestorOf(w));
}

// ---- the saving process of the concurrency and crash tests

// --save-child DB COMPANY COUNT LINES: saves COUNT vouchers of LINES lines
// each (COUNT 0: until killed), prints "ready" once connected and
// "failed N" at the end; exit code 0 when every save went through.
int childMain(const QStringList& args)
{
    // The arguments are: program, --save-child, database spec, company, count, lines. With fewer
    // than six the child exits with 2, before it opens anything.
    if (args.size() < 6)
        return 2;
    QString error;
    // Opens the parent's database as it already exists, under the connection name "child", without
    // creating anything. If the connection fails, the child exits with 3.
    QSqlDatabase db = connection::open(args[2], QStringLiteral("child"), connection::Mode::Existing, error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    const int company = args[3].toInt();
    const qint64 total = args[4].toLongLong();
    // A voucher always has at least two lines, whatever LINES says.
    const int lines = std::max(2, args[5].toInt());
    // "ready" is flushed at once. stdout is buffered when it goes to a pipe, and the crash test
    // waits for this line before it starts its kill timer.
    std::printf("ready\n");
    std::fflush(stdout);
    int failed = 0;
    // With a count of 0 the loop never ends; the crash test stops it by killing the process.
    for (qint64 i = 0; total == 0 || i < total; ++i) {
        // The process id and index in the remarks make every child's vouchers distinct.
        store::Voucher v = twoLineVoucher(QStringLiteral("process %1 voucher %2")
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(i));
        v.companyId = company;
        v.lines.clear();
        for (int l = 0; l < lines; ++l)
            v.lines.push_back(storeLine(101 + l % 3, l % 2 == 1, 1000 + (l / 2) * 100, "line"));
        // A failed save is counted and reported on stderr, and the loop goes on. The parent then
        // sees the failure in "failed N" and in the exit code, not as a crash.
        try {
            store::save(db, v);
        } catch (const JournalError& e) {
            ++failed;
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.description));
        }
    }
    std::printf("failed %d\n", failed);
    return failed == 0 ? 0 : 1;
}

// Starts this same test binary as a saving child on company 1 of the test's database. The parent
// QObject owns the process. Separate channels keep stderr out of the "ready" and "failed N" lines
// that the parent reads from stdout.
QProcess* startChild(const TestDb& t, int count, int lines, QObject* parent)
{
    auto* p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--save-child"), t.spec, QStringLiteral("1"), QString::number(count),
              QString::number(lines)});
    return p;
}

// Vouchers without lines and lines without vouchers: what a half-written
// save would leave.
void verifyNoPartialVoucher(const TestDb& t)
{
    // A header with no detail row at all.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader h WHERE NOT EXISTS (SELECT 1 FROM "
                      "JournalTransDetails d WHERE d.CompanyID = h.CompanyID AND d.JournalTransID = h.JournalTransID)"),
             0);
    // A detail row whose header is missing.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails d WHERE NOT EXISTS (SELECT 1 FROM "
                      "JournalTransHeader h WHERE d.CompanyID = h.CompanyID AND d.JournalTransID = h.JournalTransID)"),
             0);
    // Every voucher's lines are numbered 1..n without gaps.
    QCOMPARE(count(t, "SELECT count(*) FROM (SELECT CompanyID, JournalTransID FROM JournalTransDetails "
                      "GROUP BY CompanyID, JournalTransID HAVING max(JournalTransDetailID) <> count(*) "
                      "OR min(JournalTransDetailID) <> 1) x"),
             0);
}
} // namespace

class TstSave : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from the default login; earlier tests may have changed the global login
    // state.
    void init() { login(); }
    void cleanup();

    // numbering (the rule itself is tested in tests/savechecks)
    void windowNumbersByItsChosenDepartment();

    // the store
    void newVoucherWritesHeaderAndLines();
    void referenceGoesIntoTheColumnOfItsKind_data();
    void referenceGoesIntoTheColumnOfItsKind();
    void rewriteReplacesLinesKeepsNumberStoresRates();
    void anyFailureRollsBackEverything_data();
    void anyFailureRollsBackEverything();
    void idsAndAccountsBeyondSixteenBits();

    // the window
    void checksRefuseWithTheirMessage_data();
    void checksRefuseWithTheirMessage();
    void checksLetTheEdgeCasesThrough_data();
    void checksLetTheEdgeCasesThrough();
    void pastOpenYearAsksBeforeSaving_data();
    void pastOpenYearAsksBeforeSaving();
    void savedVoucherShowsInTheRegisterAndTheWindowCloses_data();
    void savedVoucherShowsInTheRegisterAndTheWindowCloses();
    void editedVoucherIsRewrittenInPlace();
    void editSavesTheVoucherTheRegisterOpened();
    void ratesOfTheVouchersDepartmentAreStored_data();
    void ratesOfTheVouchersDepartmentAreStored();
    void confirmationFollowsSettingOrBox_data();
    void confirmationFollowsSettingOrBox();
    void saveIsReachedByCtrlSAndTheCloseQuestion_data();
    void saveIsReachedByCtrlSAndTheCloseQuestion();
    void failedWritingKeepsTheWindowAndItsContent();

    // end to end
    void newVoucherFromTheRegisterThroughTheLineEditor();

    // many users
    void concurrentProcessesGetDistinctIdsAndNumbers();
    void killedSavesLeaveNoPartialVoucher();
};

void TstSave::cleanup()
{
    // Windows left open or registered by a test are reset, so the next test starts without them.
    testsupport::resetWindows();
}

// ---------------------------------------------------------------- numbering

void TstSave::windowNumbersByItsChosenDepartment()
{
    // Year 1 has prefixes HO/ for department 1 and EU/ for department 2. Year 2 has a NULL prefix
    // for department 1. HO/7 already exists, so department 1 numbers on to HO/8, and department 2
    // starts at EU/1.
    Window w("N", [](TestDb& t) {
        t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) VALUES "
               "(1, 5004, 1, 1, 'HO/'), (1, 5004, 1, 2, 'EU/'), (1, 5004, 2, 1, NULL)");
        testsupport::addVoucher(t, 1, 1, "HO/7", kToday);
    });
    // Logging in again after the Window is built but before open() makes the window offer the
    // department combo, whose choice drives the numbering.
    login(1, 0);  // a user without a department of their own chooses one
    w.open();
    w.frm.cbodepartment->setCurrentIndex(w.frm.cbodepartment->findData(1));
    w.frm.GenerateJournalNo();
    QCOMPARE(w.frm.strJournalNo, QString("HO/8"));
    w.frm.cbodepartment->setCurrentIndex(w.frm.cbodepartment->findData(2));
    w.frm.GenerateJournalNo();
    QCOMPARE(w.frm.strJournalNo, QString("EU/1"));
    // Only the seeded HO/7 header exists.
    QCOMPARE(w.headers(), 1);  // numbering alone writes nothing

    // A broken prefix setting is reported; the last number stays.
    GIntFinancialID = 2;
    // Department 1 in year 2 meets the NULL prefix row.
    w.frm.cbodepartment->setCurrentIndex(w.frm.cbodepartment->findData(1));
    // The box answerer is set up before the call, so the report box is answered and recorded
    // instead of blocking the test.
    auto report = testsupport::answerMessageBox(QMessageBox::Ok);
    w.frm.GenerateJournalNo();
    QTRY_VERIFY(report->seen);
    QVERIFY(report->text.contains("GenerateJournalNo"));
    // The failed numbering leaves strJournalNo at the EU/1 it held before.
    QCOMPARE(w.frm.strJournalNo, QString("EU/1"));
}

// ---------------------------------------------------------------- the store

void TstSave::newVoucherWritesHeaderAndLines()
{
    // A bare database with no prefix rows, so the first voucher gets id 1 and a plain number "1".
    TestDb t;
    // The leading and trailing blanks are trimmed on save (see the remarks check below). The
    // quotes and apostrophes are stored as typed.
    store::Voucher v = twoLineVoucher(QStringLiteral("  O'Brien's rent, \"June\"  "));
    v.financialId = 4;
    v.departmentId = 2;
    v.exchangeRate = 0.8;
    // The rate list is stored trimmed, as "1:2:-1:1.25:".
    v.exchangeRates = QStringLiteral(" 1:2:-1:1.25: ");
    v.confirmed = true;
    // The debits 123.45 + 0.05 equal the credit 123.50. The payroll link 7 is stored; a link of 0
    // is stored as NULL (see the expected rows).
    v.lines = {storeLine(101, false, 12345, "  it's rent ", 7), storeLine(102, false, 5, "cent", 0),
               storeLine(103, true, 12350, "sales")};
    const store::Saved saved = store::save(t.db, v);
    QCOMPARE(saved.id, 1);
    QCOMPARE(saved.number, QString("1"));

    // The values are checked by column position in this select.
    QSqlQuery h = sql::run(t.db, "SELECT JournalNo, JournalTransDate, Remarks, Cancelled, CancelledRemarks, Posted, "
                                 "FinancialID, DepartmentID, exchangerate, exchangerates, depexrates, Confirmed, "
                                 "parentjournalid, paymentid FROM JournalTransHeader WHERE CompanyID = 1 "
                                 "AND JournalTransID = 1");
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toString(), QString("1"));
    QCOMPARE(sql::date(h.value(1)), kToday);
    QCOMPARE(h.value(2).toString(), QString("O'Brien's rent, \"June\""));
    QCOMPARE(sql::toInt(h.value(3)), 0);
    QVERIFY(h.value(4).isNull());
    QCOMPARE(sql::toInt(h.value(5)), 0);
    QCOMPARE(sql::toInt(h.value(6)), 4);
    QCOMPARE(sql::toInt(h.value(7)), 2);
    QCOMPARE(h.value(8).toDouble(), 0.8);
    QCOMPARE(h.value(9).toString(), QString("1:2:-1:1.25:"));
    // depexrates is stored as 1.0, though the voucher never sets it.
    QCOMPARE(h.value(10).toDouble(), 1.0);
    QCOMPARE(sql::toInt(h.value(11)), 1);
    // None of the reference columns is set, so both read back NULL.
    QVERIFY(h.value(12).isNull());
    QVERIFY(h.value(13).isNull());
    // Releases the result set before the next statement runs on the same connection.
    h.finish();

    QSqlQuery d = sql::run(t.db, "SELECT JournalTransDetailID, AccountID, JournalTransCredit, Amount, Remarks, "
                                 "PayrollLinktransId FROM JournalTransDetails WHERE CompanyID = 1 AND "
                                 "JournalTransID = 1 ORDER BY JournalTransDetailID");
    // Each row lists detail id, account, credit flag, formatted amount, remarks and payroll link.
    // A null QVariant means that column must be NULL.
    const QList<QVariantList> expected{{1, 101, 0, "123.45", "it's rent", 7},
                                       {2, 102, 0, "0.05", "cent", QVariant()},
                                       {3, 103, 1, "123.50", "sales", QVariant()}};
    for (const QVariantList& e : expected) {
        QVERIFY(d.next());
        QCOMPARE(sql::toInt(d.value(0)), e[0].toInt());
        QCOMPARE(sql::toInt(d.value(1)), e[1].toInt());
        QCOMPARE(sql::toInt(d.value(2)), e[2].toInt());
        // The amount goes through money's parse and format, so the check does not depend on how
        // each backend returns its NUMERIC value.
        QCOMPARE(money::format(money::fromVariant(d.value(3))), e[3].toString());
        QCOMPARE(d.value(4).toString(), e[4].toString());
        // The null check comes first; the value is compared only where one is expected.
        QCOMPARE(d.value(5).isNull(), e[5].isNull());
        if (!e[5].isNull())
            QCOMPARE(sql::toInt(d.value(5)), e[5].toInt());
    }
    QVERIFY(!d.next());
    d.finish();

    // The next voucher takes the next id and number; other companies'
    // ids do not count.
    testsupport::addVoucher(t, 2, 50, "77", kToday);
    // The voucher with id 50 belongs to company 2, so company 1's next id is still 2.
    const store::Saved second = store::save(t.db, twoLineVoucher());
    QCOMPARE(second.id, 2);
    QCOMPARE(second.number, QString("2"));
}

// The reference kind travels as int. The last row chooses journal with id 0, expects no column, so
// all five reference columns must stay NULL.
void TstSave::referenceGoesIntoTheColumnOfItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<qint64>("referenceId");
    QTest::newRow("journal") << int(store::Reference::Journal) << "parentjournalid" << qint64(9);
    QTest::newRow("payment") << int(store::Reference::Payment) << "paymentid" << qint64(41);
    QTest::newRow("receipt") << int(store::Reference::Receipt) << "receiptid" << qint64(42);
    QTest::newRow("invoice") << int(store::Reference::Invoice) << "invoiceid" << qint64(43);
    QTest::newRow("bill") << int(store::Reference::Bill) << "billid" << qint64(44);
    QTest::newRow("journal, none chosen") << int(store::Reference::Journal) << "" << qint64(0);
}

void TstSave::referenceGoesIntoTheColumnOfItsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, column);
    QFETCH(qint64, referenceId);
    TestDb t;
    // Voucher 9 exists in both companies. The new company-1 voucher gets id 10, and its journal
    // reference 9 can only mean company 1's voucher 9.
    testsupport::addVoucher(t, 1, 9, "JV-9", kToday);
    testsupport::addVoucher(t, 2, 9, "JV-9", kToday);
    store::Voucher v = twoLineVoucher();
    v.reference = store::Reference(kind);
    v.referenceId = referenceId;
    const qint64 id = store::save(t.db, v).id;
    QCOMPARE(id, 10);
    const QStringList columns{"parentjournalid", "paymentid", "receiptid", "invoiceid", "billid"};
    for (const QString& c : columns) {
        const QVariant stored = value(t, "SELECT " + c + " FROM JournalTransHeader WHERE CompanyID = 1 "
                                                         "AND JournalTransID = 10");
        // Only the column of the row's kind holds the id. With an empty column name no name
        // matches, so every column must be NULL.
        if (c == column)
            QCOMPARE(sql::toInt(stored), referenceId);
        else
            QVERIFY2(stored.isNull(), qPrintable(c));
    }
    // Only a journal drawn from a journal points the source at itself, and
    // only in the own company.
    const bool journal = column == "parentjournalid";
    const QVariant child = value(t, "SELECT childjournalid FROM JournalTransHeader WHERE CompanyID = 1 "
                                    "AND JournalTransID = 9");
    // Voucher 9 gets childjournalid 10 only in the "journal" row that names a column. The "none
    // chosen" row leaves it NULL.
    QCOMPARE(child.isNull(), !journal);
    if (journal)
        QCOMPARE(sql::toInt(child), 10);
    // Company 2's voucher 9 shares the id but must stay untouched.
    QVERIFY(value(t, "SELECT childjournalid FROM JournalTransHeader WHERE CompanyID = 2 AND JournalTransID = 9")
                .isNull());
}

void TstSave::rewriteReplacesLinesKeepsNumberStoresRates()
{
    TestDb t;
    store::Voucher v = twoLineVoucher();
    // The first save stores the rates "1:-1:", the factor 2, confirmed, and a third line of zero
    // amount.
    v.exchangeRates = "1:-1:";
    v.exchangeRate = 2;
    v.confirmed = true;
    v.lines.push_back(storeLine(102, false, 0, "third"));
    const store::Saved first = store::save(t.db, v);
    // A zero-amount line is still stored: three lines.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails WHERE JournalTransID = ?", {first.id}), 3);

    // The edit aims at the same id with new remarks, date, department, year, rates and two lines
    // on other accounts.
    store::Voucher e = twoLineVoucher(QStringLiteral(" It's changed "));
    e.existingId = first.id;
    e.date = kToday.addDays(-3);
    e.departmentId = 2;
    e.financialId = 9;               // an existing voucher keeps its year
    e.exchangeRates = " 1:5:-1:9: ";  // ... but its rates are the ones it was saved with
    e.exchangeRate = 9;
    e.lines = {storeLine(110, false, 700, "a"), storeLine(111, true, 700, "b")};
    const store::Saved saved = store::save(t.db, e);
    // A rewrite keeps the id and the number; no new number is drawn.
    QCOMPARE(saved.id, first.id);
    QCOMPARE(saved.number, first.number);

    QSqlQuery h = sql::run(t.db, "SELECT JournalNo, JournalTransDate, Remarks, DepartmentID, FinancialID, "
                                 "exchangerates, exchangerate, Confirmed, updatetime FROM JournalTransHeader "
                                 "WHERE JournalTransID = ?", {first.id});
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toString(), first.number);
    QCOMPARE(sql::date(h.value(1)), kToday.addDays(-3));
    QCOMPARE(h.value(2).toString(), QString("It's changed"));
    QCOMPARE(sql::toInt(h.value(3)), 2);
    // Year 9 is ignored and the stored year stays 1. The date and the department, by contrast,
    // take the edit's values.
    QCOMPARE(sql::toInt(h.value(4)), 1);
    QCOMPARE(h.value(5).toString(), QString("1:5:-1:9:"));
    QCOMPARE(h.value(6).toDouble(), 9.0);
    // The flag stored by the first save is not kept: e never sets confirmed, and the rewritten row
    // reads 0.
    QCOMPARE(sql::toInt(h.value(7)), 0);
    // The rewrite stamps updatetime.
    QVERIFY(!h.value(8).isNull());
    h.finish();
    // A blank list (a voucher stored without one) leaves the stored rates.
    e.exchangeRates = "  ";
    // The factor 1 sent with the blank list is not stored either; 9 stays (checked below).
    e.exchangeRate = 1;
    store::save(t.db, e);
    QCOMPARE(value(t, "SELECT exchangerates FROM JournalTransHeader WHERE JournalTransID = ?", {first.id}).toString(),
             QString("1:5:-1:9:"));
    QCOMPARE(value(t, "SELECT exchangerate FROM JournalTransHeader WHERE JournalTransID = ?", {first.id}).toDouble(),
             9.0);
    // The three old lines are gone. The two new ones are numbered 1 and 2 in list order.
    QSqlQuery d = sql::run(t.db, "SELECT JournalTransDetailID, AccountID FROM JournalTransDetails "
                                 "WHERE JournalTransID = ? ORDER BY JournalTransDetailID", {first.id});
    QList<QPair<qint64, qint64>> rows;
    while (d.next())
        rows << qMakePair(sql::toInt(d.value(0)), sql::toInt(d.value(1)));
    QCOMPARE(rows, (QList<QPair<qint64, qint64>>{{1, 110}, {2, 111}}));

    // A voucher that no longer exists is not silently recreated.
    e.existingId = 99;
    // Rewriting id 99, which does not exist, throws, and no header is added.
    QVERIFY_THROWS_EXCEPTION(JournalError, store::save(t.db, e));
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), 1);
}

void TstSave::anyFailureRollsBackEverything_data()
{
    // Each failure is tried on a new voucher and on a rewrite of the existing one.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("failure");  // "hook": the audit fails; "line": the second line cannot be stored
    QTest::newRow("new, audit fails") << false << "hook";
    QTest::newRow("new, a line fails") << false << "line";
    QTest::newRow("edit, audit fails") << true << "hook";
    QTest::newRow("edit, a line fails") << true << "line";
}

void TstSave::anyFailureRollsBackEverything()
{
    QFETCH(bool, edit);
    QFETCH(QString, failure);
    TestDb t;
    // Voucher 1, "before", with two lines, is the state that every failure must leave intact.
    const store::Saved before = store::save(t.db, twoLineVoucher(QStringLiteral("before")));

    store::Voucher v = twoLineVoucher(QStringLiteral("after"));
    // existingId 0 saves a new voucher. The edit rows rewrite "before" instead, so a failed
    // rewrite must restore its remarks and its lines.
    v.existingId = edit ? before.id : 0;
    v.lines.push_back(storeLine(102, false, 0, "third"));
    // A payroll link of 2^40 (1099511627776) on the second line does not fit its column, so the
    // failure arises while the lines are written.
    if (failure == "line")
        v.lines[1].payrollLinkId = qint64(1) << 40;  // beyond the column
    // The hook receives the Saved result, so it runs once an id and a number are known. Its throw
    // must still undo the whole save.
    auto hook = [&](const store::Saved&) {
        if (failure == "hook")
            throw JournalError(err::Database, "test", "audit unavailable");
    };
    QVERIFY_THROWS_EXCEPTION(JournalError, store::save(t.db, v, hook));

    // One header, still "before", with its original two lines. The rewrite in the edit rows is
    // rolled back too.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), 1);
    QCOMPARE(value(t, "SELECT Remarks FROM JournalTransHeader").toString(), QString("before"));
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails"), 2);
    verifyNoPartialVoucher(t);
    // The connection is usable again and the number was not used up.
    const store::Saved next = store::save(t.db, twoLineVoucher());
    // The failed attempt used up neither the id nor the number: the next save gets id 2 and number
    // "2".
    QCOMPARE(next.id, before.id + 1);
    QCOMPARE(next.number, QString("2"));
}

void TstSave::idsAndAccountsBeyondSixteenBits()
{
    TestDb t;
    // An existing voucher with id 40000, numbered "32767", the largest 16-bit signed value.
    testsupport::addVoucher(t, 1, 40000, "32767", kToday);
    store::Voucher v = twoLineVoucher();
    // More lines than a 16-bit line id can number, on accounts past 32767.
    v.lines.clear();
    // 32770 lines, more than 32767, alternate between a debit on 40000 and a credit on 70000 of
    // 1.00 each. The even count keeps them balanced.
    const int lines = 32770;
    for (int i = 0; i < lines; ++i)
        v.lines.push_back(storeLine(i % 2 ? 70000 : 40000, i % 2 == 1, 100));
    const store::Saved saved = store::save(t.db, v);
    // Both the next id (40001) and the next number (32768) go past 32767.
    QCOMPARE(saved.id, 40001);
    QCOMPARE(saved.number, QString("32768"));
    QCOMPARE(count(t, "SELECT max(JournalTransDetailID) FROM JournalTransDetails WHERE JournalTransID = 40001"),
             lines);
    // Half of 32770, 16385 lines, sit on account 70000.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails WHERE AccountID = 70000"), lines / 2);
}

// ---------------------------------------------------------------- the window's checks

namespace {
// The year before the current one, open (no later opening balances) unless
// a test adds them.
void addPastYear(TestDb& t)
{
    // Year 2 covers 2025, before kToday's year. The insert has no column list, so it relies on the
    // table's column order.
    t.exec("INSERT INTO afinancialyear VALUES (2, 0, ?, ?)", {QDate(2025, 1, 1), QDate(2025, 12, 31)});
}
// Without this row a date in the past year is refused ("pastNoRights"). With it the window either
// asks before saving or, for a closed year, refuses with another message.
void giveRights56(TestDb& t) { t.exec("INSERT INTO auserrights VALUES (1, 1, 56, 'NEDUP')"); }

// An existing voucher 5 with two lines, open for editing from the register.
void openVoucher5(Window& w, int posted = 0)
{
    // The last argument is the posted mark of the voucher that opens for editing.
    testsupport::addVoucher(w.t, 1, 5, "JV/5", kToday, 1, 1, 0, posted);
    // Two stored lines of 400 on opposite sides, like the window's addBalancedLines.
    w.t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
             "JournalTransCredit, Amount, Remarks) VALUES (1, 5, 1, 101, 0, 400, 'a'), (1, 5, 2, 103, 1, 400, 'b')");
    // The register reloads, then refreshes voucher 5's row so it is listed, and that row becomes
    // current.
    w.reg.load();
    w.reg.refreshVoucherRow("JournalTransID", 5);
    const int r = w.rowOfId(5);
    QVERIFY(r > 0);
    w.reg.setRow(r);
    // As the register's Edit does: the entry window is told which voucher
    // it edits.
    w.frm.editedVoucherId = 5;
    // editedVoucherId is set before open(), so the window loads already knowing which voucher it
    // rewrites.
    w.open();
    // The fields are filled so that only the check under test can refuse.
    w.frm.txtJournalNo->setText("JV/5");
    w.frm.dtpJournalDate->setDate(kToday);
    w.frm.txtRemarks->setText("test");
    w.addBalancedLines();
}
} // namespace

// An empty focus name means focus is not checked for that row.
void TstSave::checksRefuseWithTheirMessage_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focus");
    const int info = QMessageBox::Information, critical = QMessageBox::Critical;
    QTest::newRow("posted voucher") << "posted"
                                    << "The transaction has posted to the Journal. Please cancel post to edit"
                                    << critical << "";
    QTest::newRow("edited out of its year") << "editOtherYear" << "Date entered should be in the same financial year"
                                            << info << "dtpJournalDate";
    QTest::newRow("no financial year") << "noYear" << "Date entered should be in any of the financial year" << info
                                       << "dtpJournalDate";
    QTest::newRow("past year without rights") << "pastNoRights" << "Date entered should be in current financial year"
                                              << info << "dtpJournalDate";
    QTest::newRow("closed year") << "pastClosed" << "Date entered should not be in closed financial year" << info
                                 << "dtpJournalDate";
    // The expected text ends in a blank; QCOMPARE is exact, so the blank must be there.
    QTest::newRow("after the package date") << "package" << "Date should not be greater than package date " << info
                                            << "dtpJournalDate";
    QTest::newRow("no remarks") << "noRemarks" << "Remarks not entered" << info << "txtRemarks";
    QTest::newRow("no lines") << "noLines" << "Journal details not entered" << info << "";
    QTest::newRow("not tallied") << "unbalanced" << "Transaction amount should be tallied" << critical << "";
    // The lines do not tally and no reference is chosen. The tally message wins, so the tally is
    // checked before the reference.
    QTest::newRow("not tallied beats no reference") << "unbalancedNoRef" << "Transaction amount should be tallied"
                                                     << critical << "";
    QTest::newRow("no reference") << "noRef" << "Select Any Reference No" << info << "";
    QTest::newRow("on the freeze date") << "frozen" << "The date must be later than Accounts Freeze Date" << info
                                        << "dtpJournalDate";
}

void TstSave::checksRefuseWithTheirMessage()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, focus);
    // Only these two rows open an existing voucher, with the "E" flag. The others enter a new one.
    const bool edit = setup == "posted" || setup == "editOtherYear";
    Window w(edit ? "E" : "N", [&](TestDb& t) {
        if (setup.startsWith("past")) {
            addPastYear(t);
            // Opening balances for year 3, unlike year 1's in pastOpenYearAsksBeforeSaving, make
            // the past year count as closed.
            if (setup == "pastClosed") {
                giveRights56(t);
                t.exec("INSERT INTO aaccountfinyearopening VALUES (3, 1, 101, 10)");
            }
        }
        // A package date of yesterday puts kToday after it.
        if (setup == "package")
            t.exec("UPDATE apackagesettings SET packagedate = ?", {kToday.addDays(-1)});
        // A freeze date of today makes today itself refused: the date must come later.
        if (setup == "frozen")
            t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday});
    });
    if (edit) {
        openVoucher5(w, setup == "posted" ? 1 : 0);
        // A date well past the voucher's year, while editing.
        if (setup == "editOtherYear")
            w.frm.dtpJournalDate->setDate(QDate(2027, 1, 1));
    } else {
        w.open();
        // Choosing Payments asks a question, which is answered Yes. No reference is picked
        // afterwards, so the reference check has something to refuse.
        if (setup == "noRef" || setup == "unbalancedNoRef") {
            testsupport::BoxAnswerer yes(QMessageBox::Yes);
            w.frm.chooseTypeOption(w.frm.optPayments);
        }
        w.frm.txtRemarks->setText(setup == "noRemarks" ? "" : "June rent");
        if (setup != "noLines")
            w.addBalancedLines();
        // One more debit of 0.01 makes the debits 400.01 against 400.00 in credit.
        if (setup.startsWith("unbalanced"))
            w.frm.addLine(debitLine("3", "0.01"));
        // No seeded financial year holds 2030.
        if (setup == "noYear")
            w.frm.dtpJournalDate->setDate(QDate(2030, 3, 1));
        // 1 March 2025 falls in the past year 2.
        if (setup.startsWith("past"))
            w.frm.dtpJournalDate->setDate(QDate(2025, 3, 1));
        // Focus starts on the remarks, so a check that moves it to the date is seen. For
        // "noRemarks" it starts elsewhere, so landing on the remarks proves the window moved it.
        w.frm.txtRemarks->setFocus();
        if (setup == "noRemarks")
            w.frm.optgeneral->setFocus();
    }
    const qint64 before = w.headers();
    const QString remarks = w.frm.txtRemarks->text();

    // The answerer is set up before the click, since the check shows its box during the click.
    auto seen = testsupport::answerMessageBox(QMessageBox::Ok);
    w.frm.cmdOK->click();
    QTRY_VERIFY(seen->seen);
    QCOMPARE(seen->text, message);
    QCOMPARE(int(seen->icon), icon);
    QCOMPARE(seen->buttons, QMessageBox::Ok);
    QCOMPARE(seen->title, QString("Journal test"));
    // Nothing written, nothing lost, the window still open for a fix.
    QCOMPARE(w.headers(), before);
    QVERIFY(w.frm.isVisible());
    QVERIFY(w.frm.cmdOK->isEnabled());
    QCOMPARE(w.frm.txtRemarks->text(), remarks);
    // The window stays loaded: Tag is still "Loaded", as before the click.
    QCOMPARE(w.frm.Tag, QString("Loaded"));
    if (!focus.isEmpty())
        QVERIFY2(hasFocus(&w.frm, w.frm.findChild<QWidget*>(focus)), qPrintable(focus));
    // Any busy cursor set for the save is gone once it is refused.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstSave::checksLetTheEdgeCasesThrough_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("dated on the package date") << "packageEqual";
    QTest::newRow("blank remarks pass") << "blankRemarks";
    QTest::newRow("less than half a cent off") << "halfCent";
    QTest::newRow("general needs no reference") << "general";
    QTest::newRow("the day after the freeze date") << "afterFreeze";
}

// The package date is today and the freeze date is yesterday, so a voucher dated today lies on the
// package date and on the day after the freeze.
void TstSave::checksLetTheEdgeCasesThrough()
{
    QFETCH(QString, setup);
    Window w("N", [&](TestDb& t) {
        t.exec("UPDATE apackagesettings SET packagedate = ?", {kToday});
        t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-1)});
    });
    w.open();
    // Remarks of three blanks count as entered and are stored blank (see the final check).
    w.frm.txtRemarks->setText(setup == "blankRemarks" ? "   " : "June");
    w.addBalancedLines();
    // One extra 0.004 debit leaves 400.004 against 400.00. The difference of 0.004 is under half a
    // cent, so the amounts still tally.
    if (setup == "halfCent")
        w.frm.addLine(debitLine("3", "0.004"));
    // Any box that appears is recorded; the save must pass without one.
    testsupport::BoxAnswerer anyBox(QMessageBox::Ok);
    w.frm.cmdOK->click();
    QCOMPARE(anyBox.boxes().size(), 0);
    // The new voucher is the only header.
    QCOMPARE(w.headers(), 1);
    QVERIFY(!w.frm.isVisible());
    QCOMPARE(value(w.t, "SELECT Remarks FROM JournalTransHeader").toString(),
             setup == "blankRemarks" ? QString() : QString("June"));
}

void TstSave::pastOpenYearAsksBeforeSaving_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes saves into that year") << int(QMessageBox::Yes);
    QTest::newRow("No saves nothing") << int(QMessageBox::No);
}

void TstSave::pastOpenYearAsksBeforeSaving()
{
    QFETCH(int, answer);
    // The past year is open and the user has the rights. Opening balances for year 1 alone do not
    // close it, so the window asks.
    Window w("N", [](TestDb& t) {
        addPastYear(t);
        giveRights56(t);
        // Opening balances of the current year do not close the past one.
        t.exec("INSERT INTO aaccountfinyearopening VALUES (1, 1, 101, 10)");
    });
    w.open();
    w.frm.txtRemarks->setText("Last year's rent");
    w.addBalancedLines();
    // 31 December 2025, the last day of the past year.
    w.frm.dtpJournalDate->setDate(QDate(2025, 12, 31));
    auto seen = testsupport::answerMessageBox(QMessageBox::StandardButton(answer));
    w.frm.cmdOK->click();
    QTRY_VERIFY(seen->seen);
    QCOMPARE(seen->text, QString("Date entered does not fall in the current financial year\r\nDo you want to continue ?"));
    QCOMPARE(seen->icon, QMessageBox::Information);
    QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(w.headers(), 1);
        QCOMPARE(sql::toInt(value(w.t, "SELECT FinancialID FROM JournalTransHeader")), 2);
        // The Yes answer also switches the login's year to 2.
        QCOMPARE(GIntFinancialID, 2);
        QVERIFY(!w.frm.isVisible());
    } else {
        QCOMPARE(w.headers(), 0);
        QVERIFY(w.frm.isVisible());
        // Saying No leaves focus on the date, ready for a change.
        QVERIFY(hasFocus(&w.frm, w.frm.dtpJournalDate));
    }
}

// ---------------------------------------------------------------- the window's writing

void TstSave::savedVoucherShowsInTheRegisterAndTheWindowCloses_data()
{
    QTest::addColumn<bool>("emptyRegister");
    QTest::newRow("fills the blank first row") << true;
    QTest::newRow("appends and selects a row") << false;
}

void TstSave::savedVoucherShowsInTheRegisterAndTheWindowCloses()
{
    QFETCH(bool, emptyRegister);
    Window w("N", [&](TestDb& t) {
        t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
               "VALUES (1, 5004, 1, 1, 'HO/')");
        if (!emptyRegister) {
            // The register holds HO/32767 (id 7) and HO/9 (id 8). The new number HO/32768 follows
            // the largest suffix, not the latest row, and passes 16 bits.
            testsupport::addVoucher(t, 1, 7, "HO/32767", kToday);
            testsupport::addVoucher(t, 1, 8, "HO/9", kToday);
        }
    });
    // Static, because the global GObjAuditTrail still points at it after the test returns.
    static clsAuditTrail audit;
    int company = 1, user = 1, dept = 1;
    // The audit is opened for the same 5004 used in the prefix rows.
    audit.OpenObject(w.t.db, company, user, dept, 5004, QDateTime::currentDateTime());
    GObjAuditTrail = &audit;
    const int rowsBefore = w.reg.Rows();
    w.open();
    w.frm.txtRemarks->setText("O'Neil's June rent");
    w.frm.addLine(debitLine("1", "400.00", "101", "rent", "12"));
    w.frm.addLine(creditLine("2", "400.00"));
    w.frm.cmdOK->click();

    // Id 1 in an empty register; after ids 7 and 8, id 9.
    const qint64 id = emptyRegister ? 1 : 9;
    const QString number = emptyRegister ? "HO/1" : "HO/32768";
    QVERIFY(!w.frm.isVisible());
    // A successful save leaves the window hidden, OK disabled and Tag cleared, and the new number
    // is shown in the field.
    QVERIFY(!w.frm.cmdOK->isEnabled());
    QVERIFY(w.frm.Tag.isEmpty());
    QCOMPARE(w.frm.txtJournalNo->text(), number);
    QCOMPARE(w.frm.strJournalNo, number);
    QCOMPARE(value(w.t, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = ?", {id}).toString(),
             QString("O'Neil's June rent"));
    QCOMPARE(sql::toInt(value(w.t, "SELECT PayrollLinktransId FROM JournalTransDetails WHERE JournalTransID = ? "
                                   "AND JournalTransDetailID = 1", {id})),
             12);
    // The audit record of the new voucher.
    QCOMPARE(count(w.t, "SELECT count(*) FROM auseraudit WHERE voucherid = ? AND voucherno = ? AND action = 'N'",
                   {id, number}),
             1);
    // The register shows it.
    const int r = w.rowOfId(id);
    QVERIFY(r > 0);
    QCOMPARE(w.reg.TextMatrix(r, 1), number);
    // An empty register fills its blank first row, so the row count stays the same. Otherwise one
    // row is added.
    QCOMPARE(w.reg.Rows(), emptyRegister ? rowsBefore : rowsBefore + 1);
    // The new voucher's row becomes the register's current row.
    QCOMPARE(w.reg.Row(), r);
}

void TstSave::editedVoucherIsRewrittenInPlace()
{
    Window w("E");
    openVoucher5(w);
    // The user deletes nothing but rewrites the lines: three in the list,
    // listed out of serial order (they are stored in serial order).
    w.frm.journalLines->clear();
    // Serial 3 is listed first. The stored detail ids follow the serials, not the list order.
    w.frm.addLine(creditLine("3", "500.00"));
    w.frm.addLine(debitLine("1", "300.00", "102"));
    w.frm.addLine(debitLine("2", "200.00", "101"));
    w.frm.txtRemarks->setText("It's corrected");
    // The row count and voucher 5's row are taken before the save, so the checks can tell a
    // rewrite from an appended row.
    const int rows = w.reg.Rows();
    const int r = w.rowOfId(5);
    w.frm.cmdOK->click();
    QVERIFY(!w.frm.isVisible());
    QCOMPARE(value(w.t, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 5").toString(),
             QString("It's corrected"));
    QCOMPARE(value(w.t, "SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = 5").toString(),
             QString("JV/5"));
    QSqlQuery d = sql::run(w.t.db, "SELECT JournalTransDetailID, AccountID, JournalTransCredit FROM "
                                   "JournalTransDetails WHERE JournalTransID = 5 ORDER BY JournalTransDetailID");
    QStringList got;
    while (d.next())
        got << QString("%1:%2:%3").arg(sql::toInt(d.value(0))).arg(sql::toInt(d.value(1))).arg(sql::toInt(d.value(2)));
    // Each entry is "detail id:account:credit flag": serials 1, 2, 3 on accounts 102, 101, 103.
    QCOMPARE(got, (QStringList{"1:102:0", "2:101:0", "3:103:1"}));
    QCOMPARE(w.headers(), 1);
    // The register's current row is rewritten, no row is added.
    QCOMPARE(w.reg.Rows(), rows);
    QCOMPARE(w.reg.Row(), r);
    QCOMPARE(w.reg.TextMatrix(r, 1), QString("JV/5"));
}

// The register's Edit tells the entry window which voucher it edits; the
// save rewrites that voucher, wherever the register's current row is by
// then.
void TstSave::editSavesTheVoucherTheRegisterOpened()
{
    Window w("E");
    // Vouchers 5 and 6, each with two stored lines.
    for (int id : {5, 6}) {
        testsupport::addVoucher(w.t, 1, id, QString("JV/%1").arg(id), kToday);
        w.t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
                 "JournalTransCredit, Amount, Remarks) VALUES (1, ?, 1, 101, 0, 400, 'a'), (1, ?, 2, 103, 1, 400, 'b')",
                 {id, id});
    }
    w.reg.load();
    // Voucher 5 is the register's current row when Edit is pressed.
    w.reg.setRow(w.rowOfId(5));
    qint64 handed = 0;
    // Runs when the entry window is shown modally. It records which voucher was handed over, moves
    // the register to voucher 6, then saves.
    testsupport::onNextModal([&](QWidget* m) {
        auto* entry = qobject_cast<frmJournal*>(m);
        if (!entry)
            return;
        handed = entry->editedVoucherId;
        w.reg.setRow(w.rowOfId(6));
        entry->txtRemarks->setText("Edited five");
        QTest::mouseClick(entry->cmdOK, Qt::LeftButton);
    });
    // Returns only after the modal entry window has closed.
    w.reg.CmdEdit_Click();
    QCOMPARE(handed, 5);
    QCOMPARE(value(w.t, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 5").toString(),
             QString("Edited five"));
    // Voucher 6 keeps the remarks it was added with.
    QCOMPARE(value(w.t, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 6").toString(),
             QString("test"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstSave::ratesOfTheVouchersDepartmentAreStored_data()
{
    QTest::addColumn<int>("userDepartment");
    QTest::addColumn<int>("department");
    QTest::addColumn<bool>("euroRate");
    QTest::addColumn<double>("rate");
    QTest::newRow("department in the company's currency") << 1 << 1 << true << 1.0;
    QTest::newRow("euro department") << 2 << 2 << true << 0.8;  // 1 / 1.25
    // With the department's currency rate removed, the factor falls back to 1.0.
    QTest::newRow("no rate for the department's currency") << 2 << 2 << false << 1.0;
    // A user without a department of their own books in the currency of
    // the department chosen for the voucher.
    QTest::newRow("no user department, euro department chosen") << 0 << 2 << true << 0.8;
    QTest::newRow("no user department, home department chosen") << 0 << 1 << true << 1.0;
}

void TstSave::ratesOfTheVouchersDepartmentAreStored()
{
    QFETCH(int, userDepartment);
    QFETCH(int, department);
    QFETCH(bool, euroRate);
    QFETCH(double, rate);
    Window w("N", [&](TestDb& t) {
        if (!euroRate)
            t.exec("DELETE FROM ExchangeRateDetail WHERE CurrencyID = 2");
    });
    // The test logs in again before open(), so the window reads the user's department when it
    // loads.
    login(1, userDepartment);
    w.open();
    // A user without a department picks the voucher's department in the combo.
    if (userDepartment == 0)
        w.frm.cbodepartment->setCurrentIndex(w.frm.cbodepartment->findData(department));
    w.frm.txtRemarks->setText("June");
    w.addBalancedLines();
    // The login's rate list, read before the save. The stored list must equal it, trimmed.
    const QString rates = GStrExchangeRates;
    w.frm.cmdOK->click();
    QCOMPARE(w.headers(), 1);
    QCOMPARE(value(w.t, "SELECT exchangerate FROM JournalTransHeader").toDouble(), rate);
    // depexrates is 1.0 in every row.
    QCOMPARE(value(w.t, "SELECT depexrates FROM JournalTransHeader").toDouble(), 1.0);
    QCOMPARE(value(w.t, "SELECT exchangerates FROM JournalTransHeader").toString(), rates.trimmed());
    QCOMPARE(sql::toInt(value(w.t, "SELECT DepartmentID FROM JournalTransHeader")), department);
}

void TstSave::confirmationFollowsSettingOrBox_data()
{
    QTest::addColumn<bool>("autoConfirm");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("confirmed");
    QTest::newRow("setting confirms") << true << false << 1;
    QTest::newRow("ticked box confirms") << false << true << 1;
    QTest::newRow("unticked box does not") << false << false << 0;
}

void TstSave::confirmationFollowsSettingOrBox()
{
    QFETCH(bool, autoConfirm);
    QFETCH(bool, ticked);
    QFETCH(int, confirmed);
    // The setting is written before the window opens, so it is in place when the window loads.
    Window w("N", [&](TestDb& t) { t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = ?", {autoConfirm ? 1 : 0}); });
    w.open();
    w.frm.txtRemarks->setText("June");
    w.addBalancedLines();
    if (ticked)
        w.frm.chkConfirmed->setChecked(true);
    w.frm.cmdOK->click();
    QCOMPARE(w.headers(), 1);
    QCOMPARE(sql::toInt(value(w.t, "SELECT Confirmed FROM JournalTransHeader")), confirmed);
}

void TstSave::saveIsReachedByCtrlSAndTheCloseQuestion_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Ctrl+S") << "ctrlS" << true << true;
    QTest::newRow("Ctrl+S with OK disabled") << "ctrlS" << false << false;
    QTest::newRow("Yes to the close question") << "close" << true << true;
}

void TstSave::saveIsReachedByCtrlSAndTheCloseQuestion()
{
    QFETCH(QString, way);
    QFETCH(bool, okEnabled);
    QFETCH(bool, saved);
    Window w;
    w.open();
    w.frm.txtRemarks->setText("June");
    w.addBalancedLines();
    // Every row sets blnDetails. In the close row the window then asks "Save Changes?" (checked
    // below).
    w.frm.blnDetails = true;
    // With OK disabled, Ctrl+S saves nothing and the window stays open.
    w.frm.cmdOK->setEnabled(okEnabled);
    if (way == "ctrlS") {
        QTest::keyClick(w.frm.txtRemarks, Qt::Key_S, Qt::ControlModifier);
    } else {
        auto seen = testsupport::answerMessageBox(QMessageBox::Yes);
        w.frm.close();
        QVERIFY(seen->seen);
        QCOMPARE(seen->text, QString("Save Changes?"));
    }
    // Whether the voucher was saved matches whether the window went away.
    QCOMPARE(w.headers(), saved ? 1 : 0);
    QCOMPARE(w.frm.isVisible(), !saved);
}

void TstSave::failedWritingKeepsTheWindowAndItsContent()
{
    // Automatic confirmation on: the failed save must not leave the box ticked.
    Window w("N", [](TestDb& t) { t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = 1"); });
    // Static for the same reason as in savedVoucherShowsInTheRegisterAndTheWindowCloses: the
    // global audit pointer outlives the test.
    static clsAuditTrail audit;
    int company = 1, user = 1, dept = 1;
    audit.OpenObject(w.t.db, company, user, dept, 5004, QDateTime::currentDateTime());
    GObjAuditTrail = &audit;
    // The audit record cannot be written: the save must not happen without it.
    w.t.exec("DROP TABLE auseraudit");
    w.open();
    w.frm.txtRemarks->setText("June");
    w.addBalancedLines();
    // The box state is taken before the click. With automatic confirmation on, it must be the same
    // after the failure.
    const Qt::CheckState confirmed = w.frm.chkConfirmed->checkState();
    auto report = testsupport::answerMessageBox(QMessageBox::Ok);
    w.frm.cmdOK->click();
    QTRY_VERIFY(report->seen);
    QCOMPARE(w.frm.chkConfirmed->checkState(), confirmed);
    // The report names the routine that failed.
    QVERIFY(report->text.contains("cmdOk_Click"));
    QCOMPARE(w.headers(), 0);
    QCOMPARE(count(w.t, "SELECT count(*) FROM JournalTransDetails"), 0);
    QVERIFY(w.frm.isVisible());
    QVERIFY(w.frm.cmdOK->isEnabled());
    QCOMPARE(w.frm.lineCount(), 2);
    QCOMPARE(w.frm.txtRemarks->text(), QString("June"));
    // No number is shown after the failed save.
    QVERIFY(w.frm.txtJournalNo->text().isEmpty());
    QCOMPARE(w.frm.Tag, QString("Loaded"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// ---------------------------------------------------------------- end to end

namespace {
// Types one line into the line editor as a user does: the account's name
// and Enter, the amount, the side, OK.
void typeLine(frmJournalDetails& dlg, const QString& account, const QString& amount, bool credit)
{
    // The account field is focused and selected, so the typed name replaces any earlier text, and
    // Enter picks the account.
    dlg.cboAccountID->setFocus();
    dlg.cboAccountID->lineEdit()->selectAll();
    QTest::keyClicks(dlg.cboAccountID, account);
    QTest::keyClick(dlg.cboAccountID, Qt::Key_Return);
    dlg.txtAmount->setFocus();
    dlg.txtAmount->selectAll();
    QTest::keyClicks(dlg.txtAmount, amount);
    // The side is set by clicking its button. OK adds the line, and the editor stays open for the
    // next one.
    QTest::mouseClick(credit ? dlg.optCredit : dlg.optDebit, Qt::LeftButton);
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
}
} // namespace

void TstSave::newVoucherFromTheRegisterThroughTheLineEditor()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
           "VALUES (1, 5004, 1, 1, 'HO/')");
    // HO/41 already exists with id 1, so the new voucher should be id 2, HO/42.
    testsupport::addVoucher(t, 1, 1, "HO/41", kToday);
    FrmMaster reg;
    reg.adocon = t.db;
    reg.load();
    reg.show();
    QApplication::setActiveWindow(&reg);
    const int rowsBefore = reg.Rows();

    // Should anything unexpected stay open, it is closed so that the test
    // ends (and fails on what it finds) instead of hanging.
    QTimer watchdog;
    // Every 20 s, any modal dialog still open is rejected. The blocking clicks then return, and
    // the test fails on its checks.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
    });
    watchdog.start(20000);
    // Records any message box. None is expected on this path.
    testsupport::BoxAnswerer unexpected(QMessageBox::Ok);

    QStringList linesSeen;
    bool entryShown = false, editorShown = false;
    // The outer callback handles the entry window. Inside it, a second callback waits for the line
    // editor opened by Enter: it types two lines and cancels the editor. The entry window then
    // lists the lines and saves.
    testsupport::onNextModal([&](QWidget* w) {
        auto* entry = qobject_cast<frmJournal*>(w);
        if (!entry)
            return;
        entryShown = true;
        QTest::keyClicks(entry->txtRemarks, "O'Hara's June rent");
        testsupport::onNextModal(
            [&](QWidget* d) {
                auto* dlg = qobject_cast<frmJournalDetails*>(d);
                if (!dlg)
                    return;
                editorShown = true;
                // "400.5" is typed and listed as 400.50.
                typeLine(*dlg, "Rent", "400.5", false);
                typeLine(*dlg, "Sales", "400.5", true);
                QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
            },
            entry);
        // Enter on the empty lines list adds a line in the line editor.
        entry->lvwJournal->setFocus();
        QTest::keyClick(entry->lvwJournal, Qt::Key_Return);
        // The window's lines are numbered from 1.
        for (int i = 1; i <= entry->lineCount(); ++i) {
            const Line l = entry->line(i);
            linesSeen << QStringList{l.serial, l.accountHead, l.debit, l.credit, l.accountId}.join('|');
        }
        QTest::mouseClick(entry->cmdOK, Qt::LeftButton);
    });
    // The click blocks until the entry window has closed.
    QTest::mouseClick(reg.cmdNew, Qt::LeftButton);
    watchdog.stop();

    QVERIFY(entryShown);
    QVERIFY(editorShown);
    QCOMPARE(unexpected.boxes().size(), 0);
    QCOMPARE(linesSeen, (QStringList{"1|Rent|400.50|0.00|101", "2|Sales|0.00|400.50|103"}));
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Stored: voucher 2, numbered on from the series, with its two lines.
    QCOMPARE(value(t, "SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = 2").toString(),
             QString("HO/42"));
    QCOMPARE(value(t, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 2").toString(),
             QString("O'Hara's June rent"));
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails WHERE JournalTransID = 2 AND "
                      "((JournalTransDetailID = 1 AND AccountID = 101 AND JournalTransCredit = 0) OR "
                      "(JournalTransDetailID = 2 AND AccountID = 103 AND JournalTransCredit = 1))"),
             2);
    // Two lines of 400.50, or 80100 cents in all.
    QCOMPARE(money::fromVariant(value(t, "SELECT sum(Amount) FROM JournalTransDetails WHERE JournalTransID = 2")),
             80100);
    // The register shows the new row, selected.
    QCOMPARE(reg.Rows(), rowsBefore + 1);
    QCOMPARE(reg.TextMatrix(reg.Rows() - 1, 0), QString("2"));
    QCOMPARE(reg.TextMatrix(reg.Rows() - 1, 1), QString("HO/42"));
    QCOMPARE(reg.Row(), reg.Rows() - 1);
    // A picture of the register with the new row, to look at.
    if (!qEnvironmentVariableIsEmpty("JOURNAL_SHOTS")) {
        QDir().mkpath("/tmp/shots");
        QVERIFY(reg.grab().save("/tmp/shots/register-after-save.png"));
    }
}

// ---------------------------------------------------------------- many users

void TstSave::concurrentProcessesGetDistinctIdsAndNumbers()
{
    TestDb t;
    t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
           "VALUES (1, 5004, 1, 1, 'C/')");
    // Four children each save 25 vouchers of 3 lines, all at the same time, into one database.
    const int processes = 4, each = 25;
    QList<QProcess*> children;
    for (int i = 0; i < processes; ++i)
        children << startChild(t, each, 3, this);
    for (QProcess* p : children) {
        // Each child gets up to 60 s. Stderr is shown if its exit code is not 0.
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        QVERIFY(p->readAllStandardOutput().contains("failed 0"));
        delete p;
    }
    const int total = processes * each;
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), total);
    QCOMPARE(count(t, "SELECT count(DISTINCT JournalTransID) FROM JournalTransHeader"), total);
    QCOMPARE(count(t, "SELECT count(DISTINCT JournalNo) FROM JournalTransHeader"), total);
    // Drawn one after another: ids 1..n and numbers C/1..C/n, no gaps.
    QCOMPARE(count(t, "SELECT max(JournalTransID) FROM JournalTransHeader"), total);
    // Each number is 'C/' followed by the voucher's own id, for all 100 vouchers.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader WHERE JournalNo = 'C/' || JournalTransID"), total);
    // 100 vouchers of 3 lines each.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails"), total * 3);
    verifyNoPartialVoucher(t);
}

void TstSave::killedSavesLeaveNoPartialVoucher()
{
    TestDb t;
    auto* rng = QRandomGenerator::global();
    // Six rounds, each killing two children that save 200-line vouchers, so a kill has a good
    // chance to land in the middle of a save.
    for (int round = 0; round < 6; ++round) {
        // Two processes saving 200-line vouchers without end; both killed.
        QProcess* a = startChild(t, 0, 200, this);
        QProcess* b = startChild(t, 0, 200, this);
        for (QProcess* p : {a, b}) {
            // The test waits for "ready", so a kill never hits a child that is still connecting.
            QVERIFY(p->waitForReadyRead(20000));
            QVERIFY(p->readLine().startsWith("ready"));
        }
        // Kill at a random 10 to 119 ms, and the second 0 to 19 ms after the first. The bounded()
        // upper limits are exclusive.
        QTest::qWait(int(rng->bounded(10, 120)));
        a->kill();
        QTest::qWait(int(rng->bounded(0, 20)));
        b->kill();
        for (QProcess* p : {a, b}) {
            if (p->state() != QProcess::NotRunning)
                QVERIFY(p->waitForFinished(10000));
            // A killed process ends with CrashExit, never a normal exit.
            QCOMPARE(p->exitStatus(), QProcess::CrashExit);
            delete p;
        }
    }
    // The kills came while the processes were saving, not before.
    QVERIFY(count(t, "SELECT count(*) FROM JournalTransHeader") > 0);
    verifyNoPartialVoucher(t);
    // SQLite's own integrity check runs only when the test's database is not PostgreSQL.
    if (!t.postgres)
        QCOMPARE(value(t, "PRAGMA integrity_check").toString(), QString("ok"));
    // Nothing stays locked: a new process saves straight away.
    const qint64 before = count(t, "SELECT count(*) FROM JournalTransHeader");
    // A fresh child saves 3 two-line vouchers and must exit with 0, so nothing is left locked.
    QProcess* after = startChild(t, 3, 2, this);
    QVERIFY(after->waitForFinished(30000));
    QCOMPARE(after->exitCode(), 0);
    delete after;
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), before + 3);
    verifyNoPartialVoucher(t);
}

int main(int argc, char** argv)
{
    // Child mode is picked before any application object exists. The saving child needs only
    // QCoreApplication and no GUI.
    if (argc > 1 && qstrcmp(argv[1], "--save-child") == 0) {
        QCoreApplication app(argc, argv);
        return childMain(app.arguments());
    }
    QApplication app(argc, argv);
    // A fixed 96 dpi keeps widget sizes the same on every machine that runs the test.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstSave tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_save.moc"
