// The register's commands on the selected voucher. Each runs inside the
// error trap under its own procedure name.
//
// Edit and Duplicate fill the entry window from the stored voucher before
// showing it; Delete cancels the voucher with a reason (vouchers are never
// removed) and Cancel Posting withdraws a posted voucher from the posting
// journal. Their writes run in one write transaction each, with the audit
// record, and are rolled back whole on any error. The questions and the
// reason are asked before the transaction begins, so that no write lock is
// held while the user answers.
#include "register/FrmMaster.h"

#include "core/Money.h"
#include "core/TextLimits.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "dialogs/frmcancelreason.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

namespace kv7jr208 {

namespace {
const QString kWindow = QStringLiteral("FrmMaster");
const QColor kRed(255, 0, 0);
QString newLine() { return QStringLiteral("\r\n"); }

// The stored header of one voucher, as the commands need it.
struct StoredVoucher {
    QString number;
    QDate date;
    QString remarks;
    QVariant departmentId;
    bool cancelled = false;
    bool posted = false;
    QString exchangeRates;
    bool exchangeRatesNull = true;
    // The documents it was raised against, null when none.
    QVariant parentJournalId, paymentId, receiptId, invoiceId, billId;
};

// The stored voucher; one that no longer exists (removed behind the
// register's back) is an error the command's trap reports.
StoredVoucher readVoucher(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = sql::run(db, QStringLiteral(
        "SELECT JournalNo, JournalTransDate, Remarks, DepartmentID, Cancelled, Posted, exchangerates, "
        "parentjournalid, paymentid, receiptid, invoiceid, billid "
        "FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"), {id, GIntCompanyID});
    if (!q.next())
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                           QStringLiteral("Voucher %1 no longer exists.").arg(id));
    StoredVoucher v;
    v.number = sql::text(q.value(0));
    v.date = sql::date(q.value(1));
    v.remarks = q.value(2).isNull() ? QString() : q.value(2).toString();
    v.departmentId = q.value(3);
    v.cancelled = sql::flag(q.value(4));
    v.posted = sql::flag(q.value(5));
    v.exchangeRatesNull = q.value(6).isNull();
    v.exchangeRates = v.exchangeRatesNull ? QString() : q.value(6).toString();
    v.parentJournalId = q.value(7);
    v.paymentId = q.value(8);
    v.receiptId = q.value(9);
    v.invoiceId = q.value(10);
    v.billId = q.value(11);
    q.finish();
    return v;
}

// The document kinds a voucher can be raised against, in the order they
// are looked at: the stored column, the entry window's option, where the
// document's number is read, and how its link to the voucher is released.
struct ReferenceKind {
    QVariant StoredVoucher::*column;
    QRadioButton* frmJournal::*option;
    const char* table;
    const char* idColumn;
    const char* numberColumn;
    const char* companyColumn;
    const char* release;  // the statement that clears the document's link
};

const ReferenceKind kReferenceKinds[] = {
    {&StoredVoucher::parentJournalId, &frmJournal::optJournal, "journaltransheader", "journaltransid", "journalno",
     "CompanyID", "UPDATE JournalTransHeader SET childjournalid = NULL WHERE CompanyID = ? AND JournalTransID = ?"},
    {&StoredVoucher::paymentId, &frmJournal::optPayments, "ahqpaymentvoucherheader", "phpaymentid", "phpaymentno",
     "phcompanyid", "UPDATE aHQPaymentVoucherHeader SET refjournalid = NULL WHERE phCompanyID = ? AND phPaymentID = ?"},
    {&StoredVoucher::receiptId, &frmJournal::optReceipts, "receiptvoucherheader", "receiptid", "receiptno",
     "CompanyID", "UPDATE ReceiptVoucherHeader SET refjournalid = NULL WHERE companyid = ? AND ReceiptID = ?"},
    {&StoredVoucher::invoiceId, &frmJournal::optinvoice, "AccountsInvoiceHeader", "Invoiceid", "invoiceno",
     "CompanyID", "UPDATE AccountsInvoiceHeader SET refjournalid = NULL WHERE companyid = ? AND invoiceID = ?"},
    {&StoredVoucher::billId, &frmJournal::optBill, "bills", "billsid", "billsno", "CompanyID",
     "UPDATE bills SET refjournalid = NULL WHERE companyid = ? AND billsID = ?"},
};

bool autoConfirm(clsCoreDb& db)
{
    db.strTableName = QStringLiteral("apackagesettings");
    return sql::flag(db.fnreturnfield(QStringLiteral("AutoConfirmAccTrans")));
}

// Runs the entry window's load. False when the connection to the database
// was lost meanwhile: the load has reported it, and a window that can
// neither list nor save anything is not shown (its statements would report
// the same loss again).
bool loadEntry(frmJournal& entry, const QSqlDatabase& db)
{
    entry.load();
    return !sql::connectionLost(db);
}

bool storedConfirmed(clsCoreDb& db, qint64 id)
{
    db.strTableName = QStringLiteral("JournalTransHeader");
    return sql::flag(db.fnreturnfield(QStringLiteral("Confirmed"),
                                      QStringLiteral("JournalTransID = ? AND CompanyID = ?"), {id, GIntCompanyID}));
}
} // namespace

qint64 FrmMaster::selectedVoucherId() const
{
    const int r = Row();
    if (r <= 0)
        return 0;
    bool ok = false;
    const qint64 id = TextMatrix(r, 0).trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// Fills the entry window's lines list with the stored lines of a voucher,
// numbered 1 to n in their stored order.
void FrmMaster::loadVoucherLines(frmJournal& entry, qint64 voucherId)
{
    QSqlQuery q = sql::run(adocon, QStringLiteral(
        "SELECT (SELECT a.AccountDesc FROM AACCOUNTMASTER a WHERE a.AccountID = d.AccountID "
        "AND a.CompanyID = ?) AS AccDesc, d.Remarks, d.JournalTransCredit, d.Amount, d.AccountID, "
        "d.PayrollLinktransId FROM JournalTransDetails d WHERE d.CompanyID = ? AND d.JournalTransID = ? "
        "ORDER BY d.JournalTransDetailID"), {GIntCompanyID, GIntCompanyID, voucherId});
    int serial = 0;
    const QString zero = money::format(0);
    while (q.next()) {
        const QString amount = money::format(money::fromVariant(q.value(3)));
        const bool credit = sql::flag(q.value(2));
        frmJournal::Line l;
        l.serial = QString::number(++serial);
        l.accountHead = sql::text(q.value(0));
        l.description = q.value(1).isNull() ? QString() : q.value(1).toString();
        l.debit = credit ? zero : amount;
        l.credit = credit ? amount : zero;
        l.accountId = QString::number(sql::toInt(q.value(4)));
        l.payrollNo = q.value(5).isNull() ? QString() : QString::number(sql::toInt(q.value(5)));
        entry.addLine(l);
    }
    q.finish();
    if (entry.lineCount() >= 9)
        entry.fitDescriptionColumn();
}

// True when an uncancelled journal was raised against the selected
// voucher; then the refusal of the edit (1) or the delete (2) is shown.
bool FrmMaster::fnCheckEditDelete(int bytEditDeleteFlag)
{
    const auto referred = sql::scalar(adocon, QStringLiteral(
        "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ? AND Cancelled = 0 AND parentjournalid = ?"),
        {GIntCompanyID, selectedVoucherId()});
    if (!referred || sql::toInt(*referred) <= 0)
        return false;
    if (bytEditDeleteFlag == 1)
        MsgBox(QStringLiteral("Journal entry refered in Journal. Cannot Edit."));
    else if (bytEditDeleteFlag == 2)
        MsgBox(QStringLiteral("Journal entry refered in Journal. Cannot Delete."));
    return true;
}

// New: an empty voucher in the entry window; afterwards the grid's
// selection colours are brought up to date (the save may have added a row).
void FrmMaster::cmdNew_Click()
{
    Trap(kWindow, QStringLiteral("cmdNew_Click "), [&] {
        // The wait cursor covers the preparation only: the entry window
        // itself is used with the normal pointer.
        std::optional<WaitCursor> wait(std::in_place);
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        GStrMasterNewEditFlag = QStringLiteral("N");
        frmJournal entry(this);
        entry.adocon = adocon;
        if (!loadEntry(entry, adocon))
            return;
        wait.reset();
        entry.exec();
        grdMaster_SelChange();
    });
}

// Edit: the selected voucher in the entry window with its header, document,
// rates and lines. A voucher that may not be changed (cancelled, posted,
// confirmed, frozen, or referred to by another journal) opens with OK
// disabled, for viewing.
void FrmMaster::CmdEdit_Click()
{
    Trap(kWindow, QStringLiteral("CmdEdit_Click "), [&] {
        const qint64 v = selectedVoucherId();
        if (v == 0)
            return;
        std::optional<WaitCursor> wait(std::in_place);
        auto say = [&](const QString& text) {
            wait.reset();
            MsgBox(text);
        };
        clsCoreDb db;
        db.adocon = adocon;
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        GStrMasterNewEditFlag = QStringLiteral("E");
        const StoredVoucher stored = readVoucher(adocon, v);

        frmJournal entry(this);
        entry.adocon = adocon;
        entry.editedVoucherId = v;
        if (!loadEntry(entry, adocon))
            return;
        entry.cmdOK->setEnabled(!stored.cancelled);
        if (stored.posted) {
            say(QStringLiteral("Entry Posted,Cannot Modify"));
            entry.cmdOK->setEnabled(false);
        }
        if (!stored.departmentId.isNull())
            entry.showVoucherDepartment(int(sql::toInt(stored.departmentId)));
        for (QRadioButton* o : {entry.optgeneral, entry.optJournal, entry.optReceipts, entry.optPayments,
                                entry.optinvoice, entry.optBill})
            o->setEnabled(false);
        // The document the voucher was raised against: its option chosen
        // and cborefno holding that one document. The journal a voucher
        // was drawn from comes first; right after it the test whether
        // another journal was drawn from this one.
        for (const ReferenceKind& kind : kReferenceKinds) {
            const QVariant& ref = stored.*(kind.column);
            if (!ref.isNull()) {
                entry.chooseTypeOption(entry.*(kind.option));
                db.strTableName = QLatin1String(kind.table);
                db.populatecomboorlist(entry.cborefno, QLatin1String(kind.idColumn), QLatin1String(kind.numberColumn),
                                       QLatin1String(kind.companyColumn) + QStringLiteral(" = ? AND ")
                                           + QLatin1String(kind.idColumn) + QStringLiteral(" = ?"),
                                       {GIntCompanyID, sql::toInt(ref)});
                objGen.SelectComboItemByValue(entry.cborefno, QString::number(sql::toInt(ref)));
            }
            if (kind.column == &StoredVoucher::parentJournalId) {
                wait.reset();
                if (fnCheckEditDelete(1))
                    entry.cmdOK->setEnabled(false);
            }
        }
        entry.txtJournalNo->setText(stored.number);
        entry.txtRemarks->setText(stored.remarks);
        entry.dtpJournalDate->setDate(stored.date);
        GStrExchangeRates = stored.exchangeRates;
        GStrSavedExchangeRates = stored.exchangeRates;
        loadVoucherLines(entry, v);

        if (autoConfirm(db)) {
            entry.chkConfirmed->setChecked(false);
            entry.chkConfirmed->setVisible(false);
        } else if (storedConfirmed(db, v)) {
            say(QStringLiteral("Confirm Finished, Cannot Modify"));
            entry.chkConfirmed->setChecked(true);
            entry.cmdOK->setEnabled(false);
        }
        if (stored.date.isValid() && IsFrozen(stored.date))
            entry.cmdOK->setEnabled(false);
        entry.cbodepartment->setEnabled(false);
        wait.reset();
        entry.exec();
    });
}

// Duplicate: a new voucher holding the selected voucher's remarks,
// department, working rates and lines; its number, date, document and
// confirmation are those of any new voucher.
void FrmMaster::cmdDuplicate_Click()
{
    Trap(kWindow, QStringLiteral("cmdDuplicate_Click "), [&] {
        const qint64 v = selectedVoucherId();
        if (v == 0)
            return;
        // The copy is a new voucher: it needs the right to create one.
        if (!HasRight(QStringLiteral("N"))) {
            MsgBox(QStringLiteral("You have no right to create a journal entry"));
            return;
        }
        std::optional<WaitCursor> wait(std::in_place);
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        GStrMasterNewEditFlag = QStringLiteral("N");
        const StoredVoucher stored = readVoucher(adocon, v);
        frmJournal entry(this);
        entry.adocon = adocon;
        if (!loadEntry(entry, adocon))
            return;
        entry.txtRemarks->setText(stored.remarks);
        // A voucher stored without a rate list keeps the rates the new
        // voucher was given, rather than saving the copy without any.
        if (!stored.exchangeRatesNull && !stored.exchangeRates.trimmed().isEmpty())
            GStrExchangeRates = stored.exchangeRates;
        if (!stored.departmentId.isNull())
            objGen.SelectComboItemByValue(entry.cbodepartment, QString::number(sql::toInt(stored.departmentId)));
        loadVoucherLines(entry, v);
        wait.reset();
        entry.exec();
        grdMaster_SelChange();
    });
}

// Delete: cancels the selected voucher with a reason. A posted voucher is
// also withdrawn from the posting journal; the document the voucher was
// raised against is released.
void FrmMaster::CmdDelete_Click()
{
    Trap(kWindow, QStringLiteral("CmdDelete_Click "), [&] {
        const int r = Row();
        const qint64 v = selectedVoucherId();
        if (v == 0)
            return;
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        // The stored state decides, not the row's texts, which another user
        // may have made stale.
        const StoredVoucher stored = readVoucher(adocon, v);
        if (stored.cancelled) {
            GStrMasterNewEditFlag = QStringLiteral("E");
            UpdateEditedRow(QStringLiteral("JournalTransID"), int(v));
            EnableOrDisableButtons();
            return;
        }
        if (stored.date.isValid() && IsFrozen(stored.date)) {
            MsgBox(QStringLiteral("This entry cannot be deleted because the date ")
                   + QStringLiteral("is before account freeze date"));
            return;
        }
        if (!autoConfirm(objDb) && storedConfirmed(objDb, v)) {
            MsgBox(QStringLiteral("Confirm Finished, Cannot Delete"));
            return;
        }
        if (fnCheckEditDelete(2))
            return;

        const bool posted = stored.posted;
        const auto answer = posted
            ? MsgBox(QStringLiteral("Journal has been posted.") + newLine() + QStringLiteral("Do you want to Delete?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::Yes)
            : MsgBox(QStringLiteral("Do you want to delete the journal entry '") + stored.number
                         + QStringLiteral("' ?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            grdMaster_SelChange();
            return;
        }
        {
            frmcancelreason reason(strCancelReason, this);
            reason.load();
            if (reason.exec() != QDialog::Accepted)
                return;
        }
        // The reason is stored as typed, but for a U+FEFF at its start
        // (which SQLite would drop and PostgreSQL keep); one that cannot be
        // stored is refused before anything is written.
        strCancelReason = textlimits::input(strCancelReason);
        const QString unfit = textlimits::refusal(strCancelReason, textlimits::kCancelReasonWidth,
                                                  QStringLiteral("Reason for deletion"));
        if (!unfit.isEmpty()) {
            MsgBox(unfit);
            return;
        }

        {
            sql::WriteTransaction tx(adocon, GIntCompanyID);
            if (posted) {
                sql::exec(adocon, QStringLiteral(
                    "UPDATE moajournalheader SET Cancel = 1 WHERE referenceno = ? AND companyid = ? "
                    "AND Type = 'J' AND JournalDate = ? AND Cancel = 0"),
                    {stored.number, GIntCompanyID, stored.date});
            }
            // Only a voucher still open is cancelled: a second cancellation
            // by another user meanwhile changes nothing.
            const int changed = sql::exec(adocon, QStringLiteral(
                "UPDATE JournalTransHeader SET Cancelled = 1, Posted = 0, CancelledRemarks = ? "
                "WHERE JournalTransID = ? AND CompanyID = ? AND Cancelled = 0"),
                {strCancelReason, v, GIntCompanyID});
            if (changed == 1) {
                if (GObjAuditTrail)
                    GObjAuditTrail->SaveUserAuditingInfo(int(v), stored.number, true,
                                                         posted ? QStringLiteral("V") : QStringLiteral("D"));
                // The document it was raised against is free again; only
                // the first reference found is released.
                for (const ReferenceKind& kind : kReferenceKinds) {
                    const QVariant& ref = stored.*(kind.column);
                    if (!ref.isNull()) {
                        sql::exec(adocon, QLatin1String(kind.release), {GIntCompanyID, sql::toInt(ref)});
                        break;
                    }
                }
                tx.commit();
            }
        }

        GStrMasterNewEditFlag = QStringLiteral("E");
        UpdateEditedRow(QStringLiteral("JournalTransID"), int(v));
        const int lastRed = posted ? 4 : 3;
        for (int c = 0; c <= lastRed && c < Cols(); ++c)
            gridModel()->setTextColor(r - 1, c, kRed);
        setRow(r);
        grdMaster_SelChange();
        EnableOrDisableButtons();
    });
}

// Cancel Posting: withdraws the selected posted voucher from the posting
// journal so that it can be changed again. A voucher dated on or before the
// accounts freeze date keeps its posting: the stored voucher and the freeze
// date are read again under the write transaction, since either may have
// changed since the buttons were set, and a frozen voucher is refused with
// nothing written.
void FrmMaster::cmdUpdate_Click()
{
    Trap(kWindow, QStringLiteral("cmdUpdate_Click "), [&] {
        const int r = Row();
        const qint64 v = selectedVoucherId();
        if (v == 0)
            return;
        const auto answer = MsgBox(QStringLiteral("Do you want to cancel the posting of '") + TextMatrix(r, 1)
                                       + QStringLiteral("'?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return;
        if (GObjAuditTrail)
            GObjAuditTrail->LoggedTime = QDateTime::currentDateTime();
        bool frozen = false;
        {
            sql::WriteTransaction tx(adocon, GIntCompanyID);
            const StoredVoucher stored = readVoucher(adocon, v);
            frozen = stored.date.isValid() && IsFrozen(stored.date);
            if (!frozen) {
                sql::exec(adocon, QStringLiteral(
                    "UPDATE moajournalheader SET Cancel = 1 WHERE referenceno = ? AND Type = 'J' "
                    "AND JournalDate = ? AND Cancel = 0 AND companyid = ?"),
                    {stored.number, stored.date, GIntCompanyID});
                sql::exec(adocon, QStringLiteral(
                    "UPDATE JournalTransHeader SET Posted = 0 WHERE JournalTransID = ? AND CompanyID = ?"),
                    {v, GIntCompanyID});
                if (GObjAuditTrail)
                    GObjAuditTrail->SaveUserAuditingInfo(int(v), stored.number, true, QStringLiteral("C"));
                tx.commit();
            }
        }
        if (frozen) {
            // Told once the transaction is rolled back, so that no lock is
            // held while the message is up.
            MsgBox(QStringLiteral("The posting of this entry cannot be cancelled because its date is on or "
                                  "before the accounts freeze date."));
            EnableOrDisableButtons();
            return;
        }
        MsgBox(QStringLiteral("Posting Cancelled"));

        // The row is no longer posted: it loses the posted colour.
        setTextMatrix(r, 4, QStringLiteral("No"));
        for (int c = 0; c < Cols(); ++c)
            gridModel()->setTextColor(r - 1, c, QColor());
        setRow(r);
        grdMaster_SelChange();
        EnableOrDisableButtons();
    });
}

} // namespace kv7jr208
