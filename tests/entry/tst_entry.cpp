// The voucher entry window, driven as a user drives it: what a new voucher
// starts with, the department choice, the journal types and their document
// lists, the keys, the close question, and the lines list with its sort,
// tool tips, pop-up menu, refusals, deletion and renumbering. Also the
// register's New command that opens the window.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "dialogs/frmExchangerate.h"
#include "core/voucher/JournalRules.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "lines/frmJournalDetails.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;
using Line = frmJournal::Line;

namespace {
// The fixed process date given at login; the voucher date is compared with it.
const QDate kToday(2026, 6, 15);
// The question asked before a type change throws lines away, with CR LF between its two sentences.
const QString kQuestion = QStringLiteral("Previously entered data will lose.\r\nDo you want to continue?");

// One audit trail and one theme for the whole run, given to every login.
clsAuditTrail gAudit;
clsFormTheme gTheme;

void login(int department, const QString& rights = QStringLiteral("NEDUP"))
{
    testsupport::logInWindows({.department = department, .processDate = kToday, .rights = rights}, &gAudit,
                              &gTheme);
}

// Documents of the other modules on the departments' control accounts:
// account 120 is department 1's control account, 121 department 2's.
void seedDocuments(const TestDb& t)
{
    t.exec("INSERT INTO adepartmentmaster VALUES (1, 3, 'Asia', 3)");  // not in the user's group
    // Account 121 for company 1, named as the head office's control account.
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
           "VALUES (1, 121, 'Head office control', 1, 1, 1)");
    t.exec("INSERT INTO adepcontrolaccounts VALUES (1, 2, 1, 121), (2, 1, 2, 120)");
    // Payments: PV-2 has two control lines, PV-3 none, PV-4 is department 2's,
    // PV-X another company's.
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno) VALUES "
           "(1, 1, 'PV-2'), (1, 2, 'PV-1'), (1, 3, 'PV-3'), (1, 4, 'PV-4'), (2, 9, 'PV-X')");
    // PV-2 (id 1) has two lines on account 120 yet is listed once; PV-1 (id 2) has one; PV-3 only
    // touches 101.
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 1, 120, 100), (1, 1, 120, 50), "
           "(1, 2, 120, 70), (1, 3, 101, 10), (1, 4, 121, 5), (2, 9, 120, 5)");
    // One receipt, one invoice and one bill, each with a line on account 120.
    t.exec("INSERT INTO ReceiptVoucherHeader (companyid, ReceiptID, receiptno) VALUES (1, 5, 'RV-1')");
    t.exec("INSERT INTO ReceiptvoucherCreditDetails VALUES (1, 5, 120, 30)");
    t.exec("INSERT INTO AccountsInvoiceHeader (companyid, invoiceID, invoiceno) VALUES (1, 6, 'SI-1')");
    t.exec("INSERT INTO ServiceInvoiceDetails VALUES (1, 6, 120, 40)");
    t.exec("INSERT INTO bills (companyid, billsID, billsno) VALUES (1, 7, 'B-1')");
    t.exec("INSERT INTO BillsDebitDetails VALUES (1, 7, 120, 20)");
    // JV-1 is a live journal; JV-9 is marked cancelled.
    testsupport::addVoucher(t, 1, 8, "JV-1", kToday);
    testsupport::addVoucher(t, 1, 9, "JV-9", kToday, 1, 1, /*cancelled*/ 1);
    // Both journals get a line on account 120, so only the cancelled flag keeps JV-9 out of the
    // journal list.
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount) VALUES (1, 8, 1, 120, 0, 25), (1, 9, 1, 120, 0, 25)");
}

// A database, the register the module routines reach it through, and the
// entry window, loaded as the register's New command loads it.
struct Entry {
    // Every Entry builds its own database, so tests never see each other's documents; open false
    // lets a test change settings before load.
    explicit Entry(const QString& flag = QStringLiteral("N"), bool open = true)
    {
        testsupport::seedCompany(t, kToday);
        seedDocuments(t);
        reg.adocon = t.db;
        // The module routines reach the database through this register, so it must be set before
        // the window loads.
        SetModuleRegister(&reg);
        // Set before load, which reads it: "N" for a new voucher, "E" for an existing one.
        GStrMasterNewEditFlag = flag;
        frm.adocon = t.db;
        if (open)
            show();
    }
    // The window is activated as well as shown, since key clicks and focus checks need an active
    // window.
    void show()
    {
        frm.load();
        frm.show();
        QApplication::setActiveWindow(&frm);
    }
    // Adds the lines in order through the window's own addLine.
    void addLines(const QList<Line>& lines)
    {
        for (const Line& l : lines)
            frm.addLine(l);
    }
    // The text of column c in every row, in the list's current order, sort included.
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < frm.journalLines->count(); ++i)
            out << frm.journalLines->text(i, c);
        return out;
    }
    // Every entry of the reference combo, in its order.
    QStringList refNumbers() const
    {
        QStringList out;
        for (int i = 0; i < frm.cborefno->count(); ++i)
            out << frm.cborefno->itemText(i);
        return out;
    }
    // Finds an option button by object name; null if there is none.
    QRadioButton* option(const QString& name) { return frm.findChild<QRadioButton*>(name); }
    // Clicks the middle of a header section, as a user does to sort.
    void clickHeader(int column)
    {
        QHeaderView* h = frm.lvwJournal->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    // index1 counts from 1, like the line serials; the row is clicked at its first column's
    // centre.
    void clickRow(int index1, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(frm.lvwJournal->viewport(), button, {},
                          frm.lvwJournal->visualRect(frm.journalLines->index(index1 - 1, 0)).center());
    }

    // Declared in this order so the database exists before the register and the window use it, and
    // the window is destroyed first.
    TestDb t;
    FrmMaster reg;
    frmJournal frm;
};

// The description is always the head plus " for June", the credit "0.00" and the payroll number
// "0".
Line debitLine(const QString& serial, const QString& head, const QString& debit, const QString& account = "101")
{
    return {serial, head, head + " for June", debit, "0.00", account, "0"};
}

// Four lines: Rent, Salaries, Sales, Rent again, serials 1 to 4.
QList<Line> fourLines()
{
    return {debitLine("1", "Rent", "400.00"), debitLine("2", "Salaries", "100.00", "102"),
            {"3", "Sales", "", "0.00", "300.00", "103", ""}, debitLine("4", "Old expenses", "200.00", "104")};
}

// While it lives, closes every line editor that opens and counts them.
class EditorCloser {
public:
    // Polls every 5 ms while the object lives.
    EditorCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only a line editor counts; message boxes and other modal windows are left alone.
            auto* d = qobject_cast<frmJournalDetails*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            ++opened;
            serial = d->txtSlNo->text();
            // Cancel closes the editor without committing a line, so lineCount is unchanged
            // afterwards.
            d->cmdCancel->click();
        });
        m_timer.start(5);
    }
    int opened = 0;
    // The serial the last editor showed.
    QString serial;

private:
    // Stops with the object, so only the scope holding an EditorCloser has its editors closed.
    QTimer m_timer;
};
} // namespace

// Each test logs in first and then builds its own Entry, so the window loads with that login.
class TstEntry : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and each of its data rows.
    void cleanup();

    // pure rules
    void renumberingGoesByValue_data();
    void renumberingGoesByValue();
    void amountToolTips_data();
    void amountToolTips();

    // header editor
    void newVoucherStartsFromTheUsersDepartment_data();
    void newVoucherStartsFromTheUsersDepartment();
    void choosingADepartmentMergesItsRateAndCurrency();
    void confirmationBoxFollowsSettingAndRight_data();
    void confirmationBoxFollowsSettingAndRight();
    void typeOptionsListTheDepartmentsDocuments_data();
    void typeOptionsListTheDepartmentsDocuments();
    void changingTypeWithLinesAsksFirst();
    void clickingTheChosenTypeAgainKeepsTheEntries_data();
    void clickingTheChosenTypeAgainKeepsTheEntries();
    void existingVoucherKeepsItsTypeButJournalClearsLines();
    void enterMovesToTheNextField_data();
    void enterMovesToTheNextField();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void f9OpensTheRatesReadOnlyWhenLocked_data();
    void f9OpensTheRatesReadOnlyWhenLocked();
    void closeAsksToSaveOnlyAChangedVoucher_data();
    void closeAsksToSaveOnlyAChangedVoucher();

    // lines list
    void listHoldsTheLineRecord();
    void headerClicksSortAndShowTheDirection();
    void serialHeaderSortsByNumber();
    void clickingARowSetsItsToolTips();
    void popupMenuFollowsRowsAndSaveState_data();
    void popupMenuFollowsRowsAndSaveState();
    void addAndEditRefusals_data();
    void addAndEditRefusals();
    void doubleClickAndEnterAddOrEdit_data();
    void doubleClickAndEnterAddOrEdit();
    void addShowsTheSerialOfTheNewLine_data();
    void addShowsTheSerialOfTheNewLine();
    void deleteAsksAndRenumbers();
    void deleteAfterSortRenumbersByValue();
    void controlAccountLineCannotBeDeleted_data();
    void controlAccountLineCannotBeDeleted();
    void deleteOnEmptyListDoesNothing();

    // register
    void registerNewOpensAnEmptyVoucher();

    void screenshots();
};

void TstEntry::cleanup()
{
    // A menu or box left open by a failed test must not answer the next one.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// ---------------------------------------------------------------- pure rules

void TstEntry::renumberingGoesByValue_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("expected");
    // Removing 2 from 1 to 4 leaves 1, 3 and 4; those above 2 drop by one.
    QTest::newRow("middle of 1..4") << QStringList{"1", "3", "4"} << 2 << QStringList{"1", "2", "3"};
    // The rule goes by value, not position: after a sort, 4 and 3 become 3 and 2 where they stand,
    // and 1 stays.
    QTest::newRow("after a sort") << QStringList{"4", "3", "1"} << 2 << QStringList{"3", "2", "1"};
    // Nothing lies above the removed 3, so nothing changes.
    QTest::newRow("last removed") << QStringList{"1", "2"} << 3 << QStringList{"1", "2"};
    // An empty serial is kept as it is; the 5 becomes 4.
    QTest::newRow("emptied serial kept") << QStringList{"", "5"} << 1 << QStringList{"", "4"};
    // Compared as numbers: 9 and 10 are below the removed 11 and stay, 12 becomes 11.
    QTest::newRow("two digits") << QStringList{"9", "10", "12"} << 11 << QStringList{"9", "10", "11"};
}

void TstEntry::renumberingGoesByValue()
{
    QFETCH(QStringList, serials);
    QFETCH(int, removed);
    QFETCH(QStringList, expected);
    // Takes the serials left after the removal and the removed number, and returns the renumbered
    // serials in the same order.
    QCOMPARE(entry::renumberAfterDelete(serials, removed), expected);
}

void TstEntry::amountToolTips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    // The tip groups thousands with commas and keeps two decimals.
    QTest::newRow("grouped") << "2500.50" << "2,500.50";
    // Padded to two decimals: 2500.5 gives 2,500.50.
    QTest::newRow("one decimal") << "2500.5" << "2,500.50";
    QTest::newRow("zero") << "0.00" << "0.00";
    QTest::newRow("millions") << "1234567" << "1,234,567.00";
    // More than two decimals are kept as given.
    QTest::newRow("more decimals kept") << "1000.125" << "1,000.125";
    // Rounded to eight decimals: 0.123456789 gives 0.12345679.
    QTest::newRow("eight decimals at most") << "0.123456789" << "0.12345679";
    QTest::newRow("negative") << "-1500" << "-1,500.00";
    // Empty text gives an empty tip.
    QTest::newRow("empty") << "" << "";
    // Text that is not a number comes back unchanged.
    QTest::newRow("not a number") << "abc" << "abc";
}

void TstEntry::amountToolTips()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QCOMPARE(entry::amountToolTip(text), tip);
}

// ---------------------------------------------------------------- header editor

void TstEntry::newVoucherStartsFromTheUsersDepartment_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<bool>("comboEnabled");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("debitHeader");
    QTest::addColumn<QString>("creditHeader");
    QTest::addColumn<QString>("focus");
    // With no department, the combo is enabled with nothing chosen and takes the focus, and the
    // amount headers carry no symbol.
    QTest::newRow("no department: choose one") << 0 << true << "" << "Debit" << "Credit" << "cbodepartment";
    // A known department fixes the combo, puts its currency symbol in the headers and starts the
    // focus on the General option.
    QTest::newRow("head office, dollars") << 1 << false << "Head office" << "Debit($)" << "Credit($)"
                                          << "optgeneral";
    QTest::newRow("europe, euros") << 2 << false << "Europe" << "Debit(E)" << "Credit(E)" << "optgeneral";
    // Asia is not among the departments of the user's group.
    QTest::newRow("department outside the group: choose one") << 3 << true << "" << "Debit" << "Credit"
                                                              << "cbodepartment";
}

void TstEntry::newVoucherStartsFromTheUsersDepartment()
{
    QFETCH(int, department);
    QFETCH(bool, comboEnabled);
    QFETCH(QString, chosen);
    QFETCH(QString, debitHeader);
    QFETCH(QString, creditHeader);
    QFETCH(QString, focus);
    // Login comes before Entry, because Entry loads the window at once.
    login(department);
    // Made before Entry so any box raised during load is recorded; none is expected.
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    Entry e;
    frmJournal& f = e.frm;
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(f.windowTitle(), QString("Journal"));
    QCOMPARE(f.dtpJournalDate->date(), kToday);
    QCOMPARE(f.cbodepartment->isEnabled(), comboEnabled);
    QCOMPARE(f.cbodepartment->currentText(), chosen);
    // Only the departments of the user's group, by name.
    QCOMPARE(f.cbodepartment->count(), 2);
    // Europe comes first because the list is sorted by name.
    QCOMPARE(f.cbodepartment->itemText(0), QString("Europe"));
    // Each item's data holds the department id: Head office, second, has id 1.
    QCOMPARE(f.cbodepartment->itemData(1).toInt(), 1);
    QCOMPARE(f.journalLines->headerData(3, Qt::Horizontal).toString(), debitHeader);
    QCOMPARE(f.journalLines->headerData(4, Qt::Horizontal).toString(), creditHeader);
    // The focus goes to the department combo only when a department must be chosen.
    QCOMPARE(f.focusWidget()->objectName(), focus);
    QVERIFY(f.optgeneral->isChecked());
    // Under General the reference combo is disabled and empty, and the print button is off.
    QVERIFY(!f.cborefno->isEnabled());
    QCOMPARE(f.cborefno->count(), 0);
    QVERIFY(!f.cmdreport->isEnabled());
    QCOMPARE(f.lineCount(), 0);
    // Rates: the company's, with the company's and department's currencies.
    QCOMPARE(GStrSavedExchangeRates, QString("1:2:3:-1:1.25:0.012:"));
    QCOMPARE(GStrExchangeRates, GStrSavedExchangeRates);
    // Holds an SQL IN clause with the ids of the group's departments.
    QCOMPARE(GStrUserDepartments, QString(" IN (1,2)"));
    // The Tag reads "Loaded" once loading has finished.
    QCOMPARE(f.Tag, QString("Loaded"));
    QVERIFY(GBlnEntryEditable);
}

void TstEntry::choosingADepartmentMergesItsRateAndCurrency()
{
    // Department 0 so that the combo is enabled and can be changed.
    login(0);
    Entry e;
    frmJournal& f = e.frm;
    // A list with only the base, so what choosing a department adds shows plainly.
    GStrExchangeRates = "1:-1:";
    f.cbodepartment->setFocus();
    // The Down arrow picks Europe as a user would; its currency 2 at 1.25 joins the list and its
    // symbol goes into strcurrencyname.
    QTest::keyClick(f.cbodepartment, Qt::Key_Down);  // Europe
    QCOMPARE(f.cbodepartment->currentText(), QString("Europe"));
    QCOMPARE(GStrExchangeRates, QString("1:2:-1:1.25:"));
    QCOMPARE(f.strcurrencyname, QString("E"));
    QCOMPARE(f.journalLines->headerData(3, Qt::Horizontal).toString(), QString("Debit(E)"));
    // Head office's currency is the base, already in the list, so the list stays and the headers
    // go back to $.
    QTest::keyClick(f.cbodepartment, Qt::Key_Down);  // Head office
    QCOMPARE(f.journalLines->headerData(4, Qt::Horizontal).toString(), QString("Credit($)"));
    QCOMPARE(GStrExchangeRates, QString("1:2:-1:1.25:"));
    // A department whose currency has no symbol leaves the headers alone.
    e.t.exec("UPDATE acurrencymaster SET Symbol = NULL WHERE CurrencyID = 2");
    QTest::keyClick(f.cbodepartment, Qt::Key_Up);  // Europe again
    // With no symbol, strcurrencyname is empty and the headers keep the last symbol shown.
    QCOMPARE(f.strcurrencyname, QString());
    QCOMPARE(f.journalLines->headerData(3, Qt::Horizontal).toString(), QString("Debit($)"));
}

void TstEntry::confirmationBoxFollowsSettingAndRight_data()
{
    QTest::addColumn<int>("autoConfirm");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("by hand, with the I right") << 0 << "NEDUPI" << true << true;
    QTest::newRow("by hand, without it") << 0 << "NEDUP" << true << false;
    // Rights are matched by case, so a lower-case i grants nothing.
    QTest::newRow("lower-case i is no right") << 0 << "NEDUPi" << true << false;
    QTest::newRow("automatic, with the I right") << 1 << "NEDUPI" << false << true;
    QTest::newRow("automatic, without it") << 1 << "NEDUP" << false << true;
}

void TstEntry::confirmationBoxFollowsSettingAndRight()
{
    QFETCH(int, autoConfirm);
    QFETCH(QString, rights);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    login(1, rights);
    // Not opened yet, so the setting can be changed before load reads it.
    Entry e(QStringLiteral("N"), /*open*/ false);
    // Changed in the database before load, which reads it.
    e.t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = ?", {autoConfirm});
    e.frm.load();
    // Checked between load and show, to see whether showing the window clears the box.
    e.frm.chkConfirmed->setChecked(true);
    e.show();
    QCOMPARE(e.frm.chkConfirmed->isVisible(), visible);
    QCOMPARE(e.frm.chkConfirmed->isEnabled(), enabled);
    // Automatic confirmation leaves nothing checked by hand.
    QCOMPARE(e.frm.chkConfirmed->isChecked(), visible);
}

void TstEntry::typeOptionsListTheDepartmentsDocuments_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("firstId");
    // Each document once, in number order; only documents on the user's
    // department's control accounts, of the login company, not cancelled.
    QTest::newRow("payments") << 1 << "optPayments" << QStringList{"PV-1", "PV-2"} << 2;
    QTest::newRow("receipts") << 1 << "optReceipts" << QStringList{"RV-1"} << 5;
    QTest::newRow("invoices") << 1 << "optinvoice" << QStringList{"SI-1"} << 6;
    QTest::newRow("bills") << 1 << "optBill" << QStringList{"B-1"} << 7;
    QTest::newRow("journals") << 1 << "optJournal" << QStringList{"JV-1"} << 8;
    // Department 2 sees only PV-4, whose line is on its control account 121.
    QTest::newRow("other department") << 2 << "optPayments" << QStringList{"PV-4"} << 4;
    // With no department, the list is empty but still enabled.
    QTest::newRow("no department") << 0 << "optPayments" << QStringList{} << 0;
}

void TstEntry::typeOptionsListTheDepartmentsDocuments()
{
    QFETCH(int, department);
    QFETCH(QString, option);
    QFETCH(QStringList, numbers);
    QFETCH(int, firstId);
    login(department);
    Entry e;
    // Remarks typed before the type choice, to show that choosing a kind clears them.
    QTest::keyClicks(e.frm.txtRemarks, "typed before");
    QTest::mouseClick(e.option(option), Qt::LeftButton);
    QVERIFY(e.option(option)->isChecked());
    QCOMPARE(e.refNumbers(), numbers);
    // The first entry's item data holds the document id.
    if (!numbers.isEmpty())
        QCOMPARE(e.frm.cborefno->itemData(0).toInt(), firstId);
    // Nothing is selected until the user picks a document.
    QCOMPARE(e.frm.cborefno->currentIndex(), -1);
    QVERIFY(e.frm.cborefno->isEnabled());
    QVERIFY(e.frm.cmdreport->isEnabled());
    // Choosing a reference kind empties the remarks.
    QCOMPARE(e.frm.txtRemarks->text(), QString());
}

void TstEntry::clickingTheChosenTypeAgainKeepsTheEntries_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("a reference kind") << "optPayments";
    QTest::newRow("general") << "optgeneral";
}

// A second click on the option already chosen, on a voucher without lines,
// changes nothing: the remarks typed and the list of documents stay.
void TstEntry::clickingTheChosenTypeAgainKeepsTheEntries()
{
    QFETCH(QString, option);
    login(1);
    Entry e;
    QRadioButton* chosen = e.option(option);
    // General is already chosen at load; any other option is clicked once first.
    if (!chosen->isChecked())
        QTest::mouseClick(chosen, Qt::LeftButton);
    const QStringList documents = e.refNumbers();
    // A date two days back, so a reset to the process date would show.
    const QDate date = kToday.addDays(-2);
    e.frm.dtpJournalDate->setDate(date);
    QTest::keyClicks(e.frm.txtRemarks, "typed after the choice");
    // Answers Yes to any box, so a question asked by mistake would clear the entries and fail the
    // checks below as well as the box count.
    testsupport::BoxAnswerer none(QMessageBox::Yes);
    QTest::mouseClick(chosen, Qt::LeftButton);
    QVERIFY(none.boxes().isEmpty());
    QVERIFY(chosen->isChecked());
    QCOMPARE(e.frm.txtRemarks->text(), QString("typed after the choice"));
    QCOMPARE(e.refNumbers(), documents);
    // The reference combo is enabled only under a reference kind.
    QCOMPARE(e.frm.cborefno->isEnabled(), option != "optgeneral");
    QCOMPARE(e.frm.dtpJournalDate->date(), date);
}

void TstEntry::changingTypeWithLinesAsksFirst()
{
    login(1);
    Entry e;
    frmJournal& f = e.frm;
    // Two lines, so changing the type must ask before it throws them away.
    e.addLines({debitLine("1", "Rent", "10.00"), debitLine("2", "Salaries", "20.00")});

    // No: the lines stay and General is chosen again.
    auto seen = testsupport::answerMessageBox(QMessageBox::No);
    QTest::mouseClick(f.optPayments, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(seen->text, kQuestion);
    QCOMPARE(seen->icon, QMessageBox::Information);
    QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so Enter on the question keeps the lines.
    QCOMPARE(seen->defaultButton, QMessageBox::No);
    QCOMPARE(seen->title, QString("Journal test"));
    QCOMPARE(f.lineCount(), 2);
    // The click is undone: General is checked again and the reference combo stays disabled.
    QVERIFY(f.optgeneral->isChecked());
    QVERIFY(!f.cborefno->isEnabled());

    {
        // The chosen option asks nothing and changes nothing.
        testsupport::BoxAnswerer none(QMessageBox::Yes);
        QTest::mouseClick(f.optgeneral, Qt::LeftButton);
        QVERIFY(none.boxes().isEmpty());
        QCOMPARE(f.lineCount(), 2);
    }

    // Yes: the lines go and the payments are listed.
    seen = testsupport::answerMessageBox(QMessageBox::Yes);
    // Yes clears the lines and lists the department's payments.
    QTest::mouseClick(f.optPayments, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(e.refNumbers(), QStringList({"PV-1", "PV-2"}));
    {
        testsupport::BoxAnswerer none(QMessageBox::Yes);
        // PV-2 is chosen and a line added; a second click on Payments asks nothing and keeps both.
        f.cborefno->setCurrentIndex(1);
        e.addLines({debitLine("1", "Rent", "10.00")});
        QTest::mouseClick(f.optPayments, Qt::LeftButton);
        QVERIFY(none.boxes().isEmpty());
        QCOMPARE(f.lineCount(), 1);
        QCOMPARE(f.cborefno->currentText(), QString("PV-2"));
    }

    // Back to General: lines, list and print button go, the date resets.
    f.dtpJournalDate->setDate(kToday.addDays(-3));
    seen = testsupport::answerMessageBox(QMessageBox::Yes);
    QTest::mouseClick(f.optgeneral, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.cborefno->count(), 0);
    QVERIFY(!f.cborefno->isEnabled());
    QVERIFY(!f.cmdreport->isEnabled());
    // Going back to General puts the date back to the process date.
    QCOMPARE(f.dtpJournalDate->date(), kToday);
    // The headers keep department 1's dollar symbol.
    QCOMPARE(f.journalLines->headerData(3, Qt::Horizontal).toString(), QString("Debit($)"));
}

void TstEntry::existingVoucherKeepsItsTypeButJournalClearsLines()
{
    login(1);
    // "E" opens the window as for an existing voucher.
    Entry e(QStringLiteral("E"));
    frmJournal& f = e.frm;
    // Answers any box with Yes; none is expected.
    testsupport::BoxAnswerer none(QMessageBox::Yes);
    e.addLines(fourLines());
    // Called directly: on an existing voucher the option changes without asking, the lines stay
    // and no documents are listed.
    f.chooseTypeOption(f.optPayments);
    QVERIFY(f.optPayments->isChecked());
    QCOMPARE(f.lineCount(), 4);
    QCOMPARE(f.cborefno->count(), 0);
    // Journal clears the lines even on an existing voucher, and still asks nothing.
    f.chooseTypeOption(f.optJournal);
    QCOMPARE(f.lineCount(), 0);
    QVERIFY(none.boxes().isEmpty());
    // The rates of an existing voucher are the register's, not reseeded.
    QCOMPARE(GStrSavedExchangeRates, QString());
}

void TstEntry::enterMovesToTheNextField_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("moves");
    // On each of these controls Enter moves the focus on.
    for (const char* name : {"cbodepartment", "txtRemarks", "optgeneral", "optJournal", "optPayments",
                             "optReceipts", "dtpJournalDate"})
        QTest::newRow(name) << QString(name) << true;
    // On optBill, Enter leaves the focus where it is.
    QTest::newRow("optBill keeps the focus") << "optBill" << false;
}

void TstEntry::enterMovesToTheNextField()
{
    QFETCH(QString, control);
    QFETCH(bool, moves);
    login(0);
    Entry e;
    QWidget* w = e.frm.findChild<QWidget*>(control);
    QVERIFY(w);
    w->setFocus();
    QWidget* before = e.frm.focusWidget();
    // The focus may land on a child of the control, so either one is accepted.
    QVERIFY(before == w || before->parentWidget() == w);
    QTest::keyClick(before, Qt::Key_Return);
    QCOMPARE(e.frm.focusWidget() != before, moves);
    // Enter never closes the window, whatever control it was pressed on.
    QVERIFY(e.frm.isVisible());
}

void TstEntry::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("stillOpen");
    // Enter on the focused Close closes an untouched voucher without a question.
    QTest::newRow("Close closes an untouched voucher") << "cmdCancel" << QStringList() << false;
    // Ok runs the save, whose checks refuse a voucher without remarks.
    QTest::newRow("Ok runs the save") << "cmdOK" << QStringList{"Remarks not entered"} << true;
}

void TstEntry::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(bool, stillOpen);
    login(1);
    Entry e;
    auto* b = e.frm.findChild<QPushButton*>(button);
    QVERIFY(b);
    b->setFocus();
    QCOMPARE(e.frm.focusWidget(), static_cast<QWidget*>(b));
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // Return on the focused button presses it, as a click would.
    QTest::keyClick(b, Qt::Key_Return);
    QStringList shown;
    for (const auto& box : boxes.boxes())
        shown << box.text;
    QCOMPARE(shown, messages);
    QCOMPARE(e.frm.isVisible(), stillOpen);
}

void TstEntry::f9OpensTheRatesReadOnlyWhenLocked_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("voucher can be saved") << true;
    QTest::newRow("voucher locked") << false;
}

void TstEntry::f9OpensTheRatesReadOnlyWhenLocked()
{
    QFETCH(bool, editable);
    login(1);
    Entry e;
    // The rate dialog's OK must follow this button: enabled only while the voucher can be saved.
    e.frm.cmdOK->setEnabled(editable);
    // okEnabled starts opposite to the expected value, so a dialog that never opened cannot pass
    // the check by accident.
    bool opened = false, okEnabled = !editable;
    QString connection;
    // Runs when the next modal window shows; windows other than the rate dialog are ignored.
    testsupport::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<frmExchangerate*>(w);
        if (!d)
            return;
        opened = true;
        okEnabled = d->cmdOk->isEnabled();
        // The connection name shows the rate dialog was given the window's own database.
        connection = d->adoconaccounts.connectionName();
        d->cmdCancel->click();
    });
    // F9 pressed in the remarks field opens the rate dialog over the voucher.
    QTest::keyClick(e.frm.txtRemarks, Qt::Key_F9);
    QVERIFY(opened);
    QCOMPARE(okEnabled, editable);
    QCOMPARE(connection, e.t.db.connectionName());
    QVERIFY(e.frm.isVisible());
}

void TstEntry::closeAsksToSaveOnlyAChangedVoucher_data()
{
    QTest::addColumn<QString>("change");  // none, remarks, line, locked
    QTest::addColumn<QString>("way");     // box, button, escape
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stillOpen");
    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    // An untouched voucher closes without a question, by the close box or the button.
    QTest::newRow("untouched, close box") << "none" << "box" << cancel << false << false;
    QTest::newRow("untouched, close button") << "none" << "button" << cancel << false << false;
    QTest::newRow("remarks, No closes") << "remarks" << "box" << no << true << false;
    QTest::newRow("remarks, Cancel stays") << "remarks" << "button" << cancel << true << true;
    // Yes runs the save; while OK stays enabled the window stays open.
    QTest::newRow("remarks, Yes stays while unsaved") << "remarks" << "box" << yes << true << true;
    QTest::newRow("line committed, No closes") << "line" << "button" << no << true << false;
    // A question that leaves the window open keeps the committed lines'
    // mark, so that the next close asks again.
    QTest::newRow("line committed, Cancel stays") << "line" << "box" << cancel << true << true;
    QTest::newRow("line committed, Yes stays while unsaved") << "line" << "button" << yes << true << true;
    QTest::newRow("locked voucher asks nothing") << "locked" << "box" << cancel << false << false;
    // Esc neither asks nor closes the window.
    QTest::newRow("escape does not close") << "remarks" << "escape" << cancel << false << true;
}

void TstEntry::closeAsksToSaveOnlyAChangedVoucher()
{
    QFETCH(QString, change);
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stillOpen);
    login(1);
    Entry e;
    frmJournal& f = e.frm;
    // Remarks are typed for the remarks, locked and escape rows.
    if (change != "none" && change != "line")
        QTest::keyClicks(f.txtRemarks, "Rent for June");
    // Set directly, as committing a line would set it.
    if (change == "line")
        f.blnDetails = true;
    // A disabled OK marks a locked voucher: closing then asks nothing, even with remarks typed.
    if (change == "locked")
        f.cmdOK->setEnabled(false);

    // Copied out before the answerer goes out of scope.
    QList<testsupport::SeenBox> seen;
    {
        // Every box is answered with this row's answer, the save check's refusal box included.
        testsupport::BoxAnswerer boxes(static_cast<QMessageBox::StandardButton>(answer));
        if (way == "box")
            f.close();
        else if (way == "button")
            QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
        else
            QTest::keyClick(f.txtRemarks, Qt::Key_Escape);
        seen = boxes.boxes();
    }

    // Yes runs the save, whose checks refuse this voucher (it has no
    // lines, or no remarks) with a second box.
    const bool refused = asked && answer == QMessageBox::Yes;
    // E.g. remarks with Yes gives two boxes, the question and the refusal; No or Cancel gives one,
    // an untouched voucher none.
    QCOMPARE(seen.size(), asked ? (refused ? 2 : 1) : 0);
    if (refused)
        QCOMPARE(seen.at(1).text,
                 QString(change == "line" ? "Remarks not entered" : "Journal details not entered"));
    if (asked) {
        const auto box = seen.first();
        QCOMPARE(box.text, QString("Save Changes?"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Enter on the question saves: Yes is the default whatever the
        // platform's button order.
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
        // Cleared once the window closes; kept while it stays open.
        QCOMPARE(f.blnDetails, change == "line" && stillOpen);
    }
    QCOMPARE(f.isVisible(), stillOpen);
    if (!stillOpen)
        return;
    // The change is still there: closing again asks again, and No closes.
    testsupport::BoxAnswerer again(QMessageBox::No);
    // Closing again asks the same question, and No closes this time.
    f.close();
    QCOMPARE(again.boxes().size(), 1);
    QCOMPARE(again.boxes().first().text, QString("Save Changes?"));
    QVERIFY(!f.isVisible());
    // The committed-lines mark is cleared once the window has closed.
    QVERIFY(!f.blnDetails);
}

// ---------------------------------------------------------------- lines list

void TstEntry::listHoldsTheLineRecord()
{
    login(1);
    Entry e;
    QTreeView* list = e.frm.lvwJournal;
    // The tree view shows the window's own line model.
    QCOMPARE(list->model(), e.frm.journalLines);
    QCOMPARE(e.frm.journalLines->columnCount(), 7);
    const QStringList headers{"SlNo.", "Account Head", "Description", "Debit($)", "Credit($)", "AccountID",
                              "Payrollno"};
    for (int c = 0; c < 7; ++c)
        QCOMPARE(e.frm.journalLines->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // A flat list: rows have no expand decoration.
    QVERIFY(!list->rootIsDecorated());
    // AccountID and Payrollno are hidden but held in the model.
    QVERIFY(list->isColumnHidden(5));
    QVERIFY(list->isColumnHidden(6));
    QVERIFY(!list->isColumnHidden(2));

    e.addLines(fourLines());
    QCOMPARE(e.frm.lineCount(), 4);
    QCOMPARE(e.frm.selectedLine(), 1);
    const Line third = e.frm.line(3);
    QCOMPARE(third.accountHead, QString("Sales"));
    QCOMPARE(third.credit, QString("300.00"));
    QCOMPARE(third.accountId, QString("103"));
    QCOMPARE(third.payrollNo, QString());
    // A line past the end comes back empty rather than failing.
    QCOMPARE(e.frm.line(9).serial, QString());
    // Debit and credit are right-aligned; the account head is not.
    QVERIFY(list->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(list->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(!(list->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
    e.frm.selectLine(3);
    QCOMPARE(e.frm.selectedLine(), 3);
    // The amount columns stay in view with a long list; only the
    // description narrows for the scroll bar.
    const QList<int> widths{list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)};
    QCOMPARE(widths, (QList<int>{Twips(800), Twips(3000), Twips(1700), Twips(1700)}));
    for (int i = 5; i <= 40; ++i)
        e.frm.addLine(debitLine(QString::number(i), "Rent", "1.00"));
    e.frm.fitDescriptionColumn();
    // QTRY_VERIFY waits, because the scroll bar appears only after the layout has run.
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)}),
             widths);
    // The description keeps at least Twips(1225) after narrowing.
    QVERIFY(list->columnWidth(2) >= Twips(1225));
    // The right edge of the credit column lies inside the viewport, so the amounts need no
    // horizontal scroll.
    const int right = list->header()->sectionViewportPosition(4) + list->columnWidth(4);
    QVERIFY(right <= list->viewport()->width());
}

void TstEntry::headerClicksSortAndShowTheDirection()
{
    login(1);
    Entry e;
    // Debits 1000 and 900 and a credit line whose debit is 0.00.
    e.addLines({debitLine("1", "Rent", "1000.00"), debitLine("2", "Salaries", "900.00"),
                {"3", "Sales", "", "0.00", "50.00", "103", ""}});
    // The first click sorts ascending by value: 0.00, 900, 1000 give serials 3, 2, 1, where text
    // order would have put 1000 before 900. sortIconKey counts columns from 1, so 4 is model
    // column 3.
    e.clickHeader(3);
    QCOMPARE(e.column(0), QStringList({"3", "2", "1"}));
    QCOMPARE(e.frm.sortIconKey(4), QString("up"));
    // A second click on the same header sorts descending and shows "down".
    e.clickHeader(3);
    QCOMPARE(e.column(0), QStringList({"1", "2", "3"}));
    QCOMPARE(e.frm.sortIconKey(4), QString("down"));
    // A third click sorts ascending again.
    e.clickHeader(3);
    QCOMPARE(e.column(0), QStringList({"3", "2", "1"}));
    QCOMPARE(e.frm.sortIconKey(4), QString("up"));
    QVERIFY(!e.frm.journalLines->headerData(3, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    // The icons are the image list's, and the two keys show different ones.
    QCOMPARE(e.frm.journalLines->headerData(3, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().cacheKey(), e.frm.ImgSorted.value("up").cacheKey());
    QVERIFY(e.frm.ImgSorted.value("up").cacheKey() != e.frm.ImgSorted.value("down").cacheKey());
    e.clickHeader(3);
    QCOMPARE(e.frm.journalLines->headerData(3, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().cacheKey(), e.frm.ImgSorted.value("down").cacheKey());
    e.clickHeader(3);

    // Another column takes the icon; account heads sort as text.
    e.clickHeader(1);
    QCOMPARE(e.frm.sortIconKey(4), QString());
    QVERIFY(e.frm.journalLines->headerData(3, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(e.frm.sortIconKey(2), QString("up"));
    QCOMPARE(e.column(1), QStringList({"Rent", "Salaries", "Sales"}));
    e.clickHeader(1);
    // A second click on the account heads reverses them.
    QCOMPARE(e.column(1), QStringList({"Sales", "Salaries", "Rent"}));
}

void TstEntry::serialHeaderSortsByNumber()
{
    login(1);
    Entry e;
    e.addLines({debitLine("10", "Rent", "1.00"), debitLine("2", "Salaries", "2.00"),
                debitLine("1", "Sales", "3.00")});
    // Serials sort as numbers: 1, 2, 10, where text order would put 10 before 2.
    e.clickHeader(0);
    QCOMPARE(e.column(0), QStringList({"1", "2", "10"}));
    e.clickHeader(0);
    QCOMPARE(e.column(0), QStringList({"10", "2", "1"}));
}

void TstEntry::clickingARowSetsItsToolTips()
{
    login(1);
    Entry e;
    // The second line's credit is 1234567.8 and its description is empty.
    e.addLines({debitLine("1", "Rent", "2500.50"), {"2", "Sales", "", "0.00", "1234567.8", "103", "0"}});
    // Clicking a row sets tool tips only on that row.
    e.clickRow(2);
    const auto tip = [&](int row, int column) {
        return e.frm.journalLines->index(row, column).data(Qt::ToolTipRole).toString();
    };
    // A zero debit still gets its "0.00" tip.
    QCOMPARE(tip(1, 3), QString("0.00"));
    QCOMPARE(tip(1, 4), QString("1,234,567.80"));
    QCOMPARE(tip(1, 1), QString("Sales"));
    QCOMPARE(tip(1, 2), QString());  // an empty description has none
    // Row 1 has no tips until it is clicked.
    QCOMPARE(tip(0, 3), QString());  // not clicked yet
    e.clickRow(1);
    // The amount tips are formatted as amountToolTip formats them.
    QCOMPARE(tip(0, 3), QString("2,500.50"));
    QCOMPARE(tip(0, 2), QString("Rent for June"));
}

void TstEntry::popupMenuFollowsRowsAndSaveState_data()
{
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("shown");
    QTest::newRow("right click, empty list") << true << 0 << false << true;
    QTest::newRow("right click, lines") << true << 2 << false << true;
    // A right click on a locked voucher shows no menu.
    QTest::newRow("right click, locked voucher") << false << 2 << false << false;
    // The menu key shows it even on a locked voucher.
    QTest::newRow("menu key, locked voucher") << false << 2 << true << true;
    // On an empty list the menu shows, with Edit and Delete disabled and only Add enabled.
    QTest::newRow("menu key, empty list") << true << 0 << true << true;
}

void TstEntry::popupMenuFollowsRowsAndSaveState()
{
    QFETCH(bool, saveEnabled);
    QFETCH(int, rows);
    QFETCH(bool, byKey);
    QFETCH(bool, shown);
    login(1);
    Entry e;
    e.frm.cmdOK->setEnabled(saveEnabled);
    for (int i = 1; i <= rows; ++i)
        e.frm.addLine(debitLine(QString::number(i), "Rent", "1.00"));
    if (byKey)
        QTest::keyClick(e.frm.lvwJournal, Qt::Key_Menu);
    else
        QTest::mouseClick(e.frm.lvwJournal->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QCOMPARE(e.frm.mnuPopup->isVisible(), shown);
    if (shown) {
        QCOMPARE(e.frm.mnuEdit->isEnabled(), rows > 0);
        QCOMPARE(e.frm.mnuDelete->isEnabled(), rows > 0);
        QVERIFY(e.frm.mnuAdd->isEnabled());
        QCOMPARE(e.frm.mnuPopup->title(), QString("PopupMenu"));
        // Cancel drops the editor's mode and nothing else.
        GBlnLineAdd = GBlnLineEdit = true;
        // Cancel is clicked at the centre of its item in the open menu.
        QTest::mouseClick(e.frm.mnuPopup, Qt::LeftButton, {},
                          e.frm.mnuPopup->actionGeometry(e.frm.mnuCancel).center());
        QVERIFY(!GBlnLineAdd && !GBlnLineEdit);
        QCOMPARE(e.frm.lineCount(), rows);
    }
}

void TstEntry::addAndEditRefusals_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("message");  // empty: the line editor opens
    // The widget expected to hold the focus after a refusal.
    QTest::addColumn<QString>("focus");
    // Without a department both Add and Edit are refused, and the focus goes to the department
    // combo.
    QTest::newRow("add without department") << 0 << "optgeneral" << false << "Select department"
                                            << "cbodepartment";
    QTest::newRow("edit without department") << 0 << "optgeneral" << true << "Select department"
                                             << "cbodepartment";
    QTest::newRow("add, department outside the group") << 3 << "optgeneral" << false << "Select department"
                                                       << "cbodepartment";
    // Payments with no document chosen refuse Add and send the focus to the reference combo.
    QTest::newRow("add without document") << 1 << "optPayments" << false << "Select Ref No." << "cborefno";
    // On a General voucher of department 1, the editor opens for both Edit and Add.
    QTest::newRow("edit on a general voucher") << 1 << "optgeneral" << true << "" << "";
    QTest::newRow("add to a general voucher") << 1 << "optgeneral" << false << "" << "";
}

void TstEntry::addAndEditRefusals()
{
    QFETCH(int, department);
    QFETCH(QString, option);
    QFETCH(bool, edit);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    login(department);
    Entry e;
    // The option is chosen before the line is added, since changing the type once lines exist asks
    // first.
    QTest::mouseClick(e.option(option), Qt::LeftButton);
    // One line, so Edit is enabled in the menu.
    e.addLines({debitLine("1", "Rent", "10.00")});
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // Closes any editor the menu opens so the click returns, and counts how many opened.
    EditorCloser editor;
    // Through the pop-up menu, as a user picks it.
    QTest::mouseClick(e.frm.lvwJournal->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QAction* item = edit ? e.frm.mnuEdit : e.frm.mnuAdd;
    QTest::mouseClick(e.frm.mnuPopup, Qt::LeftButton, {}, e.frm.mnuPopup->actionGeometry(item).center());
    // The mode flag is set even when the command is refused.
    QCOMPARE(GBlnLineAdd, !edit);
    QCOMPARE(GBlnLineEdit, edit);
    if (message.isEmpty()) {
        QCOMPARE(editor.opened, 1);
        QVERIFY(boxes.boxes().isEmpty());
        return;
    }
    QCOMPARE(editor.opened, 0);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().text, message);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Information);
    QCOMPARE(e.frm.focusWidget()->objectName(), focus);
    // A refusal leaves no busy cursor behind.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstEntry::doubleClickAndEnterAddOrEdit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("edit");
    // With no lines, a double click or Enter adds; with lines, they edit.
    QTest::newRow("double click, empty list: add") << 0 << false << false;
    QTest::newRow("double click, lines: edit") << 2 << false << true;
    QTest::newRow("enter, empty list: add") << 0 << true << false;
    QTest::newRow("enter, lines: edit") << 2 << true << true;
}

void TstEntry::doubleClickAndEnterAddOrEdit()
{
    QFETCH(int, rows);
    QFETCH(bool, byEnter);
    QFETCH(bool, edit);
    login(1);
    Entry e;
    for (int i = 1; i <= rows; ++i)
        e.frm.addLine(debitLine(QString::number(i), "Rent", "1.00"));
    EditorCloser editor;
    if (byEnter)
        QTest::keyClick(e.frm.lvwJournal, Qt::Key_Return);
    else
        QTest::mouseDClick(e.frm.lvwJournal->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(editor.opened, 1);
    QCOMPARE(GBlnLineEdit, edit);
    QCOMPARE(GBlnLineAdd, !edit);
    // The window stays open after the editor has closed.
    QVERIFY(e.frm.isVisible());
}

void TstEntry::addShowsTheSerialOfTheNewLine_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("serial");
    QTest::newRow("empty list") << 0 << "1";
    QTest::newRow("three lines") << 3 << "4";
}

// The editor opened by Add shows the serial the committed line will get.
void TstEntry::addShowsTheSerialOfTheNewLine()
{
    QFETCH(int, rows);
    QFETCH(QString, serial);
    login(1);
    Entry e;
    const QStringList heads{"Rent", "Salaries", "Sales"};
    for (int i = 1; i <= rows; ++i)
        e.frm.addLine(debitLine(QString::number(i), heads[i - 1], "1.00", QString::number(100 + i)));
    EditorCloser editor;
    // Triggered as the menu's Add would trigger it.
    e.frm.mnuAdd->trigger();
    QCOMPARE(editor.opened, 1);
    // The new serial is the line count plus 1: three lines give "4".
    QCOMPARE(editor.serial, serial);
    // The editor was cancelled, so no line was added.
    QCOMPARE(e.frm.lineCount(), rows);
}

void TstEntry::deleteAsksAndRenumbers()
{
    login(1);
    Entry e;
    e.addLines(fourLines());
    // Selects Salaries, serial 2.
    e.clickRow(2);

    // No keeps the line.
    auto seen = testsupport::answerMessageBox(QMessageBox::No);
    QTest::keyClick(e.frm.lvwJournal, Qt::Key_Delete);
    QVERIFY(seen->seen);
    // The question names the account head of the selected line.
    QCOMPARE(seen->text, QString("Do you want to remove transaction Salaries from the invoice"));
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so Enter keeps the line.
    QCOMPARE(seen->defaultButton, QMessageBox::No);
    QCOMPARE(e.frm.lineCount(), 4);
    // The refused deletion does not mark the voucher changed.
    QVERIFY(!e.frm.blnDetails);

    // Yes, through the menu: the rows behind it move up a number.
    seen = testsupport::answerMessageBox(QMessageBox::Yes);
    // A right click on row 2 selects it and opens the menu.
    QTest::mouseClick(e.frm.lvwJournal->viewport(), Qt::RightButton, {},
                      e.frm.lvwJournal->visualRect(e.frm.journalLines->index(1, 0)).center());
    QTest::mouseClick(e.frm.mnuPopup, Qt::LeftButton, {},
                      e.frm.mnuPopup->actionGeometry(e.frm.mnuDelete).center());
    QVERIFY(seen->seen);
    // Salaries goes, and Sales and Old expenses move from 3 and 4 to 2 and 3.
    QCOMPARE(e.column(0), QStringList({"1", "2", "3"}));
    QCOMPARE(e.column(1), QStringList({"Rent", "Sales", "Old expenses"}));
    // A deletion marks the voucher changed, so Close will ask to save.
    QVERIFY(e.frm.blnDetails);
}

void TstEntry::deleteAfterSortRenumbersByValue()
{
    login(1);
    Entry e;
    e.addLines(fourLines());   // debits 400, 100, (credit), 200
    e.clickHeader(3);          // ascending by debit: 3, 2, 4, 1
    QCOMPARE(e.column(0), QStringList({"3", "2", "4", "1"}));
    e.clickRow(2);             // serial 2
    auto seen = testsupport::answerMessageBox(QMessageBox::Yes);
    QTest::keyClick(e.frm.lvwJournal, Qt::Key_Delete);
    QVERIFY(seen->seen);
    // Serials above the deleted 2 drop by one where they stand: 3 to 2, 4 to 3, 1 stays, and the
    // sorted order is kept.
    QCOMPARE(e.column(0), QStringList({"2", "3", "1"}));
    QCOMPARE(e.column(1), QStringList({"Sales", "Old expenses", "Rent"}));
}

void TstEntry::controlAccountLineCannotBeDeleted_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("protectedLine");
    // Account 120 is department 1's control account, so its line is protected.
    QTest::newRow("own control account") << 1 << "120" << true;
    // Department 2's control account is 121, so for it 120 is a plain account.
    QTest::newRow("another department's control account") << 2 << "120" << false;
    QTest::newRow("plain account") << 1 << "101" << false;
}

void TstEntry::controlAccountLineCannotBeDeleted()
{
    QFETCH(int, department);
    QFETCH(QString, account);
    QFETCH(bool, protectedLine);
    login(department);
    Entry e;
    e.addLines({debitLine("1", "Europe control", "25.00", account)});
    // No answers the question, so an unprotected line stays and the count is 1 in every row.
    testsupport::BoxAnswerer boxes(QMessageBox::No);
    e.clickRow(1);
    QTest::keyClick(e.frm.lvwJournal, Qt::Key_Delete);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().text,
             protectedLine ? QString("Detail can't Delete")
                           : QString("Do you want to remove transaction Europe control from the invoice"));
    QCOMPARE(boxes.boxes().first().icon, protectedLine ? QMessageBox::Information : QMessageBox::Critical);
    QCOMPARE(e.frm.lineCount(), 1);
}

void TstEntry::deleteOnEmptyListDoesNothing()
{
    login(1);
    Entry e;
    testsupport::BoxAnswerer boxes(QMessageBox::Yes);
    // The Delete key, and Delete and Edit called directly, all on an empty list: none of them asks
    // or opens anything.
    QTest::keyClick(e.frm.lvwJournal, Qt::Key_Delete);
    e.frm.mnuDelete_Click();
    e.frm.mnuEdit_Click();
    QVERIFY(boxes.boxes().isEmpty());
    // Nothing marks the voucher changed.
    QVERIFY(!e.frm.blnDetails);
}

// ---------------------------------------------------------------- register

void TstEntry::registerNewOpensAnEmptyVoucher()
{
    login(1);
    // A database of its own rather than an Entry, because the register opens the window itself.
    TestDb t;
    testsupport::seedCompany(t, kToday);
    FrmMaster reg;
    reg.adocon = t.db;
    // The register's load enables New.
    reg.load();
    QVERIFY(reg.cmdNew->isEnabled());
    // Set to "E" first, to show that New sets it to "N".
    GStrMasterNewEditFlag = "E";
    const QDateTime before = QDateTime::currentDateTime();
    // Moved a day back, so the check below proves New stamps the time afresh.
    GObjAuditTrail->LoggedTime = before.addDays(-1);

    QString flag, connection, title;
    QWidget* owner = nullptr;
    int lines = -1;
    bool closed = false;
    // Runs while the new window is showing as a modal window and records what it sees.
    testsupport::onNextModal([&](QWidget* w) {
        auto* f = qobject_cast<frmJournal*>(w);
        if (!f)
            return;
        flag = GStrMasterNewEditFlag;
        connection = f->adocon.connectionName();
        owner = f->parentWidget();
        title = f->windowTitle();
        lines = f->lineCount();
        // No busy cursor is left while the window is open.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Untouched: closing asks nothing.
        testsupport::BoxAnswerer none(QMessageBox::Cancel);
        f->cmdCancel->click();
        // True only if the window closed and no box was shown.
        closed = !f->isVisible() && none.boxes().isEmpty();
    });
    // Returns only after the window it opened has closed.
    QTest::mouseClick(reg.cmdNew, Qt::LeftButton);
    QCOMPARE(flag, QString("N"));
    QCOMPARE(connection, t.db.connectionName());
    QCOMPARE(owner, static_cast<QWidget*>(&reg));
    QCOMPARE(title, QString("Journal"));
    QCOMPARE(lines, 0);
    QVERIFY(closed);
    // New stamps the audit trail's logged time again.
    QVERIFY(GObjAuditTrail->LoggedTime >= before);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// ---------------------------------------------------------------- pictures

void TstEntry::screenshots()
{
    // Pictures are taken only when JOURNAL_SHOTS is set; otherwise the test is skipped.
    if (qEnvironmentVariableIsEmpty("JOURNAL_SHOTS"))
        QSKIP("JOURNAL_SHOTS is not set");
    QDir().mkpath("/tmp/shots");
    login(0);
    {
        Entry e;
        QVERIFY(e.frm.grab().save("/tmp/shots/frmJournal-new.png"));
    }
    login(1);
    Entry e;
    QTest::keyClicks(e.frm.txtRemarks, "Rent and salaries for June");
    e.addLines({debitLine("1", "Rent", "2500.50"), debitLine("2", "Salaries", "12000.00", "102"),
                {"3", "Main bank", "Paid from the main account", "0.00", "14500.50", "110", "0"}});
    // Sorted by debit, ascending, for the picture.
    e.clickHeader(3);
    QVERIFY(e.frm.grab().save("/tmp/shots/frmJournal-lines.png"));
}

// Builds the QApplication and runs every test slot in declaration order.
QTEST_MAIN(TstEntry)
#include "tst_entry.moc"
