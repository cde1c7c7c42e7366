#include "core/voucher/LineRules.h"

#include "core/Money.h"
#include "core/Procedures.h"
#include "core/Sql.h"

#include <QSqlQuery>

namespace kv7jr208::lines {

namespace {
LineVerdict refusal(const QString& message, LineField focus)
{
    LineVerdict v;
    v.kind = LineVerdict::Kind::Refuse;
    v.message = message;
    v.focus = focus;
    return v;
}
} // namespace

LineVerdict checkEntries(const LineDraft& draft)
{
    if (!draft.accountChosen || draft.accountHead.isEmpty())
        return refusal(QStringLiteral("Invalid account head or not selected"), LineField::Account);
    if (draft.description.trimmed().isEmpty())
        return refusal(QStringLiteral("Description not entered"), LineField::Description);
    // Only a plain positive number the record can hold is an amount; any
    // other text is refused like an empty one rather than cut short.
    const std::optional<qint64> cents = lineAmountCents(draft.amount);
    if (!cents)
        return refusal(QStringLiteral("Amount not entered"), LineField::Amount);
    LineVerdict go;
    go.cents = *cents;
    return go;
}

bool duplicateAccount(const LineTally& lines, const QString& head, const std::optional<QString>& rewrittenHead)
{
    int others = lines.countOf(head);
    if (rewrittenHead && *rewrittenHead == head)
        --others;
    return others > 0;
}

LineVerdict checkCommit(const QSqlDatabase& db, const LineDraft& draft, const CommitPlace& place, bool budgetAccepted)
{
    LineVerdict v = checkEntries(draft);
    if (v.kind != LineVerdict::Kind::Go)
        return v;
    const qint64 cents = v.cents;
    // The budget counts the account's net use: a credit line gives back.
    // The voucher being edited is counted by its lines here, not by its
    // saved ones.
    if (!budgetAccepted) {
        const qint64 signedCents = draft.debit ? cents : -cents;
        if (procedures::BudgetExceeds(db, place.companyId, int(draft.accountId), signedCents, place.financialId,
                                      place.editedVoucherId)
            == 1) {
            LineVerdict ask;
            ask.kind = LineVerdict::Kind::Ask;
            ask.message = QStringLiteral("Amount exceeds the budget allocated for account head - ") + draft.accountHead;
            ask.icon = LineIcon::Critical;
            return ask;
        }
    }
    // One account per voucher.
    if (place.lines && duplicateAccount(*place.lines, draft.accountHead, place.rewrittenHead))
        return refusal(QStringLiteral("Account already selected for the department"), LineField::None);
    return v;
}

int controlledDepartment(const QSqlDatabase& db, int companyId, int departmentId, int accountId)
{
    const auto other = sql::scalar(db, QStringLiteral(
        "SELECT otherdepid FROM adepcontrolaccounts WHERE companyid = ? AND maindepid = ? AND controlaccid = ?"),
        {companyId, departmentId, accountId});
    return int(sql::toInt(other ? *other : QVariant()));
}

QHash<qint64, qint64> listedPayrollCents(const QList<LineRecord>& rows, qint64 transId, int skipRow)
{
    QHash<qint64, qint64> out;
    for (int r = 1; r <= int(rows.size()); ++r) {
        if (r == skipRow)
            continue;
        const LineRecord& row = rows[r - 1];
        // A row's payroll link is the leading number of its Payrollno, as
        // the save reads it; "" and "0" are no link.
        if (leadingCents(row.payrollNo) != transId * 100)
            continue;
        out[row.accountId.trimmed().toLongLong()] += leadingCents(row.debit) + leadingCents(row.credit);
    }
    return out;
}

// The link's amount less what saved vouchers took from it is the view's
// figure; the view also counts the saved lines of the voucher being
// edited, whose lines are the list's rows now, so those are given back
// before the rows are taken off.
qint64 payrollOpenCents(const QSqlDatabase& db, int companyId, int departmentId, qint64 transId, qint64 accountId,
                        qint64 editedVoucherId, const QHash<qint64, qint64>& listed)
{
    const auto linked = sql::scalar(db, QStringLiteral(
        "SELECT depamount - amount FROM vwPayrollLinkwithjournal "
        "WHERE companyid = ? AND transid = ? AND accountid = ? AND departmentid = ?"),
        {companyId, transId, accountId, departmentId});
    qint64 open = money::fromVariant(linked ? *linked : QVariant());
    if (editedVoucherId > 0) {
        const auto saved = sql::scalar(db, QStringLiteral(
            "SELECT COALESCE(SUM(CAST(ROUND(d.Amount * 100) AS bigint)), 0) "
            "FROM JournalTransDetails d JOIN JournalTransHeader h "
            "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
            "WHERE d.CompanyID = ? AND d.JournalTransID = ? AND d.PayrollLinktransId = ? AND d.AccountID = ? "
            "AND h.Cancelled = 0"),
            {companyId, editedVoucherId, transId, accountId});
        open += saved ? sql::toInt(*saved) : 0;
    }
    return open - listed.value(accountId);
}

std::optional<bool> voucherClosed(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    QSqlQuery q = sql::run(db, QStringLiteral(
        "SELECT Cancelled, Posted FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"),
        {voucherId, companyId});
    if (!q.next())
        return std::nullopt;
    return sql::flag(q.value(0)) || sql::flag(q.value(1));
}

bool referenceHoldsAccount(const QSqlDatabase& db, const QString& kind, int referenceId, qint64 accountId,
                           int companyId)
{
    // The document's lines of each kind: table, then the condition on the
    // document, the account and the company, in that order.
    static const struct {
        const char* kind;
        const char* table;
        const char* condition;
    } references[] = {
        {"optJournal", "JournalTransDetails", "JournalTransID = ? AND AccountID = ? AND CompanyID = ?"},
        {"optPayments", "ahqPaymentvoucherDebitdetails", "pddpaymentid = ? AND pddaccountid = ? AND pddCompanyId = ?"},
        {"optReceipts", "ReceiptvoucherCreditDetails", "Receiptid = ? AND accountid = ? AND CompanyID = ?"},
        {"optinvoice", "ServiceInvoiceDetails", "Invoiceid = ? AND accountid = ? AND CompanyID = ?"},
        {"optBill", "BillsDebitDetails", "billsid = ? AND accountid = ? AND CompanyID = ?"},
    };
    for (const auto& ref : references) {
        if (kind != QLatin1String(ref.kind))
            continue;
        const auto n = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(ref.table)
                                           + QStringLiteral(" WHERE ") + QLatin1String(ref.condition),
                                   {referenceId, accountId, companyId});
        return n && sql::toInt(*n) > 0;
    }
    return false;
}

} // namespace kv7jr208::lines
