// The reference document import of the entry window: picking a document
// number in cborefno replaces the lines of a new voucher with the mirror
// image of the document's lines on the user department's control accounts.
// A credit of the document becomes a debit of the voucher and a debit a
// credit; each amount is converted from the currency of the document's
// party into the currency of the user's department; the voucher takes the
// document's date. Enter in cborefno moves on; leaving it with no document
// chosen empties the lines.
#include "entry/frmJournal.h"

#include "core/Currency.h"
#include "core/Money.h"
#include "core/Procedures.h"
#include "core/Sql.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeView>
#include <vector>

namespace kv7jr208 {

namespace {

const QString kWindow = QStringLiteral("frmJournal");
const QString kSource = QStringLiteral("kv7jr208.frmJournal");

// Where the lines of one kind of document are read. Every statement returns
// the same columns in the same order:
//   0 account description, 1 document date, 2 document remarks,
//   3 credit flag of the document line, 4 amount, 5 account id,
//   6 party id, 7 the document's exchange-rate list
// and takes three bound values: the company, the user's department and the
// document id.
struct DocumentSource {
    const char* option;      // the type option's control name
    const char* statement;
    const char* partyKind;   // the party's kind for the conversion
};

const DocumentSource kSources[] = {
    // A journal voucher: its lines on active accounts that are control
    // accounts of the user's department, in line order; the description
    // is the journal's remarks. A control account linking the department
    // to several others is still one line.
    {"optJournal",
     "SELECT am.AccountDesc, h.JournalTransDate, h.Remarks, d.JournalTransCredit, d.Amount, d.AccountID, "
     "h.DepartmentID, h.exchangerates "
     "FROM JournalTransDetails d "
     "JOIN JournalTransHeader h ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
     "JOIN AACCOUNTMASTER am ON am.CompanyID = h.CompanyID AND am.AccountID = d.AccountID "
     "WHERE h.CompanyID = ? AND am.active = 1 AND h.Cancelled = 0 "
     "AND EXISTS (SELECT 1 FROM adepcontrolaccounts ca WHERE ca.companyid = d.CompanyID "
     "AND ca.controlaccid = d.AccountID AND ca.maindepid = ?) "
     "AND h.JournalTransID = ? "
     "ORDER BY d.JournalTransDetailID",
     "d"},
    {"optPayments",
     "SELECT accountdesc, phpaymentdate, phremarks, credit, pddamount, pddaccountid, phbankcashid, "
     "phexchangerates FROM vwpaymentswithcontrolaccs "
     "WHERE phcompanyid = ? AND maindepid = ? AND phpaymentid = ?",
     "a"},
    {"optReceipts",
     "SELECT accountdesc, receiptdate, remarks, credit, amount, accountid, bankcashaccountid, "
     "exchangerates FROM vwreceiptswithcontrolaccs "
     "WHERE companyid = ? AND maindepid = ? AND receiptid = ?",
     "a"},
    {"optinvoice",
     "SELECT accountdesc, invoicedate, remarks, credit, amount, accountid, customerid, "
     "exchangerates FROM vwinvoiceswithcontrolaccs "
     "WHERE companyid = ? AND maindepid = ? AND invoiceid = ?",
     "c"},
    {"optBill",
     "SELECT accountdesc, billdate, remarks, credit, amount, accountid, vendorid, "
     "exchangerates FROM vwbillswithcontrolaccs "
     "WHERE companyid = ? AND maindepid = ? AND billsid = ?",
     "v"},
};

// One line of the document as read.
struct DocumentLine {
    QString account;
    QDate date;
    QString remarks;
    bool credit = false;
    qint64 cents = 0;
    qint64 accountId = 0;
    int partyId = 0;
    QString rates;
};

// The document's rate list with the currencies of the party and of the
// department present: a currency the document did not list is added at the
// company's current rate. The conversion counts an unlisted currency at
// rate 1, which for two different currencies is a plainly wrong amount.
QString completedRates(const QSqlDatabase& db, const QString& rates, const QString& partyKind, int partyId,
                       int departmentId)
{
    RateList list = parseRateList(rates);
    bool added = false;
    const auto addParty = [&](const QString& kind, int id) {
        const auto current = procedures::PartyRateOf(db, GIntCompanyID, kind, id);
        if (current && listedRate(list, current->currencyId).isEmpty()) {
            list.ids << QString::number(current->currencyId);
            list.rates << current->rate;
            added = true;
        }
    };
    addParty(partyKind, partyId);
    addParty(QStringLiteral("d"), departmentId);
    return added ? buildRateList(list) : rates;
}

} // namespace

void frmJournal::cborefno_Click()
{
    Trap(kWindow, QStringLiteral("cborefno_Click"), [&] {
        // An existing voucher's lines are never replaced from a reference.
        if (cborefno->currentIndex() < 0 || GStrMasterNewEditFlag != QLatin1String("N"))
            return;
        // The first chosen of the five reference options; none for optgeneral.
        const DocumentSource* source = nullptr;
        for (QRadioButton* option : {optJournal, optPayments, optReceipts, optinvoice, optBill}) {
            if (!option->isChecked())
                continue;
            for (const DocumentSource& s : kSources)
                if (option->objectName() == QLatin1String(s.option))
                    source = &s;
            break;
        }
        const qint64 documentId = sql::toInt(cborefno->currentData());
        const QString document = source ? QLatin1String(source->option) + QLatin1Char(':')
                                              + QString::number(documentId)
                                        : QString();
        // Picking the document already taken over again keeps the lines
        // typed since (as the type option already chosen does).
        if (!document.isEmpty() && document == m_importedDocument && lineCount() > 0)
            return;

        removeAllLines();
        m_importedDocument.clear();
        if (!source)
            return;
        WaitCursor wait;

        std::vector<DocumentLine> rows;
        {
            QSqlQuery q = sql::run(adocon, QString::fromLatin1(source->statement),
                                   {GIntCompanyID, GIntDepartmentID, documentId});
            while (q.next()) {
                DocumentLine r;
                r.account = sql::text(q.value(0));
                r.date = sql::date(q.value(1));
                r.remarks = sql::text(q.value(2));
                r.credit = sql::flag(q.value(3));
                r.cents = money::fromVariant(q.value(4));
                r.accountId = sql::toInt(q.value(5));
                r.partyId = int(sql::toInt(q.value(6)));
                r.rates = sql::text(q.value(7));
                rows.push_back(std::move(r));
            }
            q.finish();
        }

        // Every amount is converted before the first row is shown: a
        // document that cannot be converted whole leaves the list empty
        // rather than half taken over.
        const QString kind = QString::fromLatin1(source->partyKind);
        std::vector<Line> lines;
        lines.reserve(rows.size());
        QDate date;
        for (const DocumentLine& r : rows) {
            const QString rates = completedRates(adocon, r.rates, kind, r.partyId, GIntDepartmentID);
            const std::optional<qint64> cents = procedures::ConvertEquiAmount(
                adocon, GIntCompanyID, r.partyId, kind, GIntDepartmentID, QStringLiteral("d"), rates, r.cents);
            if (!cents)
                throw JournalError(err::InvalidUse, kSource,
                                   QStringLiteral("The amount of %1 could not be converted into the "
                                                  "department's currency: the document's party or the "
                                                  "department was not found.")
                                       .arg(r.account));
            const QString amount = money::format(*cents);
            const QString zero = money::format(0);
            // The document's credit is this voucher's debit, and the reverse.
            lines.push_back(Line{QString::number(lines.size() + 1), r.account, r.remarks,
                                 r.credit ? amount : zero, r.credit ? zero : amount,
                                 QString::number(r.accountId), QString()});
            if (r.date.isValid())
                date = r.date;
        }

        // Rows stay in the document's order.
        sortingOff();
        for (const Line& l : lines)
            addLine(l);
        fitDescriptionColumn();
        if (date.isValid())
            dtpJournalDate->setDate(date);
        m_importedDocument = document;
    });
}

void frmJournal::cborefno_LostFocus()
{
    Trap(kWindow, QStringLiteral("cborefno_LostFocus"), [&] {
        // Lines of an existing voucher are never taken away by the
        // reference combo; a new voucher without a chosen document has none
        // of a document's.
        if (GStrMasterNewEditFlag != QLatin1String("N"))
            return;
        if (cborefno->currentIndex() < 0 || cborefno->currentText().isEmpty()) {
            removeAllLines();
            m_importedDocument.clear();
        }
    });
}

bool frmJournal::cborefnoEvent(QEvent* e)
{
    // A document is taken over only when it is picked in the open list (a
    // click or Enter on an entry). The closed box changes its entry, and
    // reports it as picked, on the mouse wheel, the arrow keys and typed
    // letters as well; those would replace the lines of a user who merely
    // scrolls the window or moves through it. So the wheel does nothing to
    // the closed box, and the keys that step through it open the list
    // instead, on the shown document (a letter then seeks in the list).
    if (e->type() == QEvent::Wheel)
        return true;
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter moves on as Tab would; it imports nothing by itself.
            Trap(kWindow, QStringLiteral("cborefno_KeyPress"), [&] { focusNextChild(); });
            return true;
        }
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = k->text();
        bool steps = false;
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            steps = true;
            break;
        default:
            steps = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
            break;
        }
        if (!steps)
            return false;
        Trap(kWindow, QStringLiteral("cborefno_KeyPress"), [&] {
            cborefno->showPopup();
            if (!text.isEmpty() && text.at(0).isPrint())
                cborefno->view()->keyboardSearch(text);
        });
        return true;
    } else if (e->type() == QEvent::FocusOut) {
        // The list dropping down and another window taking the activation
        // (a message box) do not count as leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            cborefno_LostFocus();
    }
    return false;
}

} // namespace kv7jr208
