// The journal register: the company's vouchers of the financial year within
// the recent-days window, with their cancelled, posted and confirmed states,
// and the commands on the selected voucher.
#pragma once

#include "component/basJournal.h"
#include "host/clsCoreDb.h"
#include "host/clsCoreGen.h"
#include "register/GridModel.h"
#include "core/register/RegisterQuery.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>
#include <memory>

class QCheckBox;
class QSqlRecord;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QSqlQuery;

namespace kv7jr208 {

class frmJournal;
namespace report {
class Application;
class Report;
} // namespace report

class FrmMaster : public QDialog, public ModuleRegister {
    Q_OBJECT
public:
    explicit FrmMaster(QWidget* parent = nullptr);
    ~FrmMaster() override;

    // Runs the load on first use, then shows the window modally.
    int exec() override;
    // The load (Form_Load); exec() runs it once. Public for hosts and tests
    // that look at the window without showing it.
    void load();

    QSqlDatabase adocon;
    // The list query last given to GridPopulate, with its bound values.
    QString GStrMasterSql;
    QVariantList GStrMasterBinds;
    QString strCancelReason;
    // Reads every list through QSqlQuery even where SQLite's rows could be
    // read directly (the two reads give the same grid; kept for comparing).
    bool readThroughQuery = false;
    // True when the last fill read SQLite's rows directly.
    bool lastFillDirect() const { return m_lastFillDirect; }
    clsCoreGen objGen;
    clsCoreDb objDb;
    bool blnGridLoading = false;

    // Fills the grid from a query; headers and widths from the column
    // catalogue of tableMain.
    void GridPopulate(const QString& sql, const QVariantList& binds, const QString& tableMain,
                      const QString& tableRelation = QString());
    void ColorStatusRows();
    void SetGridHeaders(const QString& tableName, QVector<int>& maxLengths);
    void LoadUserRights();
    void EnableOrDisableButtons();
    // The selection colour rule: a selected row keeps its status colour.
    void grdMaster_SelChange();

    // Re-reads one voucher's row after a save or delete (see UpdateEditedRow).
    void refreshVoucherRow(const QString& conditionColumn, int voucherId) override;
    // The register's connection, for the module's routines.
    QSqlDatabase& connection() override { return adocon; }

    // Grid addressing with the header as row 0: data rows are 1..Rows()-1.
    int Rows() const;
    int Cols() const;
    int Row() const;                 // current row, 0 when none
    void setRow(int row);            // makes row current and selects it whole
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    GridModel* gridModel() const { return m_grid; }
    // Column width in twips.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    QColor selectedTextColor() const;

    // Commands (the buttons' clicks).
    void cmdNew_Click();
    void CmdEdit_Click();
    void CmdDelete_Click();
    void cmdDuplicate_Click();
    void cmdUpdate_Click();
    void cmdpreview_Click();
    void CmdClose_Click();

    // Search and sort of the Browse frame. Keys are Qt key codes.
    void txtsearch_KeyUp(int key);
    // Selects the first row, in the text order of the search column, whose
    // value begins with the search text (letter case ignored).
    void SearchTheWordInGrid();
    // Reloads the grid from the database: the search column's condition
    // over the whole financial year, or the date window for an empty text.
    void SearchTheWordFromTable();
    void cboColNames_Click();
    void cboColNames_KeyUp(int key);
    void cboSearch_KeyPress(int key);
    void cboSearch_KeyUp(int key);
    void optAscend_Click();
    void optDescend_Click();

    // The id of the current row's voucher; 0 on the empty row.
    qint64 selectedVoucherId() const;

    // The grid's context menu (FrmMasterMenu.cpp): Export... (the rows the
    // grid shows) and Reverse... (the selected voucher). gridMenu builds
    // it (deleted when closed); showGridMenu pops it up.
    QMenu* gridMenu();
    void showGridMenu(const QPoint& globalPos);
    void exportGridRows();
    void reverseSelected();

    // The report engine's objects of the last preview: kept so that the
    // preview window stays open; the next preview replaces them.
    std::shared_ptr<report::Application> crApplication;
    std::shared_ptr<report::Report> crReport;

    // Controls, named as the window's model names them.
    QPushButton* cmdDuplicate;
    QPushButton* cmdpreview;
    QGroupBox* fraBrowse;
    QCheckBox* chkSearchAll;
    QWidget* Picture1;
    QRadioButton* optDescend;
    QRadioButton* optAscend;
    QComboBox* cboColNames;
    QLineEdit* txtsearch;
    QComboBox* cboSearch;
    QLabel* lblsearch;
    QPushButton* cmdUpdate;
    QPushButton* cmdNew;
    QPushButton* CmdEdit;
    QPushButton* CmdDelete;
    QPushButton* CmdClose;
    QTableView* GrdMaster;

    // The help page of the module.
    QString helpFile() const { return m_helpFile; }

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildWindow();
    void connectGridMenu();
    // The Browse frame's handlers and keys (FrmMasterSearch.cpp).
    void connectSearch();
    void Form_Activate();
    void spreadSpareWidth();
    int firstShownColumn() const;
    // The grid fill's helpers (FrmMasterGrid.cpp).
    // Which columns of a result hold dates (by type or by name).
    static QVector<bool> dateColumns(const QSqlRecord& rec);
    // The grid texts of the query's current row, first n columns, into
    // cells; maxLengths (when given) keeps the longest text per column.
    void recordTexts(const QSqlQuery& q, const QVector<bool>& dates, int n, QVector<int>* maxLengths,
                     QStringList& cells) const;
    // The grid text of a date value (raw: the value as text).
    QString shownDate(const QString& raw, const QVariant& v) const;
    // The list read through SQLite's C API into the grid, with the texts
    // the QSqlQuery read gives; false (the grid left mid-fill) when this
    // build or connection cannot, or a value is neither null, an integer nor
    // a text, or a step fails: the caller then reads through QSqlQuery,
    // which reports any error.
    bool fillFromSqlite(const QString& sql, const QVariantList& binds, QVector<int>& maxLengths);

    GridModel* m_grid;
    bool m_loaded = false;
    bool m_shown = false;
    bool m_lastFillDirect = false;
    QString m_tableMain, m_tableRelation;
    QString m_helpFile;
    mutable QHash<QString, QString> m_dateTexts;
    mutable QString m_lastDateRaw, m_lastDateText;
    // The controls in Tab order.
    QList<QWidget*> m_tabChain;
};

} // namespace kv7jr208
