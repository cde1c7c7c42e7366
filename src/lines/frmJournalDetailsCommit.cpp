// The line editor's commit: OK checks the line through the line rules
// (core/voucher/LineRules) and shows what they say, then writes the row
// into the entry window's list, appended when adding, over the row shown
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
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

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
// budget, duplicate account), then the row written into the entry window's
// list: appended when adding, over the row shown when editing.
void frmJournalDetails::commitLine()
{
    syncTally();
    const int count = m_entry->lineCount();
    const int selected = GBlnLineAdd ? 0 : selectedIndex();
    QTreeWidget* list = m_entry->lvwJournal;
    const lines::LineDraft typed = draft();
    lines::CommitPlace place;
    place.companyId = GIntCompanyID;
    place.financialId = GIntFinancialID;
    place.editedVoucherId = editedVoucherId();
    place.lines = &m_tally;
    if (GBlnLineEdit && selected > 0)
        place.rewrittenHead = list->topLevelItem(selected - 1)->text(ColAccountHead);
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
        // The row goes in whole and is selected before its tag is set: each
        // change to a row of a list just grown lays the whole list out again.
        QTreeWidgetItem* item = m_entry->addLine(lineRecord(QString::number(count + 1)));
        m_entry->selectLine(count + 1);
        item->setData(0, LineTagRole, QStringLiteral("Add"));
        tallyRow(item, true);
    } else {
        intRow = shown;
        QTreeWidgetItem* item = list->topLevelItem(intRow - 1);
        // A line being edited keeps its own payroll link: the box is locked
        // then, and may not offer the line's link at all (another
        // department's, or one whose header is gone), so the box would
        // write none. Only a line being added takes its link from the box.
        frmJournal::Line line = lineRecord(txtSlNo->text());
        line.payrollNo = item->text(ColPayrollNo);
        tallyRow(item, false);
        writeRow(item, line);
        tallyRow(item, true);
        if (item->data(0, LineTagRole).toString().isEmpty())
            item->setData(0, LineTagRole, QStringLiteral("Edit"));
    }
    m_entry->fitDescriptionColumn();

    if (adding) {
        const int sel = m_entry->selectedLine();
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
    if (m_entry->selectedLine() < m_entry->lineCount()) {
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
    int serial = m_entry->lineCount() + 1;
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
        intRow = m_entry->lineCount();
        frmJournal::Line line = lineRecord(QString::number(serial));
        line.description = cboAccountID->itemText(i);
        line.payrollNo = QString::number(payrollId);
        QTreeWidgetItem* item = m_entry->addLine(line);
        m_entry->selectLine(intRow + 1);
        item->setData(0, LineTagRole, QStringLiteral("Add"));
        tallyRow(item, true);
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
    m_entry->fitDescriptionColumn();
    // The rows are the voucher's new lines: closing the entry window
    // without saving must ask first.
    m_entry->blnDetails = true;
    QDialog::accept();
}

qint64 frmJournalDetails::payrollOpenCents(qint64 transId, qint64 accountId, const QHash<qint64, qint64>& listed)
{
    return lines::payrollOpenCents(adocon, GIntCompanyID, GIntDepartmentID, transId, accountId, editedVoucherId(),
                                   listed);
}

QHash<qint64, qint64> frmJournalDetails::listedPayrollCents(qint64 transId) const
{
    return lines::listedPayrollCents(lineRecords(), transId, GBlnLineAdd ? 0 : selectedIndex());
}

QList<lines::LineRecord> frmJournalDetails::lineRecords() const
{
    QList<lines::LineRecord> rows;
    const int count = m_entry->lineCount();
    rows.reserve(count);
    for (int r = 1; r <= count; ++r) {
        frmJournal::Line l = m_entry->line(r);
        rows.append({std::move(l.serial), std::move(l.accountHead), std::move(l.description), std::move(l.debit),
                     std::move(l.credit), std::move(l.accountId), std::move(l.payrollNo)});
    }
    return rows;
}

frmJournal::Line frmJournalDetails::lineRecord(const QString& serial) const
{
    frmJournal::Line line;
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

// Rewrites a row; without an account chosen the row keeps its account.
void frmJournalDetails::writeRow(QTreeWidgetItem* item, const frmJournal::Line& line)
{
    item->setText(ColSerial, line.serial);
    if (!line.accountHead.isEmpty()) {
        item->setText(ColAccountHead, line.accountHead);
        item->setText(ColAccountId, line.accountId);
    }
    item->setText(ColDescription, line.description);
    item->setText(ColDebit, line.debit);
    item->setText(ColCredit, line.credit);
    item->setText(ColPayrollNo, line.payrollNo);
}

void frmJournalDetails::markEntryChanged()
{
    if (Tag.isEmpty() || !cmdOK->isEnabled())
        return;
    // Without the shared auditing component there is no record of what was
    // shown; a snapshot-less window counts as changed.
    const clsAuditTrail own;
    if ((GObjAuditTrail ? GObjAuditTrail : &own)->DataChanged(this))
        m_entry->blnDetails = true;
}

void frmJournalDetails::syncTally()
{
    const int count = m_entry->lineCount();
    if (m_tallyBuilt && m_tally.rows() == count)
        return;
    m_tally.clear();
    for (int i = 0; i < count; ++i)
        tallyRow(m_entry->lvwJournal->topLevelItem(i), true);
    m_tallyBuilt = true;
}

void frmJournalDetails::tallyRow(const QTreeWidgetItem* item, bool add)
{
    const QString head = item->text(ColAccountHead), debit = item->text(ColDebit), credit = item->text(ColCredit);
    if (add)
        m_tally.add(head, debit, credit);
    else
        m_tally.remove(head, debit, credit);
}

} // namespace kv7jr208
