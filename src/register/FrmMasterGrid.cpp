// The register's grid fill: the list query's rows turned into the grid's
// texts (dates in the locale's short form, each distinct date formatted
// once), the status colours, the headers and widths from the column
// catalogue, and the re-read of one voucher's row after a save or delete.
// On SQLite the rows are read through its C API straight into the grid's
// storage where the build allows it (see SqliteRows); PostgreSQL, and
// anything that reader does not take, goes through QSqlQuery. Both give
// the same texts.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "host/clsGridLayout.h"
#include "register/SqliteRows.h"

#include <QComboBox>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");
const QColor kRed(255, 0, 0);      // cancelled
const QColor kGreen(0, 128, 0);    // posted
} // namespace

QVector<bool> FrmMaster::dateColumns(const QSqlRecord& rec)
{
    QVector<bool> dates(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        const int type = rec.field(i).metaType().id();
        dates[i] = type == QMetaType::QDate || type == QMetaType::QDateTime
                   || rec.fieldName(i).contains(QLatin1String("date"), Qt::CaseInsensitive);
    }
    return dates;
}

QString FrmMaster::shownDate(const QString& raw, const QVariant& v) const
{
    // Dates repeat heavily: each distinct one is formatted once, and a row
    // with the previous row's date skips the look-up.
    if (raw == m_lastDateRaw)
        return m_lastDateText;
    auto it = m_dateTexts.constFind(raw);
    if (it == m_dateTexts.constEnd()) {
        const QDate d = sql::date(v);
        it = m_dateTexts.insert(raw, d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : raw);
    }
    m_lastDateRaw = raw;
    m_lastDateText = it.value();
    return m_lastDateText;
}

void FrmMaster::recordTexts(const QSqlQuery& q, const QVector<bool>& dates, int n, QVector<int>* maxLengths,
                            QStringList& cells) const
{
    cells.clear();
    for (int i = 0; i < n; ++i) {
        const QVariant v = q.value(i);
        QString raw;
        if (!v.isNull()) {
            const bool isDate = dates.value(i) || v.typeId() == QMetaType::QDate
                                || v.typeId() == QMetaType::QDateTime;
            raw = v.toString();
            if (isDate)
                raw = shownDate(raw, v);
        }
        if (maxLengths && raw.size() > (*maxLengths)[i])
            (*maxLengths)[i] = int(raw.size());
        cells << raw.trimmed();
    }
}

namespace {

// The short values (up to 16 bytes) of one column, each kept once with the
// grid's text made of it, so a value met again costs a look-up and shares
// the text. A column of mostly distinct values (ids, numbers) stops
// looking as SharingTrial says: each look-up that misses costs a probe of
// the table, which the fill of the register's date window paid on every
// row of its ids and numbers.
class ShortValues {
public:
    // The size an integer's 8 bytes are looked up with (no text has it).
    static constexpr int kIntegerSize = -2;

    // The text of a value seen before, else nullptr.
    const GridModel::Text* find(const char* data, int size)
    {
        if (m_off || !m_slots || (size > 16 && size != kIntegerSize))
            return nullptr;
        const Key k = key(data, size);
        for (size_t i = k.hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            const Slot& s = m_slots[i];
            if (s.tag == 0) {
                if (!m_trial.pays(false, m_count)) {
                    m_off = true;
                    m_slots.reset();
                }
                return nullptr;
            }
            if (s.tag == tagOf(size) && s.a == k.a && s.b == k.b) {
                m_trial.pays(true, m_count);
                return &s.cell;
            }
        }
    }

    void add(const char* data, int size, GridModel::Text cell)
    {
        if (m_off || (size > 16 && size != kIntegerSize) || m_count >= SharingTrial::kMax)
            return;
        if (!m_slots) {
            // Zeroed memory is an empty table: the system hands out pages
            // zeroed already, and a column that gives up early (ids,
            // numbers) touches only the few it used.
            m_slots.reset(static_cast<Slot*>(std::calloc(kSlots, sizeof(Slot))));
            if (!m_slots)
                throw std::bad_alloc();
        }
        const Key k = key(data, size);
        size_t i = k.hash & (kSlots - 1);
        while (m_slots[i].tag != 0)
            i = (i + 1) & (kSlots - 1);
        m_slots[i] = {k.a, k.b, tagOf(size), cell};
        ++m_count;
    }

private:
    static constexpr size_t kSlots = 8192;  // a power of two, at least twice SharingTrial::kMax
    struct Key {
        quint64 a = 0, b = 0;
        size_t hash = 0;
    };
    struct Slot {
        quint64 a, b;
        int tag;  // 0: empty; else tagOf(size)
        GridModel::Text cell;
    };
    static int tagOf(int size) { return size - kIntegerSize + 1; }
    static Key key(const char* data, int size)
    {
        Key k;
        const int bytes = size == kIntegerSize ? 8 : size;
        std::memcpy(&k.a, data, size_t(std::min(bytes, 8)));
        if (bytes > 8)
            std::memcpy(&k.b, data + 8, size_t(bytes - 8));
        const quint64 h = (k.a * 0x9E3779B97F4A7C15ull) ^ ((k.b + quint64(size)) * 0xC2B2AE3D27D4EB4Full);
        k.hash = size_t(h ^ (h >> 29));
        return k;
    }
    std::unique_ptr<Slot[], void (*)(void*)> m_slots{nullptr, std::free};
    int m_count = 0;
    SharingTrial m_trial;
    bool m_off = false;
};

// True when the bytes are ASCII, whose UTF-8 is their Latin-1.
bool isAscii(const char* data, int size)
{
    unsigned char any = 0;
    for (int k = 0; k < size; ++k)
        any |= static_cast<unsigned char>(data[k]);
    return any < 0x80;
}

// ASCII's white space as QString::trimmed() takes it off.
bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

bool FrmMaster::fillFromSqlite(const QString& sqlText, const QVariantList& binds, QVector<int>& maxLengths)
{
    SqliteRows rows;
    if (readThroughQuery || !rows.open(adocon, sqlText, binds))
        return false;
    const int n = rows.columns();
    maxLengths = QVector<int>(n + 1, 0);
    m_grid->beginFill(n);
    // Per column: the bytes of the last value read and the cell made of
    // them, since neighbouring rows mostly repeat a value ("No"), and the
    // column's short values met before.
    struct Column {
        std::string bytes;
        GridModel::Text cell;
        bool held = false;
        SqliteRows::Cell heldKind = SqliteRows::Cell::Null;
        bool repeats = true;
        int hits = 0, misses = 0;
        bool date = false;
        ShortValues seen;
    };
    std::vector<Column> cols(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        cols[size_t(i)].date = rows.columnName(i).contains(QLatin1String("date"), Qt::CaseInsensitive);
    // Giving up part way leaves an empty fill for the QSqlQuery read to
    // start over.
    const auto giveUp = [this] {
        m_grid->beginFill(0);
        return false;
    };
    for (;;) {
        const int step = rows.next();
        if (step < 0)
            return giveUp();
        if (step == 0)
            break;
        GridModel::Text* cells = m_grid->newRowDuringFill();
        for (int i = 0; i < n; ++i) {
            Column& col = cols[size_t(i)];
            qint64 integer = 0;
            const char* data = nullptr;
            int size = 0;
            const SqliteRows::Cell kind = rows.cell(i, integer, data, size);
            switch (kind) {
            case SqliteRows::Cell::Null:
                col.held = false;
                continue;  // the cell stays empty
            case SqliteRows::Cell::Other:
                return giveUp();
            case SqliteRows::Cell::Integer:
                // The value's own bytes stand for it; a size no text has
                // tells the two apart.
                data = reinterpret_cast<const char*>(&integer);
                size = ShortValues::kIntegerSize;
                break;
            case SqliteRows::Cell::Text:
                break;
            }
            const size_t length = kind == SqliteRows::Cell::Integer ? sizeof integer : size_t(size);
            if (col.repeats) {
                if (col.held && col.heldKind == kind && length == col.bytes.size()
                    && std::memcmp(data, col.bytes.data(), length) == 0) {
                    cells[i] = col.cell;
                    ++col.hits;
                    continue;
                }
                // A column whose rows hardly ever repeat the row before
                // (ids, numbers) is not compared any more.
                if (++col.misses == 1024 && col.hits < 64)
                    col.repeats = false;
                col.bytes.assign(data, length);
                col.held = true;
                col.heldKind = kind;
            }
            if (const GridModel::Text* known = col.seen.find(data, size)) {
                col.cell = *known;
            } else {
                // The text the QSqlQuery read makes of the same value: an
                // integer in decimal, a text as it is, trimmed; ASCII (ids,
                // numbers) goes into the grid's store without a QString.
                int shown = 0;
                if (kind == SqliteRows::Cell::Integer) {
                    col.cell = m_grid->storeDecimal(integer);
                    shown = int(col.cell.length);
                } else if (!col.date && isAscii(data, size)) {
                    shown = size;
                    int from = 0, to = size;
                    while (from < to && isAsciiSpace(data[from]))
                        ++from;
                    while (to > from && isAsciiSpace(data[to - 1]))
                        --to;
                    col.cell = m_grid->storeLatin1(data + from, to - from);
                } else {
                    QString raw = QString::fromUtf8(data, size);
                    if (col.date)
                        raw = shownDate(raw, QVariant(raw));
                    shown = int(raw.size());
                    col.cell = m_grid->store(QStringView(raw).trimmed());
                }
                if (shown > maxLengths[i])
                    maxLengths[i] = shown;
                col.seen.add(data, size, col.cell);
            }
            cells[i] = col.cell;
        }
    }
    return true;
}

void FrmMaster::GridPopulate(const QString& sqlText, const QVariantList& binds, const QString& tableMain,
                             const QString& tableRelation)
{
    Trap(kWindow, QStringLiteral("GridPopulate "), [&] {
        blnGridLoading = true;
        m_tableMain = tableMain;
        m_tableRelation = tableRelation;
        GStrMasterSql = sqlText;
        GStrMasterBinds = binds;

        // Whatever happens below, the grid ends in a usable state: the fill
        // is closed, at least the empty row stands, and the grid's events
        // work again.
        struct Finish {
            FrmMaster* w;
            bool filling = false;
            ~Finish()
            {
                if (filling) {
                    if (w->m_grid->rowCount() == 0)
                        w->m_grid->appendRowDuringFill({});
                    w->m_grid->endFill();
                }
                w->blnGridLoading = false;
            }
        } finish{this};

        finish.filling = true;
        m_dateTexts.clear();
        m_lastDateRaw.clear();
        m_lastDateText.clear();
        QVector<int> maxLengths;
        // SQLite's rows are read straight into the grid where this build
        // can; anything that reader does not take is read again here.
        m_lastFillDirect = fillFromSqlite(sqlText, binds, maxLengths);
        if (!m_lastFillDirect) {
            sql::read(adocon, sqlText, binds, [&](QSqlQuery& q) {
                const int n = q.record().count();
                maxLengths = QVector<int>(n + 1, 0);
                m_grid->beginFill(n);
                const QVector<bool> dates = dateColumns(q.record());
                QStringList cells;
                cells.reserve(n);
                while (q.next()) {
                    recordTexts(q, dates, n, &maxLengths, cells);
                    m_grid->appendRowDuringFill(cells);
                }
            });
        }
        const int n = m_grid->columnCount();
        if (m_grid->rowCount() == 0)
            m_grid->appendRowDuringFill({});  // the empty data row under the headers
        // The search among the rows sorts by its column on the first key;
        // the number's text order, the one costly to work out, is worked
        // out once per fill on a thread (a large grid only), begun as soon
        // as the texts are final so it runs beside the colours, headers and
        // widths.
        m_grid->finishCells();
        m_grid->prepareTextOrder(kRegisterNumberColumn);
        ColorStatusRows();
        m_grid->endFill();
        finish.filling = false;

        for (int c = 0; c < n; ++c)
            GrdMaster->setColumnWidth(c, Twips(960));
        SetGridHeaders(tableMain, maxLengths);
        if (n > 3)
            setColWidth(3, 2260);
        if (n > 0)
            setColWidth(0, 0);
        // The user's own column widths are applied last, so they hold.
        clsGridLayout layout;
        layout.fnGridSettings(GIntUserID, GIntCompanyID, GrdMaster, adocon, true);
        setRow(Rows() - 1);
    });
}

void FrmMaster::ColorStatusRows()
{
    const int rows = m_grid->rowCount();
    if (m_grid->columnCount() < 5)
        return;
    for (int r = 0; r < rows; ++r) {
        QColor c;
        if (m_grid->cell(r, 3) == QLatin1String("Yes"))
            c = kRed;
        if (m_grid->cell(r, 4) == QLatin1String("Yes"))
            c = kGreen;
        if (c.isValid()) {
            for (int col = 0; col <= 5 && col < m_grid->columnCount(); ++col)
                m_grid->setTextColor(r, col, c);
        }
    }
}

void FrmMaster::SetGridHeaders(const QString& tableName, QVector<int>& maxLengths)
{
    cboColNames->clear();
    cboSearch->clear();
    const std::vector<QVariantList> catalogue = sql::rows(adocon, QStringLiteral(
        "SELECT tc.columnheader FROM atables t, atablecolumns tc "
        "WHERE t.tableid = tc.tableid AND t.tablename = ? ORDER BY tc.columnorder"), {tableName}, 1);
    const int catalogueRows = int(catalogue.size());
    QStringList headers;
    // (The first row describes the hidden id column.)
    for (size_t i = 1; i < catalogue.size(); ++i)
        headers << sql::text(catalogue[i].at(0));
    const int cols = m_grid->columnCount();
    for (int k = 1; k <= headers.size() && k < cols; ++k) {
        const QString& h = headers[k - 1];
        m_grid->setHeader(k, h);
        cboColNames->addItem(h, k);
        cboSearch->addItem(h, k);
        if (k < maxLengths.size() && h.size() > maxLengths[k])
            maxLengths[k] = int(h.size());
    }
    cboColNames->setCurrentIndex(-1);
    cboSearch->setCurrentIndex(-1);

    for (int i = 0; i < catalogueRows && i < cols; ++i) {
        const int want = maxLengths.value(i) * 130;
        if (want > ColWidth(i))
            setColWidth(i, want);
    }
    spreadSpareWidth();
}

void FrmMaster::refreshVoucherRow(const QString& conditionColumn, int voucherId)
{
    const BoundQuery one = singleRowQuery({GStrMasterSql, GStrMasterBinds}, conditionColumn, voucherId);
    const int n = Cols();
    QStringList cells;
    bool found = false;
    sql::read(adocon, one.sql, one.binds, [&](QSqlQuery& q) {
        found = q.next();
        if (found) {
            const QSqlRecord rec = q.record();
            recordTexts(q, dateColumns(rec), std::min(n, int(rec.count())), nullptr, cells);
        }
    });
    if (!found)
        return;
    if (GStrMasterNewEditFlag != QLatin1String("E")) {
        if (Rows() == 2 && TextMatrix(1, 0).isEmpty()) {
            for (int c = 0; c < n; ++c)
                setTextMatrix(1, c, cells.value(c));
        } else {
            QStringList row = cells;
            row[0] = QString::number(voucherId);
            m_grid->appendRow(row);
            setRow(Rows() - 1);
        }
        return;
    }
    const int r = Row();
    if (r <= 0)
        return;
    for (int c = 1; c < n; ++c)
        setTextMatrix(r, c, cells.value(c));
}

} // namespace kv7jr208
