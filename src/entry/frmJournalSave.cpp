// The entry window's save: the checks, each refusing with its own message
// and leaving the window as it is, then the writing through the voucher
// store (header and lines in one transaction, id and number drawn under the
// company's write lock), the register's row refreshed and the window closed.
// Also the numbering method of the window.
#include "entry/frmJournal.h"

#include "core/Currency.h"
#include "component/ListSort.h"
#include "core/Money.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "host/clsAuditTrail.h"
#include "core/voucher/LineFigures.h"
#include "register/FrmMaster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <optional>

namespace kv7jr208 {

namespace {
// The save and the numbering report under the window's name with a
// trailing blank.
const QString kSaveWindow = QStringLiteral("frmJournal ");

QString newLine() { return QStringLiteral("\r\n"); }

// The id of the voucher open for editing: the register keeps its current
// row on it while the entry window is open.
qint64 editedVoucherId()
{
    if (!GFrmMaster || GFrmMaster->Row() <= 0)
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                           QStringLiteral("The register has no voucher selected."));
    bool ok = false;
    const qint64 id = GFrmMaster->TextMatrix(GFrmMaster->Row(), 0).trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        throw JournalError(err::TypeMismatch, QStringLiteral("kv7jr208"),
                           QStringLiteral("The register's selected row holds no voucher id."));
    return id;
}

// An amount text of the lines list in cents; an empty text counts as 0.
qint64 lineAmount(const QString& text, int row, const char* side)
{
    if (text.trimmed().isEmpty())
        return 0;
    const auto cents = money::parse(text);
    if (!cents)
        throw JournalError(err::TypeMismatch, QStringLiteral("kv7jr208"),
                           QStringLiteral("The %1 of line %2, \"%3\", is not an amount.")
                               .arg(QLatin1String(side))
                               .arg(row)
                               .arg(text));
    return *cents;
}

qint64 lineAccount(const QString& text, int row)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        throw JournalError(err::TypeMismatch, QStringLiteral("kv7jr208"),
                           QStringLiteral("Line %1 has no valid account (\"%2\").").arg(row).arg(text));
    return id;
}
} // namespace

void frmJournal::GenerateJournalNo()
{
    Trap(kSaveWindow, QStringLiteral("GenerateJournalNo"), [&] {
        const int department = int(sql::toInt(cbodepartment->currentData()));
        const QString prefix = store::journalPrefix(adocon, GIntCompanyID, GIntFinancialID, department);
        strJournalNo = store::nextJournalNo(adocon, GIntCompanyID, prefix);
    });
}

void frmJournal::cmdOK_Click()
{
    Trap(kSaveWindow, QStringLiteral("cmdOk_Click "), [&] {
        std::optional<WaitCursor> wait(std::in_place);
        // A refusal: the message (without the wait cursor), the focus where
        // the user fixes it, and the save ends.
        auto refuse = [&](const QString& text, QWidget* focus = nullptr,
                          QMessageBox::Icon icon = QMessageBox::Information) {
            wait.reset();
            MsgBox(text, QMessageBox::Ok, icon);
            if (focus && focus->isEnabled() && focus->isVisible())
                focus->setFocus();
        };
        const bool isNew = GStrMasterNewEditFlag == QLatin1String("N");
        const bool isEdit = GStrMasterNewEditFlag == QLatin1String("E");
        const QDate date = dtpJournalDate->date();

        // The lines are stored in serial order.
        SortList(*lvwJournal, 1, 0, SortAsNumber);

        qint64 voucherId = 0;
        if (isEdit) {
            voucherId = editedVoucherId();
            clsCoreDb core;
            core.adocon = RegisterConnection();
            core.strTableName = QStringLiteral("JournalTransHeader");
            const QVariant posted = core.fnreturnfield(QStringLiteral("Posted"),
                                                       QStringLiteral("JournalTransID = ? AND CompanyID = ?"),
                                                       {voucherId, GIntCompanyID});
            if (!posted.isValid() || posted.isNull())
                throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                                   QStringLiteral("Voucher %1 no longer exists.").arg(voucherId));
            if (sql::flag(posted)) {
                refuse(QStringLiteral("The transaction has posted to the Journal. Please cancel post to edit"),
                       nullptr, QMessageBox::Critical);
                return;
            }
        }

        // The financial year. An existing voucher stays in its own year; a
        // new one goes into the current year, or into another open year
        // when the user has rights on interface 56 and confirms.
        if (isEdit) {
            const auto inOwnYear = sql::scalar(adocon, QStringLiteral(
                "SELECT vw.financialid FROM vwfinyearperiod vw, JournalTransHeader jh "
                "WHERE jh.FinancialID = vw.financialid AND jh.CompanyID = ? AND jh.JournalTransID = ? "
                "AND ? BETWEEN vw.sdate AND vw.edate"), {GIntCompanyID, voucherId, date});
            if (!inOwnYear) {
                refuse(QStringLiteral("Date entered should be in the same financial year"), dtpJournalDate);
                return;
            }
        } else if (isNew) {
            const auto otherYear = sql::scalar(adocon, QStringLiteral(
                "SELECT af.financialid FROM vwfinyearperiod vw, afinancialyear af "
                "WHERE ? BETWEEN vw.sdate AND vw.edate AND vw.financialid = af.financialid "
                "AND af.curfinancialyear <> 1"), {date});
            if (!otherYear) {
                const auto anyYear = sql::scalar(adocon, QStringLiteral(
                    "SELECT financialid FROM vwfinyearperiod WHERE ? BETWEEN sdate AND edate AND financialid > 0"),
                    {date});
                if (!anyYear) {
                    refuse(QStringLiteral("Date entered should be in any of the financial year"), dtpJournalDate);
                    return;
                }
            } else {
                objDb.strTableName = QStringLiteral("auserrights");
                const QString rights = sql::text(objDb.fnreturnfield(
                    QStringLiteral("FunctionRights"), QStringLiteral("userid = ? AND interfaceid = 56"),
                    {GIntUserID}));
                if (rights.isEmpty()) {
                    refuse(QStringLiteral("Date entered should be in current financial year"), dtpJournalDate);
                    return;
                }
                // A later year with opening balances means this one is closed.
                objDb.strTableName = QStringLiteral("aaccountfinyearopening");
                const qint64 later = sql::toInt(objDb.fnreturnfield(
                    QStringLiteral("count(*)"), QStringLiteral("financialid > ?"), {sql::toInt(*otherYear)}));
                if (later > 0) {
                    refuse(QStringLiteral("Date entered should not be in closed financial year"), dtpJournalDate);
                    return;
                }
                wait.reset();
                const auto answer = MsgBox(QStringLiteral("Date entered does not fall in the current financial year")
                                               + newLine() + QStringLiteral("Do you want to continue ?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Information);
                if (answer != QMessageBox::Yes) {
                    if (dtpJournalDate->isEnabled() && dtpJournalDate->isVisible())
                        dtpJournalDate->setFocus();
                    return;
                }
                wait.emplace();
            }
        }

        objDb.strTableName = QStringLiteral("apackagesettings");
        const QDate packageDate = sql::date(objDb.fnreturnfield(QStringLiteral("packagedate")));
        if (packageDate.isValid() && packageDate < date) {
            refuse(QStringLiteral("Date should not be greater than package date "), dtpJournalDate);
            return;
        }

        // The year of the date holds from here on, also when a later check
        // refuses the save.
        objDb.strTableName = QStringLiteral("vwfinyearperiod");
        GIntFinancialID = int(sql::toInt(objDb.fnreturnfield(QStringLiteral("financialid"),
                                                             QStringLiteral("? BETWEEN sdate AND edate"), {date})));

        // Blanks count as remarks (they are trimmed when written).
        if (txtRemarks->text().isEmpty()) {
            refuse(QStringLiteral("Remarks not entered"), txtRemarks);
            return;
        }
        if (lineCount() == 0) {
            refuse(QStringLiteral("Journal details not entered"));
            return;
        }
        // The balance as the line editor shows it: the difference in two
        // decimals, so that less than half a cent counts as tallied.
        QStringList debits, credits;
        for (int i = 1; i <= lineCount(); ++i) {
            const Line row = line(i);
            debits << row.debit;
            credits << row.credit;
        }
        const auto balance = money::parse(lines::balanceText(debits, credits).amount);
        if (!balance || *balance != 0) {
            refuse(QStringLiteral("Transaction amount should be tallied"), nullptr, QMessageBox::Critical);
            return;
        }
        if (!optgeneral->isChecked() && cborefno->currentIndex() < 0) {
            refuse(QStringLiteral("Select Any Reference No"));
            return;
        }
        if (IsFrozen(date)) {
            refuse(QStringLiteral("The date must be later than Accounts Freeze Date"), dtpJournalDate);
            return;
        }

        // ---- the writing
        if (cbodepartment->currentIndex() < 0)
            throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"), QStringLiteral("No department is chosen."));
        store::Voucher v;
        v.companyId = GIntCompanyID;
        v.existingId = isEdit ? voucherId : 0;
        v.financialId = GIntFinancialID;
        v.departmentId = int(sql::toInt(cbodepartment->currentData()));
        v.date = date;
        v.remarks = txtRemarks->text();
        // The type options in the order they are tested.
        const std::pair<QRadioButton*, store::Reference> kinds[] = {
            {optgeneral, store::Reference::None},   {optJournal, store::Reference::Journal},
            {optPayments, store::Reference::Payment}, {optReceipts, store::Reference::Receipt},
            {optinvoice, store::Reference::Invoice},  {optBill, store::Reference::Bill}};
        for (const auto& [option, kind] : kinds) {
            if (option->isChecked()) {
                v.reference = kind;
                break;
            }
        }
        if (v.reference != store::Reference::None && cborefno->currentIndex() >= 0)
            v.referenceId = sql::toInt(cborefno->currentData());
        // Rates: the voucher department's currency against the company's
        // (not the user's department: a user without one, or one working
        // for another department, books in the chosen department's
        // currency). The rate list goes with the voucher, new or rewritten,
        // with the rates changed with F9 while it was open.
        const int departmentCurrency = PartyCurrency(QStringLiteral("D"), v.departmentId);
        const int companyCurrency = PartyCurrency(QStringLiteral("Z"), GIntCompanyID);
        v.exchangeRate = ConversionFactor(departmentCurrency, companyCurrency);
        v.depExRates = ConversionFactor(departmentCurrency, departmentCurrency);
        v.exchangeRates = GStrExchangeRates.trimmed();
        for (int i = 1; i <= lineCount(); ++i) {
            const Line row = line(i);
            store::VoucherLine l;
            l.accountId = lineAccount(row.accountId, i);
            const qint64 debit = lineAmount(row.debit, i, "debit");
            const qint64 credit = lineAmount(row.credit, i, "credit");
            l.credit = debit == 0;
            l.amountCents = debit != 0 ? debit : credit;
            l.remarks = row.description;
            l.payrollLinkId = store::leadingNumber(row.payrollNo);
            v.lines.push_back(l);
        }
        // A text that cannot be stored (longer than its column, say) is
        // refused here with the store's own message, before anything is
        // written; the remarks or the line get the focus.
        if (const auto why = store::textRefusal(v)) {
            if (why->line > 0)
                selectLine(why->line);
            refuse(why->message, why->line > 0 ? static_cast<QWidget*>(lvwJournal)
                                               : why->line == 0 ? static_cast<QWidget*>(txtRemarks) : nullptr);
            return;
        }
        // With automatic confirmation every saved voucher is confirmed. The
        // box shows it for the audit record; a save that fails puts the box
        // back as the user left it.
        const Qt::CheckState confirmedBefore = chkConfirmed->checkState();
        objDb.strTableName = QStringLiteral("apackagesettings");
        if (sql::flag(objDb.fnreturnfield(QStringLiteral("AutoConfirmAccTrans"))))
            chkConfirmed->setCheckState(Qt::Checked);
        v.confirmed = chkConfirmed->checkState() == Qt::Checked;

        const QString flag = GStrMasterNewEditFlag;
        store::Saved saved;
        try {
            saved = store::save(adocon, v, [&](const store::Saved& s) {
                if (GObjAuditTrail)
                    GObjAuditTrail->SaveUserAuditingInfo(int(s.id), s.number, true, flag, this);
            });
        } catch (...) {
            chkConfirmed->setCheckState(confirmedBefore);
            throw;
        }
        if (isNew) {
            strJournalNo = saved.number;
            txtJournalNo->setText(saved.number);
        }
        wait.reset();
        // Saved: nothing is left to ask when the window closes.
        cmdOK->setEnabled(false);
        Tag.clear();
        UpdateEditedRow(QStringLiteral("JournalTransID"), int(saved.id));
        accept();
    });
}

} // namespace kv7jr208
