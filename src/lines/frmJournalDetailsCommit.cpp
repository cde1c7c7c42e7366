// The line editor's commit: OK checks the line through the line rules
// (core/voucher/LineRules) and shows what they say, then writes the row
// into the voucher's lines, appended when adding, over the line shown
// when editing; "All" on a payroll link adds a row for every account the
// link still has open. The balance and the account heads of the list are
// kept as running figures.
#include "lines/frmJournalDetails.h"
#include "lines/frmJournalDetailsParts.h"

#include "component/basJournal.h"
#include "core/Currency.h"
#include "core/Money.h"
#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"
#include "host/clsAuditTrail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kv7jr208 {

using namespace journaldetails;

void frmJournalDetails::cmdOK_Click()
{
    Trap(kWindow, QStringLiteral("cmdOK_Click"), [&] {
        if (ChkAll->isChecked() && cbopayrollno->currentIndex() >= 0)
            payrollBulkAdd();
        else
            commitLine();
    });
}

void frmJournalDetails::refuse(const QString& message, QWidget* field)
{
    MsgBox(message, QMessageBox::Ok, QMessageBox::Information);
    if (field && field->isEnabled() && field->isVisible())
        field->setFocus();
}

lines::LineDraft frmJournalDetails::draft() const
{
    lines::LineDraft d;
    const int account = cboAccountID->currentIndex();
    d.accountChosen = account >= 0;
    d.accountHead = cboAccountID->currentText();
    if (account >= 0)
        d.accountId = int(sql::toInt(cboAccountID->itemData(account)));
    d.description = txtDescription->text();
    d.amount = txtAmount->text();
    d.debit = optDebit->isChecked();
    return d;
}

// The line's checks (lines::checkCommit: account, description, amount,
// budget, duplicate account), then the line written into the voucher's
// lines: appended when adding, over the line shown when editing.
void frmJournalDetails::commitLine()
{
    syncTally();
    const int count = lineCount();
    const int selected = GBlnLineAdd ? 0 : selectedIndex();
    const lines::LineDraft typed = draft();
    lines::CommitPlace place;
    place.companyId = GIntCompanyID;
    place.financialId = GIntFinancialID;
    place.editedVoucherId = editedVoucherId();
    place.lines = &m_tally;
    if (GBlnLineEdit && selected > 0)
        place.rewrittenHead = m_lines->line(selected - 1).accountHead;
    lines::LineVerdict verdict = lines::checkCommit(adocon, typed, place);
    if (verdict.kind == lines::LineVerdict::Kind::Ask) {
        if (MsgBox(verdict.message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        verdict = lines::checkCommit(adocon, typed, place, /*budgetAccepted*/ true);
    }
    if (verdict.kind == lines::LineVerdict::Kind::Refuse) {
        QWidget* const fields[] = {nullptr, cboAccountID, txtDescription, txtAmount};
        refuse(verdict.message, fields[int(verdict.focus)]);
        return;
    }

    // Editing with nothing to edit (a First click on an empty list) adds
    // the line instead of losing it.
    if (!GBlnLineAdd && count == 0) {
        GBlnLineAdd = true;
        GBlnLineEdit = false;
    }
    const bool adding = GBlnLineAdd;
    const int shown = adding ? 0 : selectedIndex();

    if (adding) {
        intRow = count;
        // The line goes in whole, tag and all, in one insertion.
        m_lines->append(lineRecord(QString::number(count + 1)), QStringLiteral("Add"));
        selectLine(count + 1);
        tallyRow(count, true);
    } else {
        intRow = shown;
        const int row = intRow - 1;
        // A line being edited keeps its own payroll link: the box is locked
        // then, and may not offer the line's link at all (another
        // department's, or one whose header is gone), so the box would
        // write none. Only a line being added takes its link from the box.
        lines::LineRecord line = lineRecord(txtSlNo->text());
        line.payrollNo = m_lines->line(row).payrollNo;
        tallyRow(row, false);
        writeRow(row, line);
        tallyRow(row, true);
        if (m_lines->tag(row).isEmpty())
            m_lines->setTag(row, QStringLiteral("Edit"));
    }

    if (adding) {
        const int sel = selectedLine();
        txtSlNo->setText(sel > 0 ? QString::number(sel + 1) : QStringLiteral("1"));
    }
    BalanceAmount();

    // The account's currency joins the voucher's rates; a control account
    // that links the user's department to another one brings that
    // department's currency as well. (MergeRate falls back on the working
    // list, so each merge is stored before the next.)
    const int accountId = int(typed.accountId);
    GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("A"), accountId);
    const int otherDepartment = lines::controlledDepartment(adocon, GIntCompanyID, GIntDepartmentID, accountId);
    if (otherDepartment != 0)
        GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("D"), otherDepartment);

    markEntryChanged();
    if (cboAccountID->isEnabled())
        cboAccountID->setFocus();
    for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setEnabled(true);

    if (adding) {
        ClearText();
        // Adding again after a commit that turned an edit into an add.
        offerAll();
        cboAccountID->setFocus();
        return;
    }
    if (selectedLine() < lineCount()) {
        if (cmdNext->isEnabled())
            cmdNext_Click();
        cmdOK->setEnabled(true);
    } else {
        QDialog::accept();
    }
}

// "All" on a payroll link: one debit row for every account of the link
// that the list does not hold yet and that the link still has an amount
// open for, that amount on it, numbered on from the list; then the editor
// closes. With no such account it says so and stays open.
void frmJournalDetails::payrollBulkAdd()
{
    syncTally();
    int serial = lineCount() + 1;
    const qint64 payrollId = sql::toInt(cbopayrollno->itemData(cbopayrollno->currentIndex()));
    const QHash<qint64, qint64> listed = listedPayrollCents(payrollId);
    {
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
    }
    int added = 0;
    for (int i = 0; i < cboAccountID->count(); ++i) {
        // One line per account: an account the list holds is left as it is
        // (the same comparison as the commit's duplicate check).
        if (lines::duplicateAccount(m_tally, cboAccountID->itemText(i), std::nullopt))
            continue;
        const qint64 open = payrollOpenCents(payrollId, sql::toInt(cboAccountID->itemData(i)), listed);
        if (open <= 0)
            continue;
        {
            const QSignalBlocker block(cboAccountID);
            cboAccountID->setCurrentIndex(i);
        }
        // Rate, description and the open amount, as a pick of the account
        // does; an error stops here and keeps the rows already written. The
        // rows added here are other accounts', so the open amount worked
        // out above still holds.
        accountChosen(open);
        intRow = lineCount();
        lines::LineRecord line = lineRecord(QString::number(serial));
        line.description = cboAccountID->itemText(i);
        line.payrollNo = QString::number(payrollId);
        m_lines->append(line, QStringLiteral("Add"));
        selectLine(intRow + 1);
        tallyRow(intRow, true);
        ++serial;
        ++added;
    }
    if (added == 0) {
        {
            const QSignalBlocker block(cboAccountID);
            cboAccountID->setCurrentIndex(-1);
            cboAccountID->setEditText(QString());
        }
        MsgBox(QStringLiteral("No line to add: every account of payroll link ") + cbopayrollno->currentText()
                   + QStringLiteral(" is in the list already or has no amount left open."),
               QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    // The rows are the voucher's new lines: closing the entry window
    // without saving must ask first.
    if (m_input.changed)
        m_input.changed();
    QDialog::accept();
}

qint64 frmJournalDetails::payrollOpenCents(qint64 transId, qint64 accountId, const QHash<qint64, qint64>& listed)
{
    return lines::payrollOpenCents(adocon, GIntCompanyID, GIntDepartmentID, transId, accountId, editedVoucherId(),
                                   listed);
}

QHash<qint64, qint64> frmJournalDetails::listedPayrollCents(qint64 transId) const
{
    return lines::listedPayrollCents(m_lines->records(), transId, GBlnLineAdd ? 0 : selectedIndex());
}

lines::LineRecord frmJournalDetails::lineRecord(const QString& serial) const
{
    lines::LineRecord line;
    const int account = cboAccountID->currentIndex();
    const QString amount = lines::amountText(txtAmount->text());
    const QString zero = QStringLiteral("0.00");
    const bool debit = optDebit->isChecked();
    const int payroll = cbopayrollno->currentIndex();
    line.serial = serial;
    if (account >= 0) {
        line.accountHead = cboAccountID->itemText(account);
        line.accountId = QString::number(sql::toInt(cboAccountID->itemData(account)));
    }
    line.description = txtDescription->text();
    line.debit = debit ? amount : zero;
    line.credit = debit ? zero : amount;
    line.payrollNo = payroll >= 0 ? QString::number(sql::toInt(cbopayrollno->itemData(payroll))) : QStringLiteral("0");
    return line;
}

void frmJournalDetails::writeRow(int row, const lines::LineRecord& line)
{
    lines::LineRecord written = line;
    if (line.accountHead.isEmpty()) {
        const lines::LineRecord& kept = m_lines->line(row);
        written.accountHead = kept.accountHead;
        written.accountId = kept.accountId;
    }
    m_lines->replace(row, written);
}

void frmJournalDetails::markEntryChanged()
{
    if (Tag.isEmpty() || !cmdOK->isEnabled())
        return;
    // Without the shared auditing component there is no record of what was
    // shown; a snapshot-less window counts as changed.
    const clsAuditTrail own;
    if ((GObjAuditTrail ? GObjAuditTrail : &own)->DataChanged(this) && m_input.changed)
        m_input.changed();
}

void frmJournalDetails::syncTally()
{
    const int count = lineCount();
    if (m_tallyBuilt && m_tally.rows() == count)
        return;
    m_tally.clear();
    for (int i = 0; i < count; ++i)
        tallyRow(i, true);
    m_tallyBuilt = true;
}

void frmJournalDetails::tallyRow(int row, bool add)
{
    const lines::LineRecord& l = m_lines->line(row);
    if (add)
        m_tally.add(l.accountHead, l.debit, l.credit);
    else
        m_tally.remove(l.accountHead, l.debit, l.credit);
}

} // namespace kv7jr208
