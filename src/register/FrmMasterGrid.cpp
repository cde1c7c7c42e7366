// The register's grid fill: the list query's rows turned into the grid's
// texts (dates in the locale's short form, each distinct date formatted
// once), the status colours, the headers and widths from the column
// catalogue, and the re-read of one voucher's row after a save or delete.
#include "register/FrmMaster.h"

#include "component/basJournal.h"
#include "core/Sql.h"
#include "host/clsGridLayout.h"

#include <QComboBox>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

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
            if (isDate) {
                // Dates repeat heavily: each distinct one is formatted once,
                // and a row with the previous row's date skips the look-up.
                if (raw == m_lastDateRaw) {
                    raw = m_lastDateText;
                } else {
                    auto it = m_dateTexts.constFind(raw);
                    if (it == m_dateTexts.constEnd()) {
                        const QDate d = sql::date(v);
                        it = m_dateTexts.insert(raw,
                                                d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : raw);
                    }
                    m_lastDateRaw = raw;
                    m_lastDateText = it.value();
                    raw = m_lastDateText;
                }
            }
        }
        if (maxLengths && raw.size() > (*maxLengths)[i])
            (*maxLengths)[i] = int(raw.size());
        cells << raw.trimmed();
    }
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

        QSqlQuery q = sql::run(adocon, sqlText, binds);
        const int n = q.record().count();
        QVector<int> maxLengths(n + 1, 0);
        m_grid->beginFill(n);
        finish.filling = true;
        m_dateTexts.clear();
        m_lastDateRaw.clear();
        m_lastDateText.clear();
        const QVector<bool> dates = dateColumns(q.record());
        QStringList cells;
        cells.reserve(n);
        while (q.next()) {
            recordTexts(q, dates, n, &maxLengths, cells);
            m_grid->appendRowDuringFill(cells);
        }
        q.finish();
        if (m_grid->rowCount() == 0)
            m_grid->appendRowDuringFill({});  // the empty data row under the headers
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
        if (m_grid->text(r, 3) == QLatin1String("Yes"))
            c = kRed;
        if (m_grid->text(r, 4) == QLatin1String("Yes"))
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
    QSqlQuery q = sql::run(adocon, QStringLiteral(
        "SELECT tc.columnheader, tc.columnname FROM atables t, atablecolumns tc "
        "WHERE t.tableid = tc.tableid AND t.tablename = ? ORDER BY tc.columnorder"), {tableName});
    int catalogueRows = 0;
    QStringList headers;
    while (q.next()) {
        ++catalogueRows;
        if (catalogueRows == 1)
            continue;  // describes the hidden id column
        headers << sql::text(q.value(0));
    }
    q.finish();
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
    QSqlQuery q = sql::run(adocon, one.sql, one.binds);
    if (!q.next())
        return;
    const int n = Cols();
    const QSqlRecord rec = q.record();
    QStringList cells;
    recordTexts(q, dateColumns(rec), std::min(n, int(rec.count())), nullptr, cells);
    q.finish();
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
