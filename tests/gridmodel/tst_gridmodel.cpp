// The register grid's row sort: the text sorts that place rows by the rank
// of their text among a column's few distinct texts, and the comparison
// sort a column of many distinct texts still takes, give the order of a
// plain stable sort of the rows, in both directions, after a sort by
// another column, after a cell's change and after a row is added.
#include "register/GridModel.h"

#include <QtTest>
#include <algorithm>

using namespace kv7jr208;

namespace {
using Rows = QList<QStringList>;

Rows rowsOf(const GridModel& g)
{
    Rows out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.rowTexts(r);
    return out;
}

// The plain definition: a stable sort of the present rows by the column's
// text, letter case counting.
Rows plainSort(Rows rows, int column, bool descending)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        const int c = QString::compare(a[column], b[column], Qt::CaseSensitive);
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

// 6,000 rows: an id, a number of mostly distinct texts (more than are
// ranked) with repeats, letter case and blanks, a date of a few hundred
// values, a yes/no column.
void fill(GridModel& g)
{
    g.beginFill(4);
    for (int i = 0; i < 6000; ++i) {
        const int n = (i * 7919) % 5200;  // repeats some numbers
        const QString number = i % 5 == 0 ? QStringLiteral("jv/%1").arg(n)
                             : i % 17 == 0 ? QStringLiteral(" JV/%1").arg(n)
                                           : QStringLiteral("JV/%1").arg(n);
        g.appendRowDuringFill({QString::number(i), number, QStringLiteral("%1/06/2026").arg(i % 300),
                               i % 3 ? QStringLiteral("No") : QStringLiteral("Yes")});
    }
    g.endFill();
}
} // namespace

class TstGridModel : public QObject {
    Q_OBJECT
private slots:
    void rankSortsMatchTheStableSort_data();
    void rankSortsMatchTheStableSort();
};

void TstGridModel::rankSortsMatchTheStableSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("change");  // 0 none, 1 a cell of the column, 2 a row added
    QTest::newRow("many texts (comparison sort)") << 1 << 0;
    QTest::newRow("few texts (dates)") << 2 << 0;
    QTest::newRow("two texts (yes/no)") << 3 << 0;
    QTest::newRow("few texts after a cell changed") << 2 << 1;
    QTest::newRow("two texts after a row was added") << 3 << 2;
}

void TstGridModel::rankSortsMatchTheStableSort()
{
    QFETCH(int, column);
    QFETCH(int, change);
    GridModel g;
    fill(g);
    if (change == 1)
        g.setText(100, column, QStringLiteral("AAA changed"));
    if (change == 2)
        g.appendRow({QStringLiteral("6000"), QStringLiteral("JV/0"), QStringLiteral("1/06/2026"),
                     QStringLiteral("Maybe")});
    // Each sort starts from the order another column's sort left, so the
    // order within equal texts is checked too.
    for (const bool descending : {false, true}) {
        g.sortRows(3, GridModel::SortKind::TextAscending);
        g.sortRows(0, GridModel::SortKind::NumericDescending);
        const Rows expected = plainSort(rowsOf(g), column, descending);
        g.sortRows(column, descending ? GridModel::SortKind::TextDescending : GridModel::SortKind::TextAscending);
        QCOMPARE(rowsOf(g), expected);
    }
}

QTEST_MAIN(TstGridModel)
#include "tst_gridmodel.moc"
