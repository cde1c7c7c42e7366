#include "register/GridModel.h"

#include <QBrush>
#include <algorithm>
#include <numeric>
#include <vector>

namespace kv7jr208 {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_palette.append(QColor());
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols)
        return QVariant();
    const qsizetype i = qsizetype(index.row()) * m_cols + index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_cells[i];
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
    if (!m_filling)
        beginResetModel();
    m_filling = true;
    m_sortedColumn = -1;
    m_cols = std::max(0, columns);
    m_rows = 0;
    m_cells.clear();
    m_colors.clear();
    m_headers = QStringList();
    for (int c = 0; c < m_cols; ++c)
        m_headers << QString();
    m_pool = QVector<Pool>(m_cols);
}

QString GridModel::intern(int column, const QString& s)
{
    if (s.size() > 12 || column >= m_pool.size())
        return s;
    Pool& pool = m_pool[column];
    if (pool.off)
        return s;
    // Neighbouring rows mostly repeat a text ("No", the same date): the
    // last shared text is tried before the hash.
    if (s == pool.last)
        return pool.last;
    auto it = pool.texts.constFind(s);
    if (it != pool.texts.constEnd()) {
        pool.last = it.value();
        return pool.last;
    }
    if (pool.texts.size() < 4096) {
        pool.texts.insert(s, s);
    } else {
        // A full pool that still misses holds a column of mostly distinct
        // texts (ids, numbers): sharing gains nothing there, so stop looking.
        if (++pool.missesWhenFull > 4096)
            pool.off = true;
    }
    return s;
}

void GridModel::appendRowDuringFill(const QStringList& cells)
{
    m_sortedColumn = -1;
    for (int c = 0; c < m_cols; ++c)
        m_cells.append(c < cells.size() ? intern(c, cells[c]) : QString());
    m_colors.resize(m_cells.size());
    ++m_rows;
}

QString* GridModel::newRowDuringFill()
{
    m_sortedColumn = -1;
    const qsizetype at = m_cells.size();
    // Growing by resize lets the storage be reallocated in place.
    m_cells.resize(at + m_cols);
    m_colors.resize(m_cells.size());
    ++m_rows;
    return m_cells.data() + at;
}

void GridModel::endFill()
{
    if (!m_filling)
        return;
    m_filling = false;
    m_pool.clear();
    m_cells.squeeze();
    m_colors.squeeze();
    endResetModel();
}

void GridModel::appendRow(const QStringList& cells)
{
    beginInsertRows(QModelIndex(), m_rows, m_rows);
    m_sortedColumn = -1;
    for (int c = 0; c < m_cols; ++c)
        m_cells.append(c < cells.size() ? cells[c] : QString());
    m_colors.resize(m_cells.size());
    ++m_rows;
    endInsertRows();
}

void GridModel::setColumnCount(int columns)
{
    if (columns == m_cols || columns < 0)
        return;
    beginResetModel();
    m_sortedColumn = -1;
    QVector<QString> cells(qsizetype(m_rows) * columns);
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
    return m_cells[qsizetype(row) * m_cols + column];
}

void GridModel::setText(int row, int column, const QString& value)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return;
    m_cells[qsizetype(row) * m_cols + column] = value;
    m_sortedColumn = -1;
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
    return m_palette[m_colors[qsizetype(row) * m_cols + column]];
}

void GridModel::setTextColor(int row, int column, const QColor& c)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_cols)
        return;
    m_colors[qsizetype(row) * m_cols + column] = colorIndex(c);
    if (!m_filling)
        emit dataChanged(index(row, column), index(row, column), {Qt::ForegroundRole});
}

void GridModel::setRowTextColor(int row, const QColor& c)
{
    if (row < 0 || row >= m_rows)
        return;
    const quint8 ci = colorIndex(c);
    for (int col = 0; col < m_cols; ++col)
        m_colors[qsizetype(row) * m_cols + col] = ci;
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
double numberOf(const QString& cell, bool& ok)
{
    const QStringView t = QStringView(cell).trimmed();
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

void GridModel::sortRows(int column, SortKind kind)
{
    if (column < 0 || column >= m_cols || m_rows < 2)
        return;
    if (column == m_sortedColumn && kind == m_sortedKind)
        return;  // a stable sort of rows already in this order keeps them as they are
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();

    // The sort runs on compact keys (the column's texts as views, numbers
    // read once) held next to their row numbers, not on the rows.
    QVector<int> order(m_rows);
    const bool numeric = kind == SortKind::NumericAscending || kind == SortKind::NumericDescending;
    const bool descending = kind == SortKind::NumericDescending || kind == SortKind::TextDescending;
    const auto textLess = [descending](QStringView a, QStringView b) {
        const int c = a.compare(b, Qt::CaseSensitive);
        return descending ? c > 0 : c < 0;
    };
    if (numeric) {
        struct Key { double num; QStringView text; int row; bool isNum; };
        std::vector<Key> keys(static_cast<size_t>(m_rows));
        for (int r = 0; r < m_rows; ++r) {
            const QString& cell = std::as_const(m_cells)[qsizetype(r) * m_cols + column];
            bool ok = false;
            const double v = numberOf(cell, ok);
            keys[size_t(r)] = {ok ? v : 0.0, cell, r, ok};
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& ka, const Key& kb) {
            if (ka.isNum != kb.isNum)
                return ka.isNum;  // numbers first, either direction
            if (ka.isNum)
                return descending ? ka.num > kb.num : ka.num < kb.num;
            return textLess(ka.text, kb.text);
        });
        for (int i = 0; i < m_rows; ++i)
            order[i] = keys[size_t(i)].row;
    } else if (!orderByRank(column, descending, order)) {
        struct Key { QStringView text; int row; };
        std::vector<Key> keys(static_cast<size_t>(m_rows));
        for (int r = 0; r < m_rows; ++r)
            keys[size_t(r)] = {std::as_const(m_cells)[qsizetype(r) * m_cols + column], r};
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& ka, const Key& kb) { return textLess(ka.text, kb.text); });
        for (int i = 0; i < m_rows; ++i)
            order[i] = keys[size_t(i)].row;
    }

    QVector<QString> cells(m_cells.size());
    QVector<quint8> colors(m_colors.size());
    QVector<int> newPos(m_rows);
    for (int i = 0; i < m_rows; ++i) {
        const int from = order[i];
        newPos[from] = i;
        for (int c = 0; c < m_cols; ++c) {
            cells[qsizetype(i) * m_cols + c] = std::move(m_cells[qsizetype(from) * m_cols + c]);
            colors[qsizetype(i) * m_cols + c] = m_colors[qsizetype(from) * m_cols + c];
        }
    }
    m_cells = std::move(cells);
    m_colors = std::move(colors);

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(newPos[idx.row()], idx.column()));
    changePersistentIndexList(before, after);
    m_sortedColumn = column;
    m_sortedKind = kind;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool GridModel::orderByRank(int column, bool descending, QVector<int>& order)
{
    // Each row's rank: that of its text among the column's distinct texts,
    // when there are few of them.
    constexpr int kFewTexts = 4096;
    std::vector<int> rowRank(static_cast<size_t>(m_rows));
    QHash<QStringView, int> group;
    std::vector<QStringView> texts;
    for (int r = 0; r < m_rows; ++r) {
        const QStringView t = std::as_const(m_cells)[qsizetype(r) * m_cols + column];
        auto it = group.constFind(t);
        if (it == group.constEnd()) {
            if (int(texts.size()) >= kFewTexts)
                return false;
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
    for (int r = 0; r < m_rows; ++r)
        rowRank[size_t(r)] = rankOfGroup[size_t(rowRank[size_t(r)])];
    const int ranks = int(texts.size());
    // Rows placed by rank, in their present order within a rank.
    std::vector<int> start(static_cast<size_t>(ranks) + 1, 0);
    for (int r = 0; r < m_rows; ++r) {
        const int k = descending ? ranks - 1 - rowRank[size_t(r)] : rowRank[size_t(r)];
        rowRank[size_t(r)] = k;
        ++start[size_t(k) + 1];
    }
    for (int k = 0; k < ranks; ++k)
        start[size_t(k) + 1] += start[size_t(k)];
    for (int r = 0; r < m_rows; ++r)
        order[start[size_t(rowRank[size_t(r)])]++] = r;
    return true;
}

} // namespace kv7jr208
