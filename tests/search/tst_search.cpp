// The register's Browse frame, driven by keys and clicks: the search among
// the loaded rows, the database search of the financial year (conditions,
// typed wildcards and quotes taken literally), and the re-sort by a column.
#include "Modal.h"
#include "Login.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QLocale>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
const QDate kToday(2026, 6, 15);  // the window (30 days) starts on 16 May

void login(int department = 0)
{
    testsupport::logIn({.department = department, .processDate = kToday});
}

struct Register {
    explicit Register(const TestDb& t)
    {
        frm.adocon = t.db;
        frm.load();
        frm.show();
        QApplication::setActiveWindow(&frm);
    }
    FrmMaster frm;
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < frm.Rows(); ++r)
            out << frm.TextMatrix(r, c);
        return out;
    }
    QString selectedNumber() const { return frm.TextMatrix(frm.Row(), 1); }
    void chooseSearchColumn(const QString& header)
    {
        frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(header));
        QVERIFY(frm.cboSearch->currentIndex() >= 0 || header.isEmpty());
    }
    // Search All: the text typed, then Enter.
    void searchDatabase(const QString& header, const QString& text)
    {
        frm.chkSearchAll->setChecked(true);
        chooseSearchColumn(header);
        frm.txtsearch->setText(text);
        QTest::keyClick(frm.txtsearch, Qt::Key_Return);
    }
};

// Vouchers of company 1, year 1 (ids 1..7) and two that no search may list.
void seedVouchers(const TestDb& t)
{
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV-0001", QDate(2026, 6, 1), 1);
    testsupport::addVoucher(t, 1, 2, "jv-0002", QDate(2026, 6, 10), 1, 1, 0, /*posted*/ 1);
    testsupport::addVoucher(t, 1, 3, "JV-0010", QDate(2026, 6, 12), 2, 1, /*cancelled*/ 1, 0);
    testsupport::addVoucher(t, 1, 4, "AB%1", QDate(2026, 2, 3), 1, 1, 0, 1);
    testsupport::addVoucher(t, 1, 5, "AB11", QDate(2026, 3, 4), 2);
    testsupport::addVoucher(t, 1, 6, "AB_2", QDate(2026, 6, 14), 1);
    testsupport::addVoucher(t, 1, 7, "O'NEIL", kToday, 1);
    testsupport::addVoucher(t, 1, 8, "JV-0003", kToday, 1, /*year*/ 2);
    testsupport::addVoucher(t, 2, 9, "JV-0004", kToday, 1);
}
} // namespace

class TstSearch : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }
    void gridSearchSelectsFirstMatchInTextOrder_data();
    void gridSearchSelectsFirstMatchInTextOrder();
    void databaseSearchLists_data();
    void databaseSearchLists();
    void databaseSearchKeepsChoicesAndSetsButtons();
    void yesNoWithoutEitherLetterChangesNothing();
    void rowRefreshWorksOnASearchResult();
    void sortByColumn_data();
    void sortByColumn();
    void directionClickClearsTheSortColumn();
    void numericSortReadsNumbers_data();
    void numericSortReadsNumbers();
    void keysMoveFocusAndChooseColumns();
    void picture();
};

void TstSearch::gridSearchSelectsFirstMatchInTextOrder_data()
{
    QTest::addColumn<QStringList>("numbers");  // ids 1, 2, ... in this order
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");     // empty: no match
    QTest::newRow("lower case finds the first in text order")
        << QStringList{"JV-0002", "JV-0001", "JV-0003"} << "jv-000" << "JV-0001";
    // Upper case sorts before lower case: a halving search would miss "a1".
    QTest::newRow("mixed letter case") << QStringList{"a1", "B1"} << "a" << "a1";
    QTest::newRow("numbers compare as numbers")
        << QStringList{"100", "2005", "201"} << "20" << "2005";
    QTest::newRow("blank typed last") << QStringList{"JV1", "AB1"} << "ab " << "AB1";
    QTest::newRow("no match") << QStringList{"JV1", "JV3", "JV2"} << "X" << "";
    QTest::newRow("letters beyond ASCII, any case")
        << QStringList{QString::fromUtf8("жур/1"), QString::fromUtf8("Жур/2"), "JV/3"} << QString::fromUtf8("жУР/")
        << QString::fromUtf8("Жур/2");
    // The Kelvin sign folds to an ASCII k.
    QTest::newRow("a sign that folds to an ASCII letter")
        << QStringList{"x1", QString(QChar(0x212A)) + "9", "a"} << "k9" << QString(QChar(0x212A)) + "9";
    QTest::newRow("ASCII letters of another case past the first")
        << QStringList{"AbC-2", "abd-1", "ABC-1"} << "abc-" << "ABC-1";
}

void TstSearch::gridSearchSelectsFirstMatchInTextOrder()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    for (int i = 0; i < numbers.size(); ++i)
        testsupport::addVoucher(t, 1, i + 1, numbers[i], kToday);
    Register reg(t);
    const QString before = reg.selectedNumber();
    QCOMPARE(before, numbers.last());  // the newest voucher
    reg.chooseSearchColumn("JournalNo");
    reg.frm.txtsearch->setFocus();
    // Letters beyond ASCII cannot be typed as keys: all but the last key
    // are put in the box first.
    bool ascii = true;
    for (const QChar ch : typed)
        ascii = ascii && ch.unicode() < 128;
    if (!ascii)
        reg.frm.txtsearch->setText(typed.chopped(1));
    QTest::keyClicks(reg.frm.txtsearch, ascii ? typed : typed.right(1));
    QCOMPARE(reg.selectedNumber(), selected.isEmpty() ? before : selected);
    // Either way the rows are now in text order of the searched column.
    QStringList sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(reg.column(1), sorted);
}

void TstSearch::databaseSearchLists_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");  // in id order
    const QStringList none{""};               // the empty row
    QTest::newRow("number contains, any letter case")
        << 0 << "JournalNo" << "jv-00" << QStringList{"JV-0001", "jv-0002", "JV-0010"};
    QTest::newRow("typed % is a percent sign") << 0 << "JournalNo" << "%" << QStringList{"AB%1"};
    QTest::newRow("typed _ is an underscore") << 0 << "JournalNo" << "_" << QStringList{"AB_2"};
    QTest::newRow("quote in the text") << 0 << "JournalNo" << "o'n" << QStringList{"O'NEIL"};
    QTest::newRow("text that would be SQL") << 0 << "JournalNo" << "' OR 1=1 --" << none;
    QTest::newRow("department") << 2 << "JournalNo" << "JV" << QStringList{"JV-0010"};
    QTest::newRow("date with hyphens: dd-mm-yyyy") << 0 << "Date" << " 03-02 " << QStringList{"AB%1"};
    QTest::newRow("date with slashes: dd/mm/yyyy") << 0 << "Date" << "04/03/2026" << QStringList{"AB11"};
    QTest::newRow("date written the other way") << 0 << "Date" << "2026-03" << none;
    // The date as the grid shows it (the locale's short form) finds that day.
    QTest::newRow("date as the grid writes it") << 0 << "Date"
        << QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat) << QStringList{"AB11"};
    QTest::newRow("date as the grid writes it, blanks around") << 0 << "Date"
        << " " + QLocale().toString(QDate(2026, 6, 14), QLocale::ShortFormat) + " " << QStringList{"AB_2"};
    QTest::newRow("posted: no") << 0 << "Posted" << "no"
                                << QStringList{"JV-0001", "JV-0010", "AB11", "AB_2", "O'NEIL"};
    QTest::newRow("posted: Y wins over N") << 0 << "Posted" << "nay" << QStringList{"jv-0002", "AB%1"};
    QTest::newRow("cancelled: y") << 0 << "Cancelled" << " y" << QStringList{"JV-0010"};
    QTest::newRow("other column: the whole year") << 0 << "Confirmed" << "x"
        << QStringList{"JV-0001", "jv-0002", "JV-0010", "AB%1", "AB11", "AB_2", "O'NEIL"};
    QTest::newRow("empty text: the date window") << 0 << "JournalNo" << ""
        << QStringList{"JV-0001", "jv-0002", "JV-0010", "AB_2", "O'NEIL"};
}

void TstSearch::databaseSearchLists()
{
    QFETCH(int, department);
    QFETCH(QString, header);
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    TestDb t;
    seedVouchers(t);
    login(department);
    Register reg(t);
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    reg.searchDatabase(header, text);
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(reg.column(1), listed);
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), 9);
}

void TstSearch::databaseSearchKeepsChoicesAndSetsButtons()
{
    TestDb t;
    seedVouchers(t);
    Register reg(t);
    reg.searchDatabase("JournalNo", "AB");
    QCOMPARE(reg.column(1), QStringList({"AB%1", "AB11", "AB_2"}));
    // The newest voucher found is selected, the choices stay, the headers too.
    QCOMPARE(reg.selectedNumber(), QString("AB_2"));
    QCOMPARE(reg.frm.cboSearch->currentText(), QString("JournalNo"));
    QCOMPARE(reg.frm.txtsearch->text(), QString("AB"));
    QCOMPARE(reg.frm.TextMatrix(0, 4), QString("Posted"));
    QVERIFY(reg.frm.CmdEdit->isEnabled());
    // Nothing found: the commands that need a voucher are off.
    reg.searchDatabase("JournalNo", "none such");
    QCOMPARE(reg.column(1), QStringList({""}));
    for (QPushButton* b : {reg.frm.CmdEdit, reg.frm.CmdDelete, reg.frm.cmdpreview, reg.frm.cmdDuplicate})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // Enter without Search All searches nothing in the database.
    reg.frm.chkSearchAll->setChecked(false);
    reg.frm.txtsearch->clear();
    QTest::keyClick(reg.frm.txtsearch, Qt::Key_Return);
    QCOMPARE(reg.column(1), QStringList({""}));
    // Vouchers listed again: every command that needs one is back,
    // Duplicate too.
    reg.searchDatabase("JournalNo", "");
    QCOMPARE(reg.selectedNumber(), QString("O'NEIL"));
    for (QPushButton* b : {reg.frm.CmdEdit, reg.frm.CmdDelete, reg.frm.cmdpreview, reg.frm.cmdDuplicate})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
}

void TstSearch::yesNoWithoutEitherLetterChangesNothing()
{
    TestDb t;
    seedVouchers(t);
    Register reg(t);
    const QStringList before = reg.column(1);
    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    reg.searchDatabase("Posted", "true");
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(reg.column(1), before);
    QCOMPARE(reg.frm.cboSearch->currentText(), QString("Posted"));
}

void TstSearch::rowRefreshWorksOnASearchResult()
{
    // A save refreshes its row with the list query last used: here the
    // search's, with its own bound values.
    TestDb t;
    seedVouchers(t);
    Register reg(t);
    reg.searchDatabase("JournalNo", "AB");
    reg.frm.setRow(2);
    QCOMPARE(reg.selectedNumber(), QString("AB11"));
    t.exec("UPDATE JournalTransHeader SET Posted = 1 WHERE CompanyID = 1 AND JournalTransID = 5");
    GStrMasterNewEditFlag = "E";
    UpdateEditedRow("JournalTransID", 5);
    QCOMPARE(reg.frm.TextMatrix(2, 4), QString("Yes"));
    // A new voucher the search does not cover is not added to its list.
    testsupport::addVoucher(t, 1, 10, "ZZ1", kToday);
    GStrMasterNewEditFlag = "N";
    UpdateEditedRow("JournalTransID", 10);
    QCOMPARE(reg.column(1), QStringList({"AB%1", "AB11", "AB_2"}));
}

void TstSearch::sortByColumn_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("typed");  // typed into the sort column box
    QTest::addColumn<QStringList>("order");
    // ids: 1 C-3 posted, 2 A-1 cancelled, 3 B-2; 4 D-10 and 5 D-9 plain
    QTest::newRow("number descending: by id") << true << "Jour" << QStringList{"D-9", "D-10", "B-2", "A-1", "C-3"};
    QTest::newRow("date descending: by id") << true << "Da" << QStringList{"D-9", "D-10", "B-2", "A-1", "C-3"};
    QTest::newRow("cancelled ascending, ties keep their order")
        << false << "Can" << QStringList{"C-3", "B-2", "D-10", "D-9", "A-1"};
    QTest::newRow("cancelled descending") << true << "can" << QStringList{"A-1", "C-3", "B-2", "D-10", "D-9"};
    QTest::newRow("posted descending") << true << "Pos" << QStringList{"C-3", "A-1", "B-2", "D-10", "D-9"};
}

void TstSearch::sortByColumn()
{
    QFETCH(bool, descending);
    QFETCH(QString, typed);
    QFETCH(QStringList, order);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "C-3", QDate(2026, 6, 1), 1, 1, 0, 1);
    testsupport::addVoucher(t, 1, 2, "A-1", QDate(2026, 6, 14), 1, 1, 1, 0);
    testsupport::addVoucher(t, 1, 3, "B-2", QDate(2026, 6, 5));
    testsupport::addVoucher(t, 1, 4, "D-10", QDate(2026, 6, 5));
    testsupport::addVoucher(t, 1, 5, "D-9", QDate(2026, 6, 5));
    Register reg(t);
    QVERIFY(reg.frm.optAscend->isChecked());
    if (descending)
        QTest::mouseClick(reg.frm.optDescend, Qt::LeftButton);
    QVERIFY(reg.frm.optDescend->isChecked() == descending);
    reg.frm.cboColNames->setFocus();
    QTest::keyClicks(reg.frm.cboColNames, typed);
    QCOMPARE(reg.column(1), order);
    // The box shows the column chosen, completed from what was typed.
    QVERIFY(reg.frm.cboColNames->currentText().startsWith(typed, Qt::CaseInsensitive));
    QCOMPARE(reg.frm.cboColNames->findText(reg.frm.cboColNames->currentText()),
             reg.frm.cboColNames->currentIndex());
    // The voucher selected before (the newest) is still the one selected.
    QCOMPARE(reg.selectedNumber(), QString("D-9"));
}

void TstSearch::directionClickClearsTheSortColumn()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "A", kToday, 1, 1, 1, 0);
    testsupport::addVoucher(t, 1, 2, "B", kToday);
    Register reg(t);
    // A choice from the list with the arrow key sorts at once.
    QTest::mouseClick(reg.frm.optDescend, Qt::LeftButton);
    reg.frm.cboColNames->setFocus();
    QTest::keyClick(reg.frm.cboColNames, Qt::Key_Down);  // JournalNo
    QCOMPARE(reg.column(1), QStringList({"B", "A"}));
    QTest::keyClick(reg.frm.cboColNames, Qt::Key_Down);  // Date
    QCOMPARE(reg.frm.cboColNames->currentText(), QString("Date"));
    // Another direction: the column is to be chosen again, nothing moves.
    QTest::mouseClick(reg.frm.optAscend, Qt::LeftButton);
    QCOMPARE(reg.frm.cboColNames->currentIndex(), -1);
    QCOMPARE(reg.column(1), QStringList({"B", "A"}));
    QTest::keyClick(reg.frm.cboColNames, Qt::Key_Down);
    QCOMPARE(reg.column(1), QStringList({"A", "B"}));
}

void TstSearch::numericSortReadsNumbers_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("order");
    // Numbers by value, then the texts that are no numbers, in text order.
    QTest::newRow("ascending") << false << QStringList{"-2", "1.5", "+3", " 9", "10", "", "1e", "abc"};
    QTest::newRow("descending") << true << QStringList{"10", " 9", "+3", "1.5", "-2", "abc", "1e", ""};
}

void TstSearch::numericSortReadsNumbers()
{
    QFETCH(bool, descending);
    QFETCH(QStringList, order);
    GridModel grid;
    grid.beginFill(2);
    const QStringList cells{"10", " 9", "-2", "abc", "1.5", "", "+3", "1e"};
    for (int i = 0; i < cells.size(); ++i)
        grid.appendRowDuringFill({QString::number(i), cells[i]});
    grid.endFill();
    grid.sortRows(1, descending ? GridModel::SortKind::NumericDescending : GridModel::SortKind::NumericAscending);
    QStringList got;
    for (int r = 0; r < grid.rowCount(); ++r) {
        got << grid.text(r, 1);
        QCOMPARE(grid.text(r, 0), QString::number(cells.indexOf(grid.text(r, 1))));  // rows move whole
    }
    QCOMPARE(got, order);
}

void TstSearch::keysMoveFocusAndChooseColumns()
{
    TestDb t;
    seedVouchers(t);
    Register reg(t);
    // The activation (which gives New the focus) is over before typing.
    QCoreApplication::processEvents();
    QVERIFY(reg.frm.isActiveWindow());
    // A letter in the search column box chooses the column and moves on to
    // the search text.
    reg.frm.cboSearch->setFocus();
    QTest::keyClick(reg.frm.cboSearch, Qt::Key_P);
    QCoreApplication::processEvents();
    QCOMPARE(reg.frm.cboSearch->currentText(), QString("Posted"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(reg.frm.txtsearch));
    // Up in the search text goes to the grid.
    QTest::keyClick(reg.frm.txtsearch, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(reg.frm.GrdMaster));
}

void TstSearch::picture()
{
    if (qEnvironmentVariableIsEmpty("JOURNAL_SHOTS"))
        QSKIP("set JOURNAL_SHOTS to save the register's picture");
    QDir().mkpath("/tmp/shots");
    TestDb t;
    seedVouchers(t);
    Register reg(t);
    reg.frm.resize(900, 420);
    reg.searchDatabase("Posted", "no");
    QTest::mouseClick(reg.frm.optDescend, Qt::LeftButton);
    reg.frm.cboColNames->setFocus();
    QTest::keyClicks(reg.frm.cboColNames, "Jour");
    QCOMPARE(reg.column(1).first(), QString("O'NEIL"));
    QVERIFY(reg.frm.grab().save("/tmp/shots/register-search.png"));
}

QTEST_MAIN(TstSearch)
#include "tst_search.moc"
