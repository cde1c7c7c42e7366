// The register grid's row sort: the text sorts that place rows by the rank
// of their text among a column's few distinct texts, the radix sort a
// column of many distinct texts takes, and the text order worked out on a
// thread before the sort, give the order of a plain stable sort of the
// rows, in both directions, after a sort by another column, after a cell's
// change and after a row is added; the search's scan finds the row a
// plain reading of the rows in order finds.
#include "register/GridModel.h"

#include <QtTest>
#include <algorithm>
#include <functional>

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

// Texts of many kinds for one column, row i of n: each case has more
// distinct texts than are ranked, with repeats, so the radix sort and its
// ties are taken.
QString textOf(const QString& kind, int i, int n)
{
    const int k = (i * 7919) % (n - n / 8);  // about one row in eight repeats another
    if (kind == QLatin1String("mixed case, blanks, numbers with letters")) {
        static const char* const prefixes[] = {"jv/", "JV/", "Jv/", " JV/", "JV-", "jv/0", "JVa/", ""};
        return QString::fromLatin1(prefixes[k % 8]) + QString::number(k / 8) + (k % 3 ? QString() : QStringLiteral("b"));
    }
    if (kind == QLatin1String("long shared prefix, prefixes of each other")) {
        // 20 shared units, then texts that are prefixes of others ("7" and "70").
        return QStringLiteral("BRANCH/2026-2027/JV/") + QString::number(k).left(1 + k % 5);
    }
    if (kind == QLatin1String("beyond Latin-1, surrogates, U+00FF")) {
        static const char16_t units[] = {u'a', u'A', 0xFF, 0xE9, 0x100, 0x416, 0xFF21, 0xD83D, 0xDE00, 0xFFFF};
        QString t;
        for (int v = k; t.size() < 3 || v > 0; v /= 10)
            t += QChar(units[v % 10]);
        return t;
    }
    if (kind == QLatin1String("Latin-1 up to U+00FF")) {
        static const char16_t units[] = {u'a', u'A', 0xE9, 0xFE, 0xFF, u'z'};
        QString t;
        for (int v = k; t.size() < 2 || v > 0; v /= 6)
            t += QChar(units[v % 6]);
        return t;
    }
    if (kind == QLatin1String("empty texts and a NUL")) {
        if (k % 11 == 0)
            return QString();
        // "5" and "5" + NUL both come.
        return k % 13 == 0 ? QString::number(k / 13) + QChar(u'\0') : QString::number(k);
    }
    if (kind == QLatin1String("series with long prefixes")) {
        // Three series whose texts tie over their first key: runs of
        // thousands of rows, sorted apart (by the worker and the thread
        // that waits for it).
        return QStringLiteral("BRANCH-%1/2026-2027/JV/%2").arg(QChar(u'A' + k % 3)).arg(k / 3);
    }
    if (kind == QLatin1String("already in order"))
        return QStringLiteral("JV/%1").arg(i, 6, 10, QLatin1Char('0'));
    return QStringLiteral("JV/%1").arg(n - i, 6, 10, QLatin1Char('0'));  // in the other order
}

void fillTexts(GridModel& g, const QString& kind, int n)
{
    g.beginFill(3);
    for (int i = 0; i < n; ++i)
        g.appendRowDuringFill({QString::number(i), textOf(kind, i, n), i % 3 ? QStringLiteral("No") : QStringLiteral("Yes")});
    g.endFill();
}

// The shown row a plain reading of the rows in order finds first.
int plainFirst(const GridModel& g, int column, const std::function<bool(QStringView)>& matches)
{
    for (int r = 0; r < g.rowCount(); ++r)
        if (matches(g.text(r, column)))
            return r;
    return -1;
}
} // namespace

class TstGridModel : public QObject {
    Q_OBJECT
private slots:
    void rankSortsMatchTheStableSort_data();
    void rankSortsMatchTheStableSort();
    void textSortsMatchTheStableSort_data();
    void textSortsMatchTheStableSort();
    void preparedOrderMatchesTheStableSort_data();
    void preparedOrderMatchesTheStableSort();
    void preparedOrderStaysForAColumnOfFewTexts();
    void refillOfALargeGridKeepsTextsTakenBefore();
    void orderPreparedWithinAFillFollowsItsLastRows();
    void orderSortedByTwoThreadsMatchesTheStableSort();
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

void TstGridModel::textSortsMatchTheStableSort_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"mixed case, blanks, numbers with letters", "long shared prefix, prefixes of each other",
                             "beyond Latin-1, surrogates, U+00FF", "Latin-1 up to U+00FF", "empty texts and a NUL", "already in order",
                             "in the other order"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TstGridModel::textSortsMatchTheStableSort()
{
    QFETCH(QString, kind);
    GridModel g;
    fillTexts(g, kind, 6000);
    for (const bool descending : {false, true, false}) {
        // From the order of another sort, so rows of equal texts are
        // checked to keep the order they are shown in.
        g.sortRows(2, GridModel::SortKind::TextDescending);
        g.sortRows(0, GridModel::SortKind::NumericDescending);
        const Rows expected = plainSort(rowsOf(g), 1, descending);
        g.sortRows(1, descending ? GridModel::SortKind::TextDescending : GridModel::SortKind::TextAscending);
        QCOMPARE(rowsOf(g), expected);
        // The scan reads the rows as kept and answers in the shown order.
        for (const QString& start : {QStringLiteral("jv/1"), QStringLiteral("7"), QString(QChar(0x416)),
                                     QStringLiteral("JV/0000")}) {
            const auto matches = [&](QStringView cell) { return cell.startsWith(start, Qt::CaseInsensitive); };
            QCOMPARE(g.firstRowWhere(1, matches), plainFirst(g, 1, matches));
        }
    }
}

void TstGridModel::preparedOrderMatchesTheStableSort_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");  // 0 none, 1 a cell of the column, 2 a row added, 3 another column prepared
    const QString mixed = QStringLiteral("mixed case, blanks, numbers with letters");
    QTest::newRow("prepared, then sorted") << mixed << 0;
    QTest::newRow("prepared, beyond Latin-1") << QStringLiteral("beyond Latin-1, surrogates, U+00FF") << 0;
    QTest::newRow("large runs of ties, a cell changed") << QStringLiteral("series with long prefixes") << 1;
    QTest::newRow("a cell changed while prepared") << mixed << 1;
    QTest::newRow("a row added while prepared") << mixed << 2;
    QTest::newRow("another column prepared after") << mixed << 3;
}

void TstGridModel::preparedOrderMatchesTheStableSort()
{
    QFETCH(QString, kind);
    QFETCH(int, change);
    GridModel g;
    fillTexts(g, kind, GridModel::kPrepareFrom + 1000);
    g.sortRows(2, GridModel::SortKind::TextAscending);  // rows of equal texts shown out of their kept order
    g.prepareTextOrder(1);
    if (change == 1)
        g.setText(100, 1, QStringLiteral("AAA changed"));
    if (change == 2)
        g.appendRow({QStringLiteral("x"), QStringLiteral(" JV/0"), QStringLiteral("Maybe")});
    if (change == 3)
        g.prepareTextOrder(2);
    for (const bool descending : {false, true}) {
        const Rows expected = plainSort(rowsOf(g), 1, descending);
        g.sortRows(1, descending ? GridModel::SortKind::TextDescending : GridModel::SortKind::TextAscending);
        QCOMPARE(rowsOf(g), expected);
        g.sortRows(2, GridModel::SortKind::TextDescending);
    }
}

QTEST_MAIN(TstGridModel)
// Choosing a column of few texts (Yes/No), which the rank sort handles
// without any preparation, keeps the order worked out for the column of
// many texts (the register's numbers, prepared once per fill); a change of
// a cell forgets it.
void TstGridModel::preparedOrderStaysForAColumnOfFewTexts()
{
    GridModel g;
    fillTexts(g, QStringLiteral("mixed case, blanks, numbers with letters"), GridModel::kPrepareFrom + 1000);
    g.prepareTextOrder(1);
    g.waitForTextOrder();
    QCOMPARE(g.textOrderColumn(), 1);
    g.prepareTextOrder(2);
    g.waitForTextOrder();
    QCOMPARE(g.textOrderColumn(), 1);
    const Rows expected = plainSort(rowsOf(g), 1, false);
    g.sortRows(1, GridModel::SortKind::TextAscending);
    QCOMPARE(rowsOf(g), expected);
    g.setText(7, 2, QStringLiteral("Maybe"));
    QCOMPARE(g.textOrderColumn(), -1);
}

// A grid filled again while its number order is being worked out on the
// thread: the work stops before the old texts go, the new cells are the new
// fill's, texts taken from an old fill stay whole, and the order worked out
// after is that of the new texts.
void TstGridModel::refillOfALargeGridKeepsTextsTakenBefore()
{
    GridModel g;
    const int rows = GridModel::kPrepareFrom * 3;
    QStringList taken;
    for (int round = 0; round < 3; ++round) {
        g.beginFill(3);
        for (int i = 0; i < rows; ++i)
            g.appendRowDuringFill({QString::number(i), QStringLiteral("R%1/%2").arg(round).arg(i),
                                   i % 2 ? QStringLiteral("No") : QStringLiteral("Yes")});
        g.endFill();
        QCOMPARE(g.rowCount(), rows);
        QCOMPARE(g.text(rows - 1, 1), QStringLiteral("R%1/%2").arg(round).arg(rows - 1));
        QCOMPARE(g.text(4, 2), QStringLiteral("Yes"));
        taken << g.text(0, 1) << g.text(rows / 2, 1);
        g.prepareTextOrder(1);  // left running into the next fill
    }
    QCOMPARE(taken, (QStringList{"R0/0", QStringLiteral("R0/%1").arg(rows / 2), "R1/0",
                                 QStringLiteral("R1/%1").arg(rows / 2), "R2/0", QStringLiteral("R2/%1").arg(rows / 2)}));
    const Rows expected = plainSort(rowsOf(g), 1, true);
    g.sortRows(1, GridModel::SortKind::TextDescending);
    QCOMPARE(rowsOf(g), expected);
}

// A fill may have its order prepared once its cells are final, while it
// still sets colours; a row or text added after that stops the work, and
// the sort gives the order of every row, the last ones included.
void TstGridModel::orderPreparedWithinAFillFollowsItsLastRows()
{
    for (const bool addAfter : {false, true}) {
        GridModel g;
        const int n = GridModel::kPrepareFrom + 1000;
        g.beginFill(3);
        for (int i = 0; i < n; ++i)
            g.appendRowDuringFill({QString::number(i), textOf(QStringLiteral("mixed case, blanks, numbers with letters"), i, n),
                                   QStringLiteral("No")});
        g.prepareTextOrder(1);
        QCOMPARE(g.textOrderColumn(), -1);  // not before the cells are final
        g.finishCells();
        g.prepareTextOrder(1);
        QCOMPARE(g.textOrderColumn(), 1);
        g.setTextColor(5, 1, Qt::red);
        if (addAfter) {
            GridModel::Text* row = g.newRowDuringFill();
            row[0] = g.storeDecimal(n);
            row[1] = g.store(u" JV/0");
            QCOMPARE(g.textOrderColumn(), -1);
        }
        g.endFill();
        QCOMPARE(g.rowCount(), addAfter ? n + 1 : n);
        QCOMPARE(g.textColor(5, 1), QColor(Qt::red));
        const Rows expected = plainSort(rowsOf(g), 1, false);
        g.sortRows(1, GridModel::SortKind::TextAscending);
        QCOMPARE(rowsOf(g), expected);
    }
}

// The sort comes the instant the order is begun: the waiting thread sorts
// runs of tied rows beside the worker, each in its own room, and the order
// is that of the plain sort.
void TstGridModel::orderSortedByTwoThreadsMatchesTheStableSort()
{
    GridModel g;
    fillTexts(g, QStringLiteral("series with long prefixes"), 60000);
    for (int round = 0; round < 4; ++round) {
        g.sortRows(0, GridModel::SortKind::NumericAscending);
        const Rows expected = plainSort(rowsOf(g), 1, round % 2 == 1);
        g.setText(0, 2, g.text(0, 2));  // the order is forgotten
        g.prepareTextOrder(1);
        g.sortRows(1, round % 2 ? GridModel::SortKind::TextDescending : GridModel::SortKind::TextAscending);
        QCOMPARE(rowsOf(g), expected);
    }
}

#include "tst_gridmodel.moc"
