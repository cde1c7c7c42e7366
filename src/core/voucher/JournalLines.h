// The voucher's lines as the entry window lists them: one plain line record
// per row (texts, the amounts with two decimals), a table model that the
// entry window's list shows and the line editor writes. The column order is
// declared here once; nothing else numbers the columns.
#pragma once

#include "core/ListSort.h"
#include "core/voucher/LineRules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace kv7jr208::lines {

class JournalLines : public QAbstractTableModel {
public:
    // The columns of the journal line record (0-based model columns).
    enum Column { Serial, AccountHead, Description, Debit, Credit, AccountId, PayrollNo, ColumnCount };
    // Column 0 of a row holds the row's tag under this role: the line
    // editor's mark of what it did to the row ("Add", "Edit", or the account
    // head once shown there).
    static constexpr int TagRole = Qt::UserRole + 1;

    explicit JournalLines(QObject* parent = nullptr);

    // The caption a column has until the window sets another.
    static QString defaultHeader(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and edit: the cell's text; the amounts are right-aligned; a
    // row whose tool tips were shown (showToolTips) has its account,
    // description and amounts as tool tips.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A cell's text (display or edit role) or a row's tag (TagRole).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Any role a window set with setHeaderData (a caption, an icon and its
    // key); else the default caption, the amounts right-aligned.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- the rows (0-based)
    int count() const { return int(m_rows.size()); }
    const LineRecord& line(int row) const { return m_rows[size_t(row)].record; }
    QString text(int row, int column) const;
    QList<LineRecord> records() const;
    // Appends one row; returns its row number.
    int append(const LineRecord& line, const QString& tag = QString());
    // Appends rows in one insertion.
    void append(const QList<LineRecord>& lines);
    void replace(int row, const LineRecord& line);
    void setText(int row, int column, const QString& text);
    void remove(int row);
    void clear();
    QString tag(int row) const { return m_rows[size_t(row)].tag; }
    void setTag(int row, const QString& tag);
    // The row's cells show their texts as tool tips from now on (the list
    // gives them when a row is clicked).
    void showToolTips(int row);

    // ---- the sort by column
    // Sorts the rows by column (1-based) as listsort::arrange orders them;
    // a numeric sort rewrites the column normalised. The rows move as one
    // layout change, so a view's current row and selection stay on the same
    // lines. Throws as arrange does, with the rows untouched.
    void sortBy(int column, int order, int kind);
    ListSortState sortState() const { return m_sort; }

private:
    struct Row {
        LineRecord record;
        QString tag;
        bool toolTips = false;
    };
    static QString& cell(LineRecord& line, int column);
    static const QString& cell(const LineRecord& line, int column);
    void rowChanged(int row, int firstColumn = 0, int lastColumn = ColumnCount - 1);

    std::vector<Row> m_rows;
    QHash<quint64, QVariant> m_header;   // (section << 32 | role) -> value
    ListSortState m_sort;
};

} // namespace kv7jr208::lines
