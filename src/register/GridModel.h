// The register grid's data: rows of text cells with a text colour per cell.
// The texts are kept one after another in one store of UTF-16 units, and
// each cell is where its text lies there (8 bytes); repeated short texts
// ("Yes", "No", dates) are kept once and shared by their cells, so hundreds
// of thousands of rows stay light and a fill allocates nothing per cell.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <QStringView>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kv7jr208 {

class TextOrder;

// Whether keeping each repeated short text of a column once pays, for the
// tables that share a column's texts while a grid fills: at most kMax texts
// are kept. Sharing stops when the first kTrial look-ups found less than
// one in eight, or once the table is full and keeps missing (kMax misses):
// a column of mostly distinct values (ids, numbers) would otherwise pay a
// look-up and an insertion for every row.
class SharingTrial {
public:
    static constexpr int kMax = 4096;
    // Counts a look-up (hit: it found a text kept before) with `kept` texts
    // in the table; false once sharing does not pay.
    bool pays(bool hit, int kept)
    {
        ++m_lookups;
        if (hit) {
            ++m_hits;
            return true;
        }
        if (kept >= kMax && ++m_missesWhenFull > kMax)
            return false;
        return !(m_lookups == kTrial && m_hits < kTrial / 8);
    }

private:
    static constexpr int kTrial = 512;
    int m_lookups = 0, m_hits = 0, m_missesWhenFull = 0;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class SortKind { NumericAscending, NumericDescending, TextAscending, TextDescending };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // Where a cell's text lies in the grid's store: `length` units from
    // `start`. Cells may share one.
    struct Text {
        quint32 start = 0;
        quint32 length = 0;
    };

    // Filling: reset to columns x 0 rows, append rows, then end the fill.
    // beginFill during a fill starts it over; endFill outside one does
    // nothing.
    void beginFill(int columns);
    // Appends a row; a column's repeated short texts are kept once.
    void appendRowDuringFill(const QStringList& cells);
    // A new row of empty cells, for the caller to set in place with texts
    // it put in the store (below); a reader that shares its repeated texts
    // itself sets one Text in many cells.
    Text* newRowDuringFill();
    // Puts a text in the store, for cells of rows of this fill: as it is, a
    // text of Latin-1 bytes, or an integer in decimal as QString::number
    // writes it.
    Text store(QStringView s);
    Text storeLatin1(const char* data, qsizetype size);
    Text storeDecimal(qint64 v);
    // Says the fill's rows and texts are final, so a text order may be
    // prepared (prepareTextOrder) while the fill still sets colours; a row
    // or text added after stops it. endFill says it too.
    void finishCells();
    void endFill();

    // Appends one row and tells the view.
    void appendRow(const QStringList& cells);
    void setColumnCount(int columns);

    QString text(int row, int column) const;
    // The text of a cell without a copy; row and column must be in range.
    // The view holds until the next change of any cell or row.
    QStringView cell(int row, int column) const { return view(m_cells[at(row, column)]); }
    // The first row, in the present order, whose cell in the column
    // satisfies matches(QStringView); -1 when none does. The cells are
    // read in the order they are kept, one pass through memory, whatever
    // order the rows are shown in.
    template <class Matches>
    int firstRowWhere(int column, Matches&& matches) const
    {
        if (column < 0 || column >= m_cols)
            return -1;
        if (m_order.isEmpty()) {
            for (int r = 0; r < m_rows; ++r)
                if (matches(view(m_cells[qsizetype(r) * m_cols + column])))
                    return r;
            return -1;
        }
        int first = -1;
        for (int kept = 0; kept < m_rows; ++kept) {
            const int shown = m_position[kept];
            if ((first < 0 || shown < first) && matches(view(m_cells[qsizetype(kept) * m_cols + column])))
                first = shown;
        }
        return first;
    }
    void setText(int row, int column, const QString& value);
    QStringList rowTexts(int row) const;
    // Invalid colour = the view's default text colour.
    QColor textColor(int row, int column) const;
    void setTextColor(int row, int column, const QColor& c);
    void setRowTextColor(int row, const QColor& c);

    void setHeader(int column, const QString& text);
    QString header(int column) const;

    // Stable sort of the rows by one column with one of the four kinds.
    // Only the order the rows are shown in changes; the cells stay where
    // they are kept.
    // Numeric kinds compare numbers as numbers (texts that are not numbers
    // come after the numbers, in text order). Sorting again by the same
    // column and kind with no change in between costs nothing (the search
    // among the rows sorts on every key). A text sort of a column of few
    // distinct texts (dates, Yes/No) places the rows by rank in one pass;
    // of any other column, it sorts the texts by a radix sort and keeps
    // their order for the next text sort by the column, while no cell
    // changes.
    void sortRows(int column, SortKind kind);

    // Starts working out, on a thread of its own, the text order of the
    // rows by a column, the costly part of a text sort by it, so that the
    // search among the rows, which sorts by the column on its first key,
    // finds it ready. A sort by the column finishes the work still under
    // way together with the thread (waitForTextOrder). Does nothing within a fill before finishCells, for fewer than
    // kPrepareFrom rows or for a column whose order is ready; a column of
    // few distinct texts (the rank sort's kind) gets no order and leaves
    // the order of another column ready.
    // Starting another column stops the work under way. Any change of a
    // cell stops the work and forgets the order.
    void prepareTextOrder(int column);
    // The column whose text order is ready or being worked out, -1 when
    // none.
    int textOrderColumn() const { return m_preparing >= 0 ? m_preparing : m_prepared.column; }
    // Finishes the order being prepared, if any: this thread sorts the
    // groups the worker has put aside until none is left, then waits for
    // the worker.
    void waitForTextOrder();
    static constexpr int kPrepareFrom = 20000;

    // True when a text reads as a number.
    static bool isNumeric(const QString& s);
    // Leading number of a text (0 when it has none).
    static double leadingNumber(QStringView s);

private:
    // Where the cell of shown row `row` is kept in m_cells.
    qsizetype at(int row, int column) const
    {
        return qsizetype(m_order.isEmpty() ? row : m_order[row]) * m_cols + column;
    }
    QStringView view(Text t) const
    {
        return QStringView(m_chars.constData() + t.start, qsizetype(t.length));
    }
    // Room for n more units at the end of the store; the text's place.
    Text reserveText(qsizetype n);
    Text intern(int column, const QString& s);
    // Before a row or text is added.
    void rowsGrowing();
    // The rows' order by the rank of their text in the column, stable;
    // false when the column has too many distinct texts for it. Orders
    // list kept rows in the order they are to be shown.
    bool orderByRank(int column, bool descending, QVector<int>& order);
    // The most distinct texts a column may have for orderByRank.
    static constexpr int kFewTexts = 4096;
    // True when the column's texts in rows kept rows of cells (`cols` a
    // row) hold at most kFewTexts distinct ones.
    static bool hasFewTexts(const Text* cells, const char16_t* chars, int cols, int column, int rows);
    quint8 colorIndex(const QColor& c);
    // The kept rows by the text of a column: order[i] = the kept row that
    // comes i-th, rows of equal texts in the order they are kept, and
    // tied[i] = its text equals that of the row before it.
    struct TextRanks {
        int column = -1;
        std::vector<int> order;
        std::vector<bool> tied;
    };
    // The rows to show by those ranks, one way or the other; rows of equal
    // texts in the order they are shown now.
    void orderByText(const TextRanks& ranks, bool descending, QVector<int>& order) const;
    void stopPreparing();
    // Before any cell, row or column changes: the order being prepared is
    // stopped, and the sort orders worked out are forgotten.
    void cellsChanging();

    int m_cols = 0;
    int m_rows = 0;
    QVector<Text> m_cells;         // m_rows * m_cols, in the order the rows were added
    QVector<char16_t> m_chars;     // the store of the cells' texts
    // The rows as shown: m_order[shown row] = kept row and m_position[kept
    // row] = shown row; both empty while the rows are shown as kept.
    QVector<int> m_order;
    QVector<int> m_position;
    QVector<quint8> m_colors;      // index into m_palette; 0 = default
    QVector<QColor> m_palette;     // [0] invalid
    QStringList m_headers;
    struct Pool {
        QHash<QString, Text> texts;  // shared short texts
        QString last;                // the text shared last, and where it is
        Text lastText;
        SharingTrial trial;
        bool off = false;
    };
    QVector<Pool> m_pool;  // per column
    bool m_filling = false;
    bool m_cellsFinal = false;  // within a fill, after finishCells
    // The column and kind of the last sort, while no row or cell changed.
    int m_sortedColumn = -1;
    SortKind m_sortedKind = SortKind::NumericAscending;
    // The text order of one column, while no cell changed; and the thread
    // preparing one (m_preparing its column, -1 when none), which writes
    // m_ready and nothing else.
    TextRanks m_prepared;
    std::thread m_worker;
    std::shared_ptr<TextOrder> m_job;  // the worker's, for this thread to help
    std::atomic<bool> m_cancel{false};
    int m_preparing = -1;
    TextRanks m_ready;
};

} // namespace kv7jr208

Q_DECLARE_TYPEINFO(kv7jr208::GridModel::Text, Q_PRIMITIVE_TYPE);
