/*
 * Reverses a stored voucher of the session's company by saving a new voucher with every line on
 * the other side. reverse checks the user's right, the date and the original's state, builds a
 * new-voucher draft from the stored header and lines, and runs the entry window's save checks on
 * it. It then saves through the store, whose callback checks the original's state again and writes
 * the journalreversal link and the audit record. stateRefusal is run both before the save and
 * inside it.
 */
#include "core/voucher/Reversal.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/TextLimits.h"
#include "core/voucher/Voucher.h"
#include "core/voucher/VoucherCommands.h"

namespace kv7jr208::reversal {

namespace {

// The journal screen's interface id, whose rights decide who may create.
constexpr int kJournalInterface = store::kJournalInterface;

// A refusal found inside the write transaction: thrown to roll it back,
// caught below and returned as a message.
struct RefusedInside {
    QString message;
};

QString cancelledRefusal(const QString& number)
{
    return QStringLiteral("Voucher %1 is cancelled; a cancelled voucher cannot be reversed.").arg(number);
}

QString twiceRefusal(const QString& number, const QString& reversal)
{
    return QStringLiteral("Voucher %1 has already been reversed by voucher %2; it is not reversed twice.")
        .arg(number, reversal);
}

// Called only to name the live reversal in the "reversed twice" message; a missing row yields an
// invalid QVariant for sql::text.
QString numberOf(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    return sql::text(sql::scalar(db, QStringLiteral(
        "SELECT JournalNo FROM JournalTransHeader WHERE CompanyID = ? AND JournalTransID = ?"),
        {companyId, voucherId}).value_or(QVariant()));
}

// The right needs a rights row for the session's company, user and journal interface whose text
// holds an upper-case N; no row, or only a lower-case n, means no right.
bool mayCreate(const QSqlDatabase& db)
{
    const auto rights = sql::scalar(db, QStringLiteral(
        "SELECT FunctionRights FROM auserrights WHERE CompanyID = ? AND UserID = ? AND InterfaceID = ?"),
        {GIntCompanyID, GIntUserID, kJournalInterface});
    return rights && sql::text(*rights).contains(QLatin1Char('N'), Qt::CaseSensitive);
}

// Why the stored voucher cannot be reversed now (cancelled, or reversed by
// a live voucher), or an empty text.
QString stateRefusal(const QSqlDatabase& db, qint64 voucherId)
{
    const commands::StoredVoucher stored = commands::readVoucher(db, GIntCompanyID, voucherId);
    if (stored.cancelled)
        return cancelledRefusal(stored.number);
    if (const auto live = liveReversal(db, GIntCompanyID, voucherId))
        return twiceRefusal(stored.number, numberOf(db, GIntCompanyID, *live));
    return QString();
}

} // namespace

// The stored form of the remarks goes into the text first, and the cut comes after, so "Reversal
// of JV12: Rent" loses characters only from the end of the original's remarks.
QString reversalRemarks(const QString& number, const QString& remarks)
{
    const QString text = QStringLiteral("Reversal of %1: %2").arg(number, textlimits::stored(remarks));
    return textlimits::leftCharacters(text, textlimits::kRemarksWidth);
}

// The join drops reversals that are cancelled, so once its reversal is cancelled a voucher can be
// reversed again; with several live ones the highest id comes first.
std::optional<qint64> liveReversal(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    const auto id = sql::scalar(db, QStringLiteral(
        "SELECT r.reversalid FROM journalreversal r JOIN JournalTransHeader h "
        "ON h.CompanyID = r.companyid AND h.JournalTransID = r.reversalid "
        "WHERE r.companyid = ? AND r.originalid = ? AND h.Cancelled = 0 ORDER BY r.reversalid DESC"),
        {companyId, voucherId});
    if (!id)
        return std::nullopt;
    return sql::toInt(*id);
}

// There is no filter on cancellation here, so a cancelled reversal still names its original.
std::optional<qint64> originalOf(const QSqlDatabase& db, int companyId, qint64 voucherId)
{
    const auto id = sql::scalar(db, QStringLiteral(
        "SELECT originalid FROM journalreversal WHERE companyid = ? AND reversalid = ?"), {companyId, voucherId});
    if (!id)
        return std::nullopt;
    return sql::toInt(*id);
}

Result reverse(const QSqlDatabase& db, qint64 voucherId, const QDate& date, const voucher::Answers& answers,
               const std::optional<audit::Who>& auditor)
{
    Result r;
    const int company = GIntCompanyID;
    // The reversal is a new voucher: it needs the right to create one.
    if (!mayCreate(db)) {
        r.refusal = kNoRightToCreate;
        return r;
    }
    const commands::StoredVoucher stored = commands::readVoucher(db, company, voucherId);
    // Set before any later refusal, so the caller can name the original in every message after
    // this point.
    r.originalNumber = stored.number;
    if (!date.isValid()) {
        r.refusal = QStringLiteral("The reversal needs a valid date.");
        return r;
    }
    if (const QString why = stateRefusal(db, voucherId); !why.isEmpty()) {
        r.refusal = why;
        return r;
    }

    // The draft of a new voucher: the original's department and rates,
    // each line on the other side.
    voucher::Voucher draft;
    // As a New draft it gets the new-voucher year rules; financialId stays 0 until the verdict
    // gives the year of the date.
    draft.opened = voucher::Opened::New;
    draft.companyId = company;
    draft.date = date;
    if (!stored.departmentId.isNull())
        draft.departmentId = int(sql::toInt(stored.departmentId));
    draft.remarks = reversalRemarks(stored.number, stored.remarks);
    draft.exchangeRates = stored.exchangeRates;
    {
        // A null factor counts as 1.0; when no row is found, the draft keeps its default of 1.
        QSqlQuery q = sql::run(db, QStringLiteral(
            "SELECT exchangerate, depexrates FROM JournalTransHeader WHERE CompanyID = ? AND JournalTransID = ?"),
            {company, voucherId});
        if (q.next()) {
            draft.exchangeRate = q.value(0).isNull() ? 1.0 : q.value(0).toDouble();
            draft.depExRates = q.value(1).isNull() ? 1.0 : q.value(1).toDouble();
        }
    }
    draft.confirmed = commands::autoConfirm(db);
    int serial = 0;
    for (const commands::StoredLine& l : commands::readLines(db, company, voucherId)) {
        voucher::Line line;
        // Serials are numbered again from 1, in the order readLines returns the lines.
        line.serial = ++serial;
        line.accountId = l.accountId;
        line.accountHead = l.accountName;
        line.description = l.description;
        // A credit becomes a debit and a debit a credit.
        line.debitCents = l.credit ? l.amount : 0;
        line.creditCents = l.credit ? 0 : l.amount;
        // A null payroll link becomes 0, which the line reads as no link.
        line.payrollLinkId = l.payrollLinkId.isNull() ? 0 : sql::toInt(l.payrollLinkId);
        draft.lines.push_back(line);
    }
    // This refusal has to come before checkSave, which builds storeRecord and would throw
    // JournalError for a draft without a department.
    if (!draft.departmentId) {
        r.refusal = QStringLiteral("Voucher %1 has no department; it cannot be reversed.").arg(stored.number);
        return r;
    }

    // Every check a new voucher passes in the entry window.
    const voucher::Verdict verdict = voucher::checkSave(db, draft, answers);
    // No answer is asked for here: the caller asks the question and calls again with
    // answers.pastOpenYear set.
    if (verdict.question) {
        r.question = verdict.question;
        return r;
    }
    if (verdict.refusal) {
        r.refusal = verdict.refusal->message;
        return r;
    }
    // The verdict's year is the year of the date (0 when no year holds it); the session's year is
    // used only if the verdict carries none.
    draft.financialId = verdict.financialId.value_or(GIntFinancialID);

    try {
        r.saved = store::save(db, voucher::storeRecord(draft), [&](const store::Saved& s) {
            // Under the company's write lock: another user may have
            // cancelled or reversed the original since it was read.
            if (const QString why = stateRefusal(db, voucherId); !why.isEmpty())
                throw RefusedInside{why};
            sql::exec(db, QStringLiteral(
                "INSERT INTO journalreversal (companyid, reversalid, originalid) VALUES (?,?,?)"),
                {company, s.id, voucherId});
            // The audit record is written in the same transaction as the voucher and its link,
            // under the saved id and number.
            if (auditor)
                audit::write(db, *auditor, int(s.id), s.number, QStringLiteral("N"));
        });
    } catch (const RefusedInside& refused) {
        r.refusal = refused.message;
        r.saved = {};
    }
    return r;
}

} // namespace kv7jr208::reversal
