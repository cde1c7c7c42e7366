// The register: its listing, colours, headers, buttons by rights and row,
// the row refresh after a save, and how errors are reported without
// leaving the window dead.
#include "Modal.h"
#include "OwnPgServer.h"
#include "Login.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "entry/frmJournal.h"
#include "host/FaultDetails.h"
#include "register/FrmMaster.h"

#include <kv7jr208/clsJournal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSqlQuery>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
const QDate kToday(2026, 6, 15);

void login(int user = 1, int department = 0)
{
    testsupport::logIn({.user = user, .department = department, .processDate = kToday});
}

struct Register {
    explicit Register(const TestDb& t)
    {
        frm.adocon = t.db;
        frm.load();
    }
    FrmMaster frm;
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < frm.Rows(); ++r)
            out << frm.TextMatrix(r, c);
        return out;
    }
    int rowOf(const QString& number) const
    {
        for (int r = 1; r < frm.Rows(); ++r)
            if (frm.TextMatrix(r, 1) == number)
                return r;
        return -1;
    }
};
} // namespace

class TstRegister : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }
    void listsTheWindowOfTheYearOldestFirst();
    void departmentLimitsTheList();
    void emptyWindowKeepsOneBlankRowAndDisablesCommands();
    void coloursFollowTheStatus();
    void selectionKeepsTheStatusColour();
    void buttonsFollowRightsAndRow_data();
    void buttonsFollowRightsAndRow();
    void userWithoutRightsRowGetsNoRights();
    void frozenVoucherCannotBeDeleted_data();
    void frozenVoucherCannotBeDeleted();
    void frozenPostedVoucherKeepsItsPosting_data();
    void frozenPostedVoucherKeepsItsPosting();
    void gridDateTextsReadBack_data();
    void gridDateTextsReadBack();
    void missingSettingsIsReportedAndListStaysEmpty();
    void gridWorksAgainAfterAFailedFill();
    void refreshAfterSaveFillsAppendsOrRewrites();
    void errorReportsAreLoggedAndCut();
    void reporterSurvivesAMissingFaultLog();
    void showWithoutConnectionReportsAndReturns();
    void tabGoesThroughTheBrowseFrameThenGridThenButtons();
    void onlyCloseClosesTheRegister();
    void lostConnectionIsReportedOncePerAction();
};

void TstRegister::listsTheWindowOfTheYearOldestFirst()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // 30 days before 15 June is 16 May: that day is in, the day before out.
    testsupport::addVoucher(t, 1, 3, "JV3", kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", QDate(2026, 5, 16));
    testsupport::addVoucher(t, 1, 2, "JV2", QDate(2026, 5, 15));
    testsupport::addVoucher(t, 1, 4, "JV4", kToday, 1, /*year*/ 2);
    testsupport::addVoucher(t, 2, 5, "JV5", kToday);
    Register reg(t);
    QCOMPARE(reg.column(1), QStringList({"JV1", "JV3"}));
    QCOMPARE(reg.frm.Cols(), 6);
    QCOMPARE(reg.frm.TextMatrix(1, 2), QLocale().toString(QDate(2026, 5, 16), QLocale::ShortFormat));
    QCOMPARE(reg.frm.TextMatrix(0, 1), QString("JournalNo"));
    QCOMPARE(reg.frm.TextMatrix(0, 5), QString("Confirmed"));
    QVERIFY(reg.frm.GrdMaster->isColumnHidden(0));
    QCOMPARE(reg.frm.ColWidth(3) > 0, true);
    // The newest voucher is selected; the sort and search lists hold the headers.
    QCOMPARE(reg.frm.Row(), 2);
    QCOMPARE(reg.frm.cboSearch->count(), 5);
    QCOMPARE(reg.frm.cboColNames->itemData(1).toInt(), 2);
    QCOMPARE(reg.frm.windowTitle(), QString("Journal"));
}

void TstRegister::departmentLimitsTheList()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "HO1", kToday, 1);
    testsupport::addVoucher(t, 1, 2, "EU1", kToday, 2);
    {
        Register all(t);
        QCOMPARE(all.column(1), QStringList({"HO1", "EU1"}));
    }
    GIntDepartmentID = 2;
    Register eu(t);
    QCOMPARE(eu.column(1), QStringList({"EU1"}));
}

void TstRegister::emptyWindowKeepsOneBlankRowAndDisablesCommands()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    Register reg(t);
    QCOMPARE(reg.frm.Rows(), 2);
    QCOMPARE(reg.frm.Cols(), 6);
    QVERIFY(reg.frm.TextMatrix(1, 0).isEmpty());
    QVERIFY(reg.frm.cmdNew->isEnabled());
    for (QPushButton* b : {reg.frm.CmdEdit, reg.frm.CmdDelete, reg.frm.cmdUpdate, reg.frm.cmdpreview,
                           reg.frm.cmdDuplicate})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // A double click on the blank row does nothing (Edit is off).
    QTest::mouseDClick(reg.frm.GrdMaster->viewport(), Qt::LeftButton);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TstRegister::coloursFollowTheStatus()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "PLAIN", kToday);
    testsupport::addVoucher(t, 1, 2, "CANC", kToday, 1, 1, /*cancelled*/ 1, 0);
    testsupport::addVoucher(t, 1, 3, "POST", kToday, 1, 1, 0, /*posted*/ 1);
    testsupport::addVoucher(t, 1, 4, "BOTH", kToday, 1, 1, 1, 1, /*confirmed*/ 1);
    Register reg(t);
    GridModel* g = reg.frm.gridModel();
    QCOMPARE(g->textColor(reg.rowOf("PLAIN") - 1, 1), QColor());
    QCOMPARE(g->textColor(reg.rowOf("CANC") - 1, 1), QColor(255, 0, 0));
    QCOMPARE(g->textColor(reg.rowOf("POST") - 1, 5), QColor(0, 128, 0));
    QCOMPARE(g->textColor(reg.rowOf("BOTH") - 1, 0), QColor(0, 128, 0));
    QCOMPARE(reg.frm.TextMatrix(reg.rowOf("BOTH"), 3), QString("Yes"));
    QCOMPARE(reg.frm.TextMatrix(reg.rowOf("BOTH"), 5), QString("Yes"));
    QCOMPARE(reg.frm.TextMatrix(reg.rowOf("PLAIN"), 4), QString("No"));
}

void TstRegister::selectionKeepsTheStatusColour()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "PLAIN", kToday);
    testsupport::addVoucher(t, 1, 2, "CANC", kToday, 1, 1, 1, 0);
    Register reg(t);
    reg.frm.setRow(reg.rowOf("CANC"));
    QCOMPARE(reg.frm.selectedTextColor(), QColor(255, 0, 0));
    reg.frm.setRow(reg.rowOf("PLAIN"));
    QCOMPARE(reg.frm.selectedTextColor(),
             QApplication::palette(reg.frm.GrdMaster).color(QPalette::Active, QPalette::HighlightedText));
    reg.frm.GrdMaster->selectAll();
    QCOMPARE(reg.frm.selectedTextColor(), QColor(0, 255, 255));
}

void TstRegister::buttonsFollowRightsAndRow_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<int>("posted");
    QTest::addColumn<QString>("enabled");  // letters: N E D U P
    QTest::newRow("all rights, open voucher") << "NEDUP" << 0 << 0 << "NEDP";
    QTest::newRow("all rights, posted voucher") << "NEDUP" << 0 << 1 << "NEDUP";
    QTest::newRow("NEDP, posted: no cancel posting") << "NEDP" << 0 << 1 << "NEDP";
    // Delete always needs the D right, posted or not.
    QTest::newRow("NE, posted: no delete") << "NE" << 0 << 1 << "NE";
    QTest::newRow("NE, open voucher") << "NE" << 0 << 0 << "NE";
    QTest::newRow("cancelled: no delete, no cancel posting") << "NEDUP" << 1 << 1 << "NEP";
    QTest::newRow("lower-case letters are no rights") << "nedup" << 0 << 0 << "";
    // Duplicate makes a new voucher: without "N" it is off, as New is.
    QTest::newRow("EDUP, open voucher: no new, no duplicate") << "EDUP" << 0 << 0 << "EDP";
    QTest::newRow("EDUP, cancelled voucher") << "EDUP" << 1 << 0 << "EP";
}

void TstRegister::buttonsFollowRightsAndRow()
{
    QFETCH(QString, rights);
    QFETCH(int, cancelled);
    QFETCH(int, posted);
    QFETCH(QString, enabled);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("UPDATE auserrights SET FunctionRights = ?", {rights});
    testsupport::addVoucher(t, 1, 1, "JV1", kToday, 1, 1, cancelled, posted);
    Register reg(t);
    QCOMPARE(reg.frm.cmdNew->isEnabled(), enabled.contains('N'));
    QCOMPARE(reg.frm.CmdEdit->isEnabled(), enabled.contains('E'));
    QCOMPARE(reg.frm.CmdDelete->isEnabled(), enabled.contains('D'));
    QCOMPARE(reg.frm.cmdUpdate->isEnabled(), enabled.contains('U'));
    QCOMPARE(reg.frm.cmdpreview->isEnabled(), enabled.contains('P'));
    QCOMPARE(reg.frm.cmdDuplicate->isEnabled(), enabled.contains('N'));
    QVERIFY(reg.frm.CmdClose->isEnabled());
}

void TstRegister::userWithoutRightsRowGetsNoRights()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("DELETE FROM auserrights");
    testsupport::addVoucher(t, 1, 1, "JV1", kToday, 1, 1, 0, 1);
    // Rights of an earlier run of the component in the same process.
    GStrUserRights = "NEDUP";
    Register reg(t);
    QCOMPARE(reg.frm.Row(), 1);
    QVERIFY(GStrUserRights.isEmpty());
    for (QPushButton* b : {reg.frm.cmdNew, reg.frm.CmdEdit, reg.frm.CmdDelete, reg.frm.cmdUpdate, reg.frm.cmdpreview})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // A click on the row changes nothing.
    reg.frm.EnableOrDisableButtons();
    for (QPushButton* b : {reg.frm.CmdEdit, reg.frm.CmdDelete, reg.frm.cmdUpdate, reg.frm.cmdpreview})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
}

void TstRegister::frozenVoucherCannotBeDeleted_data()
{
    // The grid shows the locale's short date; some locales write two-digit
    // years, which must not read back as a date in the 1900s.
    QTest::addColumn<QString>("locale");
    QTest::newRow("default locale") << QString();
    QTest::newRow("en_US, two-digit year") << "en_US";
    QTest::newRow("de_DE, two-digit year") << "de_DE";
    QTest::newRow("en_GB, four-digit year") << "en_GB";
}

void TstRegister::frozenVoucherCannotBeDeleted()
{
    QFETCH(QString, locale);
    const QLocale previous;
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-5)});
    testsupport::addVoucher(t, 1, 1, "ONFREEZE", kToday.addDays(-5));
    testsupport::addVoucher(t, 1, 2, "AFTER", kToday.addDays(-4));
    GStrUserRights = "NEDUP";
    Register reg(t);
    QVERIFY(IsFrozen(kToday.addDays(-5)));
    QVERIFY(!IsFrozen(kToday.addDays(-4)));
    reg.frm.setRow(reg.rowOf("ONFREEZE"));
    QVERIFY(!reg.frm.CmdDelete->isEnabled());
    reg.frm.setRow(reg.rowOf("AFTER"));
    QVERIFY(reg.frm.CmdDelete->isEnabled());
}

void TstRegister::frozenPostedVoucherKeepsItsPosting_data()
{
    QTest::addColumn<int>("daysAfterFreeze");
    QTest::addColumn<bool>("cancelPosting");
    QTest::newRow("before the freeze date") << -1 << false;
    QTest::newRow("on the freeze date") << 0 << false;
    QTest::newRow("the day after") << 1 << true;
}

// Withdrawing a posting changes the period the voucher is dated in: a
// frozen one keeps it.
void TstRegister::frozenPostedVoucherKeepsItsPosting()
{
    QFETCH(int, daysAfterFreeze);
    QFETCH(bool, cancelPosting);
    const QDate freeze = kToday.addDays(-5);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {freeze});
    testsupport::addVoucher(t, 1, 1, "OPEN", kToday);
    testsupport::addVoucher(t, 1, 2, "POSTED", freeze.addDays(daysAfterFreeze), 1, 1, 0, /*posted*/ 1);
    Register reg(t);
    reg.frm.setRow(reg.rowOf("POSTED"));
    QCOMPARE(reg.frm.cmdUpdate->isEnabled(), cancelPosting);
    QVERIFY(reg.frm.CmdEdit->isEnabled());
    if (qEnvironmentVariableIsSet("JOURNAL_SHOTS") && daysAfterFreeze == 0) {
        QDir().mkpath("/tmp/shots");
        reg.frm.show();
        QVERIFY(reg.frm.grab().save("/tmp/shots/register-frozen-posted.png"));
        reg.frm.hide();
    }
    // Without a freeze date nothing is frozen.
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = NULL");
    reg.frm.setRow(reg.rowOf("OPEN"));
    reg.frm.setRow(reg.rowOf("POSTED"));
    QVERIFY(reg.frm.cmdUpdate->isEnabled());
}

void TstRegister::gridDateTextsReadBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    for (const char* name : {"C", "en_US", "de_DE", "en_GB", "fr_FR"}) {
        QTest::addRow("%s, this year", name) << QString(name) << kToday;
        QTest::addRow("%s, last century's end", name) << QString(name) << QDate(1999, 12, 31);
        QTest::addRow("%s, leap day", name) << QString(name) << QDate(2024, 2, 29);
        QTest::addRow("%s, years ahead", name) << QString(name) << QDate(2070, 1, 2);
    }
}

void TstRegister::gridDateTextsReadBack()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    QCOMPARE(GridTextDate(QLocale().toString(date, QLocale::ShortFormat)), date);
    QCOMPARE(GridTextDate(date.toString(Qt::ISODate)), date);
    QVERIFY(!GridTextDate("").isValid());
    QVERIFY(!GridTextDate("not a date").isValid());
}

void TstRegister::missingSettingsIsReportedAndListStaysEmpty()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("DELETE FROM asettings");
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    testsupport::BoxAnswerer answer(QMessageBox::Ok);
    Register reg(t);
    QCOMPARE(answer.boxes().size(), 1);
    const auto box = answer.boxes().first();
    QCOMPARE(box.text, QString("Data missing in ASETTINGS"));
    QCOMPARE(box.title, QString("Journal test"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.objectName, QString("msgbox"));
    QCOMPARE(reg.frm.gridModel()->rowCount(), 0);
    QVERIFY(reg.frm.cmdNew->isEnabled());  // as the rights left it
}

void TstRegister::gridWorksAgainAfterAFailedFill()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    testsupport::addVoucher(t, 1, 2, "JV2", kToday);
    Register reg(t);
    {
        testsupport::BoxAnswerer answer(QMessageBox::Ok);
        reg.frm.GridPopulate("SELECT no_such_column FROM JournalTransHeader", {}, "JournalTransHeader");
        QCOMPARE(answer.boxes().size(), 1);
        QVERIFY(answer.boxes().first().text.contains("GridPopulate"));
    }
    QVERIFY(!reg.frm.blnGridLoading);
    // The grid still answers its events, and a later fill works.
    const QString sqlText = reg.frm.GStrMasterSql;
    const BoundQuery q = registerListQuery(1, 1, 0, kToday.addDays(-30));
    reg.frm.GridPopulate(q.sql, q.binds, "JournalTransHeader");
    QCOMPARE(reg.column(1), QStringList({"JV1", "JV2"}));
    reg.frm.setRow(1);
    QVERIFY(reg.frm.CmdEdit->isEnabled());
    Q_UNUSED(sqlText);
}

void TstRegister::refreshAfterSaveFillsAppendsOrRewrites()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    Register reg(t);
    QCOMPARE(reg.frm.Rows(), 2);
    // The first voucher fills the blank row instead of adding one.
    testsupport::addVoucher(t, 1, 7, "JV7", kToday);
    GStrMasterNewEditFlag = "N";
    UpdateEditedRow("JournalTransID", 7);
    QCOMPARE(reg.frm.Rows(), 2);
    QCOMPARE(reg.frm.TextMatrix(1, 0), QString("7"));
    QCOMPARE(reg.frm.TextMatrix(1, 1), QString("JV7"));
    // The next is appended and selected.
    testsupport::addVoucher(t, 1, 8, "JV8", kToday);
    UpdateEditedRow("JournalTransID", 8);
    QCOMPARE(reg.column(1), QStringList({"JV7", "JV8"}));
    QCOMPARE(reg.frm.Row(), 2);
    // An edit rewrites the current row but its id.
    t.exec("UPDATE JournalTransHeader SET Posted = 1, JournalNo = 'JV8B' WHERE JournalTransID = 8");
    GStrMasterNewEditFlag = "E";
    UpdateEditedRow("JournalTransID", 8);
    QCOMPARE(reg.frm.TextMatrix(2, 1), QString("JV8B"));
    QCOMPARE(reg.frm.TextMatrix(2, 4), QString("Yes"));
    QCOMPARE(reg.frm.TextMatrix(2, 0), QString("8"));
    // A voucher outside the register's list changes nothing.
    testsupport::addVoucher(t, 1, 9, "OLD", kToday.addYears(-1));
    GStrMasterNewEditFlag = "N";
    UpdateEditedRow("JournalTransID", 9);
    QCOMPARE(reg.frm.Rows(), 3);
}

void TstRegister::errorReportsAreLoggedAndCut()
{
    QCOMPARE(ReportedErrorNumber(-2147217900), qint64(17900));
    QCOMPARE(ReportedErrorNumber(1234517900), qint64(17900));
    QCOMPARE(ReportedErrorNumber(5), qint64(5));
    QCOMPARE(ReportedErrorNumber(-5), qint64(-5));

    TestDb t;
    testsupport::seedCompany(t, kToday);
    Register reg(t);
    GStrMasterNewEditFlag = "E";
    testsupport::BoxAnswerer answer(QMessageBox::Ok);
    const bool ran = Trap("frmJournal", "cmdOk_Click ", [] {
        throw JournalError(-2147217900, "kv7jr208.Database", "It went wrong");
    });
    QVERIFY(!ran);
    QCOMPARE(answer.boxes().size(), 1);
    QCOMPARE(answer.boxes().first().text, FaultDetails::messageText("cmdOk_Click ", 17900, "It went wrong"));
    QCOMPARE(answer.boxes().first().icon, QMessageBox::Critical);
    QSqlQuery q = sql::run(t.db, "SELECT windowname, username, procedurename, errornumber, errorsource, "
                                 "errordescription, neweditflag FROM afaultlog");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("frmJournal"));
    QCOMPARE(q.value(1).toString(), QString("accountant"));
    QCOMPARE(q.value(2).toString(), QString("cmdOk_Click "));
    QCOMPARE(q.value(3).toInt(), 17900);
    QCOMPARE(q.value(4).toString(), QString("kv7jr208.Database"));
    QCOMPARE(q.value(5).toString(), QString("It went wrong"));
    QCOMPARE(q.value(6).toString(), QString("E"));
}

void TstRegister::reporterSurvivesAMissingFaultLog()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    Register reg(t);
    t.exec("DROP TABLE afaultlog");
    testsupport::BoxAnswerer answer(QMessageBox::Ok);
    QVERIFY(!Trap("FrmMaster", "Form_Load ", [] { throw std::runtime_error("boom"); }));
    QCOMPARE(answer.boxes().size(), 1);
    QVERIFY(answer.boxes().first().text.contains("boom"));
}

void TstRegister::showWithoutConnectionReportsAndReturns()
{
    clsJournal j;
    j.intCompanyID = 1;
    j.intuserid = 1;
    j.strMsgboxCaption = "Host";
    j.MyProperty = "kept";
    testsupport::BoxAnswerer answer(QMessageBox::Ok);
    // Close the register once it is up.
    testsupport::onNextModal([](QWidget* w) {
        if (auto* f = qobject_cast<FrmMaster*>(w))
            f->CmdClose->click();
    });
    j.show();
    QVERIFY(!answer.boxes().isEmpty());
    QCOMPARE(answer.boxes().first().title, QString("Host"));
    QVERIFY(answer.boxes().first().text.contains("not open"));
    QCOMPARE(j.MyProperty, QString("kept"));
    QCOMPARE(GStrMsgboxCaption, QString("Host"));
}

// Tab walks the window from top left to bottom right; the editable combo
// boxes' text fields (made last) take their place in the row.
void TstRegister::tabGoesThroughTheBrowseFrameThenGridThenButtons()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    Register reg(t);
    reg.frm.show();
    QApplication::setActiveWindow(&reg.frm);
    QVERIFY(QTest::qWaitForWindowActive(&reg.frm));
    reg.frm.chkSearchAll->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        // A combo box's own text field stands for the combo box.
        if (f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        visited << f->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"chkSearchAll", "optAscend", "cboColNames", "cboSearch", "txtsearch",
                                   "GrdMaster", "cmdNew", "CmdEdit"}));
    // The last Tab left CmdEdit; Shift+Tab walks back to it.
    QVERIFY(QApplication::focusWidget() != reg.frm.CmdEdit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), reg.frm.CmdEdit);
}

// Escape is no way out of the register: only Close and the close box are.
void TstRegister::onlyCloseClosesTheRegister()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    Register reg(t);
    reg.frm.show();
    QApplication::setActiveWindow(&reg.frm);
    QVERIFY(QTest::qWaitForWindowActive(&reg.frm));
    const QList<QWidget*> places{reg.frm.GrdMaster, reg.frm.txtsearch, reg.frm.cboSearch, reg.frm.CmdEdit,
                                 reg.frm.CmdClose};
    for (QWidget* w : places) {
        w->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(reg.frm.isVisible(), qPrintable(w->objectName()));
    }
    QTest::mouseClick(reg.frm.CmdClose, Qt::LeftButton);
    QVERIFY(!reg.frm.isVisible());
    QCOMPARE(reg.frm.result(), int(QDialog::Accepted));
    // The close box.
    reg.frm.show();
    QVERIFY(reg.frm.isVisible());
    QVERIFY(reg.frm.close());
    QVERIFY(!reg.frm.isVisible());
}

namespace {
// Answers every message box with Yes or Ok, keeping its text, and then activates
// the register again, as a window manager does when a box over a window
// closes; from the 20th box on it no longer activates it, so that a chain
// of boxes ends the test instead of hanging it.
class BoxesThenActivate {
public:
    explicit BoxesThenActivate(QWidget* window) : m_window(window)
    {
        m_boxes.setAfterEach([this](const testsupport::SeenBox&) { activateAgain(); });
    }
    // Lets the events of an action run out: the boxes it raised and the
    // activations that follow them.
    void settle()
    {
        for (int i = 0; i < 400; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The texts of the boxes shown since the last call.
    QStringList take()
    {
        QStringList out;
        for (const auto& box : m_boxes.take())
            out << box.text;
        return out;
    }
    int answered() const { return int(m_boxes.boxes().size()); }

private:
    void activateAgain()
    {
        if (answered() >= 20)
            return;
        QPointer<QWidget> w(m_window);
        QTimer::singleShot(0, qApp, [w] {
            if (w && w->isVisible())
                QApplication::setActiveWindow(w);
        });
    }
    QPointer<QWidget> m_window;
    // Yes where the box has it, else Ok.
    testsupport::BoxAnswerer m_boxes{[](const testsupport::SeenBox& box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }};
};
} // namespace

// The database server goes away while the register is open: each action
// tells the user once (the box's closing activates the register again,
// which must not report it anew), and the register still closes. Runs on a
// server of its own, which it stops.
void TstRegister::lostConnectionIsReportedOncePerAction()
{
    if (!testsupport::usePostgres())
        QSKIP("runs in the PostgreSQL pass only");
    if (testsupport::OwnPgServer::binaries().isEmpty())
        QSKIP("the PostgreSQL server programs are not installed");
    testsupport::OwnPgServer server;
    QString why;
    QVERIFY2(server.start(why), qPrintable(why));
    TestDb t(true, server.url);
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, 0, /*posted*/ 1);
    Register reg(t);
    reg.frm.show();
    QApplication::setActiveWindow(&reg.frm);
    QVERIFY(QTest::qWaitForWindowActive(&reg.frm));
    QWidget elsewhere;
    elsewhere.show();

    QVERIFY(server.stop());
    BoxesThenActivate boxes(&reg.frm);
    const auto once = [&](const char* action) {
        boxes.settle();
        const QStringList texts = boxes.take();
        QVERIFY2(texts.size() == 1, qPrintable(QStringLiteral("%1: %2 boxes: %3")
                                                   .arg(action).arg(texts.size()).arg(texts.join(" | "))));
        QVERIFY2(texts.first().contains("connection to the database was lost"), qPrintable(texts.first()));
    };
    // Activation: the buttons are set for the row again.
    QApplication::setActiveWindow(&elsewhere);
    QApplication::setActiveWindow(&reg.frm);
    once("activation");
    // Buttons. New does not open an entry window that can do nothing.
    QTest::mouseClick(reg.frm.CmdEdit, Qt::LeftButton);
    once("Edit");
    bool entryShown = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmJournal*>(w) && w->isVisible() && !QApplication::activePopupWidget()) {
                entryShown = true;
                w->close();
            }
        }
    });
    closer.start();
    QTest::mouseClick(reg.frm.cmdNew, Qt::LeftButton);
    once("New");
    QVERIFY(!entryShown);
    closer.stop();
    QTest::mouseClick(reg.frm.CmdDelete, Qt::LeftButton);
    once("Delete");
    // A search of the year, and a refresh (the search with no text).
    reg.frm.chkSearchAll->setChecked(true);
    reg.frm.cboSearch->setCurrentIndex(0);
    reg.frm.txtsearch->setText("JV");
    QTest::keyClick(reg.frm.txtsearch, Qt::Key_Return);
    once("search");
    reg.frm.txtsearch->clear();
    QTest::keyClick(reg.frm.txtsearch, Qt::Key_Return);
    once("refresh");
    // A command that asks first: the question, then the fault once.
    QVERIFY(reg.frm.cmdUpdate->isEnabled());
    QTest::mouseClick(reg.frm.cmdUpdate, Qt::LeftButton);
    boxes.settle();
    const QStringList asked = boxes.take();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first(), QString("Do you want to cancel the posting of 'JV2'?"));
    QVERIFY(asked.last().contains("connection to the database was lost"));
    QVERIFY(boxes.answered() < 20);
    // The register closes.
    QTest::mouseClick(reg.frm.CmdClose, Qt::LeftButton);
    QVERIFY(!reg.frm.isVisible());
    QCOMPARE(reg.frm.result(), int(QDialog::Accepted));
    boxes.settle();
    QCOMPARE(boxes.take(), QStringList());
}

QTEST_MAIN(TstRegister)
#include "tst_register.moc"

