// The list sort over a report-view list laid out like the journal lines:
// SlNo., Account Head, Description, Debit, Credit, AccountID, Payrollno.
#include "Modal.h"

#include "component/ListSort.h"
#include "core/Session.h"

#include "core/voucher/JournalLines.h"

#include <QTreeView>
#include <QtTest>
#include <memory>

using namespace kv7jr208;

class TstListSort : public QObject {
    Q_OBJECT
private slots:
    void init();

    void emptyListSortsAndStaysShown();
    void sorts_data();
    void sorts();
    void orderOtherThanZeroOrOneKeepsThePrevious();
    void currentRowSelectionAndVisibilityKept();
    void nonNumericTextShowsErrorAndLeavesList();
    void tooBigValueRestoresSerialOrder();
};

namespace {

// A lines list whose rows have serials 1..n and `cells` in `column`
// (1-based); each row remembers its place (1..n) in its tag. The view shows
// the list as the entry window does, for the current row and selection.
struct LinesList {
    lines::JournalLines model;
    QTreeView view;
    LinesList() { view.setModel(&model); }
    bool isVisible() const { return view.isVisible(); }
    bool updatesEnabled() const { return view.updatesEnabled(); }
    void show() { view.show(); }
};

std::unique_ptr<LinesList> linesList(int column, const QStringList& cells)
{
    auto list = std::make_unique<LinesList>();
    list->view.setRootIsDecorated(false);
    for (int i = 0; i < cells.size(); ++i) {
        QStringList row{QString::number(i + 1), QStringLiteral("Account %1").arg(i + 1), "line", "0.00", "0.00",
                        QString::number(101 + i), ""};
        row[column - 1] = cells[i];
        list->model.append({row[0], row[1], row[2], row[3], row[4], row[5], row[6]}, QString::number(i + 1));
    }
    return list;
}

bool SortList(LinesList& list, int column, int order, int kind)
{
    return kv7jr208::SortList(list.model, column, order, kind);
}

ListSortState listSortState(const LinesList& list)
{
    return kv7jr208::listSortState(list.model);
}

QStringList texts(const LinesList& list, int column)
{
    QStringList out;
    for (int i = 0; i < list.model.count(); ++i)
        out << list.model.text(i, column - 1);
    return out;
}

QList<int> places(const LinesList& list)
{
    QList<int> out;
    for (int i = 0; i < list.model.count(); ++i)
        out << list.model.tag(i).toInt();
    return out;
}

} // namespace

void TstListSort::init()
{
    GStrMsgboxCaption = QStringLiteral("Journals");
}

void TstListSort::emptyListSortsAndStaysShown()
{
    auto list = linesList(1, {});
    list->show();
    QVERIFY(SortList(*list, 1, 0, SortAsNumber));
    QVERIFY(SortList(*list, 2, 1, SortAsText));
    QVERIFY(list->isVisible());
    QVERIFY(list->updatesEnabled());
    QCOMPARE(list->model.count(), 0);
}

void TstListSort::sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("sorted");   // the column afterwards, top to bottom
    QTest::addColumn<QList<int>>("rows");      // the rows' places before the sort, top to bottom

    QTest::newRow("serials 1 to 12 as numbers")
        << 1 << 0 << 1 << QStringList{"10", "2", "12", "1", "11", "3", "9", "4", "8", "5", "7", "6"}
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}
        << QList<int>{4, 2, 6, 8, 10, 12, 11, 9, 7, 1, 5, 3};
    QTest::newRow("serials lose leading zeros")
        << 1 << 0 << 1 << QStringList{"007", "10", "2.50"} << QStringList{"2.5", "7", "10"} << QList<int>{3, 1, 2};
    QTest::newRow("zero serial becomes empty")
        << 1 << 0 << 1 << QStringList{"3", "0", "1"} << QStringList{"", "1", "3"} << QList<int>{2, 3, 1};
    // Equal values keep their order: the empty debit (row 2) stays ahead
    // of the "0.00" (row 4).
    QTest::newRow("debit ascending, empty is 0.00")
        << 4 << 0 << 1 << QStringList{"1000", "", "900.5", "0.00"}
        << QStringList{"0.00", "0.00", "900.50", "1000.00"} << QList<int>{2, 4, 3, 1};
    QTest::newRow("debit descending")
        << 4 << 1 << 1 << QStringList{"1000", "", "900.5", "0.00"}
        << QStringList{"1000.00", "900.50", "0.00", "0.00"} << QList<int>{1, 3, 2, 4};
    // Ties keep their order in a list long enough that an unstable sort
    // would reorder them: empty debits (even places) ahead of the 5.00s.
    {
        QStringList cells, sorted;
        QList<int> rows;
        for (int i = 1; i <= 40; ++i)
            cells << (i % 2 ? "5" : "");
        for (int i = 2; i <= 40; i += 2)
            rows << i;
        for (int i = 1; i <= 40; i += 2)
            rows << i;
        for (int i = 0; i < 40; ++i)
            sorted << (i < 20 ? "0.00" : "5.00");
        QTest::newRow("ties keep their order") << 4 << 0 << 1 << cells << sorted << rows;
    }
    QTest::newRow("credit with grouping and half cent")
        << 5 << 0 << 1 << QStringList{"1,000.00", "2.675", " 12 "} << QStringList{"2.68", "12.00", "1000.00"}
        << QList<int>{2, 3, 1};
    QTest::newRow("amounts as text stay text")
        << 4 << 0 << 0 << QStringList{"900.00", "1000.00", ""} << QStringList{"", "1000.00", "900.00"}
        << QList<int>{3, 2, 1};
    QTest::newRow("text is case-sensitive")
        << 2 << 0 << 0 << QStringList{"beta", "Alpha", "alpha", "Beta"}
        << QStringList{"Alpha", "Beta", "alpha", "beta"} << QList<int>{2, 4, 3, 1};
    QTest::newRow("text descending")
        << 2 << 1 << 0 << QStringList{"beta", "Alpha", "alpha", "Beta"}
        << QStringList{"beta", "alpha", "Beta", "Alpha"} << QList<int>{1, 3, 4, 2};
}

void TstListSort::sorts()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(int, kind);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, sorted);
    QFETCH(QList<int>, rows);
    auto list = linesList(column, cells);
    QVERIFY(SortList(*list, column, order, kind));
    QCOMPARE(texts(*list, column), sorted);
    QCOMPARE(places(*list), rows);
    // Only the sorted column is rewritten.
    for (int i = 0; i < list->model.count(); ++i) {
        if (column != 6)
            QCOMPARE(list->model.text(i, 5), QString::number(100 + rows[i]));
    }
    const ListSortState state = listSortState(*list);
    QVERIFY(state.sorted);
    QCOMPARE(state.column, column);
    QCOMPARE(state.order, order);
}

void TstListSort::orderOtherThanZeroOrOneKeepsThePrevious()
{
    auto list = linesList(4, {"5", "20", "10"});
    QCOMPARE(listSortState(*list).sorted, false);
    // Never sorted: another order value sorts ascending.
    QVERIFY(SortList(*list, 4, 5, SortAsNumber));
    QCOMPARE(texts(*list, 4), (QStringList{"5.00", "10.00", "20.00"}));
    QVERIFY(SortList(*list, 4, 1, SortAsNumber));
    QCOMPARE(texts(*list, 4), (QStringList{"20.00", "10.00", "5.00"}));
    // The descending setting stays for the next sort with order 5.
    QVERIFY(SortList(*list, 1, 5, SortAsNumber));
    QCOMPARE(texts(*list, 1), (QStringList{"3", "2", "1"}));
    const ListSortState state = listSortState(*list);
    QCOMPARE(state.column, 1);
    QCOMPARE(state.order, 1);
    QVERIFY(SortList(*list, 2, 0, SortAsText));
    QVERIFY(SortList(*list, 1, -1, SortAsNumber));
    QCOMPARE(texts(*list, 1), (QStringList{"1", "2", "3"}));
}

void TstListSort::currentRowSelectionAndVisibilityKept()
{
    auto list = linesList(4, {"30", "10", "20", "40"});
    list->view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->view.setSelectionBehavior(QAbstractItemView::SelectRows);
    list->show();
    QItemSelectionModel* sm = list->view.selectionModel();
    sm->setCurrentIndex(list->model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    sm->select(list->model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy currentChanged(sm, &QItemSelectionModel::currentChanged);
    QVERIFY(SortList(*list, 4, 1, SortAsNumber));
    QCOMPARE(texts(*list, 1), (QStringList{"4", "1", "3", "2"}));
    // The second row (serial 2) went last, the fourth (serial 4) first.
    QCOMPARE(sm->currentIndex().row(), 3);
    QCOMPARE(sm->selectedRows().size(), 2);
    QVERIFY(sm->isRowSelected(3));
    QVERIFY(sm->isRowSelected(0));
    QCOMPARE(currentChanged.count(), 0);
    QVERIFY(list->isVisible());
    QVERIFY(list->updatesEnabled());

    // A list that is not shown is not shown by sorting it.
    auto hidden = linesList(1, {"2", "1"});
    QVERIFY(SortList(*hidden, 1, 0, SortAsNumber));
    QVERIFY(!hidden->isVisible());
    QCOMPARE(texts(*hidden, 1), (QStringList{"1", "2"}));
}

void TstListSort::nonNumericTextShowsErrorAndLeavesList()
{
    const QStringList debits{"12", "abc", "3"};
    auto list = linesList(4, debits);
    list->show();
    QVERIFY(SortList(*list, 2, 1, SortAsText));   // a previous sort to keep
    const QStringList serials = texts(*list, 1);
    const QStringList before = texts(*list, 4);
    auto box = testsupport::answerMessageBox(QMessageBox::Ok);
    QVERIFY(!SortList(*list, 4, 0, SortAsNumber));
    QVERIFY(box->seen);
    QCOMPARE(box->title, QString());
    QVERIFY2(box->text.startsWith("ERROR IN SORT ROUTINE:\n13\t"), qPrintable(box->text));
    QVERIFY2(box->text.contains("\"abc\""), qPrintable(box->text));
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->icon, QMessageBox::NoIcon);
    // Nothing moved or was rewritten; the list is shown as before.
    QCOMPARE(texts(*list, 1), serials);
    QCOMPARE(texts(*list, 4), before);
    QVERIFY(list->isVisible());
    QVERIFY(list->updatesEnabled());
    const ListSortState state = listSortState(*list);
    QCOMPARE(state.column, 2);
    QCOMPARE(state.order, 1);

    // A column the list does not have goes the same way.
    auto again = testsupport::answerMessageBox(QMessageBox::Ok);
    QVERIFY(!SortList(*list, 9, 0, SortAsText));
    QVERIFY(again->seen);
    QVERIFY(again->text.startsWith("ERROR IN SORT ROUTINE:\n"));
}

void TstListSort::tooBigValueRestoresSerialOrder()
{
    auto list = linesList(4, {"5", QString(400, QChar('9')), "7"});
    list->show();
    QVERIFY(SortList(*list, 2, 1, SortAsText));
    QCOMPARE(places(*list), (QList<int>{3, 2, 1}));
    auto box = testsupport::answerMessageBox(QMessageBox::Ok);
    QVERIFY(!SortList(*list, 4, 1, SortAsNumber));
    QVERIFY(box->seen);
    QCOMPARE(box->text, QStringLiteral("Values in this column is too big to sort."));
    QCOMPARE(box->title, QStringLiteral("Journals"));
    QCOMPARE(box->icon, QMessageBox::Information);
    // Back in serial order, ascending; the debits are left as typed.
    QCOMPARE(places(*list), (QList<int>{1, 2, 3}));
    QCOMPARE(texts(*list, 4), (QStringList{"5", QString(400, QChar('9')), "7"}));
    const ListSortState state = listSortState(*list);
    QCOMPARE(state.column, 1);
    QCOMPARE(state.order, 0);
    QVERIFY(list->isVisible());
}

QTEST_MAIN(TstListSort)
#include "tst_listsort.moc"
