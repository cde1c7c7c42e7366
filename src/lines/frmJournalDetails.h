// The line editor: one debit or credit line of the voucher open in the
// entry window, entered new or changed in place. It has no storage of its
// own: it reads and writes the voucher's lines (lines::JournalLines, the
// model the entry window's list shows); the voucher is saved later by the
// entry window.
//
// Opening it (the entry window's Add and Edit):
//   GBlnLineAdd / GBlnLineEdit set; frmJournalDetails dlg(lineEditorInput());
//   dlg.adocon = adocon; [Add: dlg.ClearText(); dlg.txtSlNo->setText(...)];
//   dlg.exec();
// The load runs once, at the first of load(), ClearText() or exec(), with
// the flags as they are then.
#pragma once

#include "host/clsCoreDb.h"
#include "core/voucher/JournalLines.h"
#include "lines/LineEditorInput.h"
#include "host/clsCoreGen.h"
#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"

#include <QDialog>
#include <optional>
#include <QHash>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv7jr208 {

class frmJournalDetails : public QDialog {
    Q_OBJECT
public:
    // input: the lines this editor works on and the voucher they belong
    // to; its parent window is the parent unless another one is given.
    explicit frmJournalDetails(LineEditorInput input, QWidget* parent = nullptr);
    ~frmJournalDetails() override;

    // The load (Form_Load); runs once.
    void load();
    int exec() override;

    // The data role of a line (column 0) that holds the line's tag, which
    // belongs to this editor: the account head once shown here, "Add" /
    // "Edit" once committed here.
    static constexpr int LineTagRole = lines::JournalLines::TagRole;

    // Replaced at load by the entry window's connection.
    QSqlDatabase adocon;
    clsCoreDb objDb;
    clsCoreGen objGen;
    // Row cursor of the line commit.
    int intRow = 0;
    // "Loaded" once the first activation has run.
    QString Tag;

    // Routines of the window.
    void populatePayaccountDetails();
    void Enableds();
    void LoadData();
    // Shows line intIndex (1-based); out of range does nothing.
    void ItemSelected(int intIndex);
    void BalanceAmount();
    void ClearText();

    // Clicks (also raised when code changes the selection or the check).
    void cboAccountID_Click();
    void cbopayrollno_Click();
    void ChkAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();

    // True while the account list refuses changes (a cancelled or posted
    // voucher): the list shows its entry but keys, wheel and clicks that
    // would pick another are ignored.
    bool isAccountListLocked() const;

    // Controls, named as the window's model names them.
    QGroupBox* fraJournal;
    QLabel* lblSlNo;
    QLineEdit* txtSlNo;
    QLabel* lblBalance;
    QLineEdit* txtBalance;
    QLabel* lblpayroll;
    QComboBox* cbopayrollno;
    QCheckBox* ChkAll;
    QLabel* lblAccountID;
    QComboBox* cboAccountID;
    QLabel* lblDescription;
    QLineEdit* txtDescription;
    QLabel* lblAmount;
    QLineEdit* txtAmount;
    QGroupBox* fraJournalType;
    QWidget* Picture1;
    QRadioButton* optDebit;
    QRadioButton* optCredit;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdFirst;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdLast;

public slots:
    // Esc and the window's close box act as cmdCancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildWindow();
    void place(QWidget* w, int left, int top, int width, int height);
    void moveUp(QWidget* w, int twips);
    void fitLabel(QLabel* label);
    // Moves the rows below the payroll row up and shortens the window by
    // that row (a voucher that is not a payments one has no payroll row).
    void closePayrollRow();
    void Form_Activate();
    // What choosing an account does (the body of its click); throws, so
    // that the payroll bulk add stops at a failing account.
    // openCents: the payroll amount still open for the account, when the
    // caller has it already (payroll "All" works it out for every account).
    void accountChosen(std::optional<qint64> openCents = std::nullopt);
    // The commit's two forms.
    void commitLine();
    void payrollBulkAdd();
    // Refuses the line with an information message and puts the focus on
    // the field to mend (when there is one and it can take it).
    void refuse(const QString& message, QWidget* field);
    // What the fields hold, for the commit's rules.
    lines::LineDraft draft() const;
    // The journal line record of what the fields hold.
    lines::LineRecord lineRecord(const QString& serial) const;
    // Rewrites line `row` (0-based); without an account chosen the line
    // keeps its account.
    void writeRow(int row, const lines::LineRecord& line);
    // Brings the running figures of the lines up to date (see m_tally).
    void syncTally();
    void tallyRow(int row, bool add);
    // Marks the entry window changed when this line changed anything.
    void markEntryChanged();
    void fillAccountList();
    // The account list for the payroll box's choice: the chosen link's
    // accounts, or the full list when none is chosen (the body of the
    // box's click; throws).
    void fillPayrollAccounts();
    // Shows the payroll link of a line being edited (its Payrollno):
    // that link chosen, or none, the box locked either way, and the
    // account list to match. A link the box does not offer is shown as
    // text, with the full account list. Throws.
    void showLinePayroll(const QString& payrollNo);
    // Shows the account of a line: its entry chosen when the list offers
    // it, else no entry chosen and the line's account head as the text.
    void selectAccountByDescription(const QString& accountHead);
    // "All" is offered only while adding on a payroll link; withdrawn, its
    // tick goes too.
    void offerAll();
    // The amount payroll link transId still has open for accountId, in
    // cents (lines::payrollOpenCents for the user's department and the
    // voucher being edited).
    qint64 payrollOpenCents(qint64 transId, qint64 accountId, const QHash<qint64, qint64>& listed);
    // What the list's rows take from payroll link transId, per account id
    // (lines::listedPayrollCents); the row shown for editing does not count
    // against itself.
    QHash<qint64, qint64> listedPayrollCents(qint64 transId) const;
    // The voucher the lines belong to, read from the opener once.
    const LineEditorVoucher& voucher() const;
    // The voucher being edited (the id the opener handed the entry window),
    // 0 for a new voucher.
    qint64 editedVoucherId() const;
    // The lines' count and the current line of the list (1-based, 0 for
    // none); selectLine makes a line the current and selected one.
    int lineCount() const;
    int selectedLine() const;
    void selectLine(int index1);
    void setAccountListLocked(bool locked);
    void enableSide(bool on);
    int selectedIndex() const;
    bool enterMovesOn(QObject* o) const;

    LineEditorInput m_input;
    lines::JournalLines* m_lines;
    mutable std::optional<LineEditorVoucher> m_voucher;
    bool m_loaded = false;
    bool blnFirstActivate = false;
    // A cancelled or posted voucher: the account list and the amount stay
    // locked and the Debit/Credit frame disabled for the whole opening.
    bool m_voucherClosed = false;
    bool m_accountLocked = false;
    // The line shown holds a payroll link the box does not offer (another
    // department's, or one whose header is gone): the box shows it as text.
    bool m_lineLinkOffList = false;
    // The field whose focus came with a mouse press: it selects its text
    // when the button is released.
    QObject* m_selectOnRelease = nullptr;
    QSize m_clientTwips;
    // Balance and account heads of the entry window's lines, kept up to
    // date by the commits, so that a commit costs the same on a long
    // voucher as on a short one. While the editor is open only its commits
    // change the list; a row count it does not know reads the list again.
    lines::LineTally m_tally;
    bool m_tallyBuilt = false;
};

} // namespace kv7jr208
