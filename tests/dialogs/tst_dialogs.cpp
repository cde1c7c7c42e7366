// The exchange-rate dialog, driven as a user drives it: the grid it shows
// for a rate list, typing rates into the floating editor, OK rebuilding
// both lists, Close leaving them alone, and the refusals and load errors.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "dialogs/frmExchangerate.h"
#include "host/clsFormTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace kv7jr208;
using testsupport::SeenBox;
using testsupport::TestDb;

namespace {
// The fixed process date handed to every seedCompany call, so the dialog sees the same day
// whatever the machine clock says.
const QDate kToday(2026, 6, 15);
// Euro 1.25 and Rupee 0.012 beside the company's Dollar.
const QString kRates = QStringLiteral("1:2:3:-1:1.25:0.012:");
// A marker put into the saved list at each init, so a test can tell whether OK wrote the saved
// list (it then equals the rebuilt list) or left it alone (it still reads this text).
const QString kSaved = QStringLiteral("saved list");

// What run() hands back once exec() has returned: the dialog's result code and the message boxes
// seen while it was open.
struct Outcome {
    // Starts at -1 so an Outcome that was never filled cannot be taken for QDialog::Rejected (0)
    // or QDialog::Accepted (1).
    int result = -1;
    QList<SeenBox> boxes;   // every message box shown, in order (all answered Ok)
};

// Opens the dialog with exec() and runs act once it is the active modal
// window. Closes it afterwards if act left it open (a failed check).
Outcome run(frmExchangerate& dlg, const std::function<void()>& act)
{
    // Made before exec() so that boxes raised while the dialog loads, such as the load error, are
    // answered and recorded too; it stops recording when run() returns.
    testsupport::BoxAnswerer answer(QMessageBox::Ok);
    // Polling is needed because exec() does not return until the dialog closes, so act has to run
    // from inside the dialog's own event loop; the timer is parented to the dialog and goes with
    // it.
    auto* timer = new QTimer(&dlg);
    timer->setInterval(5);
    // dlg and act are captured by reference; both outlive the loop because exec() blocks in run()
    // until the dialog has closed.
    QObject::connect(timer, &QTimer::timeout, &dlg, [&dlg, &act, timer] {
        // Waits while the dialog is not yet shown, or while a box raised during its load is still
        // the active modal window.
        if (QApplication::activeModalWidget() != &dlg || !dlg.isVisible())
            return;
        // The platform without a window manager does not activate it.
        if (QApplication::activeWindow() != &dlg) {
            // Asks for activation and tries again on the next tick, instead of running act against
            // an inactive window where key clicks and focus checks would not behave as they do for
            // a user.
            dlg.activateWindow();
            return;
        }
        // Stopped before act, because a message box opened by act runs a nested event loop in
        // which the timer could otherwise fire act a second time.
        timer->stop();
        act();
        // A failing QCOMPARE or QVERIFY returns from act early and leaves the dialog open;
        // rejecting it here ends exec() so the test cannot hang.
        if (dlg.isVisible())
            dlg.reject();
    });
    // Ticks every 5 ms from here until the dialog is ready for act.
    timer->start();
    Outcome out;
    // Blocks in the dialog's event loop; act runs inside it from the timer, and this returns the
    // code set by accept() or reject().
    out.result = dlg.exec();
    // Read before answer is destroyed at the end of run(), which is when the recording stops.
    out.boxes = answer.boxes();
    return out;
}

// What the window manager does when a message box over the dialog closes.
void reactivate(QWidget& w)
{
    // Needed after a message box closes, because without a window manager nothing gives activation
    // back to the dialog by itself.
    w.activateWindow();
    // Pumps events up to 100 times until the activation arrives; if it never does, the caller's
    // focus check is left to fail.
    for (int i = 0; i < 100 && QApplication::activeWindow() != &w; ++i)
        QCoreApplication::processEvents();
}

// A click on a grid cell (row 1 is the first data row).
void clickCell(frmExchangerate& dlg, int row, int col)
{
    // The model holds only data rows, so grid row 1 (the first data row) is model row 0, and the
    // header row 0 has no model index.
    const QRect r = dlg.mfgitem->visualRect(dlg.mfgitem->model()->index(row - 1, col));
    // The click goes to the viewport, which receives the view's mouse events, at the cell's centre
    // in viewport coordinates.
    QTest::mouseClick(dlg.mfgitem->viewport(), Qt::LeftButton, {}, r.center());
}

// The grid's data rows as "serial|name|rate|id".
QStringList gridRows(const frmExchangerate& dlg)
{
    // Collects one string per data row, in grid order.
    QStringList out;
    // Starts at 1 to skip the header row; Rows() counts that row too, e.g. 31 for the 30 data rows
    // of scrollingLeavesTheRateColumn.
    for (int r = 1; r < dlg.Rows(); ++r)
        out << QStringList{dlg.TextMatrix(r, 0), dlg.TextMatrix(r, 1), dlg.TextMatrix(r, 2), dlg.TextMatrix(r, 3)}
                   .join(QLatin1Char('|'));
    // An empty grid row comes out as "|||", which is how the tests recognise the single blank row.
    return out;
}

// Only the text of each box, so expectations compare as a plain list; an empty list means no box
// was shown at all.
QStringList texts(const QList<SeenBox>& boxes)
{
    QStringList out;
    for (const SeenBox& b : boxes)
        out << b.text;
    return out;
}
} // namespace

// Each test slot builds its own dialog on the one database made in initTestCase, after init has
// logged in again.
class TstDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Drops the shared database once every test slot has run.
    void cleanupTestCase() { m_t.reset(); }
    // Runs before every test function and before each of its data rows.
    void init();

    void gridShowsTheOtherCurrencies_data();
    void gridShowsTheOtherCurrencies();
    void typedRateIsStoredWhenEnterLeavesTheCell_data();
    void typedRateIsStoredWhenEnterLeavesTheCell();
    void okRebuildsTheListFromTheGrid_data();
    void okRebuildsTheListFromTheGrid();
    void closeLeavesBothListsUnchanged_data();
    void closeLeavesBothListsUnchanged();
    void missingRateBlocksOk_data();
    void missingRateBlocksOk();
    void listOfOnlyTheBaseCurrencyCannotBeConfirmed();
    void unreadableListIsReportedAndTheWindowStillOpens_data();
    void unreadableListIsReportedAndTheWindowStillOpens();
    void keyFilterKeepsTheRateNumeric_data();
    void keyFilterKeepsTheRateNumeric();
    void scrollingLeavesTheRateColumn();
    void okDisabledByTheOpenerStaysDisabled();
    void tabLeavesTheRateEditorForTheButtons_data();
    void tabLeavesTheRateEditorForTheButtons();

private:
    // One database for the whole run; tests that change the company's currency rely on init to set
    // it back to 1.
    std::unique_ptr<TestDb> m_t;
    // Handed to every login in init; it lives as long as the test object.
    clsFormTheme m_theme;
};

void TstDialogs::initTestCase()
{
    m_t = std::make_unique<TestDb>();
    // Seeds the company with the fixed process date, so the dialog's load sees the same data on
    // every run.
    testsupport::seedCompany(*m_t, kToday);
    // Enough currencies to make the grid scroll; no list below names them
    // unless it means to.
    for (int id = 10; id < 40; ++id)
        m_t->exec("INSERT INTO acurrencymaster VALUES (1, ?, ?, 'X')", {id, QStringLiteral("Currency %1").arg(id)});
}

void TstDialogs::init()
{
    // Logs in afresh before every test, so each starts with the rate list at kRates and the saved
    // list at kSaved, whatever the previous test wrote.
    testsupport::logInWindows({.newEditFlag = QStringLiteral("N"), .rates = kRates, .savedRates = kSaved}, nullptr,
                              &m_theme);
    // Undoes gridShowsTheOtherCurrencies, which changes the company currency per data row; every
    // other test expects currency 1 as the base.
    m_t->exec("UPDATE acompanymaster SET CurrencyID = 1 WHERE CompanyID = 1");
}

void TstDialogs::gridShowsTheOtherCurrencies_data()
{
    QTest::addColumn<int>("companyCurrency");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("rows");
    // The rows gridRows gives for Euro and Rupee: serial, name, rate and the hidden id.
    const QStringList euroRupee{"1|Euro|1.25|2", "2|Rupee|0.012|3"};
    QTest::newRow("in id order") << 1 << kRates << euroRupee;
    // Pairing by position gives 3 with 0.012, 1 with 1 and 2 with 1.25; the grid still shows Euro
    // before Rupee, with serials 1 and 2.
    QTest::newRow("listed out of order") << 1 << "3:1:2:-0.012:1:1.25:" << euroRupee;
    // Id 4 has no currency in the seed, so it and its rate 9 drop out and the serials stay 1 and
    // 2.
    QTest::newRow("unknown currency left out") << 1 << "1:2:4:3:-1:1.25:9:0.012:" << euroRupee;
    // Id 2 is listed twice; the first rate, 1.5, is shown and the 7 is ignored.
    QTest::newRow("first of a repeated id") << 1 << "1:2:2:-1:1.5:7:" << QStringList{"1|Euro|1.5|2"};
    // A rate stored as 1.2500 is shown as 1.25.
    QTest::newRow("trailing zeros dropped") << 1 << "1:2:-1:1.2500:" << QStringList{"1|Euro|1.25|2"};
    // The base currency is the company's, whatever the settings' groups say.
    QTest::newRow("company currency is the base") << 2 << kRates
                                                  << QStringList{"1|Dollar|1|1", "2|Rupee|0.012|3"};
}

void TstDialogs::gridShowsTheOtherCurrencies()
{
    QFETCH(int, companyCurrency);
    QFETCH(QString, list);
    QFETCH(QStringList, rows);
    // Only for this data row; init puts currency 1 back before the next one.
    m_t->exec("UPDATE acompanymaster SET CurrencyID = ? WHERE CompanyID = 1", {companyCurrency});
    // Set before run(), which shows the dialog and so fills the grid from this list.
    GStrExchangeRates = list;
    frmExchangerate dlg;
    // Given before run() so the grid can be filled from the test database when the dialog loads.
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        QCOMPARE(dlg.windowTitle(), QString("Exchange Rates"));
        QCOMPARE(gridRows(dlg), rows);
        QCOMPARE(dlg.TextMatrix(0, 0), QString("Sl. No"));
        QCOMPARE(dlg.TextMatrix(0, 1), QString("Currency Name"));
        QCOMPARE(dlg.TextMatrix(0, 2), QString("Ex. Rate"));
        // The rate column is the only one the user types in, and its header is checked for bold.
        QVERIFY(dlg.mfgitem->horizontalHeaderItem(2)->font().bold());
        // The id column is hidden from the user but still holds the id that gridRows reads.
        QVERIFY(dlg.mfgitem->isColumnHidden(3));
        QVERIFY(!dlg.mfgitem->isColumnHidden(2));
        // The floating editor stays hidden until a rate cell is clicked.
        QVERIFY(!dlg.txter->isVisible());
        // Widths and alignments of the columns; the id column stays hidden.
        QCOMPARE(dlg.mfgitem->columnWidth(0), Twips(625));
        QCOMPARE(dlg.mfgitem->columnWidth(1), Twips(2500));
        QCOMPARE(dlg.mfgitem->columnWidth(2), Twips(1250));
        // Masked to the horizontal bits because the stored alignment may carry vertical flags as
        // well.
        const auto align = [&](int col) {
            return Qt::Alignment(dlg.mfgitem->item(0, col)->textAlignment()) & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(0), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(align(1), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(align(2), Qt::Alignment(Qt::AlignRight));

        // Clicking a rate opens the editor over it, holding the rate.
        clickCell(dlg, 1, 2);
        QVERIFY(dlg.txter->isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.txter);
        // Section 2 of the first expected row is its rate text, e.g. "1.25" in the "in id order"
        // row.
        QCOMPARE(dlg.txter->text(), rows.first().section('|', 2, 2));
        // The editor must lie over the clicked cell: its top-left, mapped from viewport to dialog
        // coordinates, equals the cell's.
        const QRect cell = dlg.mfgitem->visualRect(dlg.mfgitem->model()->index(0, 2));
        QCOMPARE(dlg.txter->geometry().topLeft(), dlg.mfgitem->viewport()->mapTo(&dlg, cell.topLeft()));

        // Only when JOURNAL_SHOTS is set, and only for the first data row, is a picture of the
        // dialog saved; otherwise nothing is written.
        if (qEnvironmentVariableIsSet("JOURNAL_SHOTS") && QTest::currentDataTag() == QLatin1String("in id order")) {
            QDir().mkpath("/tmp/shots");
            QVERIFY(dlg.grab().save("/tmp/shots/frmExchangerate.png"));
        }
    });
    // Showing the grid and clicking a rate raises no box.
    QCOMPARE(texts(out.boxes), QStringList());
    // Neither list changes, because act never presses OK and run() then rejects the dialog.
    QCOMPARE(GStrExchangeRates, list);
    QCOMPARE(GStrSavedExchangeRates, kSaved);
}

void TstDialogs::typedRateIsStoredWhenEnterLeavesTheCell_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("column");
    // Enter moves on from the rate to the hidden id column 3; Shift+Enter moves back to the name
    // column 1. Both stay on row 1.
    QTest::newRow("Enter to the id column") << int(Qt::NoModifier) << 3;
    QTest::newRow("Shift+Enter to the name") << int(Qt::ShiftModifier) << 1;
}

void TstDialogs::typedRateIsStoredWhenEnterLeavesTheCell()
{
    QFETCH(int, modifiers);
    QFETCH(int, column);
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        clickCell(dlg, 1, 2);
        // The shown rate is selected: typing replaces it.
        QTest::keyClicks(dlg.txter, "1.3");
        QCOMPARE(dlg.txter->text(), QString("1.3"));
        QTest::keyClick(dlg.txter, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dlg.Row(), 1);
        QCOMPARE(dlg.Col(), column);
        QVERIFY(!dlg.txter->isVisible());
        // Leaving the cell with Enter writes the typed rate into the grid before OK is ever
        // pressed.
        QCOMPARE(dlg.TextMatrix(1, 2), QString("1.3"));
        QVERIFY(dlg.isVisible());   // Enter does not press a button
        // OK rebuilds both lists from the grid and closes the dialog with Accepted.
        dlg.cmdOk->click();
    });
    QCOMPARE(texts(out.boxes), QStringList());
    QCOMPARE(out.result, int(QDialog::Accepted));
    // Only Euro's rate changes in the rebuilt list; Rupee keeps 0.012.
    QCOMPARE(GStrExchangeRates, QString("1:2:3:-1:1.3:0.012:"));
    // OK writes the same rebuilt list into both globals.
    QCOMPARE(GStrSavedExchangeRates, GStrExchangeRates);
}

void TstDialogs::okRebuildsTheListFromTheGrid_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("rebuilt");
    QTest::addColumn<bool>("byEnter");  // Enter on the focused Ok instead of a click
    QTest::newRow("unchanged") << kRates << kRates << false;
    // Id 4 and its rate 9 are not in the grid, so they are gone from the rebuilt list.
    QTest::newRow("unknown currency dropped") << "1:2:4:3:-1:1.25:9:0.012:" << kRates << false;
    // The rebuilt list puts the base first and the others in grid order, which gives back kRates.
    QTest::newRow("base moved to the front") << "3:2:1:-0.012:1.25:1:" << kRates << false;
    // Whatever rate the list gave the base, the rebuilt list writes 1: "1:2:-5:1.25:" becomes
    // "1:2:-1:1.25:".
    QTest::newRow("base rate is 1") << "1:2:-5:1.25:" << "1:2:-1:1.25:" << false;
    // A list without the base gets it added at the front with rate 1.
    QTest::newRow("base missing from the list") << "2:-1.25:" << "1:2:-1:1.25:" << false;
    // The same input as "base rate is 1", but Return on the focused OK instead of a mouse click.
    QTest::newRow("Enter on the focused Ok") << "1:2:-5:1.25:" << "1:2:-1:1.25:" << true;
}

void TstDialogs::okRebuildsTheListFromTheGrid()
{
    QFETCH(QString, list);
    QFETCH(QString, rebuilt);
    QFETCH(bool, byEnter);
    GStrExchangeRates = list;
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        if (byEnter) {
            // Focus is put on OK first so that the Return goes to that button.
            dlg.cmdOk->setFocus();
            QTest::keyClick(dlg.cmdOk, Qt::Key_Return);
        } else {
            QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
        }
    });
    QCOMPARE(texts(out.boxes), QStringList());
    QCOMPARE(out.result, int(QDialog::Accepted));
    QCOMPARE(GStrExchangeRates, rebuilt);
    QCOMPARE(GStrSavedExchangeRates, rebuilt);
}

void TstDialogs::closeLeavesBothListsUnchanged_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close button") << "click";
    QTest::newRow("Esc in the rate editor") << "escape";
    QTest::newRow("Enter on the focused Close button") << "enter";
}

void TstDialogs::closeLeavesBothListsUnchanged()
{
    QFETCH(QString, way);
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        // Rupee (row 2) gets 80 committed to the grid with Enter, so Close has a changed grid to
        // throw away.
        clickCell(dlg, 2, 2);
        QTest::keyClicks(dlg.txter, "80");
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        QCOMPARE(dlg.TextMatrix(2, 2), QString("80"));
        // An editor is opened again on row 1, so that Esc has an editor to come from.
        clickCell(dlg, 1, 2);
        if (way == "escape") {
            QTest::keyClick(dlg.txter, Qt::Key_Escape);
        } else if (way == "enter") {
            dlg.cmdCancel->setFocus();
            QTest::keyClick(dlg.cmdCancel, Qt::Key_Return);
        } else {
            QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
        }
        // Each of the three ways closes the dialog at once, with no question box.
        QVERIFY(!dlg.isVisible());
    });
    QCOMPARE(texts(out.boxes), QStringList());
    QCOMPARE(out.result, int(QDialog::Rejected));
    // The 80 typed into the grid reaches neither list.
    QCOMPARE(GStrExchangeRates, kRates);
    QCOMPARE(GStrSavedExchangeRates, kSaved);
}

void TstDialogs::missingRateBlocksOk_data()
{
    // What the user leaves in Rupee's rate (row 2): typed after clearing
    // the cell, then pasted.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    // A rate of zero counts as no rate, just as an empty one does.
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("emptied") << "" << "";
    QTest::newRow("only a point") << "." << "";
    QTest::newRow("pasted letters") << "" << "12abc";
    // A "-" inside the list would split it: a negative rate is no rate.
    QTest::newRow("pasted negative") << "" << "-2";
    // The exponent form is refused, though it reads as a number elsewhere.
    QTest::newRow("pasted exponent") << "" << "1e3";
}

void TstDialogs::missingRateBlocksOk()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        clickCell(dlg, 2, 2);
        // Backspace removes the rate that opening the editor selected, so whatever follows
        // replaces it.
        QTest::keyClick(dlg.txter, Qt::Key_Backspace);
        QTest::keyClicks(dlg.txter, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            // Ctrl+V pastes text the key filter would refuse if it were typed; the test needs that
            // so OK meets a bad rate.
            QTest::keyClick(dlg.txter, Qt::Key_V, Qt::ControlModifier);
        }
        // Nothing is filtered out of the paste: the editor shows exactly the typed and pasted text
        // together.
        QCOMPARE(dlg.txter->text(), typed + pasted);
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        // Clicking a name cell leaves the editor closed, so OK below checks the value stored in
        // the grid, not an edit in progress.
        clickCell(dlg, 1, 1);
        QVERIFY(!dlg.txter->isVisible());

        // OK scans the grid, shows "Enter Exchange Rate" and puts the current cell back on the
        // missing rate with the editor open.
        QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
        // Refused: the window stays, on the rate that is missing.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Row(), 2);
        QCOMPARE(dlg.Col(), 2);
        QVERIFY(dlg.txter->isVisible());
        // Once the window is active again the grid hands the focus on to
        // the rate editor.
        reactivate(dlg);
        QCOMPARE(QApplication::focusWidget(), dlg.txter);
        // The refused OK writes neither list.
        QCOMPARE(GStrExchangeRates, kRates);

        // The Enter that dismissed the message does not move the cell;
        // then a real rate is typed and OK goes through.
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        QCOMPARE(dlg.Col(), 2);
        // Ctrl+A selects the bad text so that 0.02 replaces it.
        QTest::keyClick(dlg.txter, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.txter, "0.02");
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        // A valid rate moves on to column 3, as in typedRateIsStoredWhenEnterLeavesTheCell.
        QCOMPARE(dlg.Col(), 3);
        QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
    });
    // Only one box in the whole run: the second OK goes through without another.
    QCOMPARE(texts(out.boxes), QStringList{"Enter Exchange Rate"});
    QCOMPARE(out.boxes.first().icon, QMessageBox::Information);
    QCOMPARE(out.boxes.first().title, QString("Journal test"));
    QCOMPARE(out.result, int(QDialog::Accepted));
    // Only Rupee's rate changes, to the 0.02 typed after the refusal.
    QCOMPARE(GStrExchangeRates, QString("1:2:3:-1:1.25:0.02:"));
    QCOMPARE(GStrSavedExchangeRates, GStrExchangeRates);
}

void TstDialogs::listOfOnlyTheBaseCurrencyCannotBeConfirmed()
{
    // A list holding only the base currency, so the grid has no other currency to show.
    GStrExchangeRates = QStringLiteral("1:-1:");
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    const Outcome out = run(dlg, [&] {
        // The grid shows one blank row rather than none.
        QCOMPARE(gridRows(dlg), QStringList{"|||"});
        // The empty row has no currency to rate: no editor opens on it.
        clickCell(dlg, 1, 2);
        QVERIFY(!dlg.txter->isVisible());
        // OK refuses with the same box as for a missing rate, and the dialog stays.
        QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        // Close is the only way out of a list like this one.
        QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    });
    QCOMPARE(texts(out.boxes), QStringList{"Enter Exchange Rate"});
    QCOMPARE(out.result, int(QDialog::Rejected));
    // The list keeps only the base, just as it was given, and the saved list is not written.
    QCOMPARE(GStrExchangeRates, QString("1:-1:"));
    QCOMPARE(GStrSavedExchangeRates, kSaved);
}

void TstDialogs::unreadableListIsReportedAndTheWindowStillOpens_data()
{
    QTest::addColumn<QString>("list");
    // Each of these lists is reported at load, and the dialog still opens on its prepared grid.
    QTest::newRow("blank") << "";
    QTest::newRow("all spaces") << "   ";
    QTest::newRow("no dash") << "1:2:";
    // An id that is not a number is reported as unreadable, like the blank list.
    QTest::newRow("id that is SQL") << "1:2) OR (1=1:-1:1:";
    QTest::newRow("rate that is not a number") << "1:2:-1:x:";
}

void TstDialogs::unreadableListIsReportedAndTheWindowStillOpens()
{
    QFETCH(QString, list);
    GStrExchangeRates = list;
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    // Set from inside act, to prove the dialog did open after the load error box was answered.
    bool opened = false;
    const Outcome out = run(dlg, [&] {
        opened = true;
        // The prepared grid: headers and one empty row.
        QCOMPARE(dlg.TextMatrix(0, 1), QString("Currency Name"));
        QCOMPARE(gridRows(dlg), QStringList{"|||"});
        QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    });
    QVERIFY(opened);
    // Exactly two boxes: the load error first, then the refusal of OK.
    QCOMPARE(out.boxes.size(), 2);
    QCOMPARE(out.boxes[0].icon, QMessageBox::Critical);
    // QVERIFY2 prints the actual text of the error box if it does not name Form_Load.
    QVERIFY2(out.boxes[0].text.contains("Form_Load"), qPrintable(out.boxes[0].text));
    QCOMPARE(out.boxes[1].text, QString("Enter Exchange Rate"));
    // The unreadable list stays as it was, and the saved list is not written.
    QCOMPARE(GStrExchangeRates, list);
    QCOMPARE(GStrSavedExchangeRates, kSaved);
}

void TstDialogs::keyFilterKeepsTheRateNumeric_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters") << "abc" << "";
    // Letters and the comma are dropped, so "7x5,5" keeps 755.
    QTest::newRow("letters among digits") << "7x5,5" << "755";
    // A second point is dropped and the digits after it are kept: "1.2.5" keeps 1.25.
    QTest::newRow("second point") << "1.2.5" << "1.25";
    // The minus sign is dropped, so a typed rate can never be negative.
    QTest::newRow("minus sign") << "-3" << "3";
    // At most 15 digits before the point: the 16th key is refused.
    QTest::newRow("16 integer digits") << "1234567890123456" << "123456789012345";
    // At most 8 decimals: the 9th key is refused and nothing is rounded.
    QTest::newRow("9 decimals") << "0.123456789" << "0.12345678";
}

void TstDialogs::keyFilterKeepsTheRateNumeric()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    // The result is not needed; run() rejects the dialog after act, since OK is never pressed.
    run(dlg, [&] {
        clickCell(dlg, 1, 2);
        // Backspace clears the selected rate first, so the grid ends up holding only what the
        // filter kept.
        QTest::keyClick(dlg.txter, Qt::Key_Backspace);
        QTest::keyClicks(dlg.txter, typed);
        QCOMPARE(dlg.txter->text(), kept);
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        // What the filter kept is exactly what Enter stores in the grid.
        QCOMPARE(dlg.TextMatrix(1, 2), kept);
    });
}

void TstDialogs::scrollingLeavesTheRateColumn()
{
    // Builds the base plus ids 10 to 39, all at rate 2, with the rates following the ids after
    // "-".
    QString ids = QStringLiteral("1:"), rates = QStringLiteral("1:");
    for (int id = 10; id < 40; ++id) {
        ids += QString::number(id) + ':';
        rates += QStringLiteral("2:");
    }
    GStrExchangeRates = ids + '-' + rates;
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    run(dlg, [&] {
        // The 30 data rows plus the header row.
        QCOMPARE(dlg.Rows(), 31);
        // The rows must overflow the view, or there would be nothing to scroll.
        QVERIFY(dlg.mfgitem->verticalScrollBar()->maximum() > 0);
        clickCell(dlg, 1, 2);
        QVERIFY(dlg.txter->isVisible());
        // Pages the grid down as a click in the scroll bar's track would.
        dlg.mfgitem->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // Scrolling closes the editor and moves the current cell to column 0 of the same row.
        QCOMPARE(dlg.Row(), 1);
        QCOMPARE(dlg.Col(), 0);
        QVERIFY(!dlg.txter->isVisible());
        // The grid stays where the user scrolled it.
        QVERIFY(dlg.mfgitem->verticalScrollBar()->value() > 0);
    });
}

void TstDialogs::okDisabledByTheOpenerStaysDisabled()
{
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    // Disabled before run(), as an opener would; the dialog's load must not enable it again.
    dlg.cmdOk->setEnabled(false);
    const Outcome out = run(dlg, [&] {
        QVERIFY(!dlg.cmdOk->isEnabled());
        // The rates can still be browsed and typed.
        clickCell(dlg, 1, 2);
        QTest::keyClicks(dlg.txter, "9");
        QTest::keyClick(dlg.txter, Qt::Key_Return);
        // A click on the disabled OK does nothing, and the typed 9 stays in the grid only.
        QTest::mouseClick(dlg.cmdOk, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        // The Alt+O mnemonic does not press the disabled OK either.
        QTest::keyClick(dlg.mfgitem, Qt::Key_O, Qt::AltModifier);
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    });
    QCOMPARE(texts(out.boxes), QStringList());
    QCOMPARE(out.result, int(QDialog::Rejected));
    // Nothing reaches either list, though a rate was typed and committed to the grid.
    QCOMPARE(GStrExchangeRates, kRates);
    QCOMPARE(GStrSavedExchangeRates, kSaved);
}

void TstDialogs::tabLeavesTheRateEditorForTheButtons_data()
{
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("Ok enabled") << true;
    QTest::newRow("Ok disabled by the opener") << false;
}

// The rate editor stands for the grid in the Tab order: Tab moves on to the
// buttons (the grid's focus put the editor back at once), Shift+Tab comes
// back to the rate being typed, which is kept.
void TstDialogs::tabLeavesTheRateEditorForTheButtons()
{
    QFETCH(bool, okEnabled);
    frmExchangerate dlg;
    dlg.adoconaccounts = m_t->db;
    // Set before run(), as the opener does; the disabled case checks that Tab skips OK.
    dlg.cmdOk->setEnabled(okEnabled);
    const Outcome out = run(dlg, [&] {
        clickCell(dlg, 1, 2);
        QCOMPARE(QApplication::focusWidget(), dlg.txter);
        QTest::keyClicks(dlg.txter, "1.4");
        QTest::keyClick(dlg.txter, Qt::Key_Tab);
        // With OK disabled, Tab goes past it straight to Close.
        QWidget* firstButton = okEnabled ? dlg.cmdOk : dlg.cmdCancel;
        QCOMPARE(QApplication::focusWidget(), firstButton);
        // The picture is taken only when JOURNAL_SHOTS is set, and only in the row with OK
        // enabled.
        if (qEnvironmentVariableIsSet("JOURNAL_SHOTS") && okEnabled) {
            QDir().mkpath("/tmp/shots");
            QVERIFY(dlg.grab().save("/tmp/shots/frmExchangerate-tab.png"));
        }
        if (okEnabled) {
            // From OK, Tab goes on to Close and Shift+Tab comes back to OK.
            QTest::keyClick(dlg.cmdOk, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dlg.cmdCancel);
            QTest::keyClick(dlg.cmdCancel, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), dlg.cmdOk);
        }
        // Shift+Tab from the first button returns to the editor on the same cell, not to the grid.
        QTest::keyClick(firstButton, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dlg.txter);
        QVERIFY(dlg.txter->isVisible());
        QCOMPARE(dlg.Row(), 1);
        QCOMPARE(dlg.Col(), 2);
        // The text typed before Tab is still in the editor, neither committed nor lost.
        QCOMPARE(dlg.txter->text(), QString("1.4"));
        // Shift+Tab from the editor goes back round to Close.
        QTest::keyClick(dlg.txter, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dlg.cmdCancel);
        if (okEnabled) {
            QTest::keyClick(dlg.cmdCancel, Qt::Key_Backtab, Qt::ShiftModifier);
            // Space presses OK while 1.4 is still only in the editor; the rebuilt list takes it
            // anyway.
            QTest::keyClick(dlg.cmdOk, Qt::Key_Space);
        } else {
            QTest::keyClick(dlg.cmdCancel, Qt::Key_Space);
        }
    });
    QCOMPARE(texts(out.boxes), QStringList());
    if (okEnabled) {
        QCOMPARE(out.result, int(QDialog::Accepted));
        // Euro's 1.4 reached the list although Enter was never pressed on it.
        QCOMPARE(GStrExchangeRates, QString("1:2:3:-1:1.4:0.012:"));
    } else {
        QCOMPARE(out.result, int(QDialog::Rejected));
        // Close, with OK disabled by the opener, leaves the list as it was.
        QCOMPARE(GStrExchangeRates, kRates);
    }
}

// Builds the QApplication that the dialogs need and runs every test slot in declaration order.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
