// Reversing a saved voucher: a new voucher, at a date the user gives, in
// the original's department, with each line's side swapped (the same
// accounts, descriptions, amounts, payroll links and rates), remarks
// "Reversal of <number>: <remarks>", numbered and checked as any new
// voucher. The original is not changed; the table journalreversal links
// the two, and a voucher whose reversal is live (not cancelled) is not
// reversed again.
//
// The checks read the session's company and user (GIntCompanyID,
// GIntUserID), as the save checks do. Nothing here asks or shows anything:
// a question or a refusal comes back with nothing written.
#pragma once

#include "core/AuditRecord.h"
#include "core/VoucherStore.h"
#include "core/voucher/SaveChecks.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kv7jr208::reversal {

struct Result {
    // Not empty: refused, nothing written.
    QString refusal;
    // The save checks' question (a date in another open year): ask it, and
    // on Yes call again with answers.pastOpenYear set.
    std::optional<voucher::Question> question;
    // The reversing voucher, once written.
    store::Saved saved;
    QString originalNumber;
    bool done() const { return refusal.isEmpty() && !question; }
};

// Reverses voucher voucherId of the session's company at date. The user
// needs the "N" right of the journal screen; a cancelled voucher, or one
// already reversed by a live voucher, is refused. The save checks of a new
// voucher decide the rest (year, package date, freeze date ...) with their
// own messages. The reversal, its link and its audit record ("N", when an
// auditor is given) are written in one write transaction, in which the
// original's state is read again. A voucher that does not exist throws
// JournalError.
Result reverse(const QSqlDatabase& db, qint64 voucherId, const QDate& date,
               const voucher::Answers& answers = {}, const std::optional<audit::Who>& auditor = {});

// The remarks of the reversal of voucher `number`, cut to the remarks
// column's width (never inside a character).
QString reversalRemarks(const QString& number, const QString& remarks);

// The live (not cancelled) voucher reversing voucherId, if any: its id.
std::optional<qint64> liveReversal(const QSqlDatabase& db, int companyId, qint64 voucherId);

// The voucher that voucherId reverses, if it is a reversal: its id.
std::optional<qint64> originalOf(const QSqlDatabase& db, int companyId, qint64 voucherId);

inline const QString kNoRightToCreate = QStringLiteral("You have no right to create a journal entry");

} // namespace kv7jr208::reversal
