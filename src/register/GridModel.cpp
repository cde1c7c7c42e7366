#include "register/GridModel.h"

#include <QBrush>
#include <QSet>
#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace kv7jr208 {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_palette.append(QColor());
}

GridModel::~GridModel() { stopPreparing(); }

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols)
        return QVariant();
    const qsizetype i = at(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return view(m_cells[i]).toString();
    case Qt::ForegroundRole: {
        const quint8 c = m_colors[i];
        return c ? QVariant(QBrush(m_palette[c])) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignTop);
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    if (o == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

void GridModel::beginFill(int columns)
{
    // A fill begun again before its end starts over within the same reset.
    cellsChanging();
    if (!m_filling)
        beginResetModel();
    m_filling = true;
    m_cellsFinal = false;
    m_cols = std::max(0, columns);
    m_rows = 0;
    // The fill before is let go whole, its room kept: a refill of a like
    // size (the register's own, again) writes into memory the process
    // holds already, where fresh memory costs a fault per page and the
    // growing a copy. endFill gives back what is far more than a fill
    // needs.
    m_cells.clear();
    m_chars.clear();
    m_order.clear();
    m_position.clear();
    m_colors.clear();
    m_headers = QStringList();
    for (int c = 0; c < m_cols; ++c)
        m_headers << QString();
    m_pool = QVector<Pool>(m_cols);
}

GridModel::Text GridModel::reserveText(qsizetype n)
{
    if (m_cellsFinal)
        rowsGrowing();
    const qsizetype at = m_chars.size();
    // A cell's place is kept in 32 bits: 4 G units, 8 GiB of text.
    if (n > qsizetype(std::numeric_limits<quint32>::max()) - at)
        qBadAlloc();
    // Growing by resize lets the store be reallocated in place.
    m_chars.resize(at + n);
    return {quint32(at), quint32(n)};
}

GridModel::Text GridModel::store(QStringView s)
{
    if (s.isEmpty())
        return {};
    // A text read from the store itself is copied out first: growing the
    // store may move it.
    const char16_t* from = s.utf16();
    const std::less<const char16_t*> before;
    if (!before(from, m_chars.constData()) && before(from, m_chars.constData() + m_chars.size()))
        return store(s.toString());
    const Text t = reserveText(s.size());
    std::copy_n(s.utf16(), s.size(), m_chars.data() + t.start);
    return t;
}

GridModel::Text GridModel::storeLatin1(const char* data, qsizetype size)
{
    if (size <= 0)
        return {};
    const Text t = reserveText(size);
    char16_t* to = m_chars.data() + t.start;
    for (qsizetype k = 0; k < size; ++k)
        to[k] = char16_t(static_cast<unsigned char>(data[k]));
    return t;
}

GridModel::Text GridModel::storeDecimal(qint64 v)
{
    char16_t buf[24];
    char16_t* end = buf + 24;
    char16_t* p = end;
    quint64 u = v < 0 ? 0 - quint64(v) : quint64(v);
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        *--p = u'-';
    return store(QStringView(p, end - p));
}

GridModel::Text GridModel::intern(int column, const QString& s)
{
    if (s.size() > 12 || column >= m_pool.size())
        return store(s);
    Pool& pool = m_pool[column];
    if (pool.off)
        return store(s);
    // Neighbouring rows mostly repeat a text ("No", the same date): the
    // last shared text is tried before the hash.
    if (s == pool.last) {
        pool.trial.pays(true, 0);
        return pool.lastText;
    }
    auto it = pool.texts.constFind(s);
    if (it != pool.texts.constEnd()) {
        pool.trial.pays(true, 0);
        pool.last = s;
        pool.lastText = it.value();
        return pool.lastText;
    }
    const Text t = store(s);
    if (!pool.trial.pays(false, int(pool.texts.size()))) {
        pool.off = true;
        pool.texts = QHash<QString, Text>();
        return t;
    }
    if (pool.texts.size() < SharingTrial::kMax)
        pool.texts.insert(s, t);
    return t;
}

void GridModel::rowsGrowing()
{
    // Within a fill, beginFill has already stopped and forgotten any order,
    // unless one was begun on cells said to be final.
    if (m_filling && !m_cellsFinal) {
        m_sortedColumn = -1;
    } else {
        cellsChanging();
        m_cellsFinal = false;
    }
}

void GridModel::appendRowDuringFill(const QStringList& cells)
{
    rowsGrowing();
    for (int c = 0; c < m_cols; ++c)
        m_cells.append(c < cells.size() ? intern(c, cells[c]) : Text());
    m_colors.resize(m_cells.size());
    ++m_rows;
}

GridModel::Text* GridModel::newRowDuringFill()
{
    rowsGrowing();
    const qsizetype at = m_cells.size();
    // Growing by resize lets the storage be reallocated in place.
    m_cells.resize(at + m_cols);
    m_colors.resize(m_cells.size());
    ++m_rows;
    return m_cells.data() + at;
}

void GridModel::finishCells()
{
    if (!m_filling || m_cellsFinal)
        return;
    m_pool.clear();
    const auto fit = [](auto& v) {
        if (v.capacity() - v.size() > v.size() / 2)
            v.squeeze();
    };
    fit(m_cells);
    fit(m_chars);
    fit(m_colors);
    m_cellsFinal = true;
}

void GridModel::endFill()
{
    if (!m_filling)
        return;
    finishCells();
    m_filling = false;
    m_cellsFinal = false;
    endResetModel();
}

void GridModel::appendRow(const QStringList& cells)
{
    cellsChanging();
    beginInsertRows(QModelIndex(), m_rows, m_rows);
    for (int c = 0; c < m_cols; ++c)
        m_cells.append(c < cells.size() ? store(cells[c]) : Text());
    m_colors.resize(m_cells.size());
    if (!m_order.isEmpty()) {  // kept last and shown last
        m_order.append(m_rows);
        m_position.append(m_rows);
    }
    ++m_rows;
    endInsertRows();
}

void GridModel::setColumnCount(int columns)
{
    if (columns == m_cols || columns < 0)
        return;
    cellsChanging();
    beginResetModel();
    QVector<Text> cells(qsizetype(m_rows) * columns);
    QVector<quint8> colors(cells.size());
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < std::min(columns, m_cols); ++c) {
            cells[qsizetype(r) * columns + c] = m_cells[qsizetype(r) * m_cols + c];
            colors[qsizetype(r) * columns + c] = m_colors[qsizetype(r) * m_cols + c];
        }
    m_cells = cells;
    m_colors = colors;
    while (m_headers.size() < columns)
        m_headers << QString();
    while (m_headers.size() > columns)
        m_headers.removeLast();
    m_cols = columns;
    endResetModel();
}

QString GridModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return QString();
    const QStringView t = view(m_cells[at(row, column)]);
    return t.isEmpty() ? QString() : t.toString();
}

void GridModel::setText(int row, int column, const QString& value)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return;
    cellsChanging();
    m_cells[at(row, column)] = store(value);
    if (!m_filling)
        emit dataChanged(index(row, column), index(row, column));
}

QStringList GridModel::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < m_cols; ++c)
        out << text(row, c);
    return out;
}

quint8 GridModel::colorIndex(const QColor& c)
{
    if (!c.isValid())
        return 0;
    for (int i = 1; i < m_palette.size(); ++i)
        if (m_palette[i] == c)
            return quint8(i);
    if (m_palette.size() >= 255)
        return 0;
    m_palette.append(c);
    return quint8(m_palette.size() - 1);
}

QColor GridModel::textColor(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return QColor();
    return m_palette[m_colors[at(row, column)]];
}

void GridModel::setTextColor(int row, int column, const QColor& c)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return;
    m_colors[at(row, column)] = colorIndex(c);
    if (!m_filling)
        emit dataChanged(index(row, column), index(row, column), {Qt::ForegroundRole});
}

void GridModel::setRowTextColor(int row, const QColor& c)
{
    if (row < 0 || row >= m_rows)
        return;
    const quint8 ci = colorIndex(c);
    for (int col = 0; col < m_cols; ++col)
        m_colors[at(row, col)] = ci;
    if (!m_filling && m_cols > 0)
        emit dataChanged(index(row, 0), index(row, m_cols - 1), {Qt::ForegroundRole});
}

void GridModel::setHeader(int column, const QString& text)
{
    if (column < 0 || column >= m_cols)
        return;
    while (m_headers.size() < m_cols)
        m_headers << QString();
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString GridModel::header(int column) const { return m_headers.value(column); }

bool GridModel::isNumeric(const QString& s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok;
}

double GridModel::leadingNumber(QStringView s)
{
    const QStringView t = s.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool digits = false, point = false;
    while (end < t.size()) {
        const QChar ch = t[end];
        if (ch.isDigit()) {
            digits = true;
        } else if (ch == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    if (!digits)
        return 0;
    // A whole number of up to 15 digits is exact in a double: read it here
    // (the scan of the search among the rows reads one per row).
    const qsizetype sign = (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) ? 1 : 0;
    if (!point && end - sign <= 15) {
        double v = 0;
        qsizetype k = sign;
        for (; k < end && t[k].unicode() >= u'0' && t[k].unicode() <= u'9'; ++k)
            v = v * 10 + (t[k].unicode() - u'0');
        if (k == end)  // only ASCII digits; other digits go the long way
            return t[0] == QLatin1Char('-') ? -v : v;
    }
    return t.left(end).toDouble();
}

namespace {
// The number a cell reads as (ok false when it is none). Whole numbers of up
// to 15 digits, the ids and most numbers of the register, are read here
// directly; anything else goes through the full conversion.
double numberOf(QStringView cell, bool& ok)
{
    const QStringView t = cell.trimmed();
    const qsizetype n = t.size();
    if (n > 0 && n <= 15) {
        qsizetype i = (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) ? 1 : 0;
        if (i < n) {
            double v = 0;
            for (qsizetype k = i; k < n; ++k) {
                const char16_t ch = t[k].unicode();
                if (ch < u'0' || ch > u'9') {
                    i = -1;
                    break;
                }
                v = v * 10 + (ch - u'0');
            }
            if (i >= 0) {
                ok = true;
                return t[0] == QLatin1Char('-') ? -v : v;
            }
        }
    }
    return t.toDouble(&ok);
}
} // namespace

// The order of the kept rows by the text of one column, letter case
// counting, the texts compared unit by unit as QStringView::compare
// compares them; rows of equal texts stay in the order they are kept, and
// which of them are equal is noted. The texts are read where the grid
// keeps them (a fill puts each row's texts next to each other). The rows
// are grouped by their first unit (a counting sort); each group is sorted
// on integer keys made of as many units of their text as the units' range
// lets a key hold (a radix sort), and only rows whose keys tie are looked
// at again, from where the tie ends; the units tied texts all share are
// passed over once. A comparison sort of 300,000 texts makes about 19
// comparisons a row, each reading two texts; here each level of ties reads
// them once.
//
// The groups and the runs of tied rows are apart from each other: large
// ones are put aside, and another thread may sort them (help) while the
// one that called sort goes on; the window's thread helps when it comes to
// wait.
class TextOrder {
public:
    // cells: the kept rows' cells, `cols` a row, their texts in chars. The
    // work stops early, and sort returns false, once *cancel turns true.
    TextOrder(const GridModel::Text* cells, const char16_t* chars, int cols, int column,
              const std::atomic<bool>* cancel)
        : m_cells(cells), m_chars(chars), m_cols(cols), m_column(column), m_cancel(cancel)
    {
    }

    // order[i] = the kept row that comes i-th; tied[i] = its text equals
    // that of the row before it. Says the work is over when it returns,
    // however it ends.
    bool sort(int rows, std::vector<int>& order, std::vector<bool>& tied)
    {
        struct Over {
            TextOrder* o;
            ~Over() { o->over(); }
        } over{this};
        // The column's places, next to each other: the sort looks a row's
        // text up again at each level, and a row of cells spans a cache
        // line or more.
        m_texts.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_texts[size_t(r)] = m_cells[qsizetype(r) * m_cols + m_column];
        // The rows by their first unit (a counting sort, stable; empty
        // texts first): each group is a run of its own from the second
        // unit on, so the groups can be sorted apart from the start.
        std::vector<quint32> start(0x10000 + 2, 0);
        for (int r = 0; r < rows; ++r)
            ++start[firstSlot(r) + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        std::vector<Item> items(static_cast<size_t>(rows));
        {
            std::vector<quint32> at(start.begin(), start.end() - 1);
            for (int r = 0; r < rows; ++r)
                items[at[firstSlot(r)]++].row = r;
        }
        m_spare.resize(items.size());
        m_tied.assign(items.size(), 0);
        m_items = items.data();
        {
            // Runs put aside from here on may be taken by a helper; the
            // groups are being sorted here.
            const std::lock_guard<std::mutex> lock(m_lock);
            m_shared = true;
            m_busy = 1;
        }
        for (size_t k = 0; k + 1 < start.size() && !cancelled(); ++k) {
            const size_t from = start[k], n = start[k + 1] - from;
            if (n < 2)
                continue;
            if (k == 0) {
                for (size_t i = from + 1; i < from + n; ++i)
                    m_tied[i] = 1;  // empty texts: all equal
            } else if (n >= kAsideFrom) {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_aside.push_back({items.data() + from, n, 1});
                m_changed.notify_one();
            } else {
                sortRun(items.data() + from, n, 1);
            }
        }
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (--m_busy == 0 && m_aside.empty())
                m_changed.notify_all();
        }
        work();
        if (cancelled())
            return false;
        order.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            order[i] = items[i].row;
        tied.assign(m_tied.begin(), m_tied.end());
        return true;
    }

    // Sorts runs put aside until none is left and none is being sorted, or
    // the work is over; waits for it to begin.
    void help() { work(); }

    // Says the work is over (also when it never began).
    void over()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_over = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kAsideFrom = 4096;  // the fewest rows of a run put aside

    // Takes runs put aside and sorts them, until the work is over or every
    // run is sorted (none waiting, none being sorted).
    void work()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return m_over || !m_aside.empty() || (m_shared && m_busy == 0); });
            if (m_aside.empty())
                return;
            const Run run = m_aside.back();
            m_aside.pop_back();
            ++m_busy;
            lock.unlock();
            sortRun(run.a, run.n, run.depth);
            lock.lock();
            --m_busy;
            if (m_busy == 0 && m_aside.empty())
                m_changed.notify_all();
        }
    }

    struct Item {
        quint64 key;
        int row;  // kept row
    };

    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    // A row's place in the count by first unit: 0 for an empty text.
    size_t firstSlot(int row) const
    {
        const GridModel::Text t = m_texts[size_t(row)];
        return t.length == 0 ? 0 : size_t(m_chars[t.start]) + 1;
    }

    QStringView text(int row) const
    {
        const GridModel::Text t = m_texts[size_t(row)];
        return QStringView(m_chars + t.start, qsizetype(t.length));
    }

    // How a run's keys are made: `units` units from the run's depth on,
    // `bits` bits each, a unit u kept as u - low + 1 so that 0 marks the end
    // of a text and a text that ends first comes first, as in the
    // comparison. A run of digits takes 4 bits a unit, 16 units a key; the
    // radix sort passes over the bytes no key uses.
    struct Packing {
        char16_t low = 0;
        int bits = 1;
        int units = 16;
    };
    static constexpr int kMostUnits = 16;

    // The packing for units of the n items' texts from `depth` on: their
    // range over the next kMostUnits units decides it.
    Packing packingAt(const Item* a, size_t n, qsizetype depth) const
    {
        char16_t low = 0xFFFF, high = 0;
        for (size_t i = 0; i < n; ++i) {
            const QStringView t = text(a[i].row);
            const char16_t* u = t.utf16();
            const qsizetype end = std::min(t.size(), depth + kMostUnits);
            for (qsizetype k = depth; k < end; ++k) {
                low = std::min(low, u[k]);
                high = std::max(high, u[k]);
            }
        }
        Packing p;
        if (low > high)
            return p;  // every text ends here
        p.low = low;
        p.bits = std::bit_width(unsigned(high - low) + 1);
        p.units = std::min(kMostUnits, 64 / p.bits);
        return p;
    }

    // The key of the units of t from `depth` on.
    static quint64 keyAt(QStringView t, qsizetype depth, const Packing& p)
    {
        const qsizetype end = std::min(t.size(), depth + p.units);
        if (end <= depth)
            return 0;
        const char16_t* u = t.utf16();
        quint64 key = 0;
        for (qsizetype at = depth; at < end; ++at)
            key = (key << p.bits) | (quint64(u[at] - p.low) + 1);
        // The units past the end of the text are 0.
        return key << (p.bits * (p.units - int(end - depth)));
    }

    // True when the texts of a key end within it: texts of a run with that
    // key are then equal throughout.
    static bool endsWithin(quint64 key, const Packing& p) { return (key & ((quint64(1) << p.bits) - 1)) == 0; }

    // Sorts the n items, whose texts share their first `depth` units and
    // are at least that long.
    void sortRun(Item* a, size_t n, qsizetype depth)
    {
        if (n < 2 || cancelled())
            return;
        // The units all the texts share from depth on are passed over.
        const QStringView first = text(a[0].row);
        qsizetype common = first.size() - depth;
        for (size_t i = 1; i < n && common > 0; ++i) {
            const QStringView t = text(a[i].row);
            const qsizetype m = std::min(common, t.size() - depth);
            qsizetype k = 0;
            while (k < m && t[depth + k] == first[depth + k])
                ++k;
            common = k;
        }
        depth += common;
        const Packing packing = packingAt(a, n, depth);
        for (size_t i = 0; i < n; ++i)
            a[i].key = keyAt(text(a[i].row), depth, packing);
        if (n <= 32) {
            // A few: an insertion sort, stable.
            for (size_t i = 1; i < n; ++i) {
                const Item x = a[i];
                size_t j = i;
                for (; j > 0 && a[j - 1].key > x.key; --j)
                    a[j] = a[j - 1];
                a[j] = x;
            }
        } else {
            radixSort(a, n);
        }
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && a[j].key == a[i].key)
                ++j;
            if (j - i > 1) {
                if (!endsWithin(a[i].key, packing)) {
                    if (j - i >= kAsideFrom) {
                        const std::lock_guard<std::mutex> lock(m_lock);
                        m_aside.push_back({a + i, j - i, depth + packing.units});
                        m_changed.notify_one();
                    } else {
                        sortRun(a + i, j - i, depth + packing.units);
                    }
                } else {
                    // Equal texts, in the order they are kept; their places
                    // are final.
                    const size_t at = size_t(a - m_items) + i;
                    for (size_t k = at + 1; k < at + (j - i); ++k)
                        m_tied[k] = true;
                }
            }
            i = j;
        }
    }

    // Stable sort of the items by key, a byte at a time from the lowest;
    // a byte that is the same in every key is passed over.
    void radixSort(Item* a, size_t n)
    {
        std::array<std::array<size_t, 256>, 8> counts{};
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < 8; ++b)
                ++counts[size_t(b)][(a[i].key >> (8 * b)) & 0xFF];
        Item* from = a;
        Item* to = m_spare.data() + (a - m_items);  // the run's own room
        for (int b = 0; b < 8 && !cancelled(); ++b) {
            auto& c = counts[size_t(b)];
            if (c[(a[0].key >> (8 * b)) & 0xFF] == n)
                continue;
            size_t sum = 0;
            for (size_t& k : c) {
                const size_t here = k;
                k = sum;
                sum += here;
            }
            for (size_t i = 0; i < n; ++i)
                to[c[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
        if (from != a)
            std::copy(from, from + n, a);
    }

    const GridModel::Text* m_cells;
    const char16_t* m_chars;
    std::vector<GridModel::Text> m_texts;  // the column's cells, a row after another
    int m_cols;
    int m_column;
    const std::atomic<bool>* m_cancel;
    std::vector<Item> m_spare;      // room for the radix sort's passes, item for item
    Item* m_items = nullptr;        // the start of all the items
    std::vector<char> m_tied;       // a byte a row: runs sorted apart write their own
    struct Run {
        Item* a;
        size_t n;
        qsizetype depth;
    };
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Run> m_aside;  // runs waiting to be sorted
    int m_busy = 0;            // runs being sorted
    bool m_shared = false;     // the items are there
    bool m_over = false;       // the work is over
};

void GridModel::sortRows(int column, SortKind kind)
{
    if (column < 0 || column >= m_cols || m_rows < 2)
        return;
    if (column == m_sortedColumn && kind == m_sortedKind)
        return;  // a stable sort of rows already in this order keeps them as they are
    const bool numeric = kind == SortKind::NumericAscending || kind == SortKind::NumericDescending;
    const bool descending = kind == SortKind::NumericDescending || kind == SortKind::TextDescending;
    // The text order being prepared for this column is waited for.
    if (!numeric && m_preparing == column)
        waitForTextOrder();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();

    // order[i] = the kept row to show i-th. The sorts read the cells in the
    // order they are kept and keep equal rows in the order they are shown.
    QVector<int> order(m_rows);
    const bool shownAsKept = m_order.isEmpty();
    if (numeric) {
        // Compact keys (numbers read once, texts as views), each put at its
        // row's present place, are sorted instead of the rows.
        struct Key { double num; QStringView text; int row; bool isNum; };
        std::vector<Key> keys(static_cast<size_t>(m_rows));
        for (int kept = 0; kept < m_rows; ++kept) {
            const QStringView cell = view(m_cells[qsizetype(kept) * m_cols + column]);
            bool ok = false;
            const double v = numberOf(cell, ok);
            keys[size_t(shownAsKept ? kept : m_position[kept])] = {ok ? v : 0.0, cell, kept, ok};
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& ka, const Key& kb) {
            if (ka.isNum != kb.isNum)
                return ka.isNum;  // numbers first, either direction
            if (ka.isNum)
                return descending ? ka.num > kb.num : ka.num < kb.num;
            const int c = ka.text.compare(kb.text, Qt::CaseSensitive);
            return descending ? c > 0 : c < 0;
        });
        for (int i = 0; i < m_rows; ++i)
            order[i] = keys[size_t(i)].row;
    } else if (m_prepared.column == column) {
        orderByText(m_prepared, descending, order);
    } else if (!orderByRank(column, descending, order)) {
        TextRanks ranks;
        ranks.column = column;
        TextOrder(m_cells.constData(), m_chars.constData(), m_cols, column, nullptr)
            .sort(m_rows, ranks.order, ranks.tied);
        orderByText(ranks, descending, order);
        // Kept for the next text sort by the column while no cell changes.
        m_prepared = std::move(ranks);
    }

    QVector<int> position(m_rows);
    for (int i = 0; i < m_rows; ++i)
        position[order[i]] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(position[shownAsKept ? idx.row() : m_order[idx.row()]], idx.column()));
    m_order = std::move(order);
    m_position = std::move(position);
    changePersistentIndexList(before, after);
    m_sortedColumn = column;
    m_sortedKind = kind;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::orderByText(const TextRanks& ranks, bool descending, QVector<int>& order) const
{
    // The groups of equal texts in their order, or the other way round;
    // within a group the rows as they are shown now.
    const int n = int(ranks.order.size());
    int out = 0;
    const auto place = [&](int from, int to) {
        const int begin = out;
        for (int i = from; i < to; ++i)
            order[out++] = ranks.order[size_t(i)];
        if (to - from > 1 && !m_order.isEmpty())
            std::sort(order.begin() + begin, order.begin() + out,
                      [&](int a, int b) { return m_position[a] < m_position[b]; });
    };
    if (!descending) {
        for (int i = 0; i < n;) {
            int j = i + 1;
            while (j < n && ranks.tied[size_t(j)])
                ++j;
            place(i, j);
            i = j;
        }
    } else {
        for (int j = n; j > 0;) {
            int i = j - 1;
            while (i > 0 && ranks.tied[size_t(i)])
                --i;
            place(i, j);
            j = i;
        }
    }
}

void GridModel::prepareTextOrder(int column)
{
    if ((m_filling && !m_cellsFinal) || column < 0 || column >= m_cols || m_rows < kPrepareFrom || column == m_preparing
        || column == m_prepared.column)
        return;
    stopPreparing();
    m_cancel = false;
    m_preparing = column;
    const Text* cells = m_cells.constData();
    const char16_t* chars = m_chars.constData();
    const int rows = m_rows, cols = m_cols;
    m_job = std::make_shared<TextOrder>(cells, chars, cols, column, &m_cancel);
    m_worker = std::thread([this, job = m_job, cells, chars, rows, cols, column] {
        // A column of few distinct texts is sorted by rank in one pass on
        // the sort's own turn: nothing to prepare, and an order prepared
        // for another column stays.
        if (hasFewTexts(cells, chars, cols, column, rows)) {
            job->over();
            return;
        }
        TextRanks ranks;
        ranks.column = column;
        if (job->sort(rows, ranks.order, ranks.tied))
            m_ready = std::move(ranks);
    });
}

void GridModel::waitForTextOrder()
{
    if (!m_worker.joinable())
        return;
    // This thread sorts runs the worker put aside rather than wait idle.
    m_job->help();
    m_worker.join();
    m_job.reset();
    // The worker leaves an order only when it finished it: one finished
    // before a stop is kept (a change of the cells forgets it right after
    // the stop).
    if (m_ready.column >= 0 && m_ready.column == m_preparing)
        m_prepared = std::move(m_ready);
    m_ready = TextRanks();
    m_preparing = -1;
}

void GridModel::stopPreparing()
{
    m_cancel = true;
    waitForTextOrder();
}

void GridModel::cellsChanging()
{
    stopPreparing();
    m_prepared = TextRanks();
    m_sortedColumn = -1;
}

bool GridModel::hasFewTexts(const Text* cells, const char16_t* chars, int cols, int column, int rows)
{
    QSet<QStringView> seen;
    for (int r = 0; r < rows; ++r) {
        const Text t = cells[qsizetype(r) * cols + column];
        seen.insert(QStringView(chars + t.start, qsizetype(t.length)));
        if (int(seen.size()) > kFewTexts)
            return false;
    }
    return true;
}

bool GridModel::orderByRank(int column, bool descending, QVector<int>& order)
{
    // Each kept row's rank: that of its text among the column's distinct
    // texts, when there are few of them.
    std::vector<int> rowRank(static_cast<size_t>(m_rows));
    QHash<QStringView, int> group;
    std::vector<QStringView> texts;
    for (int r = 0; r < m_rows; ++r) {
        const QStringView t = view(m_cells[qsizetype(r) * m_cols + column]);
        auto it = group.constFind(t);
        if (it == group.constEnd()) {
            if (int(texts.size()) >= kFewTexts)
                return false;  // (as hasFewTexts)
            it = group.insert(t, int(texts.size()));
            texts.push_back(t);
        }
        rowRank[size_t(r)] = it.value();
    }
    std::vector<int> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) {
        return texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseSensitive) < 0;
    });
    std::vector<int> rankOfGroup(texts.size());
    for (size_t i = 0; i < byText.size(); ++i)
        rankOfGroup[size_t(byText[i])] = int(i);  // the groups' texts all differ
    const int ranks = int(texts.size());
    for (int r = 0; r < m_rows; ++r) {
        const int k = rankOfGroup[size_t(rowRank[size_t(r)])];
        rowRank[size_t(r)] = descending ? ranks - 1 - k : k;
    }
    // Rows placed by rank, in the order they are shown now within a rank.
    std::vector<int> start(static_cast<size_t>(ranks) + 1, 0);
    for (int r = 0; r < m_rows; ++r)
        ++start[size_t(rowRank[size_t(r)]) + 1];
    for (int k = 0; k < ranks; ++k)
        start[size_t(k) + 1] += start[size_t(k)];
    for (int shown = 0; shown < m_rows; ++shown) {
        const int kept = m_order.isEmpty() ? shown : m_order[shown];
        order[start[size_t(rowRank[size_t(kept)])]++] = kept;
    }
    return true;
}

} // namespace kv7jr208
