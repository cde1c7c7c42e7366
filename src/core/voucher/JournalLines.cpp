/*
 * Keeps one Row per voucher line (the LineRecord, the line editor's tag and a tool-tip flag) in
 * m_rows, in display order, and serves it to views as a table model. The static cell maps a model
 * column to the record's string field, so data, setData, text, setText and sortBy all read and
 * write the same storage. Each change is wrapped in the insert, remove, reset, dataChanged or
 * layout signals that fit it, so attached views stay in step. Header overrides sit in m_header,
 * keyed by section and role.
 */
#include "core/voucher/JournalLines.h"

#include "core/voucher/JournalRules.h"

namespace kv7jr208::lines {

namespace {
// Section in the high 32 bits, role in the low: section 3 with DisplayRole (0) gives 3 << 32, and
// with ToolTipRole (3) gives (3 << 32) | 3. Callers reject negative sections first.
quint64 headerKey(int section, int role)
{
    return (quint64(quint32(section)) << 32) | quint32(role);
}

bool isAmount(int column)
{
    return column == JournalLines::Debit || column == JournalLines::Credit;
}
} // namespace

JournalLines::JournalLines(QObject* parent) : QAbstractTableModel(parent) {}

QString JournalLines::defaultHeader(int column)
{
    switch (column) {
    case Serial: return QStringLiteral("SlNo.");
    case AccountHead: return QStringLiteral("Account Head");
    case Description: return QStringLiteral("Description");
    case Debit: return QStringLiteral("Debit");
    case Credit: return QStringLiteral("Credit");
    case AccountId: return QStringLiteral("AccountID");
    case PayrollNo: return QStringLiteral("Payrollno");
    default: return QString();
    }
}

int JournalLines::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int JournalLines::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Any column not listed, out-of-range ones included, falls to payrollNo. text, data and setData
// check the range first; setText and sortBy pass columns their callers must keep within
// 0..ColumnCount-1.
QString& JournalLines::cell(LineRecord& l, int column)
{
    switch (column) {
    case Serial: return l.serial;
    case AccountHead: return l.accountHead;
    case Description: return l.description;
    case Debit: return l.debit;
    case Credit: return l.credit;
    case AccountId: return l.accountId;
    default: return l.payrollNo;
    }
}

// Shares the one switch by casting; the reference it returns is only read.
const QString& JournalLines::cell(const LineRecord& l, int column)
{
    return cell(const_cast<LineRecord&>(l), column);
}

QString JournalLines::text(int row, int column) const
{
    if (row < 0 || row >= count() || column < 0 || column >= ColumnCount)
        return QString();
    return cell(m_rows[size_t(row)].record, column);
}

QVariant JournalLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= ColumnCount)
        return QVariant();
    const Row& r = m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(r.record, column);
    case Qt::TextAlignmentRole:
        if (isAmount(column))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ToolTipRole: {
        // A row gives tool tips only after showToolTips set its flag, and an empty cell never
        // gives one.
        const QString& t = cell(r.record, column);
        if (!r.toolTips || t.isEmpty())
            return QVariant();
        if (isAmount(column))
            return entry::amountToolTip(t);
        if (column == AccountHead || column == Description)
            return t;
        return QVariant();
    }
    case TagRole:
        // append stores a null QString when no tag is passed, so untagged rows give an invalid
        // QVariant here rather than an empty text.
        return column == 0 && !r.tag.isNull() ? QVariant(r.tag) : QVariant();
    default:
        return QVariant();
    }
}

bool JournalLines::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || index.column() >= ColumnCount)
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        setText(index.row(), index.column(), value.toString());
        return true;
    }
    if (role == TagRole && index.column() == 0) {
        setTag(index.row(), value.toString());
        return true;
    }
    return false;
}

QVariant JournalLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // EditRole is folded into DisplayRole, as in setHeaderData, so a caption set under either role
    // is read back under both.
    const auto set = m_header.constFind(headerKey(section, role == Qt::EditRole ? Qt::DisplayRole : role));
    if (set != m_header.constEnd())
        return *set;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return defaultHeader(section);
    if (role == Qt::TextAlignmentRole && isAmount(section))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool JournalLines::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return false;
    m_header.insert(headerKey(section, role == Qt::EditRole ? Qt::DisplayRole : role), value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags JournalLines::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are picked, never edited in place: the line editor changes them.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QList<LineRecord> JournalLines::records() const
{
    QList<LineRecord> out;
    out.reserve(count());
    for (const Row& r : m_rows)
        out.append(r.record);
    return out;
}

int JournalLines::append(const LineRecord& line, const QString& tag)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(Row{line, tag, false});
    endInsertRows();
    return row;
}

void JournalLines::append(const QList<LineRecord>& lines)
{
    if (lines.isEmpty())
        return;
    const int first = count();
    // lines is not empty here, so the last row (first + size - 1) is never before first.
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    m_rows.reserve(m_rows.size() + size_t(lines.size()));
    for (const LineRecord& l : lines)
        m_rows.push_back(Row{l, QString(), false});
    endInsertRows();
}

void JournalLines::rowChanged(int row, int firstColumn, int lastColumn)
{
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

// row must already exist; replace, setText, remove and setTag index m_rows without checking it.
void JournalLines::replace(int row, const LineRecord& line)
{
    m_rows[size_t(row)].record = line;
    rowChanged(row);
}

void JournalLines::setText(int row, int column, const QString& text)
{
    cell(m_rows[size_t(row)].record, column) = text;
    rowChanged(row, column, column);
}

void JournalLines::remove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void JournalLines::clear()
{
    // An empty model skips the reset, so views are not reset for nothing.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void JournalLines::setTag(int row, const QString& tag)
{
    m_rows[size_t(row)].tag = tag;
    rowChanged(row, 0, 0);
}

void JournalLines::showToolTips(int row)
{
    // A row already showing tool tips is left alone and emits nothing.
    if (row < 0 || row >= count() || m_rows[size_t(row)].toolTips)
        return;
    m_rows[size_t(row)].toolTips = true;
    rowChanged(row);
}

void JournalLines::sortBy(int column, int order, int kind)
{
    QStringList cells;
    // Only a 1-based column within 1..ColumnCount gathers its cells; any other column passes an
    // empty list to arrange.
    if (column >= 1 && column <= ColumnCount) {
        cells.reserve(count());
        for (const Row& r : m_rows)
            cells << cell(r.record, column - 1);
    }
    // arrange runs before any row moves, so when it throws the rows and m_sort are untouched.
    const listsort::Arrangement a =
        listsort::arrange(cells, column, ColumnCount, order, m_sort.order, kind);
    const int n = count();

    // Sent before the move, while the persistent indexes still name the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(size_t(n));
    std::vector<int> placeOf(static_cast<size_t>(n));
    for (int place = 0; place < n; ++place) {
        // positions maps each new place to the old row it takes, and placeOf is its inverse:
        // positions {2,0,1} gives placeOf {1,2,0}, so old row 2 lands at place 0.
        const int from = a.positions[size_t(place)];
        placeOf[size_t(from)] = place;
        sorted.push_back(std::move(m_rows[size_t(from)]));
    }
    m_rows = std::move(sorted);
    // rewritten is indexed by old row, so each text goes to that row's new place, into 0-based
    // column - 1.
    if (!a.rewritten.isEmpty()) {
        for (int from = 0; from < n; ++from)
            cell(m_rows[size_t(placeOf[size_t(from)])].record, column - 1) = a.rewritten[from];
    }
    // The views' current row and selection follow their lines.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& i : persistent)
        moved << index(placeOf[size_t(i.row())], i.column());
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    // Stored only after the move, with the order arrange chose rather than the order passed in.
    m_sort.sorted = true;
    m_sort.column = column;
    m_sort.order = a.order;
}

} // namespace kv7jr208::lines
