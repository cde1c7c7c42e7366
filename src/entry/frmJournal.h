// The voucher entry window: one journal voucher's header (date, department,
// journal type and reference document, remarks, confirmation), its list of
// debit and credit lines, and the save.
#pragma once

#include "component/basJournal.h"
#include "host/clsCoreDb.h"
#include "host/clsCoreGen.h"
#include "core/voucher/JournalLines.h"
#include "lines/LineEditorInput.h"
#include "report/ReportEngine.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QKeyEvent;
class QShowEvent;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QModelIndex;
class QTreeView;

namespace kv7jr208 {

class frmJournal : public QDialog {
    Q_OBJECT
public:
    explicit frmJournal(QWidget* parent = nullptr);
    ~frmJournal() override;

    // The load: runs once, on the first call, after the opener has set
    // GStrMasterNewEditFlag and adocon and before it fills any field.
    // exec() runs it too when the opener did not.
    void load();
    int exec() override;

    QSqlDatabase adocon;
    // The id of the voucher opened for editing, set by the opener (the
    // register's Edit); the save of an edited voucher rewrites it.
    qint64 editedVoucherId = 0;
    // Set by the line editor when a line it commits changes the voucher.
    bool blnDetails = false;
    // Currency symbol of the chosen department.
    QString strcurrencyname;
    // The number the numbering drew for a new voucher.
    QString strJournalNo;
    clsCoreDb objDb;
    clsCoreGen objGen;

    // The window's tag: "Loaded" from the first activation on; the save
    // empties it before it closes the window, so that the close question
    // asks nothing.
    QString Tag;

    // Chooses the department of a voucher opened for editing in
    // cbodepartment. A department that is not among the ones the user's
    // group may post to (the user's own department may be such a one) is
    // listed for it, so that the voucher shows and keeps its department
    // instead of coming up with none chosen, which no save accepts.
    void showVoucherDepartment(int departmentId);

    // Selects a journal-type option from code and runs its click, as a
    // user's click would (also on a disabled option: the register selects
    // the type of an existing voucher after disabling the options).
    void chooseTypeOption(QRadioButton* option);

    // The activation: the first one records the window's values for the
    // close question and sets the confirmation box; every one moves the
    // focus to the department when it can be chosen and publishes whether
    // the voucher can be saved (GBlnEntryEditable). Runs when the window is
    // shown and when the line editor or the rate dialog return to it.
    void Form_Activate();

    // The icon key ("up", "down" or empty) a column header of the lines
    // list shows; 1-based column.
    QString sortIconKey(int column1) const;
    // The column-header sort icons of the lines list, by key: "up" for an
    // ascending sort, "down" for a descending one.
    QHash<QString, QIcon> ImgSorted;

    // Fills cborefno with a reference kind's documents, each once, in the
    // condition's order (and empties the lines and the remarks). The
    // condition's values are bound from binds.
    void PopulateCombo(const QString& idColumn, const QString& descColumn, const QString& viewName,
                       const QString& condition, const QVariantList& binds);

    // The reference document import (frmJournalImport.cpp): picking a
    // document in cborefno replaces the lines of a new voucher with the
    // document's control-account lines mirrored (its credits become debits
    // and the reverse), each amount converted into the user department's
    // currency, and takes the document's date.
    void cborefno_Click();

    // Prints the chosen reference document (cmdreport, frmJournalReport.cpp):
    // a preview of the journal, receipt, payment or bill through the report
    // engine, of the service invoice through the report control crptreport.
    void cmdreport_Click();
    // The window's report control (the service invoice preview).
    report::ReportControl crptreport;
    // The report engine's objects of the last preview: kept so that the
    // preview window stays open; the next preview replaces them.
    std::shared_ptr<report::Application> crApplication;
    std::shared_ptr<report::Report> crReport;

    // The lines list's commands.
    void mnuAdd_Click();
    void mnuEdit_Click();
    void mnuDelete_Click();
    void mnuCancel_Click();

    // The save (OK, Ctrl+S, Yes to the close question): the checks, each
    // refusing with its message, then the writing in one transaction; on
    // success the register's row is refreshed and the window closes.
    void cmdOK_Click();
    // The number a new voucher gets: the prefix of the company, the year
    // GIntFinancialID and the chosen department, followed by the next
    // number of its series. Sets strJournalNo; on an error it is reported
    // and strJournalNo keeps its value. The save draws its number itself,
    // inside its transaction.
    void GenerateJournalNo();

    // The journal line record: one row of lvwJournal.
    using Line = lines::LineRecord;
    // Appends a row in the record format; returns its 1-based row number.
    int addLine(const Line& line);
    Line line(int index1) const;          // 1-based row number
    int lineCount() const;
    int selectedLine() const;             // 1-based, 0 when none
    void selectLine(int index1);
    // What the line editor works on: these lines, the list's selection and
    // the voucher's department, type, reference document, currency and id
    // as they stand when it loads; a commit that changes the voucher sets
    // blnDetails.
    LineEditorInput lineEditorInput();

    // Keeps every column in view when the list holds more than 8 rows: the
    // Description column takes the width the others leave, so it alone
    // narrows when the vertical scroll bar appears; the other columns keep
    // their widths. Called by whatever fills the list.
    void fitDescriptionColumn();

    // Controls, named as the window's model names them.
    QCheckBox* chkConfirmed;
    // The voucher's lines, and the list that shows them.
    lines::JournalLines* journalLines;
    QTreeView* lvwJournal;
    QGroupBox* fraJournalDtls;
    QPushButton* cmdreport;
    QLabel* lblRemarks;
    QLineEdit* txtRemarks;
    QGroupBox* fraTypeOptions;
    QWidget* Picture1;
    QRadioButton* optBill;
    QRadioButton* optinvoice;
    QRadioButton* optPayments;
    QRadioButton* optReceipts;
    QRadioButton* optgeneral;
    QRadioButton* optJournal;
    QLabel* lbldepartment;
    QComboBox* cbodepartment;
    QLabel* lblrefno;
    QComboBox* cborefno;
    QLabel* lblDate;
    QDateEdit* dtpJournalDate;
    QLabel* lblJournalNo;
    QLineEdit* txtJournalNo;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;
    QMenu* mnuPopup;
    QAction* mnuAdd;
    QAction* mnuEdit;
    QAction* mnuDelete;
    QAction* mnuCancel;

protected:
    // Every way of closing (close box, cmdCancel, the save's own close)
    // goes through done(), which asks the close question first.
    void done(int r) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool departmentChosen(std::optional<WaitCursor>& wait);
    void buildWindow();
    void buildLinesList();
    void cbodepartment_Click();
    void typeOption_Click(QRadioButton* option);
    void removeAllLines();
    // The close question; false cancels the close.
    bool Form_QueryUnload();
    void openExchangeRates();
    void lvwJournal_ColumnClick(int column);
    void lvwJournal_ItemClick(const QModelIndex& index);
    void lvwJournal_MouseUp(Qt::MouseButton button);
    void lvwJournal_DblClick();
    void showPopup();
    void updateMenuItems();
    void sortingOff();

    // Enter and the loss of focus of cborefno; true when the event is
    // handled.
    bool cborefnoEvent(QEvent* e);
    void cborefno_LostFocus();

    // Shows a report of the reports folder with the company and the
    // reference id as its parameters 1 and 2, under title.
    void PreviewReport(const QString& reportFile, int companyId, double referenceId, const QString& title);

    bool m_loaded = false;
    // The document whose lines the list holds ("option:id"), so that
    // picking it again does not replace lines typed since.
    QString m_importedDocument;
    bool blnFirstActivate = true;
    QRadioButton* optLastType = nullptr;
};

} // namespace kv7jr208
