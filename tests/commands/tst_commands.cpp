// The register's commands on the selected voucher: Edit (the voucher in the
// entry window with its lines and rates, locked when it may not change),
// Duplicate, Delete with the cancellation reason, Cancel Posting, and the
// reason dialog itself. Driven from the register's buttons and keys, with
// every message box and window answered as a user would.
#include "Modal.h"
#include "Login.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "dialogs/frmExchangerate.h"
#include "dialogs/frmcancelreason.h"
#include "entry/frmJournal.h"
#include "register/FrmMaster.h"
#include "report/ReportEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <deque>
#include <functional>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
// Every date in these tests is reckoned from this fixed process date, so no result depends on the
// clock. The seeds shift it with addDays, and the login uses it too.
const QDate kToday(2026, 6, 15);
// The text colour that a cancelled row's cells must show in the register grid. It is also used for
// the selected row.
const QColor kRed(255, 0, 0);

// Logs in with the fixed process date and the given department. The default is 0, which is no
// department. init() calls this before every test, so a test that needs another department logs in
// a second time.
void login(int department = 0)
{
    testsupport::logIn({.department = department, .processDate = kToday});
}

// Reads the first value of a query as an integer through sql::toInt. It serves both count(*)
// queries and reads of a single flag or id column, such as Posted or PayrollLinktransId.
qint64 count(const TestDb& t, const QString& sql, const QVariantList& binds = {})
{
    return sql::toInt(t.value(sql, binds));
}

// Inserts one line of a company 1 voucher. A credit of 1 puts the amount in the credit column and
// 0 puts it in the debit column, as the expected line strings show. When no payroll value is
// given, the entry window's payroll column comes out empty.
void addLine(const TestDb& t, int voucher, int line, int account, int credit, const QString& amount,
             const QString& remarks, const QVariant& payroll = QVariant())
{
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES (1, ?, ?, ?, ?, ?, ?, ?)",
           {voucher, line, account, credit, amount, remarks, payroll});
}

// Answers the module's windows as they come up: each message box is
// recorded and answered with the next of `answers` (Ok when none is left);
// every other modal window is handed to the next of `windows`. The act on
// a window runs from its own event, so the windows it opens are answered
// too. Anything still open when the test's work is done is closed, so that
// a fault fails the test instead of hanging it.
class Driver {
public:
    // The timer fires every 5 ms. It drives poll() while the test is blocked inside a window's own
    // modal loop, so windows get answered even though the test code is not running.
    Driver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Stopping the timer ends the polling when the Driver leaves scope. Tests that need a fresh
    // set of answers put the first Driver in a block for this reason.
    ~Driver() { m_timer.stop(); }
    // Message-box answers, taken front first in the order the boxes appear. An action may push to
    // this queue just before it does something that raises a box.
    std::deque<QMessageBox::StandardButton> answers;
    // One action for each distinct modal window, taken front first. The order must match the order
    // in which the windows open.
    std::deque<std::function<void(QWidget*)>> windows;
    QList<testsupport::SeenBox> boxes() const { return m_boxes.boxes(); }
    // The texts of the boxes seen so far, in order. Tests compare it with an exact list, so an
    // extra or missing box fails.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& b : boxes())
            out << b.text;
        return out;
    }
    // Zero means every queued window action was used. Tests check this to prove that each expected
    // window really opened.
    int windowsLeft() const { return int(windows.size()); }

private:
    // Runs on each tick. It hands the current modal window to the next action, but only once per
    // window.
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        // Message boxes are left to m_boxes, so they never take a window action.
        if (qobject_cast<QMessageBox*>(w))
            return;  // m_boxes answers it
        // A window stays modal across many ticks, so without this check it would take one action
        // per tick.
        if (w == m_lastWindow)
            return;
        // The window is marked as seen before the queue is checked. A window that opens while the
        // queue is empty therefore gets no action later, even if one is queued afterwards.
        m_lastWindow = w;
        if (windows.empty())
            return;
        auto act = windows.front();
        windows.pop_front();
        // The action is deferred, so the window may be gone by the time the action runs. The
        // QPointer turns null in that case and the action is skipped.
        QPointer<QWidget> p(w);
        // Deferring with a zero timeout lets poll return before the action runs. This way the
        // timer keeps ticking while any window the action opens is waiting for an answer.
        QTimer::singleShot(0, qApp, [p, act] {
            if (p)
                act(p);
        });
    }
    // The next of answers, Ok when none is left.
    QMessageBox::StandardButton nextAnswer()
    {
        if (answers.empty())
            return QMessageBox::Ok;
        const QMessageBox::StandardButton a = answers.front();
        answers.pop_front();
        return a;
    }
    // Each box that BoxAnswerer reports is answered with nextAnswer. Boxes and windows therefore
    // draw on this one Driver's two queues.
    testsupport::BoxAnswerer m_boxes{[this](const testsupport::SeenBox&) { return nextAnswer(); }};
    QTimer m_timer;
    // The last modal window handed over, used only for the once-per-window check in poll().
    QPointer<QWidget> m_lastWindow;
};

// A seeded company with the register loaded and shown.
struct Fixture {
    // The company is seeded first, then the test's own seed runs, so its UPDATEs find the seeded
    // rows. Only after that is the register loaded from the database, because it reads its rows at
    // load time. It is then shown and made active, so keys and clicks reach it.
    explicit Fixture(const std::function<void(TestDb&)>& seed = {})
    {
        testsupport::seedCompany(t, kToday);
        if (seed)
            seed(t);
        reg.adocon = t.db;
        reg.load();
        reg.show();
        QApplication::setActiveWindow(&reg);
    }
    // Row 0 is skipped and column 1 holds the voucher number. Returns -1 when no row matches.
    int rowOf(const QString& number) const
    {
        for (int r = 1; r < reg.Rows(); ++r)
            if (reg.TextMatrix(r, 1) == number)
                return r;
        return -1;
    }
    // Fails with the number as the message when the voucher is not listed. After setting the row,
    // it recalculates the buttons, because tests then check which commands are enabled for that
    // row.
    void select(const QString& number)
    {
        const int r = rowOf(number);
        QVERIFY2(r > 0, qPrintable(number));
        reg.setRow(r);
        reg.EnableOrDisableButtons();
    }
    TestDb t;
    FrmMaster reg;
};

// Gives one string per line, with lines counted from 1. The fields are joined by '|' as serial,
// head, description, debit, credit, account id, payroll. For example, a debit of 600 on account
// 101 with no payroll gives "2|Rent|Rent|600.00|0.00|101|".
QStringList linesOf(const frmJournal& f)
{
    QStringList out;
    for (int i = 1; i <= f.lineCount(); ++i) {
        const auto l = f.line(i);
        out << QStringList{l.serial, l.accountHead, l.description, l.debit, l.credit, l.accountId, l.payrollNo}.join('|');
    }
    return out;
}

// Saves a picture of the widget for a person to look at. No assertion depends on it.
void shot(QWidget* w, const QString& name)
{
    QDir().mkpath("/tmp/shots");
    w->grab().save("/tmp/shots/" + name);
}

// What the entry window showed when it came up.
struct EntrySeen {
    // Stays false unless look() ran, so a test can tell whether the entry window opened at all.
    bool shown = false;
    QString flag, number, remarks, refText, rates, savedRates;
    QDate date;
    // Starts at -1, so a window that was never read cannot match a real department id.
    int department = -1;
    bool departmentEnabled = true, okEnabled = false, optionsEnabled = true;
    bool confirmedChecked = false, confirmedVisible = true;
    QString checkedOption;
    int refCount = 0;
    QStringList lines;
    bool editable = false;
};

// Must be called while the entry window is still open, inside the Driver action. Besides the
// widgets, it reads the globals the register and entry window share: the New/Edit flag, the
// editable flag, and the working and saved exchange-rate strings.
EntrySeen look(frmJournal* f)
{
    EntrySeen s;
    s.shown = true;
    s.flag = GStrMasterNewEditFlag;
    s.number = f->txtJournalNo->text();
    s.remarks = f->txtRemarks->text();
    s.date = f->dtpJournalDate->date();
    s.department = f->cbodepartment->currentData().toInt();
    s.departmentEnabled = f->cbodepartment->isEnabled();
    s.okEnabled = f->cmdOK->isEnabled();
    s.editable = GBlnEntryEditable;
    // Starts false and is OR-ed over the six options, so it is true when any one of them is
    // enabled. checkedOption keeps the objectName of the last checked option, or stays empty when
    // none is checked.
    s.optionsEnabled = false;
    for (QRadioButton* o : {f->optgeneral, f->optJournal, f->optPayments, f->optReceipts, f->optinvoice, f->optBill}) {
        s.optionsEnabled = s.optionsEnabled || o->isEnabled();
        if (o->isChecked())
            s.checkedOption = o->objectName();
    }
    s.refCount = f->cborefno->count();
    s.refText = f->cborefno->currentText();
    s.confirmedChecked = f->chkConfirmed->isChecked();
    // isHidden reads the checkbox's own hidden state. isVisible would also depend on whether its
    // parents are shown.
    s.confirmedVisible = !f->chkConfirmed->isHidden();
    s.lines = linesOf(*f);
    s.rates = GStrExchangeRates;
    s.savedRates = GStrSavedExchangeRates;
    return s;
}
} // namespace

// QtTest runs each private slot as a test, and init() runs before each one.
class TstCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }
    void editOpensTheVoucherWithHeaderReferenceRatesAndLines();
    void doubleClickEditsWithTheNormalPointer();
    void editLocksAVoucherThatMayNotChange_data();
    void editLocksAVoucherThatMayNotChange();
    void editedVoucherIsSavedInPlace();
    void duplicateIsANewVoucherWithTheSameLines();
    void duplicateNeedsTheRightToCreate();
    void editKeepsADepartmentOutsideTheGroup();
    void longVoucherShowsEveryColumn_data();
    void longVoucherShowsEveryColumn();
    void editedVoucherPrintsItsDocument_data();
    void editedVoucherPrintsItsDocument();
    void ratesChangedWithF9AreSavedWithTheVoucher_data();
    void ratesChangedWithF9AreSavedWithTheVoucher();
    void deleteCancelsWithTheReason_data();
    void deleteCancelsWithTheReason();
    void deleteAnsweredNoChangesNothing();
    void deleteRefusals_data();
    void deleteRefusals();
    void failedDeleteOrCancelPostingWritesNothing_data();
    void failedDeleteOrCancelPostingWritesNothing();
    void cancelPostingWithdrawsThePosting();
    void cancelPostingOfAFrozenVoucherIsRefused_data();
    void cancelPostingOfAFrozenVoucherIsRefused();
    void reasonDialogInsistsOnAReason();
    void reasonDialogCloseBox();
};

void TstCommands::editOpensTheVoucherWithHeaderReferenceRatesAndLines()
{
    // Two payments are seeded but the voucher links only to 32, so a reference list of one entry
    // shows that only the linked payment is loaded. The remark holds apostrophes and a trailing
    // blank to check that it arrives unchanged. Account 999 has no head.
    Fixture f([](TestDb& t) {
        t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate) "
               "VALUES (1, 31, 'PV-31', ?), (1, 32, 'PV-32', ?)", {kToday, kToday});
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
        testsupport::addVoucher(t, 1, 2, "JV2", kToday.addDays(-3), 2);
        t.exec("UPDATE JournalTransHeader SET Remarks = ?, paymentid = 32, exchangerates = '1:2:-1:1.3:' "
               "WHERE JournalTransID = 2", {QStringLiteral("O'Hara's rent ")});
        addLine(t, 2, 1, 103, 1, "1000.5", "Sales", 7);
        addLine(t, 2, 2, 101, 0, "600", "Rent");
        addLine(t, 2, 3, 999, 0, "400.5", "Unknown account");
    });
    f.select("JV2");
    Driver d;
    EntrySeen seen;
    // The action records what the window shows, then cancels, so nothing is saved.
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        seen = look(e);
        e->cmdCancel->click();
    });
    // Enter on the grid runs Edit, as the Edit button does.
    f.reg.GrdMaster->setFocus();
    // The key goes to the grid, which must have focus first.
    QTest::keyClick(f.reg.GrdMaster, Qt::Key_Return);
    QVERIFY(seen.shown);
    // An open voucher opens without any message box.
    QCOMPARE(d.texts(), QStringList());
    QCOMPARE(seen.flag, QString("E"));
    QCOMPARE(seen.number, QString("JV2"));
    QCOMPARE(seen.remarks, QString("O'Hara's rent "));
    QCOMPARE(seen.date, kToday.addDays(-3));
    QCOMPARE(seen.department, 2);
    QVERIFY(!seen.departmentEnabled);
    QVERIFY(!seen.optionsEnabled);
    QCOMPARE(seen.checkedOption, QString("optPayments"));
    QCOMPARE(seen.refCount, 1);
    QCOMPARE(seen.refText, QString("PV-32"));
    QVERIFY(seen.okEnabled);
    QVERIFY(seen.editable);
    // Amounts appear with two decimals in the column of their side: 1000.5 on the credit side
    // becomes "1000.50" under credit. The line on account 999 shows an empty head but keeps its
    // own description.
    QCOMPARE(seen.lines, (QStringList{"1|Sales|Sales|0.00|1000.50|103|7", "2|Rent|Rent|600.00|0.00|101|",
                                      "3||Unknown account|400.50|0.00|999|"}));
    // The rates are the voucher's own, saved and working alike.
    QCOMPARE(seen.savedRates, QString("1:2:-1:1.3:"));
    // The saved rates must match the stored string exactly, but only the leading part of the
    // working rates is compared.
    QVERIFY(seen.rates.startsWith("1:2:"));
    // After Cancel no modal window is left open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// A double click on a row opens it as Edit does, and the user works in the
// entry window with the normal pointer, not the wait pointer.
void TstCommands::doubleClickEditsWithTheNormalPointer()
{
    // A single open voucher on today's date, with no lines.
    Fixture f([](TestDb& t) { testsupport::addVoucher(t, 1, 1, "JV1", kToday); });
    f.select("JV1");
    Driver d;
    bool shown = false, waitPointer = true;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        shown = true;
        // The pointer is read while the entry window is open. A set override cursor would mean the
        // wait pointer is still showing.
        waitPointer = QApplication::overrideCursor() != nullptr;
        e->cmdCancel->click();
    });
    const QRect cell = f.reg.GrdMaster->visualRect(f.reg.GrdMaster->currentIndex());
    QVERIFY(cell.isValid());
    // The view takes a double click on the cell its first press landed on.
    QTest::mouseClick(f.reg.GrdMaster->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(f.reg.GrdMaster->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(shown);
    QVERIFY(!waitPointer);
    QCOMPARE(GStrMasterNewEditFlag, QString("E"));
    // The override cursor is also gone after the command returns.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstCommands::editLocksAVoucherThatMayNotChange_data()
{
    // setup is read with contains and startsWith, so one string can turn on several conditions, as
    // "posted confirmed" does.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<bool>("confirmedChecked");
    QTest::addColumn<bool>("confirmedVisible");
    // messages lists the box texts in order. okEnabled is also the expected editable flag. The
    // confirmed columns describe the Confirmed checkbox.
    QTest::newRow("open voucher") << "" << QStringList() << true << false << true;
    QTest::newRow("posted") << "posted" << QStringList{"Entry Posted,Cannot Modify"} << false << false << true;
    QTest::newRow("cancelled: no message") << "cancelled" << QStringList() << false << false << true;
    QTest::newRow("confirmed") << "confirmed" << QStringList{"Confirm Finished, Cannot Modify"} << false << true
                               << true;
    // With automatic confirmation, a confirmed voucher opens unlocked, with the checkbox cleared
    // and hidden, and with no message.
    QTest::newRow("confirmed, automatic confirmation") << "confirmed auto" << QStringList() << true << false
                                                       << false;
    QTest::newRow("on the freeze date: no message") << "frozen" << QStringList() << false << false << true;
    QTest::newRow("a journal was drawn from it")
        << "referred" << QStringList{"Journal entry refered in Journal. Cannot Edit."} << false << false << true;
    // A drawn journal that is cancelled no longer locks its source.
    QTest::newRow("the journal drawn from it is cancelled") << "referred cancelled" << QStringList() << true
                                                            << false << true;
    // Both locks apply, and their messages come in this order: posted first, then confirmed.
    QTest::newRow("posted and confirmed")
        << "posted confirmed" << QStringList{"Entry Posted,Cannot Modify", "Confirm Finished, Cannot Modify"} << false
        << true << true;
}

void TstCommands::editLocksAVoucherThatMayNotChange()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, messages);
    QFETCH(bool, okEnabled);
    QFETCH(bool, confirmedChecked);
    QFETCH(bool, confirmedVisible);
    Fixture f([&](TestDb& t) {
        // In the "referred" rows the cancelled flag is kept off JV1, because in those rows it is
        // the drawn journal JV2 that may be cancelled.
        testsupport::addVoucher(t, 1, 1, "JV1", kToday, 1, 1, setup.contains("cancelled") && !setup.contains("referred"),
                                setup.contains("posted"), setup.contains("confirmed"));
        // Two balancing lines, so the check that the voucher is shown whole can expect exactly 2
        // lines.
        addLine(t, 1, 1, 101, 0, "50", "Rent");
        addLine(t, 1, 2, 103, 1, "50", "Sales");
        if (setup.contains("auto"))
            t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = 1");
        // The freeze date falls on the voucher's own date. That date is locked without any
        // message.
        if (setup == "frozen")
            t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday});
        // The link is written in both directions: the child gets parentjournalid and the parent
        // gets childjournalid.
        if (setup.startsWith("referred")) {
            testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, setup.contains("cancelled"));
            t.exec("UPDATE JournalTransHeader SET parentjournalid = 1 WHERE JournalTransID = 2");
            t.exec("UPDATE JournalTransHeader SET childjournalid = 2 WHERE JournalTransID = 1");
        }
    });
    f.select("JV1");
    Driver d;
    EntrySeen seen;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        seen = look(e);
        if (setup == "posted")
            shot(e, "edit-posted.png");
        e->cmdCancel->click();
    });
    // The handler is called directly. The Driver action closes the entry window before this call
    // returns.
    f.reg.CmdEdit_Click();
    QVERIFY(seen.shown);
    QCOMPARE(d.texts(), messages);
    // Each lock message is an information box titled "Journal test".
    for (const auto& b : d.boxes()) {
        QCOMPARE(b.icon, QMessageBox::Information);
        QCOMPARE(b.title, QString("Journal test"));
    }
    QCOMPARE(seen.okEnabled, okEnabled);
    // The editable flag must agree with the OK button in every row.
    QCOMPARE(seen.editable, okEnabled);
    QCOMPARE(seen.confirmedChecked, confirmedChecked);
    QCOMPARE(seen.confirmedVisible, confirmedVisible);
    // Locked or not, the voucher is shown whole.
    QCOMPARE(seen.lines.size(), 2);
    QCOMPARE(seen.number, QString("JV1"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstCommands::editedVoucherIsSavedInPlace()
{
    Fixture f([](TestDb& t) {
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
        testsupport::addVoucher(t, 1, 2, "JV2", kToday);
        addLine(t, 2, 1, 101, 0, "250", "Rent", 4);
        addLine(t, 2, 2, 102, 0, "150", "Wages");
        addLine(t, 2, 3, 103, 1, "400", "Sales");
    });
    f.select("JV2");
    Driver d;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        // The user removes the wages line and puts its amount on rent.
        e->selectLine(2);
        // Deleting a line asks a question. The Yes is queued just before, so it is the next answer
        // used.
        d.answers.push_back(QMessageBox::Yes);
        e->mnuDelete_Click();
        auto l = e->line(1);
        l.debit = "400.00";
        e->journalLines->setText(0, 3, l.debit);
        e->txtRemarks->setText("Rent only");
        e->cmdOK->click();
        // If the save was refused and the window stayed open, it is rejected so the test can go on
        // to its checks.
        if (e->isVisible())
            static_cast<QDialog*>(e)->done(QDialog::Rejected);
    });
    // The register's row count before the edit. Saving an edit must not add a row.
    const int rows = f.reg.Rows();
    QTest::mouseClick(f.reg.CmdEdit, Qt::LeftButton);
    QCOMPARE(d.windowsLeft(), 0);
    QCOMPARE(f.t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 2").toString(),
             QString("Rent only"));
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransDetails WHERE JournalTransID = 2"), 2);
    // The payroll link of the kept line is kept.
    QCOMPARE(count(f.t, "SELECT PayrollLinktransId FROM JournalTransDetails WHERE JournalTransID = 2 "
                        "AND AccountID = 101"), 4);
    // There are still two vouchers, so the edit did not create a new one.
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransHeader"), 2);
    QCOMPARE(f.reg.Rows(), rows);
    // The selection stays on the edited voucher.
    QCOMPARE(f.reg.TextMatrix(f.reg.Row(), 1), QString("JV2"));
}

void TstCommands::duplicateIsANewVoucherWithTheSameLines()
{
    Fixture f([](TestDb& t) {
        // A numbering prefix for department 2 under interface 5004. The source voucher is EU/1, so
        // the copy is expected to be numbered EU/2.
        t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
               "VALUES (1, 5004, 1, 2, 'EU/')");
        testsupport::addVoucher(t, 1, 1, "EU/1", kToday.addDays(-10), 2);
        // The source is confirmed and linked to journal 9. The copy must carry neither of these.
        t.exec("UPDATE JournalTransHeader SET Remarks = 'Monthly accrual', exchangerates = '1:2:-1:1.4:', "
               "parentjournalid = 9, Confirmed = 1 WHERE JournalTransID = 1");
        for (int i = 1; i <= 12; ++i)
            addLine(t, 1, i, i % 2 ? 101 : 103, i % 2 ? 0 : 1, QString::number(10 * ((i + 1) / 2)),
                    QString("line %1").arg(i));
    });
    f.select("EU/1");
    Driver d;
    EntrySeen seen;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        seen = look(e);
        // OK saves the copy. If it stays open, it is rejected.
        e->cmdOK->click();
        if (e->isVisible())
            static_cast<QDialog*>(e)->done(QDialog::Rejected);
    });
    QTest::mouseClick(f.reg.cmdDuplicate, Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(d.texts(), QStringList());
    // "N" shows that the copy opens as a new voucher, with no number, today's date, no reference
    // and the general option, while it keeps the remarks, department, rates and all 12 lines.
    QCOMPARE(seen.flag, QString("N"));
    QCOMPARE(seen.remarks, QString("Monthly accrual"));
    QCOMPARE(seen.department, 2);
    QVERIFY(seen.number.isEmpty());
    QCOMPARE(seen.date, kToday);
    QCOMPARE(seen.checkedOption, QString("optgeneral"));
    QCOMPARE(seen.refCount, 0);
    QVERIFY(!seen.confirmedChecked);
    QVERIFY(seen.rates.startsWith("1:2:"));
    QVERIFY(seen.rates.contains("1.4:"));
    QCOMPARE(seen.lines.size(), 12);
    QCOMPARE(seen.lines.first(), QString("1|Rent|line 1|10.00|0.00|101|"));
    QCOMPARE(seen.lines.last(), QString("12|Sales|line 12|0.00|60.00|103|"));

    // Saved as a voucher of its own; the source stays as it was.
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransHeader"), 2);
    QCOMPARE(f.t.value("SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = 2").toString(),
             QString("EU/2"));
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransDetails WHERE JournalTransID = 2"), 12);
    // The copy has no parent journal, although the source has one.
    QVERIFY(f.t.value("SELECT parentjournalid FROM JournalTransHeader WHERE JournalTransID = 2").isNull());
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransDetails WHERE JournalTransID = 1"), 12);
    // The new voucher is appended as the register's last row.
    QCOMPARE(f.reg.TextMatrix(f.reg.Rows() - 1, 1), QString("EU/2"));
}

void TstCommands::duplicateNeedsTheRightToCreate()
{
    Fixture f([](TestDb& t) {
        // With the rights string set to 'EDP', the register shows New and Duplicate off and Edit
        // on.
        t.exec("UPDATE auserrights SET FunctionRights = 'EDP'");
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    });
    f.select("JV1");
    // The button is off, as New is.
    QVERIFY(!f.reg.cmdNew->isEnabled());
    QVERIFY(!f.reg.cmdDuplicate->isEnabled());
    QVERIFY(f.reg.CmdEdit->isEnabled());
    // Reached anyway, the command refuses.
    Driver d;
    bool windowShown = false;
    d.windows.push_back([&](QWidget* w) {
        windowShown = true;
        // A window should not appear. If one does, it is rejected so it cannot hang the test.
        if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->done(QDialog::Rejected);
    });
    // Calling the handler directly gets past the disabled button, so the command's own rights
    // check is exercised.
    f.reg.cmdDuplicate_Click();
    QVERIFY(!windowShown);
    QCOMPARE(d.texts(), QStringList{"You have no right to create a journal entry"});
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransHeader"), 1);
}

// A user whose own department (Asia) is not among the group's edits one of
// its vouchers: the voucher shows its department and saves.
void TstCommands::editKeepsADepartmentOutsideTheGroup()
{
    // Logs in again, now as department 3, after init's default login.
    login(3);
    Fixture f([](TestDb& t) {
        // Adds department 3, named Asia, to the company.
        t.exec("INSERT INTO adepartmentmaster VALUES (1, 3, 'Asia', 1)");
        testsupport::addVoucher(t, 1, 1, "AS/1", kToday, 3);
        addLine(t, 1, 1, 101, 0, "50", "Rent");
        addLine(t, 1, 2, 103, 1, "50", "Sales");
    });
    f.select("AS/1");
    Driver d;
    EntrySeen seen;
    QString shown;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        seen = look(e);
        shown = e->cbodepartment->currentText();
        e->txtRemarks->setText("Checked");
        e->cmdOK->click();
        if (e->isVisible())
            static_cast<QDialog*>(e)->done(QDialog::Rejected);
    });
    f.reg.CmdEdit_Click();
    QCOMPARE(d.windowsLeft(), 0);
    QCOMPARE(d.texts(), QStringList());
    QCOMPARE(seen.department, 3);
    QCOMPARE(shown, QString("Asia"));
    // The department is shown as Asia but cannot be changed while editing.
    QVERIFY(!seen.departmentEnabled);
    QCOMPARE(f.t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 1").toString(),
             QString("Checked"));
    // The save keeps department 3 on the voucher.
    QCOMPARE(count(f.t, "SELECT DepartmentID FROM JournalTransHeader WHERE JournalTransID = 1"), 3);
}

void TstCommands::longVoucherShowsEveryColumn_data()
{
    // Each row opens the same 12-line voucher through one of the two commands.
    QTest::addColumn<QString>("command");
    QTest::newRow("Edit") << "edit";
    QTest::newRow("Duplicate") << "duplicate";
}

// A voucher of 12 lines opened by Edit or Duplicate (its lines are loaded
// before the window is shown): the serial, account and amount columns keep
// their widths and the whole list stays in view.
void TstCommands::longVoucherShowsEveryColumn()
{
    QFETCH(QString, command);
    Fixture f([](TestDb& t) {
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
        t.exec("UPDATE JournalTransHeader SET Remarks = 'June accruals' WHERE JournalTransID = 1");
        for (int i = 1; i <= 12; ++i)
            addLine(t, 1, i, i % 2 ? 101 : 103, i % 2 ? 0 : 1, QString::number(1234567.5 * ((i + 1) / 2), 'f', 2),
                    QString("June accrual, part %1").arg((i + 1) / 2));
    });
    f.select("JV1");
    Driver d;
    QList<int> widths;
    int description = 0, right = 0, viewport = 0, lines = 0;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        QTreeView* list = e->lvwJournal;
        lines = e->lineCount();
        // The serial, account and two amount columns must keep fixed widths. Column 2, the
        // description, is only held to a minimum.
        widths = {list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)};
        description = list->columnWidth(2);
        // The right edge of the last column in viewport coordinates. It must not pass the
        // viewport's width, so no column is cut off.
        right = list->header()->sectionViewportPosition(4) + list->columnWidth(4);
        viewport = list->viewport()->width();
        if (command == "edit")
            e->grab().save("/tmp/entry-12-lines.png");
        e->Tag.clear();
        e->cmdCancel->click();
    });
    if (command == "edit")
        f.reg.CmdEdit_Click();
    else
        f.reg.cmdDuplicate_Click();
    QCOMPARE(d.windowsLeft(), 0);
    QCOMPARE(lines, 12);
    QCOMPARE(widths, (QList<int>{Twips(800), Twips(3000), Twips(1700), Twips(1700)}));
    QVERIFY2(description >= Twips(1225), qPrintable(QString::number(description)));
    QVERIFY(right <= viewport);
}

void TstCommands::editedVoucherPrintsItsDocument_data()
{
    // printable is both the expected state of the print button and whether a preview is expected.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("printable");
    QTest::newRow("raised from a payment") << "payment" << true;
    QTest::newRow("raised from a payment, posted") << "payment posted" << true;
    QTest::newRow("drawn from a journal") << "journal" << true;
    QTest::newRow("general voucher") << "" << false;
}

// An existing voucher raised against a document shows it with the print
// button enabled, and the button previews that document.
void TstCommands::editedVoucherPrintsItsDocument()
{
    QFETCH(QString, setup);
    QFETCH(bool, printable);
    Fixture f([&](TestDb& t) {
        t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, "
               "phbankcashid) VALUES (1, 31, 'PV-31', ?, 110)", {kToday});
        t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 31, 120, 400)");
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
        // The posted flag is set only in the "payment posted" row.
        testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, 0, setup.contains("posted"));
        if (setup.startsWith("payment"))
            t.exec("UPDATE JournalTransHeader SET paymentid = 31 WHERE JournalTransID = 2");
        if (setup == "journal") {
            t.exec("UPDATE JournalTransHeader SET parentjournalid = 1 WHERE JournalTransID = 2");
            t.exec("UPDATE JournalTransHeader SET childjournalid = 2 WHERE JournalTransID = 1");
        }
        addLine(t, 2, 1, 120, 0, "400", "Paid");
        addLine(t, 2, 2, 103, 1, "400", "Paid");
    });
    f.select("JV2");
    Driver d;
    // Starts opposite to the expected value, so the check fails if the action never runs.
    bool enabled = !printable;
    QString shown;
    QList<report::PreviewRecord> previews;
    // Every report preview is captured instead of shown. The hook is cleared as soon as the
    // command returns, so later tests are not affected.
    report::setPreviewHook([&](const report::PreviewRecord& r) { previews << r; });
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        enabled = e->cmdreport->isEnabled();
        shown = e->cborefno->currentText();
        // The print button is clicked only when it is enabled, so a general voucher produces no
        // preview.
        if (enabled)
            QTest::mouseClick(e->cmdreport, Qt::LeftButton);
        e->Tag.clear();
        e->cmdCancel->click();
    });
    f.reg.CmdEdit_Click();
    report::setPreviewHook({});
    QCOMPARE(d.windowsLeft(), 0);
    QCOMPARE(enabled, printable);
    if (!printable) {
        QVERIFY(previews.isEmpty());
        return;
    }
    QCOMPARE(previews.size(), 1);
    const bool journal = setup == "journal";
    // A voucher drawn from a journal shows and prints the parent JV1 through the journal register
    // report. A payment-linked voucher shows and prints PV-31 through the payment report.
    QCOMPARE(shown, journal ? QString("JV1") : QString("PV-31"));
    QCOMPARE(QFileInfo(previews.first().reportFile).fileName(),
             journal ? QString("rptjournalregister.rpt") : QString("rpthqpayment.rpt"));
    // Parameter 1 of the preview carries the document's id: 1 for the journal and 31 for the
    // payment.
    QCOMPARE(previews.first().parameters.value(1).toInt(), journal ? 1 : 31);
    QVERIFY(previews.first().text.contains(journal ? "JV1" : "PV-31"));
}

void TstCommands::ratesChangedWithF9AreSavedWithTheVoucher_data()
{
    QTest::addColumn<QString>("rate");     // the euro rate typed with F9; empty: F9 not used
    QTest::addColumn<QString>("rates");    // stored afterwards
    QTest::addColumn<double>("factor");    // exchangerate stored afterwards
    // The expected factor is the reciprocal of the euro rate, 1/1.6 = 0.625 here. The next row
    // expects 1/1.25 = 0.8.
    QTest::newRow("euro rate changed") << "1.6" << "1:2:-1:1.6:" << 0.625;
    // The factor is the voucher department's by the stored rates.
    QTest::newRow("rates left alone") << "" << "1:2:-1:1.25:" << 0.8;
}

// The user (of no department) edits a euro department's voucher and
// changes its euro rate with F9: the rates and the voucher department's
// factor are saved with it.
void TstCommands::ratesChangedWithF9AreSavedWithTheVoucher()
{
    QFETCH(QString, rate);
    QFETCH(QString, rates);
    QFETCH(double, factor);
    Fixture f([](TestDb& t) {
        testsupport::addVoucher(t, 1, 1, "EU/1", kToday, 2);
        // The stored factor 3 matches neither expected value, so a passing row shows the factor
        // was written again on save.
        t.exec("UPDATE JournalTransHeader SET Remarks = 'Accrual', exchangerates = '1:2:-1:1.25:', "
               "exchangerate = 3 WHERE JournalTransID = 1");
        addLine(t, 1, 1, 101, 0, "50", "Rent");
        addLine(t, 1, 2, 103, 1, "50", "Sales");
    });
    f.select("EU/1");
    Driver d;
    d.windows.push_back([&](QWidget* w) {
        auto* e = qobject_cast<frmJournal*>(w);
        QVERIFY(e);
        // F9 on the entry window opens the rates dialog, which goes to the second queued action.
        if (!rate.isEmpty())
            QTest::keyClick(e, Qt::Key_F9);
        e->cmdOK->click();
        if (e->isVisible())
            static_cast<QDialog*>(e)->done(QDialog::Rejected);
    });
    // This action is queued after the entry window's action, because the rates dialog opens from
    // inside the entry window.
    if (!rate.isEmpty())
        d.windows.push_back([&](QWidget* w) {
            auto* dlg = qobject_cast<frmExchangerate*>(w);
            QVERIFY(dlg);
            // The grid shows the voucher's stored euro rate, 1.25, before it is changed.
            QCOMPARE(dlg->TextMatrix(1, 2), QString("1.25"));
            dlg->setTextMatrix(1, 2, rate);
            dlg->cmdOk->click();
        });
    f.reg.CmdEdit_Click();
    QCOMPARE(d.windowsLeft(), 0);
    // No message box appears in either row.
    QCOMPARE(d.texts(), QStringList());
    QCOMPARE(f.t.value("SELECT exchangerates FROM JournalTransHeader WHERE JournalTransID = 1").toString(), rates);
    QCOMPARE(f.t.value("SELECT exchangerate FROM JournalTransHeader WHERE JournalTransID = 1").toDouble(), factor);
    QCOMPARE(f.t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 1").toString(),
             QString("Accrual"));
}

void TstCommands::deleteCancelsWithTheReason_data()
{
    QTest::addColumn<bool>("posted");
    // A space-separated list of link columns. An empty string means the voucher has no link.
    QTest::addColumn<QString>("references");   // columns set on the voucher
    QTest::addColumn<QString>("released");     // the document whose link is cleared
    QTest::newRow("open voucher") << false << "" << "";
    QTest::newRow("posted voucher") << true << "" << "";
    QTest::newRow("raised against a payment") << false << "paymentid" << "payment";
    QTest::newRow("raised against a journal") << false << "parentjournalid" << "journal";
    // With both a parent journal and a payment, only the journal's link is cleared. The payment
    // keeps its refjournalid.
    QTest::newRow("journal and payment: only the journal") << true << "parentjournalid paymentid" << "journal";
    QTest::newRow("raised against a bill") << false << "billid" << "bill";
}

void TstCommands::deleteCancelsWithTheReason()
{
    QFETCH(bool, posted);
    QFETCH(QString, references);
    QFETCH(QString, released);
    Fixture f([&](TestDb& t) {
        // The payment and the bill both point back to JV2. JV1 names JV2 as its child, so each
        // kind of release can be seen.
        t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, refjournalid) "
               "VALUES (1, 31, 'PV-31', 2)");
        t.exec("INSERT INTO bills (companyid, billsID, billsno, refjournalid) VALUES (1, 41, 'B-41', 2)");
        testsupport::addVoucher(t, 1, 1, "JV1", kToday);
        t.exec("UPDATE JournalTransHeader SET childjournalid = 2 WHERE JournalTransID = 1");
        testsupport::addVoucher(t, 1, 2, "JV2", kToday.addDays(-1), 1, 1, 0, posted);
        testsupport::addVoucher(t, 1, 3, "JV3", kToday);
        for (const QString& column : references.split(' ', Qt::SkipEmptyParts)) {
            // The column name picks the id: 1 for parentjournalid, 31 for paymentid, and 41 for
            // billid.
            const int id = column == "parentjournalid" ? 1 : column == "paymentid" ? 31 : 41;
            t.exec("UPDATE JournalTransHeader SET " + column + " = ? WHERE JournalTransID = 2", {id});
        }
        // Posting rows: the voucher's own, one already cancelled, one of
        // another date, one of another type and one of another company.
        t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) VALUES "
               "(1, 'JV2', 'J', ?, 0), (1, 'JV2', 'J', ?, 1), (1, 'JV2', 'J', ?, 0), (1, 'JV2', 'P', ?, 0), "
               "(2, 'JV2', 'J', ?, 0)",
               {kToday.addDays(-1), kToday.addDays(-1), kToday, kToday.addDays(-1), kToday.addDays(-1)});
    });
    f.select("JV2");
    const int r = f.reg.Row();
    QVERIFY(f.reg.CmdDelete->isEnabled());
    Driver d;
    // A single Yes, for the delete question.
    d.answers.push_back(QMessageBox::Yes);
    QString dialogTitle;
    d.windows.push_back([&](QWidget* w) {
        auto* dlg = qobject_cast<frmcancelreason*>(w);
        QVERIFY(dlg);
        dialogTitle = dlg->windowTitle();
        // The text starts with two blanks and contains an apostrophe. The blanks must be kept and
        // the apostrophe dropped.
        QTest::keyClicks(dlg->txtcanreason, "  Wrong month's entry");
        QTest::mouseClick(dlg->cmdok, Qt::LeftButton);
    });
    QTest::mouseClick(f.reg.CmdDelete, Qt::LeftButton);
    QCOMPARE(d.windowsLeft(), 0);
    QCOMPARE(dialogTitle, QString("Reason for deletion"));
    QCOMPARE(d.boxes().size(), 1);
    const auto question = d.boxes().first();
    QCOMPARE(question.icon, QMessageBox::Critical);
    // A posted voucher's question defaults to Yes. An open voucher's question names the voucher
    // and defaults to No.
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (posted) {
        QCOMPARE(question.text, QString("Journal has been posted.\r\nDo you want to Delete?"));
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
    } else {
        QCOMPARE(question.text, QString("Do you want to delete the journal entry 'JV2' ?"));
        QCOMPARE(question.defaultButton, QMessageBox::No);
    }

    // Cancelled with the reason as typed (the apostrophe key is refused).
    QCOMPARE(count(f.t, "SELECT Cancelled FROM JournalTransHeader WHERE JournalTransID = 2"), 1);
    // Deleting a posted voucher also clears its Posted flag.
    QCOMPARE(count(f.t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 2"), 0);
    QCOMPARE(f.t.value("SELECT CancelledRemarks FROM JournalTransHeader WHERE JournalTransID = 2").toString(),
             QString("  Wrong months entry"));
    QCOMPARE(f.reg.strCancelReason, QString("  Wrong months entry"));
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransHeader WHERE Cancelled = 1"), 1);
    // A posted voucher leaves the posting journal: only its own open rows.
    QCOMPARE(count(f.t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1"), posted ? 2 : 1);
    QCOMPARE(count(f.t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1 AND companyid = 1 AND Type = 'J' "
                        "AND JournalDate = ?", {kToday.addDays(-1)}), posted ? 2 : 1);
    // The newest audit action is "V" for a posted voucher and "D" for an open one.
    QCOMPARE(f.t.value("SELECT action FROM auseraudit WHERE voucherid = 2 ORDER BY auditid DESC").toString(),
             QString(posted ? "V" : "D"));
    QCOMPARE(f.t.value("SELECT voucherno FROM auseraudit WHERE voucherid = 2").toString(), QString("JV2"));
    // The referenced document is released; the others keep their link.
    QCOMPARE(f.t.value("SELECT childjournalid FROM JournalTransHeader WHERE JournalTransID = 1").isNull(),
             released == "journal");
    QCOMPARE(f.t.value("SELECT refjournalid FROM aHQPaymentVoucherHeader").isNull(), released == "payment");
    QCOMPARE(f.t.value("SELECT refjournalid FROM bills").isNull(), released == "bill");

    // The row shows the cancellation, stays selected, and cannot be
    // deleted again.
    QCOMPARE(f.reg.Row(), r);
    QCOMPARE(f.reg.TextMatrix(r, 3), QString("Yes"));
    QCOMPARE(f.reg.TextMatrix(r, 4), QString("No"));
    // The model is counted from 0 while grid row 0 is the header, hence r - 1. Columns 0 to 3 turn
    // red, and column 4 turns red only for a posted voucher.
    for (int c = 0; c <= 3; ++c)
        QCOMPARE(f.reg.gridModel()->textColor(r - 1, c), kRed);
    QCOMPARE(f.reg.gridModel()->textColor(r - 1, 4) == kRed, posted);
    QCOMPARE(f.reg.selectedTextColor(), kRed);
    QVERIFY(!f.reg.CmdDelete->isEnabled());
    // The New/Edit flag is left at "E" after the delete.
    QCOMPARE(GStrMasterNewEditFlag, QString("E"));
}

void TstCommands::deleteAnsweredNoChangesNothing()
{
    Fixture f([](TestDb& t) {
        // A posted voucher with one open posting row.
        testsupport::addVoucher(t, 1, 1, "JV1", kToday, 1, 1, 0, 1);
        t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) "
               "VALUES (1, 'JV1', 'J', ?, 0)", {kToday});
    });
    f.select("JV1");
    Driver d;
    d.answers.push_back(QMessageBox::No);
    bool dialogShown = false;
    d.windows.push_back([&](QWidget* w) {
        dialogShown = true;
        if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->done(QDialog::Rejected);
    });
    QTest::mouseClick(f.reg.CmdDelete, Qt::LeftButton);
    QCOMPARE(d.boxes().size(), 1);
    QVERIFY(!dialogShown);
    // Cancelled plus 10 times Posted reads as 10 only when the voucher is still posted and not
    // cancelled.
    QCOMPARE(count(f.t, "SELECT Cancelled + 10 * Posted FROM JournalTransHeader"), 10);
    QCOMPARE(count(f.t, "SELECT Cancel FROM moajournalheader"), 0);
    QCOMPARE(count(f.t, "SELECT count(*) FROM auseraudit WHERE voucherid = 1"), 0);
    // The register's Cancelled column still shows "No".
    QCOMPARE(f.reg.TextMatrix(1, 3), QString("No"));
}

void TstCommands::deleteRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // Each refusal comes as an information box, and the reason dialog does not open.
    QTest::newRow("on the freeze date") << "frozen"
                                        << "This entry cannot be deleted because the date is before account freeze date";
    QTest::newRow("confirmed") << "confirmed" << "Confirm Finished, Cannot Delete";
    QTest::newRow("a journal was drawn from it") << "referred" << "Journal entry refered in Journal. Cannot Delete.";
}

void TstCommands::deleteRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Fixture f([&](TestDb& t) {
        // The voucher is dated two days back. The frozen row puts the freeze date on that same
        // day.
        testsupport::addVoucher(t, 1, 1, "JV1", kToday.addDays(-2), 1, 1, 0, 0, setup == "confirmed");
        if (setup == "frozen")
            t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-2)});
        // Only the child's parentjournalid is set here, and that link alone must refuse the
        // delete.
        if (setup == "referred") {
            testsupport::addVoucher(t, 1, 2, "JV2", kToday);
            t.exec("UPDATE JournalTransHeader SET parentjournalid = 1 WHERE JournalTransID = 2");
        }
    });
    f.select("JV1");
    {
        Driver d;
        bool dialogShown = false;
        d.windows.push_back([&](QWidget* w) {
            dialogShown = true;
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->done(QDialog::Rejected);
        });
        f.reg.CmdDelete_Click();
        QCOMPARE(d.texts(), QStringList{message});
        QCOMPARE(d.boxes().first().icon, QMessageBox::Information);
        QVERIFY(!dialogShown);
    }
    QCOMPARE(count(f.t, "SELECT count(*) FROM JournalTransHeader WHERE Cancelled = 1"), 0);
    QCOMPARE(count(f.t, "SELECT count(*) FROM auseraudit WHERE voucherid = 1"), 0);

    // With automatic confirmation a confirmed voucher can be deleted.
    if (setup == "confirmed") {
        // Turns on automatic confirmation for the same confirmed voucher and deletes it again.
        f.t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = 1");
        Driver yes;
        yes.answers.push_back(QMessageBox::Yes);
        yes.windows.push_back([](QWidget* w) {
            auto* dlg = qobject_cast<frmcancelreason*>(w);
            QVERIFY(dlg);
            QTest::keyClicks(dlg->txtcanreason, "Duplicate entry");
            // Return in the reason field accepts the dialog, just as the OK button does.
            QTest::keyClick(dlg->txtcanreason, Qt::Key_Return);
        });
        f.reg.CmdDelete_Click();
        QCOMPARE(yes.windowsLeft(), 0);
        QCOMPARE(count(f.t, "SELECT Cancelled FROM JournalTransHeader WHERE JournalTransID = 1"), 1);
    }
}

void TstCommands::failedDeleteOrCancelPostingWritesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("delete") << "delete";
    QTest::newRow("cancel posting") << "cancel posting";
}

void TstCommands::failedDeleteOrCancelPostingWritesNothing()
{
    QFETCH(QString, command);
    Fixture f([](TestDb& t) {
        // A posted voucher linked to payment 31, which links back to it, with one open posting
        // row. Each of these is a write that a failed command would have to undo.
        testsupport::addVoucher(t, 1, 1, "JV1", kToday, 1, 1, 0, 1);
        t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, refjournalid) "
               "VALUES (1, 31, 'PV-31', 1)");
        t.exec("UPDATE JournalTransHeader SET paymentid = 31");
        t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) "
               "VALUES (1, 'JV1', 'J', ?, 0)", {kToday});
    });
    f.select("JV1");
    // The audit record cannot be written: the writes before it go too.
    f.t.exec("DROP TABLE auseraudit");
    Driver d;
    // Yes for the question, then Ok for the error box.
    d.answers = {QMessageBox::Yes, QMessageBox::Ok};
    d.windows.push_back([](QWidget* w) {
        auto* dlg = qobject_cast<frmcancelreason*>(w);
        QVERIFY(dlg);
        QTest::keyClicks(dlg->txtcanreason, "Wrong");
        QTest::mouseClick(dlg->cmdok, Qt::LeftButton);
    });
    if (command == "delete")
        QTest::mouseClick(f.reg.CmdDelete, Qt::LeftButton);
    else
        QTest::mouseClick(f.reg.cmdUpdate, Qt::LeftButton);
    QCOMPARE(d.boxes().size(), 2);
    // The error text names the handler that failed.
    QVERIFY(d.boxes().last().text.contains(command == "delete" ? "in CmdDelete_Click." : "in cmdUpdate_Click."));
    QCOMPARE(d.boxes().last().icon, QMessageBox::Critical);
    // The voucher still reads 10, meaning posted and not cancelled. Its posting row and the
    // payment link are unchanged as well.
    QCOMPARE(count(f.t, "SELECT Cancelled + 10 * Posted FROM JournalTransHeader"), 10);
    QCOMPARE(count(f.t, "SELECT Cancel FROM moajournalheader"), 0);
    QCOMPARE(count(f.t, "SELECT refjournalid FROM aHQPaymentVoucherHeader"), 1);
    QCOMPARE(f.reg.TextMatrix(1, 3), QString("No"));
    QCOMPARE(f.reg.TextMatrix(1, 4), QString("Yes"));
    // The connection is usable again: no transaction was left open.
    f.t.exec("UPDATE JournalTransHeader SET Remarks = 'after'");
}

void TstCommands::cancelPostingWithdrawsThePosting()
{
    Fixture f([](TestDb& t) {
        testsupport::addVoucher(t, 1, 1, "JV1", kToday.addDays(-1), 1, 1, 0, 1);
        testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, 0, 1);
        // JV1 has an open J row on its date, another J row dated today and an R row on its date.
        // JV2 has its own row. Only the first of these may be cancelled.
        t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) VALUES "
               "(1, 'JV1', 'J', ?, 0), (1, 'JV1', 'J', ?, 0), (1, 'JV1', 'R', ?, 0), (1, 'JV2', 'J', ?, 0)",
               {kToday.addDays(-1), kToday, kToday.addDays(-1), kToday});
    });
    f.select("JV1");
    const int r = f.reg.Row();
    QVERIFY(f.reg.cmdUpdate->isEnabled());
    {
        // A No leaves the posting in place and writes nothing.
        Driver no;
        no.answers.push_back(QMessageBox::No);
        QTest::mouseClick(f.reg.cmdUpdate, Qt::LeftButton);
        QCOMPARE(no.texts(), QStringList{"Do you want to cancel the posting of 'JV1'?"});
        QCOMPARE(no.boxes().first().icon, QMessageBox::Question);
        QCOMPARE(count(f.t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 1);
        QCOMPARE(count(f.t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1"), 0);
    }
    Driver yes;
    // Yes for the question, then Ok for "Posting Cancelled".
    yes.answers = {QMessageBox::Yes, QMessageBox::Ok};
    QTest::mouseClick(f.reg.cmdUpdate, Qt::LeftButton);
    QCOMPARE(yes.texts(), (QStringList{"Do you want to cancel the posting of 'JV1'?", "Posting Cancelled"}));
    QCOMPARE(yes.boxes().last().icon, QMessageBox::Information);
    QCOMPARE(count(f.t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 0);
    QCOMPARE(count(f.t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 2"), 1);
    // Only the voucher's own posting rows of its number, date and type.
    QCOMPARE(count(f.t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1"), 1);
    QCOMPARE(count(f.t, "SELECT Cancel FROM moajournalheader WHERE referenceno = 'JV1' AND Type = 'J' "
                        "AND JournalDate = ?", {kToday.addDays(-1)}), 1);
    // The audit action for cancelling a posting is "C".
    QCOMPARE(f.t.value("SELECT action FROM auseraudit WHERE voucherid = 1").toString(), QString("C"));
    QCOMPARE(f.reg.Row(), r);
    QCOMPARE(f.reg.TextMatrix(r, 4), QString("No"));
    // After the posting is withdrawn, the cell carries no colour of its own.
    QCOMPARE(f.reg.gridModel()->textColor(r - 1, 1), QColor());
    // Cancel Posting turns off, while Delete and Edit are available again.
    QVERIFY(!f.reg.cmdUpdate->isEnabled());
    QVERIFY(f.reg.CmdDelete->isEnabled());
    QVERIFY(f.reg.CmdEdit->isEnabled());
}

void TstCommands::cancelPostingOfAFrozenVoucherIsRefused_data()
{
    // What another user changed after the register set its buttons.
    QTest::addColumn<bool>("freezeMoves");  // else the voucher's date does
    QTest::newRow("the period was frozen") << true;
    QTest::newRow("the voucher was dated back") << false;
}

// Cancel Posting checks the stored voucher against the freeze date as it
// writes, not only when the buttons were set: a frozen voucher keeps its
// posting and nothing is written.
void TstCommands::cancelPostingOfAFrozenVoucherIsRefused()
{
    QFETCH(bool, freezeMoves);
    // The voucher's date is 10 days before today. The starting freeze date is 30 days before that,
    // so the buttons are first set for an unfrozen voucher.
    const QDate freeze = kToday.addDays(-10);
    Fixture f([&](TestDb& t) {
        t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {freeze.addDays(-30)});
        testsupport::addVoucher(t, 1, 1, "JV1", freeze, 1, 1, 0, 1);
        t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) "
               "VALUES (1, 'JV1', 'J', ?, 0)", {freeze});
    });
    f.select("JV1");
    QVERIFY(f.reg.cmdUpdate->isEnabled());
    // Either the freeze date moves onto the voucher's date, or the voucher moves to 31 days back,
    // one day before the old freeze date. Both changes are made behind the register without
    // reloading it.
    if (freezeMoves)
        f.t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {freeze});
    else
        f.t.exec("UPDATE JournalTransHeader SET JournalTransDate = ?", {freeze.addDays(-31)});
    Driver d;
    d.answers = {QMessageBox::Yes, QMessageBox::Ok};
    QTest::mouseClick(f.reg.cmdUpdate, Qt::LeftButton);
    QCOMPARE(d.texts(), (QStringList{"Do you want to cancel the posting of 'JV1'?",
                                     "The posting of this entry cannot be cancelled because its date is on or "
                                     "before the accounts freeze date."}));
    QCOMPARE(d.boxes().last().icon, QMessageBox::Information);
    QCOMPARE(count(f.t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 1);
    QCOMPARE(count(f.t, "SELECT Cancel FROM moajournalheader"), 0);
    // No "C" audit row was written.
    QCOMPARE(count(f.t, "SELECT count(*) FROM auseraudit WHERE action = 'C'"), 0);
    // The register still shows the voucher as posted.
    QCOMPARE(f.reg.TextMatrix(f.rowOf("JV1"), 4), QString("Yes"));
    // The button now shows it.
    QVERIFY(!f.reg.cmdUpdate->isEnabled());
    // The connection is usable again: no transaction was left open.
    f.t.exec("UPDATE JournalTransHeader SET Remarks = 'after'");
}

void TstCommands::reasonDialogInsistsOnAReason()
{
    QString target = "earlier";
    // The dialog writes the accepted reason into the string it is given. Until it accepts, the
    // prior value stays.
    frmcancelreason dlg(target);
    dlg.load();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QCOMPARE(dlg.windowTitle(), QString("Reason for deletion"));
    QCOMPARE(dlg.Label1->text(), QString("&Reason :"));
    QCOMPARE(dlg.cmdok->text(), QString("&OK"));
    // The width is compared through Twips with the dialog's designed size.
    QCOMPARE(dlg.width(), Twips(6480));

    // Blanks: OK goes off on the key release; a click on OK is refused.
    QTest::keyClicks(dlg.txtcanreason, "   ");
    QVERIFY(!dlg.cmdok->isEnabled());
    // Turned back on by hand so that cmdok_Click's own blank check can be reached.
    dlg.cmdok->setEnabled(true);
    // The answer is set up before the call that raises the box.
    auto box = testsupport::answerMessageBox(QMessageBox::Ok);
    dlg.cmdok_Click();
    QVERIFY(box->seen);
    QCOMPARE(box->text, QString("Enter reason for deletion"));
    QCOMPARE(box->icon, QMessageBox::Information);
    QVERIFY(dlg.isVisible());
    // A refused OK leaves the target string unchanged.
    QCOMPARE(target, QString("earlier"));

    // The apostrophe key is refused; other keys pass; OK comes back.
    dlg.txtcanreason->clear();
    QTest::keyClicks(dlg.txtcanreason, "Don't");
    // The apostrophe key is dropped while the other characters remain.
    QCOMPARE(dlg.txtcanreason->text(), QString("Dont"));
    QVERIFY(dlg.cmdok->isEnabled());

    // A text put in without a key release leaves OK as it was, but OK
    // still refuses it when it is blank.
    dlg.txtcanreason->setText("  ");
    QVERIFY(dlg.cmdok->isEnabled());
    auto again = testsupport::answerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(dlg.cmdok, Qt::LeftButton);
    QVERIFY(again->seen);
    QVERIFY(dlg.isVisible());

    // Escape does not close it.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());

    dlg.txtcanreason->setText(" Typed twice ");
    // A Shift press and release triggers the release handler, which enables OK for the non-blank
    // text.
    QTest::keyClick(dlg.txtcanreason, Qt::Key_Shift);  // a key release
    shot(&dlg, "frmcancelreason.png");
    QTest::mouseClick(dlg.cmdok, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The reason is stored exactly as typed, with its leading and trailing blanks.
    QCOMPARE(target, QString(" Typed twice "));
    // After accepting, the dialog disables OK again.
    QVERIFY(!dlg.cmdok->isEnabled());
}

void TstCommands::reasonDialogCloseBox()
{
    QString target;
    frmcancelreason dlg(target);
    dlg.load();
    dlg.show();
    auto box = testsupport::answerMessageBox(QMessageBox::Ok);
    // close() returns false when there is no reason. The dialog explains why and stays open.
    QVERIFY(!dlg.close());
    QVERIFY(box->seen);
    QCOMPARE(box->text, QString("Enter reason for deletion"));
    QVERIFY(dlg.isVisible());
    QVERIFY(target.isEmpty());

    dlg.txtcanreason->setText("Entered twice");
    // With a reason typed in, closing is allowed and the reason is written to the target string.
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(target, QString("Entered twice"));
}

// Creates the application object and runs every private slot, each one after init().
QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
