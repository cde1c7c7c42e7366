// The voucher's lines as a table model, without a window: rows in and out
// with the signals a view relies on, the tag and tool tips, the captions a
// window sets over the default ones, and the sort by column that keeps a
// selection on its lines and leaves the rows untouched when it fails.
#include "core/JournalError.h"
#include "core/voucher/JournalLines.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

using namespace kv7jr208;
using lines::JournalLines;
using lines::LineRecord;

class TstJournalLines : public QObject {
    Q_OBJECT
private slots:
    void rowsComeAndGoWithTheirSignals();
    void tagsToolTipsAndCaptions();
    void sortMovesTheSelectionWithItsLines();
    void failedSortLeavesEverything_data();
    void failedSortLeavesEverything();
};

namespace {
LineRecord line(const QString& serial, const QString& head, const QString& debit, const QString& credit)
{
    return {serial, head, head + QStringLiteral(" line"), debit, credit, QStringLiteral("10") + serial,
            QStringLiteral("0")};
}

QStringList column(const JournalLines& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}
} // namespace

void TstJournalLines::rowsComeAndGoWithTheirSignals()
{
    JournalLines m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);

    QCOMPARE(m.append(line("1", "Rent", "10.00", "0.00")), 0);
    m.append(QList<LineRecord>{line("2", "Cash", "0.00", "10.00"), line("3", "Bank", "5.00", "0.00")});
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.columnCount(), int(JournalLines::ColumnCount));
    // Two insertions: one row, then two rows at once.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(inserted.at(1).at(2).toInt(), 2);
    QCOMPARE(column(m, JournalLines::AccountHead), (QStringList{"Rent", "Cash", "Bank"}));
    QCOMPARE(m.index(2, JournalLines::AccountId).data().toString(), QString("103"));
    QCOMPARE(m.records().at(1), line("2", "Cash", "0.00", "10.00"));

    // A cell changed through the model (as a view's editor would) and a
    // whole line replaced each say which cells changed.
    QVERIFY(m.setData(m.index(1, JournalLines::Credit), QStringLiteral("12.00")));
    QCOMPARE(m.line(1).credit, QString("12.00"));
    m.replace(2, line("3", "Petty cash", "7.00", "0.00"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m.index(1, JournalLines::Credit));
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 2);
    QCOMPARE(m.text(2, JournalLines::AccountHead), QString("Petty cash"));
    // Out of range reads nothing and crashes nothing.
    QCOMPARE(m.text(9, 0), QString());
    QVERIFY(!m.index(9, 0).data().isValid());
    QVERIFY(!m.setData(m.index(9, 0), QStringLiteral("x")));

    m.remove(0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(column(m, JournalLines::Serial), (QStringList{"2", "3"}));
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(reset.size(), 1);
    m.clear();  // an empty list is not reset again
    QCOMPARE(reset.size(), 1);
}

void TstJournalLines::tagsToolTipsAndCaptions()
{
    JournalLines m;
    m.append(line("1", "Rent", "2500.5", "0.00"), QStringLiteral("Add"));
    m.append(line("2", "Sales", "0.00", "1234567.8"));
    // The tag is column 0's; a row without one has none.
    QCOMPARE(m.index(0, 0).data(JournalLines::TagRole).toString(), QString("Add"));
    QVERIFY(!m.index(0, 1).data(JournalLines::TagRole).isValid());
    QVERIFY(!m.index(1, 0).data(JournalLines::TagRole).isValid());
    QVERIFY(m.setData(m.index(1, 0), QStringLiteral("Edit"), JournalLines::TagRole));
    QCOMPARE(m.tag(1), QString("Edit"));
    QCOMPARE(m.line(1), line("2", "Sales", "0.00", "1234567.8"));  // the tag is not a cell

    // Tool tips only once the row asked for them: the amounts grouped.
    QVERIFY(!m.index(1, JournalLines::Credit).data(Qt::ToolTipRole).isValid());
    m.showToolTips(1);
    QCOMPARE(m.index(1, JournalLines::Credit).data(Qt::ToolTipRole).toString(), QString("1,234,567.80"));
    QCOMPARE(m.index(1, JournalLines::AccountHead).data(Qt::ToolTipRole).toString(), QString("Sales"));
    QVERIFY(!m.index(1, JournalLines::AccountId).data(Qt::ToolTipRole).isValid());
    QVERIFY(!m.index(0, JournalLines::Debit).data(Qt::ToolTipRole).isValid());
    // Amounts are right-aligned, the other cells are not.
    QVERIFY(m.index(0, JournalLines::Debit).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(!m.index(0, JournalLines::AccountHead).data(Qt::TextAlignmentRole).isValid());
    // Rows are picked, never edited in place.
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));

    // The default captions until the window sets its own, per role.
    QCOMPARE(m.headerData(JournalLines::Debit, Qt::Horizontal).toString(), QString("Debit"));
    QSignalSpy header(&m, &QAbstractItemModel::headerDataChanged);
    QVERIFY(m.setHeaderData(JournalLines::Debit, Qt::Horizontal, QStringLiteral("Debit($)")));
    QVERIFY(m.setHeaderData(JournalLines::Debit, Qt::Horizontal, QStringLiteral("up"), Qt::UserRole));
    QCOMPARE(header.size(), 2);
    QCOMPARE(m.headerData(JournalLines::Debit, Qt::Horizontal).toString(), QString("Debit($)"));
    QCOMPARE(m.headerData(JournalLines::Debit, Qt::Horizontal, Qt::UserRole).toString(), QString("up"));
    QCOMPARE(m.headerData(JournalLines::Credit, Qt::Horizontal).toString(), QString("Credit"));
    QVERIFY(!m.headerData(JournalLines::Credit, Qt::Horizontal, Qt::UserRole).isValid());
    QVERIFY(!m.setHeaderData(JournalLines::ColumnCount, Qt::Horizontal, QStringLiteral("x")));
}

void TstJournalLines::sortMovesTheSelectionWithItsLines()
{
    JournalLines m;
    m.append(QList<LineRecord>{line("1", "Rent", "30", "0.00"), line("2", "Cash", "10", "0.00"),
                               line("3", "Bank", "20", "0.00"), line("4", "Sales", "", "0.00")});
    QItemSelectionModel selection(&m);
    selection.setCurrentIndex(m.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection.select(m.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy layout(&m, &QAbstractItemModel::layoutChanged);

    m.sortBy(JournalLines::Debit + 1, 1, SortAsNumber);
    QCOMPARE(layout.size(), 1);
    QCOMPARE(column(m, JournalLines::AccountHead), (QStringList{"Rent", "Bank", "Cash", "Sales"}));
    // The numbers are rewritten as amounts, the empty one as 0.00.
    QCOMPARE(column(m, JournalLines::Debit), (QStringList{"30.00", "20.00", "10.00", "0.00"}));
    // Rent (current) and Bank (selected) are still the selected lines.
    QCOMPARE(selection.currentIndex().row(), 0);
    QVERIFY(selection.isRowSelected(0));
    QVERIFY(selection.isRowSelected(1));
    QVERIFY(!selection.isRowSelected(2));
    QCOMPARE(m.sortState().column, JournalLines::Debit + 1);
    QCOMPARE(m.sortState().order, 1);

    // Back in serial order: Rent goes first, Bank third.
    m.sortBy(1, 0, SortAsNumber);
    QCOMPARE(column(m, JournalLines::Serial), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(selection.currentIndex().row(), 0);
    QVERIFY(selection.isRowSelected(2));
    QVERIFY(!selection.isRowSelected(1));
}

void TstJournalLines::failedSortLeavesEverything_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<bool>("tooBig");
    QTest::newRow("text in an amount") << 4 << int(SortAsNumber) << "12abc" << false;
    QTest::newRow("beyond a double") << 4 << int(SortAsNumber) << QString(400, QChar('9')) << true;
    QTest::newRow("no such column") << 9 << int(SortAsText) << "5" << false;
    QTest::newRow("unknown kind") << 2 << 7 << "5" << false;
}

void TstJournalLines::failedSortLeavesEverything()
{
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, debit);
    QFETCH(bool, tooBig);
    JournalLines m;
    m.append(QList<LineRecord>{line("1", "Rent", "30", "0.00"), line("2", "Cash", debit, "0.00")});
    m.sortBy(2, 1, SortAsText);  // a previous sort to keep
    const QList<LineRecord> before = m.records();
    QSignalSpy layout(&m, &QAbstractItemModel::layoutChanged);
    bool threwTooBig = false, threwError = false;
    try {
        m.sortBy(column, 0, kind);
    } catch (const listsort::TooBig&) {
        threwTooBig = true;
    } catch (const JournalError&) {
        threwError = true;
    }
    QCOMPARE(threwTooBig, tooBig);
    QCOMPARE(threwError, !tooBig);
    QCOMPARE(m.records(), before);
    QCOMPARE(layout.size(), 0);
    QCOMPARE(m.sortState().column, 2);
    QCOMPARE(m.sortState().order, 1);
}

QTEST_GUILESS_MAIN(TstJournalLines)
#include "tst_journallines.moc"
