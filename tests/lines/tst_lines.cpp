// The line editor: its window, the account list and what choosing an
// account does, the payroll row, the locks of a closed voucher, the serial
// and balance, showing and stepping through lines, the keys, and Close.
// The editor is opened modally over a real entry window, as the entry
// window's Add and Edit open it, and looked at while it is on screen; the
// rules behind it, on plain values, are tested in tests/linerules.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "component/TypingLimit.h"
#include "component/basJournal.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "core/voucher/LineFigures.h"
#include "lines/frmJournalDetails.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
const QDate kToday(2026, 6, 15);
using Line = frmJournal::Line;

clsAuditTrail gAudit;

void login(int department)
{
    testsupport::logInWindows({.department = department,
                               .processDate = kToday,
                               .newEditFlag = QStringLiteral("N"),
                               .lineAdd = true,
                               .entryEditable = true},
                              &gAudit);
}

// The seeded company plus an account whose name holds a quote, and a second
// company whose department 1 and account must never show in company 1.
void seed(const TestDb& t)
{
    testsupport::seedCompany(t, kToday);
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
           "VALUES (?, ?, ?, 1, 1, 1), (?, ?, ?, 1, 1, 1)",
           {1, 105, QStringLiteral("O'Brien fees"), 2, 201, QStringLiteral("Other company rent")});
    t.exec("INSERT INTO agroupmaster VALUES (2, 1, 'Expenses')");
    t.exec("INSERT INTO adepartmentmaster VALUES (2, 1, 'Other head office', 1)");
    t.exec("INSERT INTO asettings VALUES (2, 30, 11, 10)");
}

// The register and the entry window the editor works under: the register
// only lends its connection and its current row; the entry window is
// loaded for a new voucher ("N") or an edited one ("E") of the user's
// department.
struct Voucher {
    explicit Voucher(const TestDb& t, bool loadRegister = false)
    {
        reg.adocon = t.db;
        SetModuleRegister(&reg);
        if (loadRegister) {
            reg.load();
            // The register's Edit hands the entry window the selected voucher.
            entry.editedVoucherId = reg.TextMatrix(reg.Row(), 0).toLongLong();
        }
        entry.adocon = t.db;
        entry.load();
    }
    void add(const QString& head, const QString& debit, const QString& credit, const QString& id,
             const QString& payroll = QStringLiteral("0"))
    {
        entry.addLine({QString::number(entry.lineCount() + 1), head, head + QStringLiteral(" line"), debit, credit,
                       id, payroll});
    }
    QList<QStringList> lines() const
    {
        QList<QStringList> out;
        for (int i = 1; i <= entry.lineCount(); ++i) {
            const Line l = entry.line(i);
            out << QStringList{l.serial, l.accountHead, l.description, l.debit, l.credit, l.accountId, l.payrollNo};
        }
        return out;
    }
    FrmMaster reg;
    frmJournal entry;
};

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString();
    return out;
}

// Chooses an entry as a pick from the list does.
bool pick(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i < 0)
        return false;
    c->setCurrentIndex(i);
    return true;
}

// Types a line as a user does: the account's name and Enter (which picks
// it), the description over what the account put there, the amount over
// "0.00" (pasted when it holds what the key filter would drop), the side.
void typeLine(frmJournalDetails& dlg, const QString& account, const QString& description, const QString& amount,
              bool credit = false)
{
    dlg.cboAccountID->setFocus();
    dlg.cboAccountID->lineEdit()->selectAll();
    if (account.isEmpty())
        QTest::keyClick(dlg.cboAccountID, Qt::Key_Delete);
    else
        QTest::keyClicks(dlg.cboAccountID, account);
    QTest::keyClick(dlg.cboAccountID, Qt::Key_Return);
    if (!description.isNull()) {
        dlg.txtDescription->setFocus();
        QTest::keyClicks(dlg.txtDescription, description);
        if (description.isEmpty())
            QTest::keyClick(dlg.txtDescription, Qt::Key_Delete);
    }
    dlg.txtAmount->setFocus();
    static const QRegularExpression typable(QStringLiteral("^[0-9.]+$"));
    if (typable.match(amount).hasMatch())
        QTest::keyClicks(dlg.txtAmount, amount);
    else
        dlg.txtAmount->setText(amount);
    (credit ? dlg.optCredit : dlg.optDebit)->click();
}

void clickOk(frmJournalDetails& dlg) { QTest::mouseClick(dlg.cmdOK, Qt::LeftButton); }

QRect twips(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// A label stands at its model place, or reaches further left when its
// caption needs the room; either way it ends where the model has it end and
// shows its whole caption.
bool labelAt(const QLabel* l, const QRect& model)
{
    const QRect at = l->geometry();
    return at.top() == model.top() && at.height() == model.height() && at.right() == model.right()
           && at.left() <= model.left() && at.width() >= l->fontMetrics().horizontalAdvance(l->text());
}

// The message boxes shown while the editor runs: each one is recorded and
// answered with `answer`. A test that expects a message takes it with
// take(); any box left over when the editor closes fails the test.
struct Boxes {
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    testsupport::BoxAnswerer recorder{[this](const testsupport::SeenBox&) { return answer; }, 2};
    // The one box shown since the last take(); fails unless exactly one.
    testsupport::SeenBox take()
    {
        // The editor is the active window again once the box has gone (the
        // offscreen platform does not hand the activation back by itself).
        if (QWidget* editor = QApplication::activeModalWidget(); editor && !QApplication::activeWindow()) {
            editor->activateWindow();
            QApplication::processEvents();
        }
        const QList<testsupport::SeenBox> got = recorder.take();
        if (got.size() != 1)
            QTest::qFail(qPrintable(QStringLiteral("expected one message, got %1").arg(got.size())), __FILE__,
                         __LINE__);
        return got.value(0);
    }
};
Boxes* gBoxes = nullptr;

// Opens the editor as the entry window does (exec), runs look once it is
// on screen, then presses Esc where the focus is (when the editor is still
// open). Message boxes are answered through gBoxes. Returns exec's result.
int run(frmJournalDetails& dlg, const std::function<void()>& look)
{
    Boxes boxes;
    gBoxes = &boxes;
    bool looked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
        if (looked || QApplication::activeModalWidget() != &dlg || !dlg.isVisible())
            return;
        // Typing needs the editor to be the active window (focus moves only
        // there); on a busy machine activation can come a few ticks late.
        if (QApplication::activeWindow() != &dlg) {
            dlg.activateWindow();
            return;
        }
        looked = true;
        look();
        if (!dlg.isVisible())
            return;
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f && dlg.isAncestorOf(f) ? f : static_cast<QWidget*>(&dlg), Qt::Key_Escape);
        if (dlg.isVisible())
            dlg.done(-1);
    });
    poll.start();
    const int result = dlg.exec();
    gBoxes = nullptr;
    for (const auto& box : boxes.recorder.take())
        QTest::qFail(qPrintable(QStringLiteral("unexpected message: ") + box.text), __FILE__, __LINE__);
    if (!looked)
        QTest::qFail("the editor never came on screen", __FILE__, __LINE__);
    return result;
}

// A payment voucher of department 1 to raise the voucher against.
void seedPayment(const TestDb& t)
{
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, phRemarks, "
           "phbankcashid) VALUES (1, 31, 'PV-31', ?, 'June', 110)",
           {kToday});
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 31, 120, 400)");
}
} // namespace

class TstLines : public QObject {
    Q_OBJECT
private slots:
    void init() { login(1); }


    void windowFollowsTheModel();
    void payrollRowFollowsTheVoucherType_data();
    void payrollRowFollowsTheVoucherType();
    void accountListOffersOnlyPostableAccounts_data();
    void accountListOffersOnlyPostableAccounts();
    void choosingAnAccountFillsDescriptionAndRate();
    void payrollLinkOffersItsOpenAmount();
    void payrollLineKeepsItsLink();
    void serialAndBalanceFollowTheLines_data();
    void serialAndBalanceFollowTheLines();
    void closedVoucherLocksTheLine_data();
    void closedVoucherLocksTheLine();
    void editShowsTheLineAndSteps();
    void lineOffTheAccountListShowsNoAccount_data();
    void lineOffTheAccountListShowsNoAccount();
    void steppingWithoutADocumentSkipsTheReference_data();
    void steppingWithoutADocumentSkipsTheReference();
    void largeAmountsKeepTheirCents();
    void addingToARegisterVoucherStartsEmpty();
    void enterMovesOnAndAmountTakesNumbers();
    void fieldsSelectTheirTextOnEntry_data();
    void fieldsSelectTheirTextOnEntry();
    void entryDecidesWhetherTheLineCanBeChanged_data();
    void entryDecidesWhetherTheLineCanBeChanged();
    void closeWritesNothingBack();

    void commitRefusesAnIncompleteLine_data();
    void commitRefusesAnIncompleteLine();
    void commitAddsLinesAndClearsForTheNext();
    void commitRewritesTheShownLineAndMovesOn();
    void duplicateAccountComparesNamesExactly_data();
    void duplicateAccountComparesNamesExactly();
    void budgetQuestionDecides_data();
    void budgetQuestionDecides();
    void budgetLeavesTheEditedVoucherOut_data();
    void budgetLeavesTheEditedVoucherOut();
    void commitMergesAccountAndControlDepartmentRates();
    void editingAnEmptyListAddsTheLine();
    void failingCommitIsReportedAndWritesNothing();
    void payrollLineRecordsItsLink();
    void payrollPickOffersWhatIsStillOpen_data();
    void payrollPickOffersWhatIsStillOpen();
    void payrollAllAddsWhatIsStillOpen_data();
    void payrollAllAddsWhatIsStillOpen();
    void payrollAllTwiceAddsNothingMore();
    void payrollAllOnlyWhileAdding();
    void payrollBoxFollowsTheLineShown_data();
    void payrollBoxFollowsTheLineShown();
    void ninthLineKeepsTheColumnWidths_data();
    void ninthLineKeepsTheColumnWidths();
    void payrollLinkOffTheListIsKept_data();
    void payrollLinkOffTheListIsKept();
    void screenshots();
};

// ---------------------------------------------------------------- window

void TstLines::windowFollowsTheModel()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.entry.strcurrencyname = QStringLiteral("$");
    v.entry.optPayments->click();  // the payroll row shows: the full layout
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(dlg.objectName(), QString("frmJournalDetails"));
        QCOMPARE(dlg.windowTitle(), QString("Journal Entry"));
        QCOMPARE(dlg.size(), QSize(Twips(6795), Twips(3780)));

        const struct {
            const char* name;
            QRect at;
            const char* caption;
        } model[] = {
            {"fraJournal", twips(90, 45, 6615, 3030), nullptr},
            {"lblSlNo", twips(105, 330, 1080, 255), "SlNo :"},
            {"txtSlNo", twips(1200, 270, 600, 315), nullptr},
            {"lblBalance", twips(3405, 330, 855, 255), "Balance:"},
            {"txtBalance", twips(4275, 270, 1950, 315), nullptr},
            {"lblpayroll", twips(120, 780, 1065, 255), "Payroll No :"},
            {"cbopayrollno", twips(1200, 720, 4080, 315), nullptr},
            {"ChkAll", twips(5640, 690, 735, 375), "All"},
            {"lblAccountID", twips(105, 1215, 1080, 255), "Account :"},
            {"cboAccountID", twips(1200, 1155, 5130, 315), nullptr},
            {"lblDescription", twips(105, 1650, 1080, 255), "Description :"},
            {"txtDescription", twips(1200, 1605, 5100, 315), nullptr},
            {"lblAmount", twips(105, 2085, 1080, 255), "Amount($):"},
            {"txtAmount", twips(1200, 2040, 2640, 315), nullptr},
            {"fraJournalType", twips(3945, 1950, 2340, 425), nullptr},
            {"optDebit", twips(270, 0, 1035, 300), "&Debit"},
            {"optCredit", twips(1395, 0, 885, 300), "C&redit"},
            {"cmdOK", twips(4230, 3165, 1170, 510), "&Ok"},
            {"cmdCancel", twips(5445, 3150, 1170, 510), "&Close"},
            {"cmdFirst", twips(90, 3120, 540, 540), ""},
            {"cmdPrevious", twips(630, 3120, 540, 540), ""},
            {"cmdNext", twips(1140, 3120, 540, 540), ""},
            {"cmdLast", twips(1710, 3120, 540, 540), ""},
        };
        for (const auto& m : model) {
            auto* w = dlg.findChild<QWidget*>(QString::fromLatin1(m.name));
            QVERIFY2(w, m.name);
            QVERIFY2(w->isVisible(), m.name);
            if (auto* l = qobject_cast<QLabel*>(w))
                QVERIFY2(labelAt(l, m.at), m.name);
            else
                QCOMPARE(w->geometry(), m.at);
            if (!m.caption)
                continue;
            QString caption;
            if (auto* l = qobject_cast<QLabel*>(w))
                caption = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                caption = b->text();
            QCOMPARE(caption, QString::fromLatin1(m.caption));
        }
        // The options sit in Picture1 in the type frame; the data controls in fraJournal.
        QCOMPARE(dlg.optDebit->parentWidget(), dlg.Picture1);
        QCOMPARE(dlg.Picture1->parentWidget(), dlg.fraJournalType);
        QCOMPARE(dlg.cboAccountID->parentWidget(), dlg.fraJournal);
        QCOMPARE(dlg.cmdOK->parentWidget(), &dlg);

        // Tab order as the model lists it (the controls that take Tab).
        QList<QWidget*> chain;
        for (QWidget* w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                chain << w;
        QCOMPARE(chain, (QList<QWidget*>{dlg.txtSlNo, dlg.txtBalance, dlg.cbopayrollno, dlg.ChkAll,
                                         dlg.cboAccountID, dlg.txtDescription, dlg.txtAmount, dlg.optDebit,
                                         dlg.optCredit, dlg.cmdOK, dlg.cmdCancel, dlg.cmdFirst, dlg.cmdPrevious,
                                         dlg.cmdNext, dlg.cmdLast}));

        // Field rules.
        QVERIFY(dlg.txtSlNo->isReadOnly());
        QVERIFY(dlg.txtSlNo->alignment() & Qt::AlignHCenter);
        QVERIFY(dlg.txtBalance->isReadOnly());
        QVERIFY(dlg.txtBalance->alignment() & Qt::AlignRight);
        // The description takes at most 100 typed characters and the
        // amount 12 (checked by largeAmountsKeepTheirCents and the text
        // limit tests); the fields hold longer texts the window puts there,
        // and the display-only balance has no limit.
        QCOMPARE(textlimits::typingLimit(dlg.txtDescription), 100);
        QCOMPARE(textlimits::typingLimit(dlg.txtAmount), 12);
        QCOMPARE(textlimits::typingLimit(dlg.txtBalance), 0);
        QVERIFY(dlg.txtAmount->alignment() & Qt::AlignRight);
        QVERIFY(dlg.optDebit->isChecked());
        for (QPushButton* b : {dlg.cmdFirst, dlg.cmdPrevious, dlg.cmdNext, dlg.cmdLast}) {
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QVERIFY(!b->icon().isNull());
        }
        const QColor yellow(255, 255, 192);
        for (QWidget* w : {static_cast<QWidget*>(dlg.cboAccountID), static_cast<QWidget*>(dlg.txtDescription),
                           static_cast<QWidget*>(dlg.txtAmount)})
            QCOMPARE(w->palette().color(QPalette::Base), yellow);
        QVERIFY(dlg.txtSlNo->palette().color(QPalette::Base) != yellow);
    });
}

void TstLines::payrollRowFollowsTheVoucherType_data()
{
    QTest::addColumn<bool>("payments");
    QTest::newRow("general voucher: no payroll row") << false;
    QTest::newRow("payments voucher without payroll transactions") << true;
}

void TstLines::payrollRowFollowsTheVoucherType()
{
    QFETCH(bool, payments);
    TestDb t;
    seed(t);
    // Payroll transactions exist, but only for department 2.
    t.exec("INSERT INTO papayacclinkheader VALUES (8, 'PR-8', 2, 1)");
    t.exec("INSERT INTO papayacclinkdetails VALUES (8, 103, 99)");
    Voucher v(t);
    if (payments)
        v.entry.optPayments->click();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        const int up = payments ? 0 : 500;
        QCOMPARE(dlg.cbopayrollno->isVisible(), payments);
        QCOMPARE(dlg.lblpayroll->isVisible(), payments);
        QCOMPARE(dlg.ChkAll->isVisible(), payments);
        if (payments) {
            QCOMPARE(dlg.cbopayrollno->count(), 0);
            QVERIFY(!dlg.ChkAll->isEnabled());
            QVERIFY(!dlg.ChkAll->isChecked());
        }
        // Below the payroll row everything moves up by 500 twips; the frame
        // and the window lose 500 twips of height.
        QCOMPARE(dlg.cboAccountID->geometry(), twips(1200, 1155 - up, 5130, 315));
        QVERIFY(labelAt(dlg.lblAccountID, twips(105, 1215 - up, 1080, 255)));
        QCOMPARE(dlg.txtDescription->geometry(), twips(1200, 1605 - up, 5100, 315));
        QVERIFY(labelAt(dlg.lblDescription, twips(105, 1650 - up, 1080, 255)));
        QCOMPARE(dlg.txtAmount->geometry(), twips(1200, 2040 - up, 2640, 315));
        QVERIFY(labelAt(dlg.lblAmount, twips(105, 2085 - up, 1080, 255)));
        QCOMPARE(dlg.fraJournalType->geometry(), twips(3945, 1950 - up, 2340, 425));
        QCOMPARE(dlg.cmdOK->geometry(), twips(4230, 3165 - up, 1170, 510));
        QCOMPARE(dlg.cmdCancel->geometry(), twips(5445, 3150 - up, 1170, 510));
        for (QPushButton* b : {dlg.cmdFirst, dlg.cmdPrevious, dlg.cmdNext, dlg.cmdLast})
            QCOMPARE(b->y(), Twips(3120 - up));
        // Above it nothing moves.
        QCOMPARE(dlg.txtSlNo->geometry(), twips(1200, 270, 600, 315));
        QCOMPARE(dlg.fraJournal->geometry(), twips(90, 45, 6615, 3030 - up));
        QCOMPARE(dlg.size(), QSize(Twips(6795), Twips(3780 - up)));
    });
}

void TstLines::accountListOffersOnlyPostableAccounts_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QStringList>("expected");
    // Never listed: 104 inactive, 110 bank group, 111 cash group, 201 of
    // another company; 120 is a control account of department 1 only.
    QTest::newRow("department 1")
        << 1 << QStringList{"O'Brien fees=105", "Rent=101", "Salaries=102", "Sales=103"};
    QTest::newRow("department 2")
        << 2 << QStringList{"Europe control=120", "O'Brien fees=105", "Rent=101", "Salaries=102", "Sales=103"};
}

void TstLines::accountListOffersOnlyPostableAccounts()
{
    QFETCH(int, department);
    QFETCH(QStringList, expected);
    TestDb t;
    seed(t);
    login(0);  // a user without a department of their own picks the voucher's
    Voucher v(t);
    QVERIFY(pick(v.entry.cbodepartment, department == 1 ? "Head office" : "Europe"));
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(items(dlg.cboAccountID), expected);
        QCOMPARE(dlg.cboAccountID->currentIndex(), -1);
    });
}

void TstLines::choosingAnAccountFillsDescriptionAndRate()
{
    TestDb t;
    seed(t);
    login(2);
    Voucher v(t);
    GStrExchangeRates = QStringLiteral("1:-1:");
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        dlg.txtDescription->setText(QStringLiteral("typed first"));
        dlg.optCredit->setChecked(true);
        // Typing the account's name and Enter chooses it and moves on.
        dlg.cboAccountID->setFocus();
        QTest::keyClicks(dlg.cboAccountID, QStringLiteral("Europe control"));
        QTest::keyClick(dlg.cboAccountID, Qt::Key_Return);
        QCOMPARE(dlg.cboAccountID->currentData().toInt(), 120);
        QCOMPARE(dlg.txtDescription->text(), QString("Europe control"));
        QCOMPARE(dlg.focusWidget(), dlg.txtDescription);
        // The account's currency (2, rate 1.25) joins the voucher's rates;
        // on a voucher without payroll the side goes back to Debit.
        QCOMPARE(GStrExchangeRates, QString("1:2:-1:1.25:"));
        QVERIFY(dlg.optDebit->isChecked());
        QVERIFY(dlg.fraJournalType->isEnabled());
        // An account in a listed currency leaves the rates as they are.
        QVERIFY(pick(dlg.cboAccountID, "Rent"));
        QCOMPARE(dlg.txtDescription->text(), QString("Rent"));
        QCOMPARE(GStrExchangeRates, QString("1:2:-1:1.25:"));
        // Typing over the chosen account leaves no account chosen.
        dlg.cboAccountID->setFocus();
        dlg.cboAccountID->lineEdit()->selectAll();
        QTest::keyClicks(dlg.cboAccountID, QStringLiteral("Nothing"));
        QCOMPARE(dlg.cboAccountID->currentIndex(), -1);
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Nothing"));
    });
}

void TstLines::payrollLinkOffersItsOpenAmount()
{
    TestDb t;
    seed(t);
    // PR-8 is another department's, PR-9 another company's department 1.
    t.exec("INSERT INTO papayacclinkheader VALUES (7, 'PR-7', 1, 1), (8, 'PR-8', 2, 1), (9, 'PR-9', 1, 2)");
    t.exec("INSERT INTO papayacclinkdetails VALUES (7, 102, 1500), (7, 101, 250), (8, 103, 99), (9, 103, 55)");
    // 500 of the salaries are journalled already.
    testsupport::addVoucher(t, 1, 9, "JV9", kToday);
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 9, 1, 102, 0, 500, 'June', 7)");
    Voucher v(t);
    v.entry.optPayments->click();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(items(dlg.cbopayrollno), QStringList{"PR-7=7"});
        QCOMPARE(dlg.cbopayrollno->currentIndex(), -1);
        QVERIFY(dlg.ChkAll->isEnabled());
        QCOMPARE(dlg.cboAccountID->count(), 4);  // the full list until a link is chosen

        QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        QCOMPARE(items(dlg.cboAccountID), (QStringList{"Rent=101", "Salaries=102"}));
        dlg.optCredit->setChecked(true);
        QVERIFY(pick(dlg.cboAccountID, "Salaries"));
        QCOMPARE(dlg.txtAmount->text(), QString("1000.00"));
        QCOMPARE(dlg.txtDescription->text(), QString("Salaries"));
        QVERIFY(dlg.optDebit->isChecked());
        QVERIFY(!dlg.fraJournalType->isEnabled());
        QVERIFY(pick(dlg.cboAccountID, "Rent"));
        QCOMPARE(dlg.txtAmount->text(), QString("250.00"));

        // "All" takes every account at once: nothing left to pick or type.
        dlg.ChkAll->click();
        QVERIFY(!dlg.cboAccountID->isEnabled());
        QVERIFY(!dlg.txtAmount->isEnabled());
        QVERIFY(!dlg.fraJournalType->isEnabled());
        dlg.ChkAll->click();
        QVERIFY(dlg.fraJournalType->isEnabled());
        // Unticked: one line again, its fields to fill.
        for (QWidget* w : {static_cast<QWidget*>(dlg.cboAccountID), static_cast<QWidget*>(dlg.txtAmount),
                           static_cast<QWidget*>(dlg.txtDescription)})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

        // No link chosen any more: the full list comes back.
        dlg.cbopayrollno->setCurrentIndex(-1);
        QCOMPARE(dlg.cboAccountID->count(), 4);
    });
}

void TstLines::payrollLineKeepsItsLink()
{
    TestDb t;
    seed(t);
    t.exec("INSERT INTO papayacclinkheader VALUES (7, 'PR-7', 1, 1), (6, 'PR-6', 1, 1)");
    t.exec("INSERT INTO papayacclinkdetails VALUES (7, 102, 1500), (7, 101, 250), (6, 103, 10)");
    seedPayment(t);
    Voucher v(t);
    v.entry.optPayments->click();
    QVERIFY(pick(v.entry.cborefno, "PV-31"));
    v.entry.journalLines->clear();  // the test's own lines instead of what the document brings
    v.add("Rent", "250.00", "0.00", "101", "0");
    v.add("Salaries", "1500.00", "0.00", "102", "7");
    v.entry.selectLine(2);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        // Only the line's own link, chosen and locked; its accounts only.
        QCOMPARE(items(dlg.cbopayrollno), QStringList{"PR-7=7"});
        QCOMPARE(dlg.cbopayrollno->currentIndex(), 0);
        QVERIFY(!dlg.cbopayrollno->isEnabled());
        QCOMPARE(items(dlg.cboAccountID), (QStringList{"Rent=101", "Salaries=102"}));
        // The line shows its own values, not the link's offer.
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Salaries"));
        QCOMPARE(dlg.txtAmount->text(), QString("1500.00"));
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
    });
    // A line without a link leaves the list empty and locked.
    v.entry.selectLine(1);
    frmJournalDetails other(v.entry.lineEditorInput());
    run(other, [&] {
        QCOMPARE(other.cbopayrollno->count(), 0);
        QVERIFY(!other.cbopayrollno->isEnabled());
        QCOMPARE(other.cboAccountID->currentText(), QString("Rent"));
    });
}

void TstLines::serialAndBalanceFollowTheLines_data()
{
    QTest::addColumn<QStringList>("debits");
    QTest::addColumn<QStringList>("credits");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("balance");
    QTest::newRow("empty list") << QStringList() << QStringList() << "Balance:" << "0.00";
    QTest::newRow("debit-heavy")
        << QStringList{"100.00", "40.00", "0.00"} << QStringList{"0.00", "0.00", "100.00"} << "Dr Balance :" << "40.00";
    QTest::newRow("credit-heavy") << QStringList{"20.00", "0.00"} << QStringList{"0.00", "35.50"} << "Cr Balance :"
                                  << "15.50";
    QTest::newRow("balanced") << QStringList{"60.00", "0.00", "0.00"} << QStringList{"0.00", "59.99", "0.01"}
                              << "Balance :" << "0.00";
}

void TstLines::serialAndBalanceFollowTheLines()
{
    QFETCH(QStringList, debits);
    QFETCH(QStringList, credits);
    QFETCH(QString, label);
    QFETCH(QString, balance);
    TestDb t;
    seed(t);
    Voucher v(t);
    const QStringList heads{"Rent", "Salaries", "Sales"};
    for (int i = 0; i < debits.size(); ++i)
        v.add(heads[i], debits[i], credits[i], QString::number(101 + i));
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        QCOMPARE(dlg.txtSlNo->text(), QString::number(debits.size() + 1));
        QCOMPARE(dlg.lblBalance->text(), label);
        QVERIFY(labelAt(dlg.lblBalance, twips(3405, 330, 855, 255)));
        QCOMPARE(dlg.txtBalance->text(), balance);
        QCOMPARE(dlg.txtAmount->text(), QString("0.00"));
        QCOMPARE(dlg.cboAccountID->currentText(), QString());
    });
}

void TstLines::closedVoucherLocksTheLine_data()
{
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<int>("posted");
    QTest::newRow("open voucher") << 0 << 0;
    QTest::newRow("posted voucher") << 0 << 1;
    QTest::newRow("cancelled voucher") << 1 << 0;
}

void TstLines::closedVoucherLocksTheLine()
{
    QFETCH(int, cancelled);
    QFETCH(int, posted);
    const bool closed = cancelled || posted;
    TestDb t;
    seed(t);
    testsupport::addVoucher(t, 1, 5, "JV5", kToday, 1, 1, cancelled, posted);
    GStrMasterNewEditFlag = QStringLiteral("E");
    Voucher v(t, /*loadRegister*/ true);
    QCOMPARE(v.reg.TextMatrix(v.reg.Row(), 0), QString("5"));
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Sales", "0.00", "100.00", "103");
    v.entry.selectLine(2);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    // The lock holds even where the entry window would take changes.
    GBlnEntryEditable = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        // The line is shown either way.
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Sales"));
        QCOMPARE(dlg.txtAmount->text(), QString("100.00"));
        QVERIFY(dlg.optCredit->isChecked());
        QVERIFY(dlg.fraJournal->isEnabled());

        QCOMPARE(dlg.isAccountListLocked(), closed);
        QCOMPARE(dlg.txtAmount->isReadOnly(), closed);
        QCOMPARE(dlg.fraJournalType->isEnabled(), !closed);
        QVERIFY(!dlg.txtDescription->isReadOnly());

        // What a user's keys and wheel do to the account and the amount.
        dlg.cboAccountID->setFocus();
        QTest::keyClick(dlg.cboAccountID, Qt::Key_Up);
        QCOMPARE(dlg.cboAccountID->currentText(), QString(closed ? "Sales" : "Salaries"));
        dlg.txtAmount->setFocus();
        dlg.txtAmount->setCursorPosition(dlg.txtAmount->text().size());
        QTest::keyClick(dlg.txtAmount, Qt::Key_Backspace);
        QCOMPARE(dlg.txtAmount->text(), QString(closed ? "100.00" : "100.0"));
    });
}

// Add on a voucher the register opened for editing: the editor starts on
// an empty line with the next serial, not on the selected row's values, and
// the commit appends the line.
void TstLines::addingToARegisterVoucherStartsEmpty()
{
    TestDb t;
    seed(t);
    testsupport::addVoucher(t, 1, 5, "JV5", kToday);
    GStrMasterNewEditFlag = QStringLiteral("E");
    Voucher v(t, /*loadRegister*/ true);
    QCOMPARE(v.reg.TextMatrix(v.reg.Row(), 0), QString("5"));
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Sales", "0.00", "100.00", "103");
    v.entry.selectLine(2);
    GBlnLineAdd = true;
    GBlnLineEdit = false;
    GBlnEntryEditable = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    dlg.txtSlNo->setText(QStringLiteral("3"));
    run(dlg, [&] {
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        QCOMPARE(dlg.cboAccountID->currentIndex(), -1);
        QCOMPARE(dlg.txtDescription->text(), QString());
        QCOMPARE(dlg.txtAmount->text(), QString("0.00"));
        QVERIFY(dlg.optDebit->isChecked());
        QVERIFY(dlg.cmdOK->isEnabled());
        QVERIFY(GBlnLineAdd && !GBlnLineEdit);
        // The selected row is left as it was.
        QCOMPARE(v.entry.selectedLine(), 2);
        QVERIFY(v.entry.journalLines->index(1, 0).data(frmJournalDetails::LineTagRole).isNull());

        typeLine(dlg, QStringLiteral("Salaries"), QString(), QStringLiteral("5"));
        clickOk(dlg);
        QCOMPARE(v.lines().size(), 3);
        QCOMPARE(v.lines().value(2), (QStringList{"3", "Salaries", "Salaries", "5.00", "0.00", "102", "0"}));
        QCOMPARE(v.lines().value(1), (QStringList{"2", "Sales", "Sales line", "0.00", "100.00", "103", "0"}));
    });
}

// A line of a billion and more (an imported document converted, say) is
// shown and committed with its cents; typing stops at 12 characters, and a
// typed 12-digit amount is shown with its decimals on leaving.
void TstLines::largeAmountsKeepTheirCents()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "1234567890.55", "0.00", "101");
    v.add("Sales", "0.00", "1234567890.55", "103");
    v.entry.selectLine(1);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(dlg.txtAmount->text(), QString("1234567890.55"));
        dlg.txtDescription->setFocus();
        QCOMPARE(dlg.txtAmount->text(), QString("1234567890.55"));
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        QCOMPARE(v.lines().value(0).value(3), QString("1234567890.55"));

        dlg.txtAmount->setFocus();
        dlg.txtAmount->selectAll();
        QTest::keyClicks(dlg.txtAmount, QStringLiteral("99999999999999"));
        QCOMPARE(dlg.txtAmount->text(), QString("999999999999"));
        dlg.txtDescription->setFocus();
        QCOMPARE(dlg.txtAmount->text(), QString("999999999999.00"));
    });
}

void TstLines::editShowsTheLineAndSteps()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    v.add("O'Brien fees", "0.00", "60.00", "105");  // a quote in the name
    v.add("Sales", "0.00", "40.00", "103");
    v.entry.selectLine(2);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QCOMPARE(dlg.cboAccountID->currentData().toInt(), 105);
        QCOMPARE(dlg.txtDescription->text(), QString("O'Brien fees line"));
        QCOMPARE(dlg.txtAmount->text(), QString("60.00"));
        QVERIFY(dlg.optCredit->isChecked());
        QCOMPARE(dlg.lblBalance->text(), QString("Balance :"));
        QCOMPARE(v.entry.journalLines->index(1, 0).data(frmJournalDetails::LineTagRole).toString(),
                 QString("O'Brien fees"));
        for (QPushButton* b : {dlg.cmdFirst, dlg.cmdPrevious, dlg.cmdNext, dlg.cmdLast})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));

        dlg.cmdNext->click();
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Sales"));
        QCOMPARE(v.entry.selectedLine(), 3);
        QVERIFY(!dlg.cmdNext->isEnabled());
        QVERIFY(!dlg.cmdLast->isEnabled());

        dlg.cmdFirst->click();
        QCOMPARE(dlg.txtSlNo->text(), QString("1"));
        QCOMPARE(dlg.txtAmount->text(), QString("100.00"));
        QVERIFY(dlg.optDebit->isChecked());
        QVERIFY(!dlg.cmdFirst->isEnabled());
        QVERIFY(!dlg.cmdPrevious->isEnabled());
        QVERIFY(dlg.cmdNext->isEnabled());
        QCOMPARE(v.entry.selectedLine(), 1);

        dlg.cmdLast->click();
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        dlg.cmdPrevious->click();
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QVERIFY(GBlnLineEdit && !GBlnLineAdd);
    });
}

// A line whose account the list does not offer (Europe control is the
// head office's control account for Europe) shows with no account chosen,
// whatever was chosen before, and OK refuses it as a line without one.
void TstLines::lineOffTheAccountListShowsNoAccount_data()
{
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("step");  // pressed after choosing Salaries; none: the editor opens on the line
    QTest::newRow("Next onto it") << 1 << "cmdNext";
    QTest::newRow("Previous onto it") << 3 << "cmdPrevious";
    QTest::newRow("opened on it") << 2 << "";
}

void TstLines::lineOffTheAccountListShowsNoAccount()
{
    QFETCH(int, opened);
    QFETCH(QString, step);
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Europe control", "0.00", "100.00", "120");
    v.add("Sales", "0.00", "0.50", "103");
    const auto before = v.lines();
    v.entry.selectLine(opened);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(dlg.cboAccountID->findText(QStringLiteral("Europe control")), -1);
        if (!step.isEmpty()) {
            QVERIFY(pick(dlg.cboAccountID, "Salaries"));
            QTest::mouseClick(dlg.findChild<QPushButton*>(step), Qt::LeftButton);
        }
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QCOMPARE(dlg.cboAccountID->currentIndex(), -1);
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Europe control"));
        QCOMPARE(dlg.txtAmount->text(), QString("100.00"));
        QVERIFY(dlg.optCredit->isChecked());
        clickOk(dlg);
        QCOMPARE(gBoxes->take().text, QString("Invalid account head or not selected"));
        QVERIFY(dlg.isVisible());
    });
    QCOMPARE(v.lines(), before);
    QVERIFY(!v.entry.blnDetails);
}

// A voucher of a reference kind with no document chosen has no document to
// look the line's account up in: stepping shows the line without a word.
// With the document chosen the look-up is made: a line whose account the
// document holds (Europe control is on payment PV-31) switches OK off.
void TstLines::steppingWithoutADocumentSkipsTheReference_data()
{
    QTest::addColumn<QString>("kind");  // the entry window's reference option
    QTest::addColumn<bool>("document");
    QTest::addColumn<QString>("step");  // pressed on line 2 of 3
    QTest::addColumn<int>("shown");
    QTest::newRow("payments, First") << "optPayments" << false << "cmdFirst" << 1;
    QTest::newRow("payments, Previous") << "optPayments" << false << "cmdPrevious" << 1;
    QTest::newRow("payments, Next") << "optPayments" << false << "cmdNext" << 3;
    QTest::newRow("payments, Last") << "optPayments" << false << "cmdLast" << 3;
    QTest::newRow("journal, Next") << "optJournal" << false << "cmdNext" << 3;
    QTest::newRow("receipts, Previous") << "optReceipts" << false << "cmdPrevious" << 1;
    QTest::newRow("invoice, Last") << "optinvoice" << false << "cmdLast" << 3;
    QTest::newRow("bill, First") << "optBill" << false << "cmdFirst" << 1;
    QTest::newRow("payments with its document, Next") << "optPayments" << true << "cmdNext" << 3;
}

void TstLines::steppingWithoutADocumentSkipsTheReference()
{
    QFETCH(QString, kind);
    QFETCH(bool, document);
    QFETCH(QString, step);
    QFETCH(int, shown);
    TestDb t;
    seed(t);
    seedPayment(t);
    Voucher v(t);
    v.entry.findChild<QRadioButton*>(kind)->click();
    if (document)
        QVERIFY(pick(v.entry.cborefno, "PV-31"));
    QCOMPARE(v.entry.cborefno->currentIndex() >= 0, document);
    v.entry.journalLines->clear();  // the test's own lines instead of what the document brings
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Europe control", "0.00", "60.00", "120");
    v.add("Sales", "0.00", "40.00", "103");
    v.entry.selectLine(2);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QTest::mouseClick(dlg.findChild<QPushButton*>(step), Qt::LeftButton);
        QCOMPARE(dlg.txtSlNo->text(), QString::number(shown));
        QCOMPARE(v.entry.selectedLine(), shown);
        QCOMPARE(dlg.cboAccountID->currentText(), v.entry.line(shown).accountHead);
        QVERIFY(dlg.cmdOK->isEnabled());
        // The buttons are set by the row's place, after the look-up.
        QCOMPARE(dlg.cmdFirst->isEnabled(), shown > 1);
        QCOMPARE(dlg.cmdPrevious->isEnabled(), shown > 1);
        QCOMPARE(dlg.cmdNext->isEnabled(), shown < 3);
        QCOMPARE(dlg.cmdLast->isEnabled(), shown < 3);
        // Showing the control line by itself, with no enabling after it:
        // the look-up alone decides.
        dlg.ItemSelected(2);
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QCOMPARE(dlg.cmdOK->isEnabled(), !document);
        QVERIFY(dlg.cmdNext->isEnabled());
    });
}

void TstLines::enterMovesOnAndAmountTakesNumbers()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        dlg.cboAccountID->setFocus();
        QTest::keyClick(dlg.cboAccountID, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.txtDescription);
        QTest::keyClicks(dlg.txtDescription, QStringLiteral("June rent"));
        QTest::keyClick(dlg.txtDescription, Qt::Key_Enter);
        QCOMPARE(dlg.focusWidget(), dlg.txtAmount);
        // Entering the amount selects its text, so typing replaces "0.00";
        // only digits and one point with two decimals are taken.
        QTest::keyClicks(dlg.txtAmount, QStringLiteral("2a5,00.5.19"));
        QCOMPARE(dlg.txtAmount->text(), QString("2500.51"));
        dlg.txtAmount->setText(QStringLiteral("2500.5"));
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), dlg.txtAmount->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(dlg.txtAmount, &hover);
        QCOMPARE(dlg.txtAmount->toolTip(), QString("2,500.50"));
        QTest::keyClick(dlg.txtAmount, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.optDebit);
        QCOMPARE(dlg.txtAmount->text(), QString("2500.50"));  // formatted on leaving
        dlg.optCredit->setChecked(true);
        dlg.optCredit->setFocus();
        QTest::keyClick(dlg.optCredit, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.cmdOK);
        QVERIFY(dlg.isVisible());  // Enter moved on and pressed nothing
    });
}

void TstLines::fieldsSelectTheirTextOnEntry_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("byMouse");
    for (const char* field : {"txtAmount", "txtDescription", "txtBalance"}) {
        QTest::newRow(qPrintable(QString(field) + ", by Tab")) << QString(field) << false;
        QTest::newRow(qPrintable(QString(field) + ", by a click")) << QString(field) << true;
    }
}

// Entering the amount, the description or the balance selects the whole
// text, so that typing replaces it, whether by keyboard or by mouse.
void TstLines::fieldsSelectTheirTextOnEntry()
{
    QFETCH(QString, field);
    QFETCH(bool, byMouse);
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        auto* box = dlg.findChild<QLineEdit*>(field);
        QVERIFY(box);
        dlg.txtDescription->setText(QStringLiteral("June rent"));
        dlg.txtAmount->setText(QStringLiteral("12.50"));
        QVERIFY(!box->text().isEmpty());
        // The field before it in the tab order.
        QWidget* before = dlg.cboAccountID;
        if (box == dlg.txtBalance)
            before = dlg.txtSlNo;
        else if (box == dlg.txtAmount)
            before = dlg.txtDescription;
        before->setFocus();
        QApplication::processEvents();
        if (byMouse)
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        else
            QTest::keyClick(before == dlg.cboAccountID ? dlg.cboAccountID->lineEdit() : before, Qt::Key_Tab);
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(box));
        QCOMPARE(box->selectedText(), box->text());
    });
}

void TstLines::entryDecidesWhetherTheLineCanBeChanged_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("voucher that can be saved") << true;
    QTest::newRow("voucher that cannot be saved") << false;
}

void TstLines::entryDecidesWhetherTheLineCanBeChanged()
{
    QFETCH(bool, editable);
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    GBlnEntryEditable = editable;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        // Showing the line enables both; the first activation then follows
        // the entry window.
        QCOMPARE(dlg.Tag, QString("Loaded"));
        QCOMPARE(dlg.cboAccountID->isEnabled(), editable);
        QCOMPARE(dlg.cmdOK->isEnabled(), editable);
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Rent"));
        // An editable line opens on its account, never on the display-only
        // serial number.
        if (editable)
            QCOMPARE(dlg.focusWidget(), dlg.cboAccountID);
        // Stepping keeps to it as well.
        dlg.cmdFirst->click();
        QCOMPARE(dlg.cboAccountID->isEnabled(), editable);
        QCOMPARE(dlg.cmdOK->isEnabled(), editable);
    });
}

void TstLines::closeWritesNothingBack()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Sales", "0.00", "100.00", "103");
    const auto before = v.lines();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    const int result = run(dlg, [&] {
        QVERIFY(pick(dlg.cboAccountID, "Salaries"));
        dlg.txtDescription->setText(QStringLiteral("not kept"));
        dlg.txtAmount->setText(QStringLiteral("75.00"));
        dlg.optCredit->setChecked(true);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(v.lines(), before);
    QVERIFY(!v.entry.blnDetails);
}

// ---------------------------------------------------------------- commit

void TstLines::commitRefusesAnIncompleteLine_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("description");  // null: the account's own
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString noAccount = QStringLiteral("Invalid account head or not selected");
    const QString noDescription = QStringLiteral("Description not entered");
    const QString noAmount = QStringLiteral("Amount not entered");
    QTest::newRow("no account") << "" << "June" << "10" << noAccount << "cboAccountID";
    QTest::newRow("a name that is no account") << "Nothing" << "June" << "10" << noAccount << "cboAccountID";
    QTest::newRow("account checked before description") << "" << "" << "0" << noAccount << "cboAccountID";
    QTest::newRow("description of blanks") << "Rent" << "   " << "10" << noDescription << "txtDescription";
    QTest::newRow("description checked before amount") << "Rent" << "" << "" << noDescription << "txtDescription";
    QTest::newRow("amount 0") << "Rent" << QString() << "0" << noAmount << "txtAmount";
    QTest::newRow("amount 0.00") << "Rent" << QString() << "0.00" << noAmount << "txtAmount";
    QTest::newRow("amount empty") << "Rent" << QString() << "" << noAmount << "txtAmount";
    QTest::newRow("amount not a number") << "Rent" << QString() << "abc" << noAmount << "txtAmount";
    QTest::newRow("amount with letters after") << "Rent" << QString() << "12.5abc" << noAmount << "txtAmount";
    QTest::newRow("amount negative") << "Rent" << QString() << "-5" << noAmount << "txtAmount";
}

// A refused line changes nothing: the list, the changed mark, the editor's
// fields stay; the user is told why and sent to the field to mend.
void TstLines::commitRefusesAnIncompleteLine()
{
    QFETCH(QString, account);
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Sales", "0.00", "50.00", "103");
    const auto before = v.lines();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    const int result = run(dlg, [&] {
        typeLine(dlg, account, description, amount);
        const QString typedAccount = dlg.cboAccountID->currentText();
        const QString typedDescription = dlg.txtDescription->text();
        clickOk(dlg);
        const testsupport::SeenBox box = gBoxes->take();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QString("Journal test"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QWidget* f = dlg.focusWidget();
        if (f && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();  // a list's typing box stands for the list
        QVERIFY(f);
        QCOMPARE(f->objectName(), focus);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.cboAccountID->currentText(), typedAccount);
        QCOMPARE(dlg.txtDescription->text(), typedDescription);
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(v.lines(), before);
    QVERIFY(!v.entry.blnDetails);
}

void TstLines::commitAddsLinesAndClearsForTheNext()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        // Keys only, from where the editor opens (the account): the account
        // and Enter, a description with blanks around it, 12.5 and Enter,
        // Enter on Debit, Enter on OK.
        QCOMPARE(dlg.focusWidget(), dlg.cboAccountID);
        QTest::keyClicks(dlg.cboAccountID, QStringLiteral("Salaries"));
        QTest::keyClick(dlg.cboAccountID, Qt::Key_Return);
        QTest::keyClicks(dlg.txtDescription, QStringLiteral("  June pay  "));
        QTest::keyClick(dlg.txtDescription, Qt::Key_Return);
        QTest::keyClicks(dlg.txtAmount, QStringLiteral("12.5"));
        QTest::keyClick(dlg.txtAmount, Qt::Key_Return);
        QTest::keyClick(dlg.optDebit, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.cmdOK);
        QTest::keyClick(dlg.cmdOK, Qt::Key_Return);

        QCOMPARE(v.lines().value(1),
                 (QStringList{"2", "Salaries", "  June pay  ", "12.50", "0.00", "102", "0"}));
        QCOMPARE(v.entry.journalLines->index(1, 0).data(frmJournalDetails::LineTagRole).toString(),
                 QString("Add"));
        QCOMPARE(v.entry.selectedLine(), 2);
        QVERIFY(v.entry.blnDetails);
        // Ready for the next line.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        QCOMPARE(dlg.cboAccountID->currentIndex(), -1);
        QCOMPARE(dlg.cboAccountID->currentText(), QString());
        QCOMPARE(dlg.txtDescription->text(), QString());
        QCOMPARE(dlg.txtAmount->text(), QString("0.00"));
        QCOMPARE(dlg.lblBalance->text(), QString("Dr Balance :"));
        QCOMPARE(dlg.txtBalance->text(), QString("112.50"));
        QCOMPARE(dlg.focusWidget(), dlg.cboAccountID);
        for (QPushButton* b : {dlg.cmdFirst, dlg.cmdPrevious, dlg.cmdNext, dlg.cmdLast})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));

        // A credit line that tallies the voucher.
        typeLine(dlg, QStringLiteral("Sales"), QString(), QStringLiteral("112.50"), /*credit*/ true);
        // The keypad's Enter on OK, as the main Enter does.
        dlg.cmdOK->setFocus();
        QTest::keyClick(dlg.cmdOK, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(v.lines().value(2), (QStringList{"3", "Sales", "Sales", "0.00", "112.50", "103", "0"}));
        QCOMPARE(dlg.lblBalance->text(), QString("Balance :"));
        QCOMPARE(dlg.txtBalance->text(), QString("0.00"));
        QCOMPARE(dlg.txtSlNo->text(), QString("4"));
        QVERIFY(GBlnLineAdd && !GBlnLineEdit);

        // Next past the last line shows nothing and keeps adding: the line
        // typed then is added, the last row stays.
        typeLine(dlg, QStringLiteral("O'Brien fees"), QString(), QStringLiteral("7"));
        dlg.cmdNext->click();
        QVERIFY(GBlnLineAdd && !GBlnLineEdit);
        clickOk(dlg);
        QCOMPARE(v.lines().value(2), (QStringList{"3", "Sales", "Sales", "0.00", "112.50", "103", "0"}));
        QCOMPARE(v.lines().value(3), (QStringList{"4", "O'Brien fees", "O'Brien fees", "7.00", "0.00", "105", "0"}));
        // Previous steps back into the lines and edits from there on.
        dlg.cmdPrevious->click();
        QVERIFY(GBlnLineEdit && !GBlnLineAdd);
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
    });
    QCOMPARE(v.entry.lineCount(), 4);
}

void TstLines::commitRewritesTheShownLineAndMovesOn()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    v.add("Sales", "0.00", "60.00", "103");
    v.add("O'Brien fees", "0.00", "40.00", "105");
    v.entry.selectLine(1);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    const int result = run(dlg, [&] {
        // Committed as shown: the line is no duplicate of itself, nothing
        // changed, and the editor moves to the next line.
        QCOMPARE(dlg.txtSlNo->text(), QString("1"));
        clickOk(dlg);
        QCOMPARE(v.lines().value(0), (QStringList{"1", "Rent", "Rent line", "100.00", "0.00", "101", "0"}));
        QVERIFY(!v.entry.blnDetails);
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Sales"));
        QCOMPARE(v.entry.selectedLine(), 2);
        QVERIFY(dlg.cmdOK->isEnabled());

        // Another line's account is refused; the line stays as it was.
        QVERIFY(pick(dlg.cboAccountID, "Rent"));
        clickOk(dlg);
        QCOMPARE(gBoxes->take().text, QString("Account already selected for the department"));
        QCOMPARE(v.lines().value(1).value(1), QString("Sales"));

        // A free account, a new amount on the debit side.
        QVERIFY(pick(dlg.cboAccountID, "Salaries"));
        dlg.txtAmount->setFocus();
        QTest::keyClicks(dlg.txtAmount, QStringLiteral("75"));
        dlg.optDebit->click();
        clickOk(dlg);
        QCOMPARE(v.lines().value(1), (QStringList{"2", "Salaries", "Salaries", "75.00", "0.00", "102", "0"}));
        // The tag the showing gave the row stays.
        QCOMPARE(v.entry.journalLines->index(1, 0).data(frmJournalDetails::LineTagRole).toString(),
                 QString("Sales"));
        QVERIFY(v.entry.blnDetails);
        QCOMPARE(dlg.lblBalance->text(), QString("Dr Balance :"));
        QCOMPARE(dlg.txtBalance->text(), QString("135.00"));

        // The last line: committed, the editor closes.
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        dlg.txtDescription->setFocus();
        QTest::keyClicks(dlg.txtDescription, QStringLiteral("Fees"));
        clickOk(dlg);
        QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(v.lines().value(2), (QStringList{"3", "O'Brien fees", "Fees", "0.00", "40.00", "105", "0"}));
    QCOMPARE(v.entry.lineCount(), 3);
}

void TstLines::duplicateAccountComparesNamesExactly_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("existingCredit");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same account, same side") << "Rent" << false << "Rent" << true;
    QTest::newRow("same account on the other side") << "Rent" << true << "Rent" << true;
    QTest::newRow("names differing in case") << "Rent" << false << "RENT" << false;
    QTest::newRow("names differing in case, the other way") << "RENT" << false << "Rent" << false;
}

void TstLines::duplicateAccountComparesNamesExactly()
{
    QFETCH(QString, existing);
    QFETCH(bool, existingCredit);
    QFETCH(QString, added);
    QFETCH(bool, refused);
    TestDb t;
    seed(t);
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
           "VALUES (1, 106, 'RENT', 1, 1, 1)");
    Voucher v(t);
    v.add(existing, existingCredit ? "0.00" : "10.00", existingCredit ? "10.00" : "0.00",
          existing == QLatin1String("Rent") ? "101" : "106");
    v.add("Sales", "0.00", "5.00", "103");
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        QVERIFY(pick(dlg.cboAccountID, added));
        dlg.txtAmount->setText(QStringLiteral("5"));
        clickOk(dlg);
        if (refused) {
            const testsupport::SeenBox box = gBoxes->take();
            QCOMPARE(box.text, QString("Account already selected for the department"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(v.entry.lineCount(), 2);
            QCOMPARE(dlg.cboAccountID->currentText(), added);
        } else {
            QCOMPARE(v.entry.lineCount(), 3);
            QCOMPARE(v.lines().value(2).value(1), added);
        }
    });
}

void TstLines::budgetQuestionDecides_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("within the budget: no question") << "300" << false << int(QMessageBox::No) << true;
    QTest::newRow("over the budget, Yes writes") << "300.01" << true << int(QMessageBox::Yes) << true;
    QTest::newRow("over the budget, No keeps the list") << "300.01" << true << int(QMessageBox::No) << false;
}

void TstLines::budgetQuestionDecides()
{
    QFETCH(QString, amount);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, written);
    TestDb t;
    seed(t);
    // A budget of 1000 for salaries, 700 of it used by a saved voucher.
    t.exec("INSERT INTO abudget VALUES (1, 1, 102, 1000)");
    testsupport::addVoucher(t, 1, 9, "JV9", kToday);
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 9, 1, 102, 0, 700, 'May', NULL)");
    Voucher v(t);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        typeLine(dlg, QStringLiteral("Salaries"), QString(), amount);
        gBoxes->answer = QMessageBox::StandardButton(answer);
        clickOk(dlg);
        if (asked) {
            const testsupport::SeenBox box = gBoxes->take();
            QCOMPARE(box.text, QString("Amount exceeds the budget allocated for account head - Salaries"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        }
        QCOMPARE(v.entry.lineCount(), written ? 1 : 0);
        // Refused: the line is still there to change.
        QCOMPARE(dlg.cboAccountID->currentText(), QString(written ? "" : "Salaries"));
    });
    if (written)
        QCOMPARE(v.lines().value(0).value(3), lines::amountText(amount));
}

// A saved voucher opened with Edit: its own saved line is the line being
// committed, not use of the budget besides it.
void TstLines::budgetLeavesTheEditedVoucherOut_data()
{
    QTest::addColumn<QString>("amount");  // typed over the saved 100; none: committed unchanged
    QTest::addColumn<bool>("asked");
    QTest::newRow("unchanged") << QString() << false;
    QTest::newRow("raised to the budget") << "150" << false;
    QTest::newRow("raised a cent past it") << "150.01" << true;
}

void TstLines::budgetLeavesTheEditedVoucherOut()
{
    QFETCH(QString, amount);
    QFETCH(bool, asked);
    TestDb t;
    seed(t);
    // A budget of 150 for salaries; voucher 5 holds a salaries line of 100.
    t.exec("INSERT INTO abudget VALUES (1, 1, 102, 150)");
    testsupport::addVoucher(t, 1, 5, "JV5", kToday);
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 5, 1, 102, 0, 100, 'May', NULL)");
    GStrMasterNewEditFlag = QStringLiteral("E");
    Voucher v(t, /*loadRegister*/ true);
    QCOMPARE(v.reg.TextMatrix(v.reg.Row(), 0), QString("5"));
    v.add("Salaries", "100.00", "0.00", "102");
    v.entry.selectLine(1);
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    const int result = run(dlg, [&] {
        QCOMPARE(dlg.txtAmount->text(), QString("100.00"));
        if (!amount.isEmpty()) {
            dlg.txtAmount->setFocus();
            dlg.txtAmount->selectAll();
            QTest::keyClicks(dlg.txtAmount, amount);
        }
        gBoxes->answer = QMessageBox::No;
        clickOk(dlg);
        if (asked)
            QCOMPARE(gBoxes->take().text, QString("Amount exceeds the budget allocated for account head - Salaries"));
        // Without the question the last line is written and the editor closes.
        QCOMPARE(dlg.isVisible(), asked);
    });
    QCOMPARE(result, int(asked ? QDialog::Rejected : QDialog::Accepted));
}

void TstLines::commitMergesAccountAndControlDepartmentRates()
{
    TestDb t;
    seed(t);
    // Sales is also the control account between department 1 and Asia
    // (currency 3); the voucher is Europe's, so Sales is on its list.
    t.exec("INSERT INTO adepartmentmaster VALUES (1, 3, 'Asia', 3)");
    t.exec("INSERT INTO adepcontrolaccounts VALUES (1, 1, 3, 103)");
    Voucher v(t);
    QVERIFY(pick(v.entry.cbodepartment, "Europe"));
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        GStrExchangeRates = QStringLiteral("1:-1:");
        typeLine(dlg, QStringLiteral("Rent"), QString(), QStringLiteral("10"));
        clickOk(dlg);
        QCOMPARE(GStrExchangeRates, QString("1:-1:"));  // nothing new for a plain account
        typeLine(dlg, QStringLiteral("Sales"), QString(), QStringLiteral("10"), true);
        clickOk(dlg);
        QCOMPARE(v.entry.lineCount(), 2);
        QCOMPARE(GStrExchangeRates, QString("1:3:-1:0.012:"));
    });
}

// First on an empty list turns the editor to editing (the button itself is
// only enabled once a line is in the list, hence the direct call); with no
// line to rewrite, the commit adds the typed line rather than losing it.
void TstLines::editingAnEmptyListAddsTheLine()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        dlg.cmdFirst_Click();
        QVERIFY(GBlnLineEdit && !GBlnLineAdd);
        typeLine(dlg, QStringLiteral("Rent"), QStringLiteral("June"), QStringLiteral("20"));
        clickOk(dlg);
        QCOMPARE(v.lines(), (QList<QStringList>{{"1", "Rent", "June", "20.00", "0.00", "101", "0"}}));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
    });
}

// A database fault during the checks is reported under the commit's name;
// the list stays as it was and the editor stays open with the line typed.
void TstLines::failingCommitIsReportedAndWritesNothing()
{
    TestDb t;
    seed(t);
    Voucher v(t);
    v.add("Rent", "100.00", "0.00", "101");
    const auto before = v.lines();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        t.exec("DROP TABLE abudget");
        typeLine(dlg, QStringLiteral("Salaries"), QString(), QStringLiteral("10"));
        clickOk(dlg);
        const testsupport::SeenBox box = gBoxes->take();
        QVERIFY2(box.text.contains(QLatin1String("cmdOK_Click")), qPrintable(box.text));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Salaries"));
        QCOMPARE(dlg.txtAmount->text(), QString("10.00"));
    });
    QCOMPARE(v.lines(), before);
    QVERIFY(!v.entry.blnDetails);
}

namespace {
// Payroll link PR-7 of department 1: salaries 1500 (500 of it journalled),
// rent 250, sales 300 fully journalled; PR-8 belongs to department 2.
void seedPayroll(const TestDb& t)
{
    t.exec("INSERT INTO papayacclinkheader VALUES (7, 'PR-7', 1, 1), (8, 'PR-8', 2, 1)");
    t.exec("INSERT INTO papayacclinkdetails VALUES (7, 102, 1500), (7, 101, 250), (7, 103, 300), (8, 103, 99)");
    testsupport::addVoucher(t, 1, 9, "JV9", kToday);
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 9, 1, 102, 0, 500, 'June', 7), "
           "(1, 9, 2, 103, 0, 300, 'June', 7)");
}
} // namespace

void TstLines::payrollLineRecordsItsLink()
{
    TestDb t;
    seed(t);
    seedPayroll(t);
    Voucher v(t);
    v.entry.optPayments->click();
    v.entry.journalLines->clear();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        // "All" ticked without a link chosen is no bulk add: the account
        // list is off, so there is no account.
        dlg.ChkAll->click();
        clickOk(dlg);
        QCOMPARE(gBoxes->take().text, QString("Invalid account head or not selected"));
        dlg.ChkAll->click();
        QCOMPARE(v.entry.lineCount(), 0);

        QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        QVERIFY(pick(dlg.cboAccountID, "Salaries"));
        QCOMPARE(dlg.txtAmount->text(), QString("1000.00"));
        clickOk(dlg);
        QCOMPARE(v.lines(), (QList<QStringList>{{"1", "Salaries", "Salaries", "1000.00", "0.00", "102", "7"}}));
    });
}

namespace {
// A payments voucher for the payroll tests: new (raised against PV-31 of
// seedPayment), or voucher 9 of seedPayroll opened with Edit. Its list
// holds the given rows (account head, debit, credit, account id,
// Payrollno), which stand for the voucher's lines whatever is saved.
struct PayrollVoucher {
    PayrollVoucher(const TestDb& t, bool editing, const QList<QStringList>& listed)
    {
        GStrMasterNewEditFlag = editing ? QStringLiteral("E") : QStringLiteral("N");
        v = std::make_unique<Voucher>(t, /*loadRegister*/ editing);
        if (editing && v->reg.TextMatrix(v->reg.Row(), 0) != QLatin1String("9"))
            QTest::qFail("the register is not on voucher 9", __FILE__, __LINE__);
        v->entry.optPayments->click();
        // A new voucher is raised against payment PV-31 (the lines it
        // brings give way to the test's own).
        if (!editing) {
            if (!pick(v->entry.cborefno, "PV-31"))
                QTest::qFail("payment PV-31 is not offered", __FILE__, __LINE__);
        }
        v->entry.journalLines->clear();
        for (const QStringList& r : listed)
            v->add(r[0], r[1], r[2], r[3], r[4]);
    }
    std::unique_ptr<Voucher> v;
};
} // namespace

// The amount a pick of a payroll account offers: what the link still has
// open after the saved vouchers and after the list's own rows. Salaries
// of PR-7: 1500, 500 of it in voucher 9.
void TstLines::payrollPickOffersWhatIsStillOpen_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QList<QStringList>>("listed");
    QTest::addColumn<int>("shown");  // the line shown for editing; 0: adding
    QTest::addColumn<QString>("offered");
    const QStringList bank{"Main bank", "0.00", "600.00", "110", "0"};
    QTest::newRow("new voucher: a listed row of the link counts")
        << false << QList<QStringList>{bank, {"Salaries", "600.00", "0.00", "102", "7"}} << 0 << "400.00";
    QTest::newRow("new voucher: a row without the link does not")
        << false << QList<QStringList>{bank, {"Salaries", "600.00", "0.00", "102", "0"}} << 0 << "1000.00";
    QTest::newRow("new voucher: the line shown does not count against itself")
        << false << QList<QStringList>{{"Salaries", "600.00", "0.00", "102", "7"}, bank} << 1 << "1000.00";
    QTest::newRow("editing: the saved line counts once")
        << true << QList<QStringList>{bank, {"Salaries", "500.00", "0.00", "102", "7"}} << 0 << "1000.00";
    QTest::newRow("editing: the list's amount counts, not the saved one")
        << true << QList<QStringList>{bank, {"Salaries", "200.00", "0.00", "102", "7"}} << 0 << "1300.00";
    QTest::newRow("editing: a saved line taken off the list is open again")
        << true << QList<QStringList>{bank} << 0 << "1500.00";
}

void TstLines::payrollPickOffersWhatIsStillOpen()
{
    QFETCH(bool, editing);
    QFETCH(QList<QStringList>, listed);
    QFETCH(int, shown);
    QFETCH(QString, offered);
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    PayrollVoucher pv(t, editing, listed);
    Voucher& v = *pv.v;
    GBlnLineAdd = shown == 0;
    GBlnLineEdit = shown > 0;
    if (shown > 0)
        v.entry.selectLine(shown);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    if (shown == 0)
        dlg.ClearText();
    run(dlg, [&] {
        if (shown == 0)
            QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        QCOMPARE(dlg.cbopayrollno->currentText(), QString("PR-7"));
        QVERIFY(pick(dlg.cboAccountID, "Rent"));
        QCOMPARE(dlg.txtAmount->text(), QString("250.00"));
        QVERIFY(pick(dlg.cboAccountID, "Salaries"));
        QCOMPARE(dlg.txtAmount->text(), offered);
    });
}

// "All" adds a debit row for every account of the link that the list does
// not hold and that has an amount open, numbered on from the list, and
// closes. PR-7: rent 250, salaries 1500 and sales 300; voucher 9 holds
// salaries 500 and sales 300.
void TstLines::payrollAllAddsWhatIsStillOpen_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QList<QStringList>>("listed");
    QTest::addColumn<QList<QStringList>>("added");
    const QStringList bank{"Main bank", "0.00", "1250.00", "110", "0"};
    QTest::newRow("new voucher: the open amounts, none used up")
        << false << QList<QStringList>{bank}
        << QList<QStringList>{{"2", "Rent", "Rent", "250.00", "0.00", "101", "7"},
                              {"3", "Salaries", "Salaries", "1000.00", "0.00", "102", "7"}};
    QTest::newRow("an account the list holds is left out")
        << false << QList<QStringList>{bank, {"Rent", "250.00", "0.00", "101", "7"}}
        << QList<QStringList>{{"3", "Salaries", "Salaries", "1000.00", "0.00", "102", "7"}};
    QTest::newRow("also when its row has no link")
        << false << QList<QStringList>{bank, {"Salaries", "100.00", "0.00", "102", "0"}}
        << QList<QStringList>{{"3", "Rent", "Rent", "250.00", "0.00", "101", "7"}};
    QTest::newRow("editing: the voucher's lines taken off the list are open again")
        << true << QList<QStringList>{bank}
        << QList<QStringList>{{"2", "Rent", "Rent", "250.00", "0.00", "101", "7"},
                              {"3", "Salaries", "Salaries", "1500.00", "0.00", "102", "7"},
                              {"4", "Sales", "Sales", "300.00", "0.00", "103", "7"}};
    QTest::newRow("editing: the voucher's listed lines are left out")
        << true
        << QList<QStringList>{bank, {"Salaries", "500.00", "0.00", "102", "7"}, {"Sales", "300.00", "0.00", "103", "7"}}
        << QList<QStringList>{{"4", "Rent", "Rent", "250.00", "0.00", "101", "7"}};
}

void TstLines::payrollAllAddsWhatIsStillOpen()
{
    QFETCH(bool, editing);
    QFETCH(QList<QStringList>, listed);
    QFETCH(QList<QStringList>, added);
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    PayrollVoucher pv(t, editing, listed);
    Voucher& v = *pv.v;
    const QList<QStringList> before = v.lines();
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    const int result = run(dlg, [&] {
        QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        dlg.ChkAll->click();
        QVERIFY(dlg.optDebit->isChecked());
        clickOk(dlg);
        QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(v.lines(), before + added);
    for (int i = int(before.size()); i < v.entry.lineCount(); ++i)
        QCOMPARE(v.entry.journalLines->index(i, 0).data(frmJournalDetails::LineTagRole).toString(),
                 QString("Add"));
    QCOMPARE(v.entry.selectedLine(), v.entry.lineCount());
    // New rows: closing the voucher unsaved must ask.
    QVERIFY(v.entry.blnDetails);
}

// "All" a second time finds every account of the link listed or used up:
// it adds nothing, says so and leaves the editor open.
void TstLines::payrollAllTwiceAddsNothingMore()
{
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    PayrollVoucher pv(t, false, {{"Main bank", "0.00", "1250.00", "110", "0"}});
    Voucher& v = *pv.v;
    auto all = [&](frmJournalDetails& dlg) {
        QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        dlg.ChkAll->click();
        clickOk(dlg);
    };
    {
        frmJournalDetails dlg(v.entry.lineEditorInput());
        dlg.ClearText();
        QCOMPARE(run(dlg, [&] { all(dlg); }), int(QDialog::Accepted));
    }
    const QList<QStringList> once = v.lines();
    QCOMPARE(once.size(), 3);
    v.entry.blnDetails = false;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        all(dlg);
        QCOMPARE(gBoxes->take().text, QString("No line to add: every account of payroll link PR-7 is in the "
                                              "list already or has no amount left open."));
        QVERIFY(dlg.isVisible());
        QCOMPARE(v.lines(), once);
        dlg.ChkAll->click();
        QVERIFY(dlg.cboAccountID->isEnabled());
        QCOMPARE(dlg.cboAccountID->currentText(), QString());
    });
    QCOMPARE(v.lines(), once);
    QVERIFY(!v.entry.blnDetails);
}

// "All" adds lines: it is offered while adding, not on a line shown for
// editing, and stepping onto a line takes its tick away.
void TstLines::payrollAllOnlyWhileAdding()
{
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    const QList<QStringList> listed{{"Rent", "250.00", "0.00", "101", "7"},
                                    {"Salaries", "1000.00", "0.00", "102", "7"}};
    {
        PayrollVoucher pv(t, false, listed);
        pv.v->entry.selectLine(2);
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        frmJournalDetails dlg(pv.v->entry.lineEditorInput());
        run(dlg, [&] {
            QCOMPARE(dlg.cbopayrollno->currentText(), QString("PR-7"));
            QVERIFY(!dlg.ChkAll->isEnabled());
            QVERIFY(!dlg.ChkAll->isChecked());
        });
    }
    PayrollVoucher pv(t, false, listed);
    Voucher& v = *pv.v;
    GBlnLineAdd = true;
    GBlnLineEdit = false;
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        QVERIFY(dlg.ChkAll->isEnabled());
        // A line added first opens the way to the other lines.
        typeLine(dlg, QStringLiteral("O'Brien fees"), QString(), QStringLiteral("5"));
        clickOk(dlg);
        QCOMPARE(v.entry.lineCount(), 3);
        QVERIFY(dlg.ChkAll->isEnabled());
        QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
        dlg.ChkAll->click();
        QVERIFY(!dlg.cboAccountID->isEnabled());
        dlg.cmdFirst->click();
        QVERIFY(GBlnLineEdit && !GBlnLineAdd);
        QVERIFY(!dlg.ChkAll->isChecked());
        QVERIFY(!dlg.ChkAll->isEnabled());
        for (QWidget* w : {static_cast<QWidget*>(dlg.cboAccountID), static_cast<QWidget*>(dlg.txtAmount),
                           static_cast<QWidget*>(dlg.txtDescription)})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // OK commits the line shown, and moves on to the next.
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Rent"));
        clickOk(dlg);
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
    });
    QCOMPARE(v.lines().size(), 3);
}

// The payroll box follows the line shown: a line with a link shows that
// link, locked, and its accounts; a line without one shows none and the
// full account list, and OK writes no link on it. Rent and Salaries are
// both accounts of PR-7; only Salaries' line was taken from it.
void TstLines::payrollBoxFollowsTheLineShown_data()
{
    QTest::addColumn<int>("opened");  // the line shown on opening; 0: adding, a line added on PR-7
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("link");
    QTest::newRow("a line added on PR-7, First onto a line of its account without it")
        << 0 << "cmdFirst" << 1 << "";
    QTest::newRow("the payroll line, Previous onto a line without a link") << 2 << "cmdPrevious" << 1 << "";
    QTest::newRow("a line without a link, Next onto the payroll line") << 1 << "cmdNext" << 2 << "PR-7";
    QTest::newRow("the payroll line, Last onto an account off the link") << 2 << "cmdLast" << 3 << "";
}

void TstLines::payrollBoxFollowsTheLineShown()
{
    QFETCH(int, opened);
    QFETCH(QString, step);
    QFETCH(int, shown);
    QFETCH(QString, link);
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    PayrollVoucher pv(t, false,
                      {{"Rent", "250.00", "0.00", "101", "0"},
                       {"Salaries", "1000.00", "0.00", "102", "7"},
                       {"O'Brien fees", "0.00", "1250.00", "105", "0"}});
    Voucher& v = *pv.v;
    const QList<QStringList> before = v.lines();
    QList<QStringList> after = before;
    GBlnLineAdd = opened == 0;
    GBlnLineEdit = opened > 0;
    if (opened > 0)
        v.entry.selectLine(opened);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    if (opened == 0)
        dlg.ClearText();
    run(dlg, [&] {
        // Adding, the steps come with the first line added; the link
        // chosen for it stays chosen.
        if (opened == 0) {
            QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
            typeLine(dlg, QStringLiteral("Sales"), QString(), QStringLiteral("5"));
            clickOk(dlg);
            after << QStringList{"4", "Sales", "Sales", "5.00", "0.00", "103", "7"};
            QCOMPARE(v.lines(), after);
            QCOMPARE(dlg.cbopayrollno->currentText(), QString("PR-7"));
        }
        QTest::mouseClick(dlg.findChild<QPushButton*>(step), Qt::LeftButton);
        QCOMPARE(dlg.txtSlNo->text(), QString::number(shown));
        QCOMPARE(dlg.cbopayrollno->currentText(), link);
        QVERIFY(!dlg.cbopayrollno->isEnabled());
        QVERIFY(!dlg.ChkAll->isEnabled());
        // The link's accounts, or the full list; the line's own account
        // and amount, not the link's offer; a payroll line is a debit.
        QCOMPARE(dlg.cboAccountID->count(), link.isEmpty() ? 4 : 3);
        QCOMPARE(dlg.cboAccountID->currentText(), before[shown - 1][1]);
        QCOMPARE(dlg.txtAmount->text(), before[shown - 1][shown == 3 ? 4 : 3]);
        QCOMPARE(dlg.fraJournalType->isEnabled(), link.isEmpty());
        // OK writes the line back as it was: its own link or none.
        clickOk(dlg);
    });
    QCOMPARE(v.lines(), after);
}

void TstLines::ninthLineKeepsTheColumnWidths_data()
{
    QTest::addColumn<bool>("payrollAll");
    QTest::newRow("a line committed") << false;
    QTest::newRow("payroll All") << true;
}

// The editor's rows take the list past 8: the serial, account and amount
// columns keep their widths (the description alone gives way).
void TstLines::ninthLineKeepsTheColumnWidths()
{
    QFETCH(bool, payrollAll);
    TestDb t;
    seed(t);
    seedPayroll(t);
    Voucher v(t);
    if (payrollAll) {
        v.entry.optPayments->click();
        v.entry.journalLines->clear();
    }
    for (int i = 1; i <= 8; ++i)
        v.add(QStringLiteral("Old line %1").arg(i), "0.00", "10.00", "110");
    QTreeView* list = v.entry.lvwJournal;
    const auto widths = [&] {
        return QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(3), list->columnWidth(4)};
    };
    const QList<int> before = widths();
    QCOMPARE(before, (QList<int>{Twips(800), Twips(3000), Twips(1700), Twips(1700)}));
    frmJournalDetails dlg(v.entry.lineEditorInput());
    dlg.ClearText();
    run(dlg, [&] {
        if (payrollAll) {
            QVERIFY(pick(dlg.cbopayrollno, "PR-7"));
            dlg.ChkAll->click();
        } else {
            typeLine(dlg, QStringLiteral("Salaries"), QString(), QStringLiteral("80.00"));
        }
        clickOk(dlg);
    });
    QVERIFY(v.entry.lineCount() > 8);
    QCOMPARE(widths(), before);
}

// A line whose payroll link the box does not offer (another department's
// link, or one whose header is no longer on file) keeps it: the box shows
// it as text, locked, with the full account list, and OK writes the line
// back with its own link. Opened on the line, or stepped onto it from a
// line of PR-7; either way OK moves on to a line without a link, where the
// box shows nothing.
void TstLines::payrollLinkOffTheListIsKept_data()
{
    QTest::addColumn<bool>("stepped");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    for (bool stepped : {false, true}) {
        const char* how = stepped ? "stepped onto" : "opened on";
        QTest::addRow("%s, another department's link", how) << stepped << "8" << "PR-8";
        QTest::addRow("%s, a link whose header is gone", how) << stepped << "5" << "5 (no longer on file)";
    }
}

void TstLines::payrollLinkOffTheListIsKept()
{
    QFETCH(bool, stepped);
    QFETCH(QString, link);
    QFETCH(QString, shown);
    TestDb t;
    seed(t);
    seedPayroll(t);
    seedPayment(t);
    PayrollVoucher pv(t, false,
                      {{"Salaries", "1000.00", "0.00", "102", "7"},
                       {"Sales", "300.00", "0.00", "103", link},
                       {"Rent", "0.00", "1300.00", "101", "0"}});
    Voucher& v = *pv.v;
    const QList<QStringList> before = v.lines();
    GBlnLineAdd = false;
    GBlnLineEdit = true;
    v.entry.selectLine(stepped ? 1 : 2);
    frmJournalDetails dlg(v.entry.lineEditorInput());
    run(dlg, [&] {
        if (stepped) {
            QCOMPARE(dlg.cbopayrollno->currentText(), QString("PR-7"));
            dlg.cmdNext->click();
        }
        QCOMPARE(dlg.txtSlNo->text(), QString("2"));
        QCOMPARE(dlg.cbopayrollno->currentIndex(), -1);
        QCOMPARE(dlg.cbopayrollno->currentText(), shown);
        QVERIFY(!dlg.cbopayrollno->isEnabled());
        QVERIFY(!dlg.ChkAll->isEnabled());
        // No link of the department chosen: the full list, the line's own
        // account and amount; a payroll line is a debit.
        QCOMPARE(dlg.cboAccountID->count(), 4);
        QCOMPARE(dlg.cboAccountID->currentText(), QString("Sales"));
        QVERIFY(dlg.cboAccountID->currentIndex() >= 0);
        QCOMPARE(dlg.txtAmount->text(), QString("300.00"));
        QVERIFY(dlg.optDebit->isChecked());
        QVERIFY(!dlg.fraJournalType->isEnabled());
        clickOk(dlg);
        QCOMPARE(v.lines(), before);
        // On to the line without a link: the text does not stay.
        QCOMPARE(dlg.txtSlNo->text(), QString("3"));
        QCOMPARE(dlg.cbopayrollno->currentText(), QString());
        QVERIFY(dlg.fraJournalType->isEnabled());
    });
    QCOMPARE(v.lines(), before);
}

void TstLines::screenshots()
{
    const QString dir = qEnvironmentVariable("JOURNAL_SHOTS");
    if (dir.isEmpty())
        QSKIP("set JOURNAL_SHOTS to save the editor's pictures");
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    TestDb t;
    seed(t);
    for (bool payments : {true, false}) {
        Voucher v(t);
        v.entry.strcurrencyname = QStringLiteral("$");
        if (payments)
            v.entry.optPayments->click();
        v.add("Rent", "100.00", "0.00", "101");
        v.add("Sales", "0.00", "60.00", "103");
        frmJournalDetails dlg(v.entry.lineEditorInput());
        dlg.ClearText();
        run(dlg, [&] {
            QVERIFY(pick(dlg.cboAccountID, "Salaries"));
            dlg.txtAmount->setText(QStringLiteral("1250.00"));
            const QString file = payments ? QStringLiteral("/tmp/shots/frmJournalDetails-payroll.png")
                                          : QStringLiteral("/tmp/shots/frmJournalDetails.png");
            QVERIFY(dlg.grab().save(file));
        });
    }
    // Adding on a voucher with a debit balance, and editing a credit line.
    for (bool editing : {false, true}) {
        Voucher v(t);
        v.entry.strcurrencyname = QStringLiteral("$");
        v.add("Rent", "2500.50", "0.00", "101");
        v.add("Sales", "0.00", "1250.00", "103");
        v.entry.selectLine(2);
        GBlnLineAdd = !editing;
        GBlnLineEdit = editing;
        frmJournalDetails dlg(v.entry.lineEditorInput());
        if (!editing)
            dlg.ClearText();
        run(dlg, [&] {
            if (!editing) {
                QVERIFY(pick(dlg.cboAccountID, "Salaries"));
                dlg.txtAmount->setText(QStringLiteral("1250.50"));
            } else {
                QVERIFY(dlg.optCredit->isChecked());
            }
            QVERIFY(dlg.grab().save(editing ? QStringLiteral("/tmp/shots/lines-editing-credit.png")
                                            : QStringLiteral("/tmp/shots/lines-adding.png")));
        });
    }
    // A control line shown after a pick: no account chosen.
    {
        Voucher v(t);
        v.entry.strcurrencyname = QStringLiteral("$");
        v.add("Rent", "100.00", "0.00", "101");
        v.add("Europe control", "0.00", "100.00", "120");
        v.entry.selectLine(1);
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        frmJournalDetails dlg(v.entry.lineEditorInput());
        run(dlg, [&] {
            QVERIFY(pick(dlg.cboAccountID, "Salaries"));
            dlg.cmdNext->click();
            QVERIFY(dlg.grab().save(QStringLiteral("/tmp/shots/lines-control-line.png")));
        });
    }
    // A payroll line opened for editing: "All" is not offered.
    {
        seedPayroll(t);
        seedPayment(t);
        PayrollVoucher pv(t, false, {{"Salaries", "1000.00", "0.00", "102", "7"}});
        pv.v->entry.strcurrencyname = QStringLiteral("$");
        pv.v->entry.selectLine(1);
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        frmJournalDetails dlg(pv.v->entry.lineEditorInput());
        run(dlg, [&] { QVERIFY(dlg.grab().save(QStringLiteral("/tmp/shots/lines-payroll-editing.png"))); });
    }
    // Stepping from the payroll line onto a line without a link: no link
    // shown, the full account list.
    {
        PayrollVoucher pv(t, false,
                          {{"Salaries", "1000.00", "0.00", "102", "7"}, {"Rent", "250.00", "0.00", "101", "0"}});
        pv.v->entry.strcurrencyname = QStringLiteral("$");
        pv.v->entry.selectLine(1);
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        frmJournalDetails dlg(pv.v->entry.lineEditorInput());
        run(dlg, [&] {
            dlg.cmdNext->click();
            QVERIFY(dlg.grab().save(QStringLiteral("/tmp/shots/lines-payroll-then-unlinked.png")));
        });
    }
    // A line holding another department's link: the link shown as text,
    // locked, with the full account list.
    {
        PayrollVoucher pv(t, false, {{"Sales", "300.00", "0.00", "103", "8"}});
        pv.v->entry.strcurrencyname = QStringLiteral("$");
        pv.v->entry.selectLine(1);
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        frmJournalDetails dlg(pv.v->entry.lineEditorInput());
        run(dlg, [&] { QVERIFY(dlg.grab().save(QStringLiteral("/tmp/shots/lines-payroll-other-link.png"))); });
    }
}

QTEST_MAIN(TstLines)
#include "tst_lines.moc"
