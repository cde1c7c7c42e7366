// The register grid's context menu: opened by a right click or the menu
// key, Export... writing the rows the grid shows through the file dialog,
// Reverse... asking for a date and adding the reversing voucher, and the
// preview of either voucher naming the other.
#include "Modal.h"
#include "TestDb.h"
#include "WindowLogin.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "host/clsAuditTrail.h"
#include "register/FrmMaster.h"
#include "report/ReportEngine.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
// The processing date the session logs in with; the vouchers are dated one and two days before it
// so they fall in the register's date window, and the reversal dialog is expected to offer this
// date.
const QDate kToday(2026, 6, 15);
// One audit trail shared by every test: the login hands it over and each Register opens it against
// that test's database.
clsAuditTrail gAudit;

// Runs before each test through init(); the reverse-rights test logs in again with the leading N
// dropped and expects Reverse to be disabled.
void login(const QString& rights = QStringLiteral("NEDUP"))
{
    testsupport::logInWindows({.department = 1, .processDate = kToday, .rights = rights}, &gAudit);
}

// JV/7 and JV/8, two lines each, within the register's date window.
void addVouchers(const TestDb& t)
{
    testsupport::addVoucher(t, 1, 7, "JV/7", kToday.addDays(-2));
    testsupport::addVoucher(t, 1, 8, "JV/8", kToday.addDays(-1));
    t.exec("UPDATE JournalTransHeader SET Remarks = 'June rent' WHERE JournalTransID = 7");
    // Each voucher gets one debit line (JournalTransCredit 0) and one credit line (1) of equal
    // amount, so the export test counts 2 vouchers and 4 lines.
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks) VALUES (1, 7, 1, 101, 0, 1200.10, 'Rent'), "
           "(1, 7, 2, 110, 1, 1200.10, 'Bank'), (1, 8, 1, 102, 0, 5, 'Pay'), (1, 8, 2, 111, 1, 5, 'Cash')");
}

// The register form opened on a test database, shown on screen so grid geometry and popup menus
// are real.
struct Register {
    explicit Register(const TestDb& t)
    {
        // The const_cast is there because the audit call takes a non-const database reference
        // while the TestDb is const here.
        gAudit.OpenObject(const_cast<QSqlDatabase&>(t.db), GIntCompanyID, GIntUserID, GIntDepartmentID,
                          5004, QDateTime::currentDateTime());
        frm.adocon = t.db;
        frm.load();
        frm.show();
        // Waiting for exposure gives visualRect and mapToGlobal real coordinates for the menu
        // tests.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
    }
    // Grid row 0 holds the headers and column 1 the voucher number, so the search starts at 1; the
    // result is -1 when no row shows that number.
    int rowOf(const QString& number) const
    {
        for (int r = 1; r < frm.Rows(); ++r)
            if (frm.TextMatrix(r, 1) == number)
                return r;
        return -1;
    }
    FrmMaster frm;
};

// The menu the last context-menu event opened.
QMenu* openMenu()
{
    // The popup is read from the application rather than from the form; this is null once the menu
    // has closed.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Actions are looked up by objectName, so a change to the visible text does not break the lookups;
// null when no action has that name.
QAction* action(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// The register with its menu drawn where it pops up, for looking at.
void saveShot(FrmMaster& frm, QMenu* menu, const QString& file)
{
    QDir().mkpath("/tmp/shots");
    QPixmap shot = frm.grab();
    QPainter p(&shot);
    // menu->pos() is global, so it is mapped into the form's coordinates to draw the menu where it
    // popped up.
    p.drawPixmap(frm.mapFromGlobal(menu->pos()), menu->grab());
    p.end();
    shot.save("/tmp/shots/" + file);
}

// Records every report preview while it lives and removes the hook when destroyed, so later tests
// do not write into a list that no longer exists.
struct Previews {
    Previews() { report::setPreviewHook([this](const report::PreviewRecord& r) { seen << r; }); }
    ~Previews() { report::setPreviewHook({}); }
    QList<report::PreviewRecord> seen;
};
} // namespace

class TstRegisterMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QFINDTESTDATA locates the report file; its folder becomes the reports folder for every
        // test.
        report::setReportsFolder(QFileInfo(QFINDTESTDATA("../../reports/rptjournalregister.rpt")).absolutePath());
    }
    void init() { login(); }
    void cleanup() { testsupport::resetWindows(); }

    void menuOpensFromTheMouseAndTheKeyboard();
    void reverseNeedsTheNewRight();
    void emptyGridHasNothingToExport();
    void exportWritesTheGridRows_data();
    void exportWritesTheGridRows();
    void reverseAddsTheReversalAndThePreviewsNameEachOther();
};

void TstRegisterMenu::menuOpensFromTheMouseAndTheKeyboard()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    Register reg(t);
    QTableView* grid = reg.frm.GrdMaster;

    // A right click on JV/8's row selects it and opens the menu there.
    const int row8 = reg.rowOf("JV/8");
    // JV/7 is selected first so the test can see the right click move the selection to JV/8.
    reg.frm.setRow(reg.rowOf("JV/7"));
    // The model has no header row, so grid row row8 is model row row8 - 1.
    const QPoint at = grid->visualRect(reg.frm.gridModel()->index(row8 - 1, 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &click);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(reg.frm.Row(), row8);
    QVERIFY(action(menu, "mnuExport") && action(menu, "mnuExport")->isEnabled());
    QVERIFY(action(menu, "mnuReverse") && action(menu, "mnuReverse")->isEnabled());
    QCOMPARE(action(menu, "mnuExport")->text(), QString("E&xport…"));
    QCOMPARE(action(menu, "mnuReverse")->text(), QString("&Reverse…"));
    saveShot(reg.frm, menu, "register-menu.png");
    menu->close();
    // Closing goes through the event loop, so the check retries until the popup is gone.
    QTRY_VERIFY(!openMenu());

    // The menu key (the window system hands the focus widget a keyboard
    // context-menu event) opens it below the current row.
    grid->setFocus();
    // The event's position is (0,0); the check below shows the menu is placed at the current cell
    // instead.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), grid->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(grid, &key);
    menu = openMenu();
    QVERIFY(menu);
    const QRect cell = grid->visualRect(grid->currentIndex());
    QCOMPARE(menu->pos().y(), grid->viewport()->mapToGlobal(cell.bottomLeft()).y());
    menu->close();
    // No buttons were added.
    QCOMPARE(reg.frm.findChildren<QPushButton*>().size(), 7);
}

void TstRegisterMenu::reverseNeedsTheNewRight()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    // The stored rights and the session's rights both lose the N.
    t.exec("UPDATE auserrights SET FunctionRights = 'EDUP'");
    login(QStringLiteral("EDUP"));
    Register reg(t);
    reg.frm.setRow(reg.rowOf("JV/7"));
    // gridMenu hands back a new menu, which the test deletes after reading its actions.
    QMenu* menu = reg.frm.gridMenu();
    QVERIFY(!action(menu, "mnuReverse")->isEnabled());
    QVERIFY(action(menu, "mnuExport")->isEnabled());
    delete menu;
    // Reached anyway (a stale menu): refused with the message, nothing written.
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // Calling reverseSelected directly skips the disabled action, as a stale menu would.
    reg.frm.reverseSelected();
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].text, QString("You have no right to create a journal entry"));
    // Only JV/7 and JV/8 remain: the refused reversal wrote no header.
    QCOMPARE(sql::toInt(t.value("SELECT count(*) FROM JournalTransHeader")), 2);
}

// No vouchers are added, so the grid has no data rows.
void TstRegisterMenu::emptyGridHasNothingToExport()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    Register reg(t);
    QMenu* menu = reg.frm.gridMenu();
    QVERIFY(!action(menu, "mnuExport")->isEnabled());
    QVERIFY(!action(menu, "mnuReverse")->isEnabled());
    delete menu;
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    reg.frm.exportGridRows();
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].text, QString("There are no vouchers in the list to export."));
}

void TstRegisterMenu::exportWritesTheGridRows_data()
{
    QTest::addColumn<QString>("file");
    // Each data row runs the export test once with that file name.
    QTest::newRow("csv") << "rows.csv";
    QTest::newRow("xlsx") << "rows.xlsx";
}

void TstRegisterMenu::exportWritesTheGridRows()
{
    QFETCH(QString, file);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    Register reg(t);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    bool dialogSeen = false;
    // Handles only the file dialog: checks its name and save mode, then chooses the path and
    // accepts it.
    testsupport::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d)
            return;
        dialogSeen = d->objectName() == "dlgExport" && d->acceptMode() == QFileDialog::AcceptSave;
        d->selectFile(path);
        // QFileDialog's accept is not public, so it is called through QDialog; being virtual, the
        // call still reaches the file dialog's own accept.
        static_cast<QDialog*>(d)->accept();
    });
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    // With JV/7 selected the message still counts both vouchers, so the export covers the whole
    // list and not only the selected row.
    reg.frm.setRow(reg.rowOf("JV/7"));
    reg.frm.exportGridRows();
    QVERIFY(dialogSeen);
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY2(boxes.boxes()[0].text.startsWith("2 voucher(s), 4 line(s) exported to "), qPrintable(boxes.boxes()[0].text));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    if (file.endsWith(".xlsx")) {
        // An xlsx file is a zip archive, which begins with the bytes PK.
        QVERIFY(content.startsWith("PK"));
        return;
    }
    // The grid's rows in the grid's order.
    QStringList order;
    for (int r = 1; r < reg.frm.Rows(); ++r)
        order << reg.frm.TextMatrix(r, 1);
    QStringList written;
    // The header line is skipped and consecutive lines with the same first field are merged, so
    // lines JV/7, JV/7, JV/8 give [JV/7, JV/8].
    for (const QByteArray& line : content.split('\n').mid(1))
        if (!line.isEmpty() && (written.isEmpty() || written.back() != line.left(line.indexOf(','))))
            written << QString::fromUtf8(line.left(line.indexOf(',')));
    QCOMPARE(written, order);
}

void TstRegisterMenu::reverseAddsTheReversalAndThePreviewsNameEachOther()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    Register reg(t);
    // The row count before reversing, for checking that exactly one row is added.
    const int rows = reg.frm.Rows();
    reg.frm.setRow(reg.rowOf("JV/7"));
    QDate offered;
    testsupport::onNextModal([&](QWidget* w) {
        // Other modals reach this handler too; only the dialog holding the reversal date is
        // answered.
        auto* date = w->findChild<QDateEdit*>("dtpReversalDate");
        if (!date)
            return;
        offered = date->date();
        QDir().mkpath("/tmp/shots");
        w->grab().save("/tmp/shots/reversal-date.png");
        // A day other than the offered one, so the stored date proves the chosen date was used.
        date->setDate(kToday.addDays(-1));
        qobject_cast<QDialog*>(w)->accept();
    });
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    reg.frm.reverseSelected();
    QCOMPARE(offered, kToday);  // the processing date is offered
    QCOMPARE(boxes.boxes().size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression("^Voucher JV/7 reversed by voucher (\\S+)\\.$").match(boxes.boxes()[0].text);
    QVERIFY2(m.hasMatch(), qPrintable(boxes.boxes()[0].text));
    const QString number = m.captured(1);
    // The new voucher joins the grid, selected.
    QCOMPARE(reg.frm.Rows(), rows + 1);
    QCOMPARE(reg.frm.TextMatrix(reg.frm.Row(), 1), number);
    // The date is stored as ISO text, so it is compared with the ISO form of the chosen day.
    QCOMPARE(sql::text(t.value("SELECT JournalTransDate FROM JournalTransHeader WHERE JournalNo = ?", {number})),
             kToday.addDays(-1).toString(Qt::ISODate));

    // Each preview names the other.
    Previews previews;
    // The new voucher is still selected after the reversal, so this first preview is the
    // reversal's; then JV/7's, then the unrelated JV/8's.
    reg.frm.cmdpreview->click();
    reg.frm.setRow(reg.rowOf("JV/7"));
    reg.frm.cmdpreview->click();
    reg.frm.setRow(reg.rowOf("JV/8"));
    reg.frm.cmdpreview->click();
    QCOMPARE(previews.seen.size(), 3);
    QVERIFY2(previews.seen[0].text.contains(QRegularExpression("Reversal of\\s+JV/7\\s")),
             qPrintable(previews.seen[0].text));
    // The number is escaped so that any regex characters in it match literally.
    QVERIFY2(previews.seen[1].text.contains(QRegularExpression("Reversed by\\s+" + QRegularExpression::escape(number))),
             qPrintable(previews.seen[1].text));
    QVERIFY(!previews.seen[2].text.contains("Reversed by") && !previews.seen[2].text.contains("Reversal of"));

    // Not twice.
    reg.frm.setRow(reg.rowOf("JV/7"));
    // The date dialog is accepted if it shows; the refusal must come either way.
    testsupport::onNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w); d && w->findChild<QDateEdit*>("dtpReversalDate"))
            static_cast<QDialog*>(d)->accept();
    });
    reg.frm.reverseSelected();
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(boxes.boxes()[1].text,
             QString("Voucher JV/7 has already been reversed by voucher %1; it is not reversed twice.").arg(number));
    // The refused second reversal adds no row.
    QCOMPARE(reg.frm.Rows(), rows + 1);
}

// QTEST_MAIN creates the application object that the widgets, dialogs and popups need.
QTEST_MAIN(TstRegisterMenu)
#include "tst_registermenu.moc"
