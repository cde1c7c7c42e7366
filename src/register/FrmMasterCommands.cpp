// The register's commands on the selected voucher. Each runs inside the
// error trap under its own procedure name.
//
// Edit and Duplicate fill the entry window from the stored voucher before
// showing it; Delete cancels the voucher with a reason (vouchers are never
// removed) and Cancel Posting withdraws a posted voucher from the posting
// journal. The checks, the copy and the writes are the core's
// (core/voucher/VoucherCommands.h); the window asks its questions and the
// reason first, so that no write lock is held while the user answers, then
// calls the core and shows what it says.
#include "register/FrmMaster.h"

#include "core/Money.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/voucher/VoucherCommands.h"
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

using commands::Reference;

// The entry window's option for each kind of document a voucher can be
// raised against.
QRadioButton* frmJournal::*optionOf(Reference kind)
{
    switch (kind) {
    case Reference::Journal: return &frmJournal::optJournal;
    case Reference::Payment: return &frmJournal::optPayments;
    case Reference::Receipt: return &frmJournal::optReceipts;
    case Reference::Invoice: return &frmJournal::optinvoice;
    case Reference::Bill: return &frmJournal::optBill;
    }
    return &frmJournal::optgeneral;
}

// The audit record's login values, when the screen keeps an audit trail.
std::optional<audit::Who> auditor()
{
    if (!GObjAuditTrail)
        return std::nullopt;
    return GObjAuditTrail->who();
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

// Fills the entry window's lines list with a voucher's stored lines,
// numbered 1 to n in their stored order (Edit and Duplicate).
void showVoucherLines(frmJournal& entry, const std::vector<commands::StoredLine>& lines)
{
    int serial = 0;
    const QString zero = money::format(0);
    for (const commands::StoredLine& stored : lines) {
        const QString amount = money::format(stored.amount);
        frmJournal::Line l;
        l.serial = QString::number(++serial);
        l.accountHead = stored.accountName;
        l.description = stored.description;
        l.debit = stored.credit ? zero : amount;
        l.credit = stored.credit ? amount : zero;
        l.accountId = QString::number(stored.accountId);
        l.payrollNo = stored.payrollLinkId.isNull() ? QString() : QString::number(stored.payrollLinkId.toLongLong());
        entry.addLine(l);
    }
    if (entry.lineCount() >= 9)
        entry.fitDescriptionColumn();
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
        const commands::EditCheck check = commands::checkEdit(adocon, GIntCompanyID, v);
        const commands::StoredVoucher& stored = check.stored;

        frmJournal entry(this);
        entry.adocon = adocon;
        entry.editedVoucherId = v;
        if (!loadEntry(entry, adocon))
            return;
        entry.cmdOK->setEnabled(!stored.cancelled);
        if (check.posted) {
            say(commands::kPostedCannotModify);
            entry.cmdOK->setEnabled(false);
        }
        if (!stored.departmentId.isNull())
            entry.showVoucherDepartment(int(sql::toInt(stored.departmentId)));
        for (QRadioButton* o : {entry.optgeneral, entry.optJournal, entry.optReceipts, entry.optPayments,
                                entry.optinvoice, entry.optBill})
            o->setEnabled(false);
        // The document the voucher was raised against: its option chosen
        // and cborefno holding that one document. The journal a voucher
        // was drawn from comes first; right after it the refusal when
        // another journal was drawn from this one.
        for (Reference kind : commands::kReferences) {
            const QVariant& ref = stored.reference(kind);
            if (!ref.isNull()) {
                const commands::ReferenceTable& t = commands::referenceTable(kind);
                entry.chooseTypeOption(entry.*optionOf(kind));
                db.strTableName = QLatin1String(t.table);
                db.populatecomboorlist(entry.cborefno, QLatin1String(t.idColumn), QLatin1String(t.numberColumn),
                                       QLatin1String(t.companyColumn) + QStringLiteral(" = ? AND ")
                                           + QLatin1String(t.idColumn) + QStringLiteral(" = ?"),
                                       {GIntCompanyID, sql::toInt(ref)});
                objGen.SelectComboItemByValue(entry.cborefno, QString::number(sql::toInt(ref)));
            }
            if (kind == Reference::Journal) {
                wait.reset();
                if (check.drawnOn) {
                    MsgBox(commands::kDrawnOnCannotEdit);
                    entry.cmdOK->setEnabled(false);
                }
            }
        }
        entry.txtJournalNo->setText(stored.number);
        entry.txtRemarks->setText(stored.remarks);
        entry.dtpJournalDate->setDate(stored.date);
        GStrExchangeRates = stored.exchangeRates;
        GStrSavedExchangeRates = stored.exchangeRates;
        showVoucherLines(entry, commands::readLines(adocon, GIntCompanyID, v));

        if (check.autoConfirm) {
            entry.chkConfirmed->setChecked(false);
            entry.chkConfirmed->setVisible(false);
        } else if (check.confirmed) {
            say(commands::kConfirmedCannotModify);
            entry.chkConfirmed->setChecked(true);
            entry.cmdOK->setEnabled(false);
        }
        if (check.frozen)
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
        const commands::VoucherCopy copy = commands::copyForDuplicate(adocon, GIntCompanyID, v);
        frmJournal entry(this);
        entry.adocon = adocon;
        if (!loadEntry(entry, adocon))
            return;
        entry.txtRemarks->setText(copy.remarks);
        // A voucher stored without a rate list keeps the rates the new
        // voucher was given, rather than saving the copy without any.
        if (copy.exchangeRates)
            GStrExchangeRates = *copy.exchangeRates;
        if (copy.departmentId)
            objGen.SelectComboItemByValue(entry.cbodepartment, QString::number(*copy.departmentId));
        showVoucherLines(entry, copy.lines);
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
        const commands::DeleteCheck check = commands::checkDelete(adocon, GIntCompanyID, v);
        if (check.outcome == commands::DeleteCheck::AlreadyCancelled) {
            GStrMasterNewEditFlag = QStringLiteral("E");
            UpdateEditedRow(QStringLiteral("JournalTransID"), int(v));
            EnableOrDisableButtons();
            return;
        }
        if (check.outcome == commands::DeleteCheck::Refused) {
            MsgBox(check.refusal);
            return;
        }

        const commands::StoredVoucher& stored = check.stored;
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
        // The reason as it is stored (without a leading U+FEFF); one that
        // cannot be stored is refused with nothing written.
        const commands::CancelResult done =
            commands::cancelWithReason(adocon, GIntCompanyID, v, stored, strCancelReason, auditor());
        strCancelReason = done.reason;
        if (!done.refusal.isEmpty()) {
            MsgBox(done.refusal);
            return;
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
// accounts freeze date keeps its posting: the core reads the stored voucher
// and the freeze date again under the write transaction, since either may
// have changed since the buttons were set, and refuses a frozen voucher
// with nothing written; the refusal is shown once the transaction is over.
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
        const commands::CancelPostingResult done = commands::cancelPosting(adocon, GIntCompanyID, v, auditor());
        if (!done.refusal.isEmpty()) {
            MsgBox(done.refusal);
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
