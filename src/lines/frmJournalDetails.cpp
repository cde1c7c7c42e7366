// The line editor: its load, the account and payroll lists, showing a
// line and stepping through the lines, the clicks of its lists and its
// "All" box. The window's controls and keys are in
// frmJournalDetailsWindow.cpp, the commit in frmJournalDetailsCommit.cpp.
#include "lines/frmJournalDetails.h"
#include "lines/frmJournalDetailsParts.h"

#include "component/basJournal.h"
#include "core/Currency.h"
#include "core/Money.h"
#include "core/VoucherStore.h"
#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QItemSelectionModel>

namespace kv7jr208 {

using namespace journaldetails;

frmJournalDetails::frmJournalDetails(LineEditorInput input, QWidget* parent)
    : QDialog(parent ? parent : input.parent), m_input(std::move(input)), m_lines(m_input.lines)
{
    Q_ASSERT(m_lines && m_input.selection && m_input.voucher);
    setObjectName(kWindow);
    buildWindow();
}

// ---------------------------------------------------------------- load

int frmJournalDetails::exec()
{
    load();
    return QDialog::exec();
}

void frmJournalDetails::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Trap(kWindow, QStringLiteral("Form_Load"), [&] {
        adocon = voucher().db;
        objDb.adocon = adocon;
        clsFormTheme ownTheme;
        (GObjFormTheme ? GObjFormTheme : &ownTheme)->Applyformcolor(this);
        blnFirstActivate = true;
        lblAmount->setText(QStringLiteral("Amount(") + voucher().currencyName + QStringLiteral("):"));
        fitLabel(lblAmount);
        fillAccountList();

        // A voucher that is cancelled or posted is closed to changes.
        const qint64 voucherId = editedVoucherId();
        if (voucherId > 0) {
            const std::optional<bool> isClosed = lines::voucherClosed(adocon, GIntCompanyID, voucherId);
            if (!isClosed)
                throw JournalError(kNoCurrentRecord, kWindow,
                                   QStringLiteral("No current record: voucher %1 has no header").arg(voucherId));
            const bool closed = *isClosed;
            m_voucherClosed = closed;
            if (closed) {
                setAccountListLocked(true);
                txtAmount->setReadOnly(true);
                fraJournalType->setEnabled(false);
                fraJournal->setEnabled(false);
            } else {
                setAccountListLocked(false);
                txtDescription->setReadOnly(false);
                txtAmount->setReadOnly(false);
                fraJournalType->setEnabled(true);
                cmdOK->setEnabled(true);
                fraJournal->setEnabled(true);
            }
        }

        const int count = lineCount();
        if (count == 0) {
            txtSlNo->setText(QStringLiteral("1"));
        } else {
            txtSlNo->setText(QString::number(count + 1));
            if (!GBlnLineAdd)
                selectAccountByDescription(m_lines->line(selectedIndex() - 1).accountHead);
        }
        BalanceAmount();

        if (voucher().payments()) {
            populatePayaccountDetails();
            cbopayrollno->setVisible(true);
            lblpayroll->setVisible(true);
            ChkAll->setVisible(true);
        } else {
            cbopayrollno->setVisible(false);
            lblpayroll->setVisible(false);
            ChkAll->setVisible(false);
            closePayrollRow();
        }

        if (!GBlnLineAdd && !GBlnLineEdit)
            GBlnLineAdd = true;
        offerAll();
        if (!GBlnLineAdd && count > 0) {
            for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
                b->setEnabled(true);
            ItemSelected(selectedIndex());
        }
    });
}

// The voucher's accounts: active, not in the company's bank or cash group
// (no cash group counts as group 0), in a group the company has, and not a
// control account of the voucher's department.
void frmJournalDetails::fillAccountList()
{
    const int department = chosenId(voucher().departmentId, "cbodepartment");
    objDb.strTableName = lines::kOfferedAccountTables;
    objDb.populatecomboorlist(cboAccountID, QStringLiteral("a.AccountID"), QStringLiteral("a.AccountDesc"),
                              lines::kOfferedAccountCondition, lines::offeredAccountBinds(GIntCompanyID, department));
}

void frmJournalDetails::selectAccountByDescription(const QString& accountHead)
{
    objDb.adocon = adocon;
    objDb.strTableName = QStringLiteral("AACCOUNTMASTER");
    const QVariant id = objDb.fnreturnfield(QStringLiteral("AccountID"),
                                            QStringLiteral("AccountDesc = ? AND CompanyID = ?"),
                                            {accountHead, GIntCompanyID});
    objGen.SelectComboItemByValue(cboAccountID, id);
    // The selection above leaves the list as it was when the line's
    // account is not on it (a control account of the voucher's department,
    // say): the account chosen before would stay and OK would write it over
    // the line. Such a line shows no entry chosen, and OK refuses it as a
    // line without an account.
    const int chosen = cboAccountID->currentIndex();
    if (id.isNull() || chosen < 0
        || cboAccountID->itemData(chosen).toString().trimmed() != id.toString().trimmed()) {
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
        cboAccountID->setEditText(accountHead);
    }
}

void frmJournalDetails::offerAll()
{
    const bool offered = GBlnLineAdd && cbopayrollno->count() > 0;
    // Unticking raises the click, which gives the line's fields back.
    if (!offered)
        ChkAll->setChecked(false);
    ChkAll->setEnabled(offered);
}

void frmJournalDetails::Form_Activate()
{
    if (!blnFirstActivate)
        return;
    Trap(kWindow, QStringLiteral("Form_Activate"), [&] {
        Tag = QStringLiteral("Loaded");
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        blnFirstActivate = false;
        LoadData();
        cboAccountID->setEnabled(GBlnEntryEditable);
        cmdOK->setEnabled(GBlnEntryEditable);
        // The window opens on the account, the first field the user fills:
        // the serial number and the balance before it are display only.
        if (cboAccountID->isEnabled())
            cboAccountID->setFocus(Qt::OtherFocusReason);
    });
}

// The first activation comes with the first showing: the window is modal,
// so it is active from then on until it closes.
void frmJournalDetails::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_loaded)
        Form_Activate();
}

// ---------------------------------------------------------------- routines

void frmJournalDetails::Enableds()
{
    // A line shown for editing is one line: "All" is for adding.
    offerAll();
    cboAccountID->setEnabled(GBlnEntryEditable);
    cmdOK->setEnabled(GBlnEntryEditable);
}

void frmJournalDetails::LoadData()
{
    Trap(kWindow, QStringLiteral("LoadData"), [&] {
        // A voucher from the register opens on its selected line, unless the
        // editor was opened to add one: that starts empty, on the next
        // serial, as on a new voucher.
        if (editedVoucherId() > 0 && !GBlnLineAdd
            && lineCount() > 0) {
            for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
                b->setEnabled(true);
            ItemSelected(selectedIndex());
        }
    });
}

void frmJournalDetails::ClearText()
{
    load();
    {
        // Emptying the account box is no choice of an account.
        const QSignalBlocker block(cboAccountID);
        cboAccountID->setCurrentIndex(-1);
        cboAccountID->setEditText(QString());
    }
    txtDescription->clear();
    txtAmount->setText(QStringLiteral("0.00"));
    BalanceAmount();
}

void frmJournalDetails::BalanceAmount()
{
    Trap(kWindow, QStringLiteral("BalanceAmount"), [&] {
        syncTally();
        const lines::BalanceText shown = m_tally.balance();
        txtBalance->setText(shown.amount);
        if (!shown.label.isEmpty()) {
            lblBalance->setText(shown.label);
            fitLabel(lblBalance);
        }
    });
}

void frmJournalDetails::ItemSelected(int intIndex)
{
    Trap(kWindow, QStringLiteral("ItemSelected"), [&] {
        const int count = lineCount();
        if (intIndex <= 0 || intIndex > count)
            return;
        const lines::LineRecord row = m_lines->line(intIndex - 1);
        txtSlNo->setText(row.serial);
        // On a payments voucher the payroll box and the account list are the
        // row's own before its account is chosen: the link chosen for
        // another line would otherwise stay, and OK would write it onto
        // this one.
        if (voucher().payments())
            showLinePayroll(row.payrollNo);
        // Selecting the account raises its click (rate, description, payroll amount).
        selectAccountByDescription(row.accountHead);
        m_lines->setTag(intIndex - 1, row.accountHead);
        txtDescription->setText(row.description);
        const auto credit = money::parse(row.credit);
        if (!credit)
            throw JournalError(err::TypeMismatch, kWindow,
                               QStringLiteral("Type mismatch: credit amount '%1' of line %2 is not a number")
                                   .arg(row.credit)
                                   .arg(intIndex));
        if (*credit == 0) {
            txtAmount->setText(row.debit);
            optDebit->setChecked(true);
        } else {
            txtAmount->setText(row.credit);
            optCredit->setChecked(true);
        }
        selectLine(intIndex);
        cmdOK->setEnabled(true);
        fraJournal->setEnabled(true);
        cboAccountID->setEnabled(true);

        // A line whose account occurs in the reference document the voucher
        // was raised from: OK and the account list are switched off (the
        // caller's enabling that follows decides in the end).
        // (A voucher of such a kind whose document is not chosen yet has
        // no document to look the account up in.)
        const LineEditorVoucher& v = voucher();
        if (!v.typeOption.isEmpty() && v.referenceId
            && lines::referenceHoldsAccount(adocon, v.typeOption, *v.referenceId, sql::toInt(row.accountId),
                                            GIntCompanyID)) {
            cmdOK->setEnabled(false);
            cboAccountID->setEnabled(false);
        }

        const lines::NavigationState nav = lines::navigationState(intIndex, count);
        cmdFirst->setEnabled(nav.first);
        cmdPrevious->setEnabled(nav.previous);
        cmdNext->setEnabled(nav.next);
        cmdLast->setEnabled(nav.last);
    });
}

// The payroll list: on a new line, the payroll transactions of the user's
// department in the login company (department ids repeat across companies);
// on an existing line, only the line's own transaction, chosen
// and locked.
void frmJournalDetails::populatePayaccountDetails()
{
    if (!GBlnLineAdd) {
        const int sel = selectedIndex();
        showLinePayroll(sel > 0 ? m_lines->line(sel - 1).payrollNo : QString());
        return;
    }
    objDb.strTableName = QStringLiteral("vwPayrollLinkwithjournal");
    const QVariant n = objDb.fnreturnfield(QStringLiteral("COUNT(*)"), QStringLiteral("companyid = ? AND departmentid = ?"),
                                           {GIntCompanyID, GIntDepartmentID});
    if (sql::toInt(n) > 0)
        objDb.populatecomboorlist(cbopayrollno, QStringLiteral("DISTINCT transid"), QStringLiteral("transno"),
                                  QStringLiteral("companyid = ? AND departmentid = ? ORDER BY transno"),
                                  {GIntCompanyID, GIntDepartmentID});
}

void frmJournalDetails::showLinePayroll(const QString& payrollNo)
{
    // The list is filled and chosen quietly; the account list is set once,
    // below, for what it ends up showing.
    m_lineLinkOffList = false;
    {
        const QSignalBlocker block(cbopayrollno);
        // A row's payroll link is the leading number of its Payrollno, as
        // the save reads it; "" and "0" are no link.
        const qint64 transId = store::leadingNumber(payrollNo);
        if (transId > 0) {
            objDb.strTableName = QStringLiteral("papayacclinkheader");
            objDb.populatecomboorlist(cbopayrollno, QStringLiteral("DISTINCT TransId"), QStringLiteral("TransNo"),
                                      QStringLiteral("companyid = ? AND departmentid = ? AND TransId = ?"),
                                      {GIntCompanyID, GIntDepartmentID, transId});
            if (cbopayrollno->count() > 0) {
                cbopayrollno->setCurrentIndex(0);
            } else {
                // Another department's link, or one whose header is gone:
                // the list does not offer it, but the line holds it, and
                // the commit writes it back. It is shown as text so that
                // the user sees what the line holds.
                const QVariant number = objDb.fnreturnfield(QStringLiteral("TransNo"),
                                                            QStringLiteral("companyid = ? AND TransId = ?"),
                                                            {GIntCompanyID, transId});
                const QString text = sql::text(number).trimmed();
                cbopayrollno->setEditText(!number.isNull() && !text.isEmpty()
                                              ? text
                                              : QString::number(transId) + QStringLiteral(" (no longer on file)"));
                m_lineLinkOffList = true;
            }
        } else {
            cbopayrollno->clear();
            cbopayrollno->setEditText(QString());
        }
    }
    // The link of an existing line cannot be changed.
    cbopayrollno->setEnabled(false);
    fillPayrollAccounts();
}

// ---------------------------------------------------------------- events

void frmJournalDetails::cboAccountID_Click()
{
    Trap(kWindow, QStringLiteral("cboAccountID_Click"), [&] { accountChosen(); });
}

void frmJournalDetails::accountChosen(std::optional<qint64> openCents)
{
    const int i = cboAccountID->currentIndex();
    if (i >= 0) {
        GStrExchangeRates = MergeRate(GStrExchangeRates, QStringLiteral("A"),
                                      int(sql::toInt(cboAccountID->itemData(i))));
        txtDescription->setText(cboAccountID->itemText(i));
    }
    const int payroll = cbopayrollno->currentIndex();
    if (voucher().payments() && i >= 0 && payroll >= 0) {
        // The payroll link's amount still open for this account.
        const qint64 transId = sql::toInt(cbopayrollno->itemData(payroll));
        if (!openCents)
            openCents = payrollOpenCents(transId, sql::toInt(cboAccountID->itemData(i)), listedPayrollCents(transId));
        txtAmount->setText(money::format(*openCents));
        optDebit->setChecked(true);
        fraJournalType->setEnabled(false);
    } else if (payroll < 0) {
        optDebit->setChecked(true);
        // A line that keeps a link the list does not offer is a payroll
        // line all the same: a debit, its side locked.
        enableSide(!m_lineLinkOffList);
    }
}

void frmJournalDetails::cbopayrollno_Click()
{
    Trap(kWindow, QStringLiteral("cbopayrollno_Click"), [&] { fillPayrollAccounts(); });
}

void frmJournalDetails::fillPayrollAccounts()
{
    const int i = cbopayrollno->currentIndex();
    if (voucher().payments() && i >= 0) {
        // Only the accounts of the chosen payroll link.
        objDb.strTableName = QStringLiteral("vwPayrollLinkwithjournal a, AACCOUNTMASTER c");
        objDb.populatecomboorlist(cboAccountID, QStringLiteral("a.accountid"), QStringLiteral("c.AccountDesc"),
                                  QStringLiteral("a.accountid = c.AccountID AND c.CompanyID = ?"
                                                 " AND a.companyid = c.CompanyID"
                                                 " AND a.transid = ? AND a.departmentid = ?"
                                                 " ORDER BY c.AccountDesc"),
                                  {GIntCompanyID, sql::toInt(cbopayrollno->itemData(i)), GIntDepartmentID});
    } else {
        fillAccountList();
    }
}

void frmJournalDetails::ChkAll_Click()
{
    Trap(kWindow, QStringLiteral("ChkAll_Click"), [&] {
        if (ChkAll->isChecked()) {
            // Every account of the payroll link at once: nothing to pick.
            for (QWidget* w : {static_cast<QWidget*>(cboAccountID), static_cast<QWidget*>(txtAmount),
                               static_cast<QWidget*>(txtDescription), static_cast<QWidget*>(txtBalance)})
                w->setEnabled(false);
            optDebit->setChecked(true);
            fraJournalType->setEnabled(false);
        } else {
            // One line again: its account, description and amount are the
            // user's to fill.
            for (QWidget* w : {static_cast<QWidget*>(txtAmount), static_cast<QWidget*>(txtDescription),
                               static_cast<QWidget*>(txtBalance)})
                w->setEnabled(true);
            cboAccountID->setEnabled(GBlnEntryEditable);
            optDebit->setChecked(true);
            enableSide(true);
        }
    });
}

const LineEditorVoucher& frmJournalDetails::voucher() const
{
    if (!m_voucher)
        m_voucher = m_input.voucher();
    return *m_voucher;
}

qint64 frmJournalDetails::editedVoucherId() const
{
    return GStrMasterNewEditFlag == QLatin1String("E") ? voucher().editedVoucherId : 0;
}

void frmJournalDetails::cmdCancel_Click()
{
    // Closes without writing anything back.
    Trap(kWindow, QStringLiteral("cmdCancel_Click"), [&] { QDialog::reject(); });
}

void frmJournalDetails::reject() { cmdCancel_Click(); }

void frmJournalDetails::cmdFirst_Click()
{
    Trap(kWindow, QStringLiteral("cmdFirst_Click"), [&] {
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdPrevious_Click()
{
    Trap(kWindow, QStringLiteral("cmdPrevious_Click"), [&] {
        if (lineCount() == 0)
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(selectedIndex() - 1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdNext_Click()
{
    Trap(kWindow, QStringLiteral("cmdNext_Click"), [&] {
        if (lineCount() == 0)
            return;
        // After a line is added its row is the last one: there is no next
        // line to show, and the editor keeps adding, so that the next
        // commit adds the line being typed instead of writing it over the
        // last row.
        if (GBlnLineAdd && selectedIndex() >= lineCount())
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(selectedIndex() + 1);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

void frmJournalDetails::cmdLast_Click()
{
    Trap(kWindow, QStringLiteral("cmdLast_Click"), [&] {
        const int count = lineCount();
        if (count == 0)
            return;
        GBlnLineAdd = false;
        GBlnLineEdit = true;
        ItemSelected(count);
        if (GObjAuditTrail)
            GObjAuditTrail->SaveInToTag(this);
        Enableds();
    });
}

// ---------------------------------------------------------------- helpers

int frmJournalDetails::lineCount() const
{
    return m_lines->count();
}

int frmJournalDetails::selectedLine() const
{
    const QModelIndex current = m_input.selection->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void frmJournalDetails::selectLine(int index1)
{
    if (index1 >= 1 && index1 <= m_lines->count())
        m_input.selection->setCurrentIndex(m_lines->index(index1 - 1, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The line the list has selected; with lines but none selected, the first
// (the list's selection starts on its first row).
int frmJournalDetails::selectedIndex() const
{
    const int sel = selectedLine();
    if (sel > 0)
        return sel;
    return lineCount() > 0 ? 1 : 0;
}

void frmJournalDetails::enableSide(bool on) { fraJournalType->setEnabled(on && !m_voucherClosed); }

void frmJournalDetails::setAccountListLocked(bool locked)
{
    m_accountLocked = locked;
    cboAccountID->lineEdit()->setReadOnly(locked);
}

bool frmJournalDetails::isAccountListLocked() const { return m_accountLocked; }

} // namespace kv7jr208
