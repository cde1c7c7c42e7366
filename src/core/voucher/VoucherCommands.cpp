/*
 * Runs the register's commands on one stored voucher of one company. readVoucher and readLines
 * load its header and lines. checkEdit and checkDelete combine the single-fact queries (drawnOn,
 * autoConfirm, confirmed, frozen) into a verdict. cancelWithReason and cancelPosting then write
 * under one sql::WriteTransaction, which commits only on success. kKinds is indexed by the
 * Reference value, so its entries must stay in kReferences order for referenceTable and the
 * release loop to pick the right table.
 */
#include "core/voucher/VoucherCommands.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "core/Sql.h"
#include "core/TextLimits.h"
#include "core/VoucherStore.h"

namespace kv7jr208::commands {

namespace {
// Per kind of document, in kReferences order: where it is stored, and the
// statement that clears its link to the voucher.
struct ReferenceKind {
    ReferenceTable table;
    // Binds the company id first and the document id second, which is the order cancelWithReason
    // passes them in.
    const char* release;
};

const ReferenceKind kKinds[] = {
    {{"journaltransheader", "journaltransid", "journalno", "CompanyID"},
     "UPDATE JournalTransHeader SET childjournalid = NULL WHERE CompanyID = ? AND JournalTransID = ?"},
    {{"ahqpaymentvoucherheader", "phpaymentid", "phpaymentno", "phcompanyid"},
     "UPDATE aHQPaymentVoucherHeader SET refjournalid = NULL WHERE phCompanyID = ? AND phPaymentID = ?"},
    {{"receiptvoucherheader", "receiptid", "receiptno", "CompanyID"},
     "UPDATE ReceiptVoucherHeader SET refjournalid = NULL WHERE companyid = ? AND ReceiptID = ?"},
    {{"AccountsInvoiceHeader", "Invoiceid", "invoiceno", "CompanyID"},
     "UPDATE AccountsInvoiceHeader SET refjournalid = NULL WHERE companyid = ? AND invoiceID = ?"},
    {{"bills", "billsid", "billsno", "CompanyID"},
     "UPDATE bills SET refjournalid = NULL WHERE companyid = ? AND billsID = ?"},
};
// Only the count is checked. The order of the entries must match the enum by hand, since each
// entry is found by the enum's numeric value.
static_assert(std::size(kKinds) == kReferences.size());

// Cancels the voucher's open rows in the posting journal: those of its
// number and date, of type J, of the company.
void withdrawPosting(const QSqlDatabase& db, int companyId, const StoredVoucher& v)
{
    // Finds the journal rows by the voucher's number and date rather than its id. The Cancel = 0
    // filter means a repeated call changes no rows.
    sql::exec(db, QStringLiteral(
        "UPDATE moajournalheader SET Cancel = 1 WHERE referenceno = ? AND companyid = ? "
        "AND Type = 'J' AND JournalDate = ? AND Cancel = 0"),
        {v.number, companyId, v.date});
}
} // namespace

const ReferenceTable& referenceTable(Reference kind)
{
    // The enum value is the array index: Journal reads entry 0 and Bill reads entry 4.
    return kKinds[size_t(kind)].table;
}

StoredVoucher readVoucher(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    // The last five columns, parentjournalid to billid, follow kReferences order, because the loop
    // below reads them by position from index 7 on.
    QSqlQuery q = sql::run(db, QStringLiteral(
        "SELECT JournalNo, JournalTransDate, Remarks, DepartmentID, Cancelled, Posted, exchangerates, "
        "parentjournalid, paymentid, receiptid, invoiceid, billid "
        "FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"), {voucherId, companyId});
    // A voucher id that belongs to another company finds no row either, so it throws the same
    // error.
    if (!q.next())
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                           QStringLiteral("Voucher %1 no longer exists.").arg(voucherId));
    StoredVoucher v;
    v.number = sql::text(q.value(0));
    v.date = sql::date(q.value(1));
    v.remarks = q.value(2).isNull() ? QString() : q.value(2).toString();
    v.departmentId = q.value(3);
    v.cancelled = sql::flag(q.value(4));
    v.posted = sql::flag(q.value(5));
    v.exchangeRatesNull = q.value(6).isNull();
    v.exchangeRates = v.exchangeRatesNull ? QString() : q.value(6).toString();
    // For example, k = 0 reads column 7 (parentjournalid, the Journal reference) and k = 4 reads
    // column 11 (billid, the Bill reference).
    for (size_t k = 0; k < v.references.size(); ++k)
        v.references[k] = q.value(7 + int(k));
    q.finish();
    return v;
}

std::vector<StoredLine> readLines(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    // The company id is bound twice: once for the account-name subquery and once for the lines.
    // Ordering by detail id keeps the lines in their stored order.
    QSqlQuery q = sql::run(db, QStringLiteral(
        "SELECT (SELECT a.AccountDesc FROM AACCOUNTMASTER a WHERE a.AccountID = d.AccountID "
        "AND a.CompanyID = ?) AS AccDesc, d.Remarks, d.JournalTransCredit, d.Amount, d.AccountID, "
        "d.PayrollLinktransId FROM JournalTransDetails d WHERE d.CompanyID = ? AND d.JournalTransID = ? "
        "ORDER BY d.JournalTransDetailID"), {companyId, companyId, voucherId});
    std::vector<StoredLine> lines;
    while (q.next()) {
        StoredLine l;
        l.accountName = sql::text(q.value(0));
        l.description = q.value(1).isNull() ? QString() : q.value(1).toString();
        l.credit = sql::flag(q.value(2));
        l.amount = money::fromVariant(q.value(3));
        l.accountId = sql::toInt(q.value(4));
        // A missing link stays a null QVariant rather than 0, so a line without a payroll link can
        // be told apart from one with a link.
        l.payrollLinkId = q.value(5).isNull() ? QVariant() : QVariant(sql::toInt(q.value(5)));
        lines.push_back(std::move(l));
    }
    q.finish();
    return lines;
}

bool drawnOn(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    const auto referred = sql::scalar(db, QStringLiteral(
        "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ? AND Cancelled = 0 AND parentjournalid = ?"),
        {companyId, voucherId});
    // An absent result counts as not drawn on, the same as a count of 0.
    return referred && sql::toInt(*referred) > 0;
}

bool autoConfirm(const QSqlDatabase& db)
{
    const auto v = sql::scalar(db, QStringLiteral("SELECT AutoConfirmAccTrans FROM apackagesettings"));
    // Without a settings row this returns false, so confirmation is then checked per voucher.
    return v && sql::flag(*v);
}

bool confirmed(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    const auto v = sql::scalar(db, QStringLiteral(
        "SELECT Confirmed FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"),
        {voucherId, companyId});
    return v && sql::flag(*v);
}

QDate freezeDate(const QSqlDatabase& db)
{
    const auto v = sql::scalar(db, QStringLiteral("SELECT AccountsFreezeDate FROM MiscSettings"));
    // A missing, null or blank setting means no freeze and returns an invalid date. Only non-blank
    // text that does not parse as a date throws.
    if (!v || v->isNull() || !v->isValid() || v->toString().trimmed().isEmpty())
        return QDate();
    const QDate d = sql::date(*v);
    if (!d.isValid())
        throw JournalError(err::TypeMismatch, QStringLiteral("kv7jr208"),
                           QStringLiteral("The accounts freeze date \"%1\" is not a date.").arg(v->toString()));
    return d;
}

bool frozen(const QSqlDatabase& db, const QDate& date)
{
    // With an invalid voucher date the setting is not read at all, so a malformed freeze date
    // cannot throw here.
    if (!date.isValid())
        return false;
    const QDate f = freezeDate(db);
    // The bound is inclusive. With a freeze date of 31 March, a voucher dated 31 March is frozen
    // but one dated 1 April is not.
    return f.isValid() && f >= date;
}

EditCheck checkEdit(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    EditCheck c;
    c.stored = readVoucher(db, companyId, voucherId);
    c.posted = c.stored.posted;
    c.drawnOn = drawnOn(db, companyId, voucherId);
    c.autoConfirm = autoConfirm(db);
    // confirmed is only queried when auto-confirm is off. Under auto-confirm it stays false and
    // cannot lock the voucher.
    c.confirmed = !c.autoConfirm && confirmed(db, companyId, voucherId);
    c.frozen = frozen(db, c.stored.date);
    return c;
}

DeleteCheck checkDelete(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    DeleteCheck c;
    c.stored = readVoucher(db, companyId, voucherId);
    // Each refusal returns a copy of c with its outcome set to Refused and the message stored.
    auto refuse = [&](const QString& message) {
        c.outcome = DeleteCheck::Refused;
        c.refusal = message;
        return c;
    };
    // An already cancelled voucher returns before any refusal is considered. After that, the first
    // failing check gives the message, in the order frozen, confirmed, drawn on.
    if (c.stored.cancelled) {
        c.outcome = DeleteCheck::AlreadyCancelled;
        return c;
    }
    if (frozen(db, c.stored.date))
        return refuse(QStringLiteral("This entry cannot be deleted because the date ")
                      + QStringLiteral("is before account freeze date"));
    if (!autoConfirm(db) && confirmed(db, companyId, voucherId))
        return refuse(QStringLiteral("Confirm Finished, Cannot Delete"));
    if (drawnOn(db, companyId, voucherId))
        return refuse(QStringLiteral("Journal entry refered in Journal. Cannot Delete."));
    return c;
}

CancelResult cancelWithReason(const QSqlDatabase& db, int companyId, qint64 voucherId,
                              const StoredVoucher& stored, const QString& reason,
                              const std::optional<audit::Who>& auditor)
{
    CancelResult r;
    // A U+FEFF at the start would be dropped by SQLite and kept by
    // PostgreSQL: it is never stored.
    r.reason = textlimits::input(reason);
    // The length check runs before the transaction opens, so a refused reason writes nothing.
    r.refusal = textlimits::refusal(r.reason, textlimits::kCancelReasonWidth,
                                    QStringLiteral("Reason for deletion"));
    if (!r.refusal.isEmpty())
        return r;

    sql::WriteTransaction tx(db, companyId);
    if (stored.posted)
        withdrawPosting(db, companyId, stored);
    // The Cancelled = 0 condition makes the update succeed only once. The number of rows it
    // changed tells whether this call did the cancelling.
    const int changed = sql::exec(db, QStringLiteral(
        "UPDATE JournalTransHeader SET Cancelled = 1, Posted = 0, CancelledRemarks = ? "
        "WHERE JournalTransID = ? AND CompanyID = ? AND Cancelled = 0"),
        {r.reason, voucherId, companyId});
    if (changed != 1)
        return r;  // rolled back: the posting rows stay as the other cancellation left them
    if (auditor)
        audit::write(db, *auditor, int(voucherId), stored.number,
                     stored.posted ? QStringLiteral("V") : QStringLiteral("D"));
    // The document it was raised against is free again; only the first
    // reference found is released.
    for (Reference kind : kReferences) {
        // kReferences puts Journal first. So a voucher that holds both a journal and an invoice
        // reference frees only the journal.
        const QVariant& ref = stored.reference(kind);
        if (!ref.isNull()) {
            // Binds the company id and then the document id, matching the placeholders of every
            // release statement.
            sql::exec(db, QLatin1String(kKinds[size_t(kind)].release), {companyId, sql::toInt(ref)});
            break;
        }
    }
    tx.commit();
    // Set only after a successful commit, so a throw on the way leaves it false.
    r.cancelled = true;
    return r;
}

CancelPostingResult cancelPosting(const QSqlDatabase& db, int companyId, qint64 voucherId,
                                  const std::optional<audit::Who>& auditor)
{
    CancelPostingResult r;
    {
        sql::WriteTransaction tx(db, companyId);
        // The voucher is read inside the transaction. If it no longer exists, readVoucher throws
        // and nothing is written.
        const StoredVoucher stored = readVoucher(db, companyId, voucherId);
        if (frozen(db, stored.date)) {
            r.refusal = QStringLiteral("The posting of this entry cannot be cancelled because its date is on or "
                                       "before the accounts freeze date.");
        } else {
            // The posting rows are cancelled and the Posted flag cleared in the same transaction,
            // so either both changes land or neither does.
            withdrawPosting(db, companyId, stored);
            sql::exec(db, QStringLiteral(
                "UPDATE JournalTransHeader SET Posted = 0 WHERE JournalTransID = ? AND CompanyID = ?"),
                {voucherId, companyId});
            if (auditor)
                audit::write(db, *auditor, int(voucherId), stored.number, QStringLiteral("C"));
            // Only this branch commits. The refusal branch leaves the scope without committing,
            // and the transaction is rolled back.
            tx.commit();
        }
    }
    // A refusal leaves here after the rollback, so no lock is held while it
    // is shown.
    return r;
}

VoucherCopy copyForDuplicate(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    const StoredVoucher stored = readVoucher(db, companyId, voucherId);
    VoucherCopy c;
    c.remarks = stored.remarks;
    // A null department leaves the copy's departmentId as nullopt.
    if (!stored.departmentId.isNull())
        c.departmentId = int(sql::toInt(stored.departmentId));
    // A stored list of only spaces counts as blank and is not copied.
    if (!stored.exchangeRatesNull && !stored.exchangeRates.trimmed().isEmpty())
        c.exchangeRates = stored.exchangeRates;
    c.lines = readLines(db, companyId, voucherId);
    return c;
}

std::optional<QString> journalRights(const QSqlDatabase& db, int companyId, int userId)
{
    const auto rights = sql::scalar(db, QStringLiteral(
        "SELECT FunctionRights FROM auserrights WHERE CompanyID = ? AND UserID = ? AND InterfaceID = ?"),
        {companyId, userId, store::kJournalInterface});
    // Returns nullopt only when no rights row exists for that user, company and journal interface.
    if (!rights)
        return std::nullopt;
    return sql::text(*rights);
}

} // namespace kv7jr208::commands
