// Taking a reference document's lines over into a new voucher, driven as a
// user drives the entry window: the pick in the document list, Enter in it,
// leaving it; the mirrored and converted lines of each kind of document,
// their date, what an existing voucher keeps, a document that cannot be
// converted, saving an imported voucher, and the demo's documents.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "core/Money.h"
#include "component/basJournal.h"
#include "core/Demo.h"
#include "core/Sql.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "register/FrmMaster.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;
using Line = frmJournal::Line;

namespace {
const QDate kToday(2026, 6, 15);

clsAuditTrail gAudit;
clsFormTheme gTheme;

void login(int department, int company = 1)
{
    testsupport::logInWindows(
        {.company = company, .department = department, .processDate = kToday, .rights = QStringLiteral("NEDUPI")},
        &gAudit, &gTheme);
}

// Documents on the control accounts of the test company (currencies: 1 at
// rate 1, 2 at 1.25, 3 at 0.012; department 1 keeps currency 1, department
// 2 currency 2). Control accounts: 120 and 121 of department 1, 122 of
// department 2; 120 links department 1 to two others.
void seedDocuments(const TestDb& t)
{
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) VALUES "
           "(1, 121, 'Asia control', 1, 1, 1), (1, 122, 'Head office control', 1, 1, 1), "
           "(1, 112, 'Euro bank', 10, 1, 2), (1, 113, 'Rupee bank', 10, 1, 3)");
    t.exec("INSERT INTO adepcontrolaccounts VALUES (1, 1, 3, 121), (1, 2, 1, 122), (1, 1, 4, 120)");
    t.exec("INSERT INTO acustomermaster VALUES (1, 8, 'Rhein GmbH', 2)");
    t.exec("INSERT INTO avendormaster VALUES (1, 7, 'Euro Machines', 2)");

    // JV-5, department 1: a credit and a debit on control accounts, and a
    // line on an ordinary account that stays behind.
    t.exec("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, FinancialID, DepartmentID, JournalNo, "
           "JournalTransDate, Remarks, exchangerates) VALUES (1, 5, 1, 1, 'JV-5', ?, 'Europe recharge', '1:2:-1:1.25:')",
           {kToday.addDays(-10)});
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks) VALUES (1, 5, 1, 120, 1, 1000, 'x'), (1, 5, 2, 103, 0, 1000, 'y'), "
           "(1, 5, 3, 121, 0, 1000, 'z')");
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, phRemarks, "
           "phbankcashid, phexchangerates) VALUES "
           "(1, 7, 'PV-7', ?, 'Paid for Europe', 112, '1:2:-1:1.25:'), "
           "(1, 11, 'PV-11', ?, 'Paid for head office', 110, '1:-1:'), "
           "(1, 12, 'PV-12', ?, 'Paid from a closed bank', 999, '1:-1:'), "
           "(1, 13, 'PV-13', ?, 'Office cash', 110, '1:-1:')",
           {kToday.addDays(-5), kToday.addDays(-6), kToday.addDays(-7), kToday.addDays(-1)});
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 7, 120, 400), (1, 7, 101, 50), "
           "(1, 11, 122, 250), (1, 12, 121, 10), (1, 12, 120, 20), (1, 13, 121, 30)");
    t.exec("INSERT INTO ReceiptVoucherHeader (companyid, ReceiptID, receiptno, receiptDate, Remarks, "
           "BankCashAccountID, exchangerates) VALUES (1, 8, 'RV-8', ?, 'Rupee collection', 113, '1:3:-1:0.012:')",
           {kToday.addDays(-4)});
    t.exec("INSERT INTO ReceiptvoucherCreditDetails VALUES (1, 8, 121, 1000)");
    t.exec("INSERT INTO AccountsInvoiceHeader (companyid, invoiceID, invoiceno, InvoiceDate, customerid, Remarks, "
           "exchangerates) VALUES (1, 9, 'SI-9', ?, 8, 'Services for Rhein', '1:2:-1:1.255:')",
           {kToday.addDays(-3)});
    t.exec("INSERT INTO ServiceInvoiceDetails VALUES (1, 9, 120, 123.45)");
    // The bill's list lacks the vendor's currency.
    t.exec("INSERT INTO bills (companyid, billsID, billsno, billDate, vendorid, Remarks, exchangerates) "
           "VALUES (1, 10, 'B-10', ?, 7, 'Machine parts', '1:-1:')",
           {kToday.addDays(-2)});
    t.exec("INSERT INTO BillsDebitDetails VALUES (1, 10, 121, 80)");
}

struct Entry {
    explicit Entry(const QString& flag = QStringLiteral("N"))
    {
        testsupport::seedCompany(t, kToday);
        seedDocuments(t);
        reg.adocon = t.db;
        SetModuleRegister(&reg);
        GStrMasterNewEditFlag = flag;
        frm.adocon = t.db;
        frm.load();
        frm.show();
        QApplication::setActiveWindow(&frm);
    }
    QStringList rows() const { return rowsOf(frm); }
    static QStringList rowsOf(const frmJournal& f)
    {
        QStringList out;
        for (int i = 1; i <= f.lineCount(); ++i) {
            const Line l = f.line(i);
            out << QStringList{l.serial, l.accountHead, l.description, l.debit, l.credit, l.accountId, l.payrollNo}
                       .join(QLatin1Char('|'));
        }
        return out;
    }

    TestDb t;
    FrmMaster reg;
    frmJournal frm;
};

// Chooses a type option with a click (answering Yes to the question that
// lines present bring).
void chooseType(frmJournal& f, const QString& option)
{
    testsupport::BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(f.findChild<QRadioButton*>(option), Qt::LeftButton);
}

// Picks a document as a user does: drops the list down, moves to the
// entry and presses Enter.
bool pick(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i < 0)
        return false;
    c->setFocus();
    c->showPopup();
    QAbstractItemView* view = c->view();
    view->setCurrentIndex(c->model()->index(i, c->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    return c->currentIndex() == i;
}

qint64 faults(const TestDb& t, const QString& procedure)
{
    return sql::toInt(t.value("SELECT count(*) FROM afaultlog WHERE procedurename = ?", {procedure}));
}
} // namespace

class TstImport : public QObject {
    Q_OBJECT
private slots:
    void init() { login(1); }

    void documentLinesAreMirroredAndConverted_data();
    void documentLinesAreMirroredAndConverted();
    void existingVoucherKeepsItsLines();
    void pickingAgainKeepsTypedLinesAnotherDocumentReplacesThem();
    void leavingTheListWithoutDocumentEmptiesTheLines();
    void enterMovesOnWithoutImporting();
    void onlyAPickInTheOpenListImports_data();
    void onlyAPickInTheOpenListImports();
    void longDocumentKeepsTheColumnWidths();
    void closingAfterAnImportAsksToSave();
    void documentThatCannotBeConvertedLeavesNoLines();
    void importedVoucherSavesTheRoundedAmounts();
    void demoDocumentsGiveTheDemoVouchersLines();
};

void TstImport::documentLinesAreMirroredAndConverted_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("rows");   // serial|head|description|debit|credit|account|payroll
    QTest::addColumn<QDate>("date");
    QTest::newRow("journal, same currency") << 1 << "optJournal" << "JV-5"
        << QStringList{"1|Europe control|Europe recharge|1000.00|0.00|120|",
                       "2|Asia control|Europe recharge|0.00|1000.00|121|"}
        << kToday.addDays(-10);
    QTest::newRow("payment from a euro bank") << 1 << "optPayments" << "PV-7"
        << QStringList{"1|Europe control|Paid for Europe|0.00|500.00|120|"} << kToday.addDays(-5);
    QTest::newRow("receipt into a rupee bank") << 1 << "optReceipts" << "RV-8"
        << QStringList{"1|Asia control|Rupee collection|12.00|0.00|121|"} << kToday.addDays(-4);
    // 123.45 * 1.255 = 154.92975
    QTest::newRow("invoice, rounded to cents") << 1 << "optinvoice" << "SI-9"
        << QStringList{"1|Europe control|Services for Rhein|154.93|0.00|120|"} << kToday.addDays(-3);
    // The vendor's currency is missing from the bill's list: the current
    // rate 1.25 stands in, not 1.
    QTest::newRow("bill, party currency not listed") << 1 << "optBill" << "B-10"
        << QStringList{"1|Asia control|Machine parts|0.00|100.00|121|"} << kToday.addDays(-2);
    // Department 2 keeps euros, which the payment's list lacks.
    QTest::newRow("into a euro department") << 2 << "optPayments" << "PV-11"
        << QStringList{"1|Head office control|Paid for head office|0.00|200.00|122|"} << kToday.addDays(-6);
}

void TstImport::documentLinesAreMirroredAndConverted()
{
    QFETCH(int, department);
    QFETCH(QString, option);
    QFETCH(QString, number);
    QFETCH(QStringList, rows);
    QFETCH(QDate, date);
    login(department);
    Entry e;
    chooseType(e.frm, option);
    QVERIFY(pick(e.frm.cborefno, number));
    QCOMPARE(e.rows(), rows);
    QCOMPARE(e.frm.dtpJournalDate->date(), date);
    QCOMPARE(faults(e.t, "cborefno_Click"), 0);
}

void TstImport::existingVoucherKeepsItsLines()
{
    Entry e(QStringLiteral("E"));
    const Line own{"1", "Rent", "June", "10.00", "0.00", "101", ""};
    e.frm.addLine(own);
    // The register fills the document list of an existing voucher; a pick
    // there changes nothing.
    e.frm.objDb.strTableName = QStringLiteral("vwpaymentswithcontrolaccs");
    e.frm.objDb.populatecomboorlist(e.frm.cborefno, "DISTINCT phpaymentid", "phpaymentno",
                                    "phcompanyid = ? AND maindepid = ? ORDER BY phpaymentno", {1, 1});
    e.frm.cborefno->setEnabled(true);
    e.frm.optPayments->setChecked(true);
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    QCOMPARE(e.rows(), QStringList{"1|Rent|June|10.00|0.00|101|"});
    QCOMPARE(e.frm.dtpJournalDate->date(), kToday);
    // Nor does leaving the list with nothing chosen.
    e.frm.cborefno->setCurrentIndex(-1);
    e.frm.cborefno->setFocus();
    e.frm.txtRemarks->setFocus();
    QCOMPARE(e.frm.lineCount(), 1);
}

void TstImport::pickingAgainKeepsTypedLinesAnotherDocumentReplacesThem()
{
    Entry e;
    chooseType(e.frm, "optPayments");
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    // The balancing line the user adds stays when the same document is
    // picked again.
    e.frm.addLine({"2", "Sales", "Balance", "500.00", "0.00", "103", "0"});
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    QCOMPARE(e.frm.lineCount(), 2);
    // Another document starts again from its own lines.
    QVERIFY(pick(e.frm.cborefno, "PV-13"));
    QCOMPARE(e.rows(), QStringList{"1|Asia control|Office cash|0.00|30.00|121|"});
    QCOMPARE(e.frm.dtpJournalDate->date(), kToday.addDays(-1));
    // A document of another kind, after the type change's question.
    chooseType(e.frm, "optReceipts");
    QCOMPARE(e.frm.lineCount(), 0);
    QVERIFY(pick(e.frm.cborefno, "RV-8"));
    QCOMPARE(e.rows(), QStringList{"1|Asia control|Rupee collection|12.00|0.00|121|"});
    // Back to the first document: taken over again.
    chooseType(e.frm, "optPayments");
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    QCOMPARE(e.rows(), QStringList{"1|Europe control|Paid for Europe|0.00|500.00|120|"});
}

void TstImport::leavingTheListWithoutDocumentEmptiesTheLines()
{
    Entry e;
    chooseType(e.frm, "optPayments");
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    // Leaving with a document chosen keeps the lines.
    QTest::keyClick(e.frm.cborefno, Qt::Key_Tab);
    QVERIFY(!e.frm.cborefno->hasFocus());
    QCOMPARE(e.frm.lineCount(), 1);
    // The choice gone (the list emptied under it), leaving empties them.
    e.frm.cborefno->setFocus();
    e.frm.cborefno->setCurrentIndex(-1);
    QTest::keyClick(e.frm.cborefno, Qt::Key_Tab);
    QCOMPARE(e.frm.lineCount(), 0);
    // Then the same document comes back whole.
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    QCOMPARE(e.frm.lineCount(), 1);
}

void TstImport::enterMovesOnWithoutImporting()
{
    Entry e;
    chooseType(e.frm, "optPayments");
    e.frm.cborefno->setFocus();
    QVERIFY(e.frm.cborefno->hasFocus());
    QTest::keyClick(e.frm.cborefno, Qt::Key_Return);
    QVERIFY(e.frm.cmdreport->hasFocus());
    QCOMPARE(e.frm.lineCount(), 0);
    QCOMPARE(e.frm.cborefno->currentIndex(), -1);
    QCOMPARE(faults(e.t, "cborefno_KeyPress"), 0);
}

void TstImport::onlyAPickInTheOpenListImports_data()
{
    QTest::addColumn<QString>("action");   // "wheel <y>", "key <key>" or "text <text>"
    QTest::newRow("wheel down") << "wheel -120";
    QTest::newRow("wheel up") << "wheel 120";
    QTest::newRow("Down key") << QString("key %1").arg(int(Qt::Key_Down));
    QTest::newRow("Up key") << QString("key %1").arg(int(Qt::Key_Up));
    QTest::newRow("End key") << QString("key %1").arg(int(Qt::Key_End));
    QTest::newRow("Page Down key") << QString("key %1").arg(int(Qt::Key_PageDown));
    QTest::newRow("a letter") << "text P";
}

// The mouse wheel and the keys that step through the closed document list
// neither change the shown document nor replace the lines; the keys open
// the list, where a pick takes a document over.
void TstImport::onlyAPickInTheOpenListImports()
{
    QFETCH(QString, action);
    Entry e;
    chooseType(e.frm, "optPayments");
    // The department's payments: PV-12, PV-13, PV-7.
    QVERIFY(pick(e.frm.cborefno, "PV-13"));
    e.frm.addLine({"2", "Sales", "Balance", "30.00", "0.00", "103", "0"});
    const QStringList before = e.rows();
    QCOMPARE(before.size(), 2);
    QComboBox* c = e.frm.cborefno;
    c->setFocus();
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    const QString kind = action.section(' ', 0, 0);
    const QString arg = action.section(' ', 1);
    if (kind == "wheel") {
        const QPointF at = c->rect().center();
        QWheelEvent wheel(at, c->mapToGlobal(at), QPoint(), QPoint(0, arg.toInt()), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &wheel);
        QVERIFY(!c->view()->isVisible());
    } else if (kind == "key") {
        QTest::keyClick(c, Qt::Key(arg.toInt()));
    } else {
        QTest::keyClicks(c, arg);
    }
    QCOMPARE(c->currentText(), QString("PV-13"));
    QCOMPARE(e.rows(), before);
    QCOMPARE(boxes.boxes().size(), 0);
    if (kind == "wheel")
        return;
    // The key opened the list on the shown document (a letter sought the
    // next one starting with it); a pick there takes a document over.
    QTRY_VERIFY(c->view()->isVisible());
    QCOMPARE(c->view()->currentIndex().data().toString(), kind == "text" ? QString("PV-7") : QString("PV-13"));
    c->view()->setCurrentIndex(c->model()->index(c->findText("PV-7"), c->modelColumn()));
    QTest::keyClick(c->view(), Qt::Key_Return);
    QCOMPARE(c->currentText(), QString("PV-7"));
    QCOMPARE(e.rows(), QStringList{"1|Europe control|Paid for Europe|0.00|500.00|120|"});
}

// A document of more lines than the list shows at once: only the
// description gives room to the scroll bar.
void TstImport::longDocumentKeepsTheColumnWidths()
{
    Entry e;
    for (int i = 0; i < 24; ++i)
        e.t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 13, 121, ?)", {i + 1});
    chooseType(e.frm, "optPayments");
    QTreeView* list = e.frm.lvwJournal;
    const QList<int> widths{list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)};
    QVERIFY(pick(e.frm.cborefno, "PV-13"));
    QCOMPARE(e.frm.lineCount(), 25);
    QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)}),
             widths);
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(list->columnWidth(2) >= Twips(1225));
    QVERIFY(list->header()->sectionViewportPosition(4) + list->columnWidth(4) <= list->viewport()->width());
}

void TstImport::closingAfterAnImportAsksToSave()
{
    Entry e;
    chooseType(e.frm, "optPayments");
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    auto seen = testsupport::answerMessageBox(QMessageBox::Cancel);
    e.frm.cmdCancel->click();
    QTRY_VERIFY(seen->seen);
    QCOMPARE(seen->text, QString("Save Changes?"));
    QVERIFY(e.frm.isVisible());
    QCOMPARE(e.frm.lineCount(), 1);
}

void TstImport::documentThatCannotBeConvertedLeavesNoLines()
{
    Entry e;
    chooseType(e.frm, "optPayments");
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    // PV-12 was paid from a bank account that no longer exists: its first
    // line would convert, its second cannot be found a currency.
    auto report = testsupport::answerMessageBox(QMessageBox::Ok);
    QVERIFY(pick(e.frm.cborefno, "PV-12"));
    QTRY_VERIFY(report->seen);
    QCOMPARE(report->icon, QMessageBox::Critical);
    QVERIFY(report->text.contains("could not be converted"));
    QCOMPARE(faults(e.t, "cborefno_Click"), 1);
    QCOMPARE(e.frm.lineCount(), 0);
    QCOMPARE(e.frm.dtpJournalDate->date(), kToday.addDays(-5));   // PV-7's date stays
    // A good document afterwards imports as usual.
    QVERIFY(pick(e.frm.cborefno, "PV-7"));
    QCOMPARE(e.frm.lineCount(), 1);
}

void TstImport::importedVoucherSavesTheRoundedAmounts()
{
    Entry e;
    e.reg.load();   // the register whose row the save refreshes
    e.t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
             "VALUES (1, 5004, 1, 1, 'HO/')");
    chooseType(e.frm, "optinvoice");
    QVERIFY(pick(e.frm.cborefno, "SI-9"));
    e.frm.addLine({"2", "Sales", "Services", "0.00", "154.93", "103", "0"});
    e.frm.txtRemarks->setText("Services recharged");
    testsupport::BoxAnswerer answers(QMessageBox::Yes);
    e.frm.cmdOK->click();
    QTRY_VERIFY(!e.frm.isVisible());
    const QVariant id = e.t.value("SELECT JournalTransID FROM JournalTransHeader WHERE invoiceid = 9");
    QVERIFY(id.isValid() && !id.isNull());
    QCOMPARE(sql::text(e.t.value("SELECT JournalTransDate FROM JournalTransHeader WHERE invoiceid = 9")).left(10),
             kToday.addDays(-3).toString(Qt::ISODate));
    QSqlQuery q = sql::run(e.t.db, "SELECT AccountID, JournalTransCredit, CAST(ROUND(Amount * 100) AS integer) "
                                   "FROM JournalTransDetails WHERE JournalTransID = ? ORDER BY JournalTransDetailID",
                           {id});
    QStringList saved;
    while (q.next())
        saved << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(saved, (QStringList{"120 0 15493", "103 1 15493"}));
}

void TstImport::demoDocumentsGiveTheDemoVouchersLines()
{
    // The demo raised one voucher from several of its documents and
    // journals, with the control lines mirrored and converted at the
    // company's rates; the import of the same document gives those lines.
    TestDb t;
    demo::populate(t.db, kToday);
    struct Kind { const char* option; const char* raisedFrom; };
    const Kind kinds[] = {
        {"optJournal", "SELECT h.JournalTransID, h.DepartmentID, d.JournalNo FROM JournalTransHeader h "
                       "JOIN JournalTransHeader d ON d.CompanyID = h.CompanyID AND d.JournalTransID = h.parentjournalid"},
        {"optPayments", "SELECT h.JournalTransID, h.DepartmentID, d.phpaymentno FROM JournalTransHeader h "
                        "JOIN aHQPaymentVoucherHeader d ON d.phCompanyID = h.CompanyID AND d.phPaymentID = h.paymentid"},
        {"optReceipts", "SELECT h.JournalTransID, h.DepartmentID, d.receiptno FROM JournalTransHeader h "
                        "JOIN ReceiptVoucherHeader d ON d.companyid = h.CompanyID AND d.ReceiptID = h.receiptid"},
        {"optinvoice", "SELECT h.JournalTransID, h.DepartmentID, d.invoiceno FROM JournalTransHeader h "
                       "JOIN AccountsInvoiceHeader d ON d.companyid = h.CompanyID AND d.invoiceID = h.invoiceid"},
        {"optBill", "SELECT h.JournalTransID, h.DepartmentID, d.billsno FROM JournalTransHeader h "
                    "JOIN bills d ON d.companyid = h.CompanyID AND d.billsID = h.billid"},
    };
    int compared = 0;
    bool foreign = false;
    for (const Kind& k : kinds) {
        QSqlQuery raised = sql::run(t.db, QString::fromLatin1(k.raisedFrom)
                                              + " WHERE h.CompanyID = 1 AND h.Cancelled = 0 ORDER BY h.JournalTransID");
        struct Raised { qint64 id; int department; QString number; };
        std::vector<Raised> list;
        while (raised.next())
            list.push_back({sql::toInt(raised.value(0)), int(sql::toInt(raised.value(1))), sql::text(raised.value(2))});
        raised.finish();
        for (const Raised& r : list) {
            login(r.department);
            GStrMasterNewEditFlag = QStringLiteral("N");
            FrmMaster reg;
            reg.adocon = t.db;
            SetModuleRegister(&reg);
            frmJournal f;
            f.adocon = t.db;
            f.load();
            f.show();
            QApplication::setActiveWindow(&f);
            chooseType(f, k.option);
            QVERIFY2(pick(f.cborefno, r.number), qPrintable(r.number));
            // The voucher's lines on the department's control accounts.
            QSqlQuery q = sql::run(t.db,
                "SELECT d.AccountID, d.JournalTransCredit, d.Amount FROM JournalTransDetails d "
                "WHERE d.CompanyID = 1 AND d.JournalTransID = ? AND EXISTS (SELECT 1 FROM adepcontrolaccounts c "
                "WHERE c.companyid = 1 AND c.maindepid = ? AND c.controlaccid = d.AccountID) "
                "ORDER BY d.JournalTransDetailID", {r.id, r.department});
            // The demo converted a journal of another currency at today's
            // rates; the import takes the rates the journal was saved with.
            // Those lines are compared by account and side only.
            bool sidesOnly = false;
            if (QLatin1String(k.option) == QLatin1String("optJournal"))
                sidesOnly = sql::toInt(t.value(
                    "SELECT count(DISTINCT m.depcurrencyid) FROM adepartmentmaster m, JournalTransHeader p "
                    "WHERE m.CompanyID = 1 AND p.CompanyID = 1 AND p.JournalNo = ? "
                    "AND m.DepartmentID IN (p.DepartmentID, ?)", {r.number, r.department})) > 1;
            const auto entry = [&](const QString& account, bool credit, const QString& amount) {
                return account + (credit ? " credit " : " debit ") + (sidesOnly ? QString() : amount);
            };
            QStringList expected;
            while (q.next())
                expected << entry(q.value(0).toString(), sql::flag(q.value(1)),
                                  money::format(money::fromVariant(q.value(2))));
            QStringList got;
            for (int i = 1; i <= f.lineCount(); ++i) {
                const Line l = f.line(i);
                const bool credit = l.debit == QLatin1String("0.00");
                got << entry(l.accountId, credit, credit ? l.credit : l.debit);
                if (l.accountHead.isEmpty() || l.description.isEmpty() || l.debit == l.credit)
                    got << "blank or zero line " + l.serial;
            }
            QCOMPARE(got, expected);
            ++compared;
            if (!expected.filter(" credit 372500.00").isEmpty())
                foreign = true;
            if (qEnvironmentVariableIsSet("JOURNAL_SHOTS") && !expected.filter(" credit 372500.00").isEmpty()) {
                QDir().mkpath("/tmp/shots");
                QVERIFY(f.grab().save("/tmp/shots/import.png"));
            }
            f.Tag.clear();   // no close question
            f.close();
        }
    }
    QVERIFY(compared >= 10);
    // The dollar payment came in at 74.50 rupees to the dollar.
    QVERIFY(foreign);
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
