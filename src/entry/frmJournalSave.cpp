// The entry window's save: reads the window into a draft of the voucher,
// has the save checks judge it (each refusal shown with its own message,
// the window left as it is), then writes it through the voucher store
// (header and lines in one transaction, id and number drawn under the
// company's write lock), refreshes the register's row and closes the
// window. Also the numbering method of the window.
#include "entry/frmJournal.h"

#include "core/Currency.h"
#include "component/ListSort.h"
#include "core/Money.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "core/voucher/JournalRules.h"
#include "core/voucher/Numbering.h"
#include "core/voucher/SaveChecks.h"
#include "host/clsAuditTrail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <optional>

namespace kv7jr208 {

namespace {
// The save and the numbering report under the window's name with a
// trailing blank.
const QString kSaveWindow = QStringLiteral("frmJournal ");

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

// The window's voucher as plain values: the header's controls and the
// lines list's rows in list order. A row whose account or amount text is
// not one throws JournalError.
voucher::Voucher readDraft(const frmJournal& w)
{
    voucher::Voucher d;
    d.opened = voucher::openedAs(GStrMasterNewEditFlag);
    d.id = d.opened == voucher::Opened::Edited ? w.editedVoucherId : 0;
    d.number = w.txtJournalNo->text();
    d.companyId = GIntCompanyID;
    d.financialId = GIntFinancialID;
    d.date = w.dtpJournalDate->date();
    if (w.cbodepartment->currentIndex() >= 0)
        d.departmentId = int(sql::toInt(w.cbodepartment->currentData()));
    // The type options in the order they are tested.
    const std::pair<QRadioButton*, store::Reference> kinds[] = {
        {w.optgeneral, store::Reference::None},   {w.optJournal, store::Reference::Journal},
        {w.optPayments, store::Reference::Payment}, {w.optReceipts, store::Reference::Receipt},
        {w.optinvoice, store::Reference::Invoice},  {w.optBill, store::Reference::Bill}};
    for (const auto& [option, kind] : kinds) {
        if (option->isChecked()) {
            d.reference = kind;
            break;
        }
    }
    if (w.cborefno->currentIndex() >= 0)
        d.referenceId = sql::toInt(w.cborefno->currentData());
    d.remarks = w.txtRemarks->text();
    d.exchangeRates = GStrExchangeRates.trimmed();
    d.confirmed = w.chkConfirmed->checkState() == Qt::Checked;
    for (int i = 1; i <= w.lineCount(); ++i) {
        const frmJournal::Line row = w.line(i);
        voucher::Line l;
        l.serial = entry::serialValue(row.serial);
        l.accountId = lineAccount(row.accountId, i);
        l.accountHead = row.accountHead;
        l.description = row.description;
        l.debitCents = lineAmount(row.debit, i, "debit");
        l.creditCents = lineAmount(row.credit, i, "credit");
        l.payrollLinkId = store::leadingNumber(row.payrollNo);
        d.lines.push_back(l);
    }
    return d;
}

QMessageBox::Icon boxIcon(voucher::Icon icon)
{
    return icon == voucher::Icon::Critical ? QMessageBox::Critical : QMessageBox::Information;
}
} // namespace

void frmJournal::GenerateJournalNo()
{
    Trap(kSaveWindow, QStringLiteral("GenerateJournalNo"), [&] {
        const int department = int(sql::toInt(cbodepartment->currentData()));
        strJournalNo = numbering::nextNumber(adocon, GIntCompanyID, GIntFinancialID, department);
    });
}

void frmJournal::cmdOK_Click()
{
    Trap(kSaveWindow, QStringLiteral("cmdOk_Click "), [&] {
        std::optional<WaitCursor> wait(std::in_place);
        // The field where the user fixes what the checks refused.
        auto focusOn = [&](voucher::Field field) {
            QWidget* focus = field == voucher::Field::Date      ? static_cast<QWidget*>(dtpJournalDate)
                             : field == voucher::Field::Remarks ? static_cast<QWidget*>(txtRemarks)
                             : field == voucher::Field::Lines   ? static_cast<QWidget*>(lvwJournal)
                                                                : nullptr;
            if (focus && focus->isEnabled() && focus->isVisible())
                focus->setFocus();
        };

        // The lines are stored in serial order.
        SortList(*journalLines, 1, 0, SortAsNumber);
        voucher::Voucher draft = readDraft(*this);

        voucher::Answers answers;
        voucher::Verdict verdict;
        for (;;) {
            verdict = voucher::checkSave(adocon, draft, answers);
            // The year of the date holds from here on, also when a later
            // check refuses the save.
            if (verdict.financialId)
                GIntFinancialID = *verdict.financialId;
            if (!verdict.question)
                break;
            wait.reset();
            const auto answer = MsgBox(verdict.question->text, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Information);
            if (answer != QMessageBox::Yes) {
                focusOn(verdict.question->focus);
                return;
            }
            answers.pastOpenYear = true;
            wait.emplace();
        }
        if (const auto& why = verdict.refusal) {
            // The message (without the wait cursor), the focus where the
            // user fixes it, and the save ends.
            wait.reset();
            if (why->focus == voucher::Field::Lines && why->line > 0)
                selectLine(why->line);
            MsgBox(why->message, QMessageBox::Ok, boxIcon(why->icon));
            focusOn(why->focus);
            return;
        }

        // ---- the writing
        draft.financialId = GIntFinancialID;
        // Rates: the voucher department's currency against the company's
        // (not the user's department: a user without one, or one working
        // for another department, books in the chosen department's
        // currency). The rate list goes with the voucher, new or rewritten,
        // with the rates changed with F9 while it was open.
        const int departmentCurrency = PartyCurrency(QStringLiteral("D"), draft.departmentId.value_or(0));
        const int companyCurrency = PartyCurrency(QStringLiteral("Z"), GIntCompanyID);
        draft.exchangeRate = ConversionFactor(departmentCurrency, companyCurrency);
        draft.depExRates = ConversionFactor(departmentCurrency, departmentCurrency);
        // With automatic confirmation every saved voucher is confirmed. The
        // box shows it for the audit record; a save that fails puts the box
        // back as the user left it.
        const Qt::CheckState confirmedBefore = chkConfirmed->checkState();
        objDb.strTableName = QStringLiteral("apackagesettings");
        if (sql::flag(objDb.fnreturnfield(QStringLiteral("AutoConfirmAccTrans"))))
            chkConfirmed->setCheckState(Qt::Checked);
        draft.confirmed = chkConfirmed->checkState() == Qt::Checked;

        const QString flag = GStrMasterNewEditFlag;
        const bool isNew = draft.opened == voucher::Opened::New;
        store::Saved saved;
        try {
            saved = store::save(adocon, voucher::storeRecord(draft), [&](const store::Saved& s) {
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
