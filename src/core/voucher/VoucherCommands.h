// The register's commands on one stored voucher, on plain values: the
// check that decides whether it may be changed or cancelled, the
// cancellation with a reason, the cancellation of its posting, and the
// copy Duplicate starts from.
//
// Nothing here asks or shows anything: the window asks its questions first,
// then calls these, then shows what they return. A refusal is a message
// with nothing written; a failing statement throws JournalError, and a
// write transaction is rolled back whole.
#pragma once

#include "core/AuditRecord.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace kv7jr208::commands {

// The documents a voucher can be raised against, in the order they are
// looked at: the journal it was drawn from first.
enum class Reference { Journal, Payment, Receipt, Invoice, Bill };
inline constexpr std::array<Reference, 5> kReferences = {Reference::Journal, Reference::Payment,
                                                         Reference::Receipt, Reference::Invoice,
                                                         Reference::Bill};

// Where a kind of document is stored: its table, id, number and company
// columns (fixed fragments for the look-up of its number).
struct ReferenceTable {
    const char* table;
    const char* idColumn;
    const char* numberColumn;
    const char* companyColumn;
};
const ReferenceTable& referenceTable(Reference kind);

// The stored header of one voucher, as the commands need it.
struct StoredVoucher {
    QString number;
    QDate date;
    QString remarks;
    QVariant departmentId;  // null when none
    bool cancelled = false;
    bool posted = false;
    QString exchangeRates;
    bool exchangeRatesNull = true;
    // The document of each kind it was raised against, null when none.
    std::array<QVariant, kReferences.size()> references;

    const QVariant& reference(Reference kind) const { return references[size_t(kind)]; }
};

// The stored voucher of the company; one that no longer exists (removed
// behind the register's back) throws JournalError.
StoredVoucher readVoucher(const QSqlDatabase& db, int companyId, qint64 voucherId);

// One stored line, in the stored order.
struct StoredLine {
    QString accountName;   // the account's name in the company's chart, empty when none
    QString description;
    bool credit = false;
    qint64 amount = 0;     // cents
    qint64 accountId = 0;
    QVariant payrollLinkId;  // null when the line has no payroll link
};
std::vector<StoredLine> readLines(const QSqlDatabase& db, int companyId, qint64 voucherId);

// The single facts the edit/delete check is made of.
// An uncancelled journal of the company was drawn from the voucher.
bool drawnOn(const QSqlDatabase& db, int companyId, qint64 voucherId);
// Vouchers are confirmed automatically (then a confirmed one still changes).
bool autoConfirm(const QSqlDatabase& db);
bool confirmed(const QSqlDatabase& db, int companyId, qint64 voucherId);
// The stored accounts freeze date: invalid when none is set. A setting that
// is not a date throws JournalError.
QDate freezeDate(const QSqlDatabase& db);
// A valid date on or before the accounts freeze date.
bool frozen(const QSqlDatabase& db, const QDate& date);

// The user's rights on the journal screen (interface 5004) in the company,
// as the letters of its rights row ("N" new, "E" edit, "D" delete, ...);
// nullopt when the user has no rights row there.
std::optional<QString> journalRights(const QSqlDatabase& db, int companyId, int userId);

// Edit's check: what keeps a voucher from being changed, in the order the
// entry window tells it. A locked voucher opens for viewing only.
struct EditCheck {
    StoredVoucher stored;
    bool posted = false;       // "Entry Posted,Cannot Modify"
    bool drawnOn = false;      // "Journal entry refered in Journal. Cannot Edit."
    bool autoConfirm = false;  // the confirmation box is not offered at all
    bool confirmed = false;    // "Confirm Finished, Cannot Modify" (never with autoConfirm)
    bool frozen = false;       // silently locked
    bool locked() const { return stored.cancelled || posted || drawnOn || confirmed || frozen; }
};
EditCheck checkEdit(const QSqlDatabase& db, int companyId, qint64 voucherId);

inline const QString kPostedCannotModify = QStringLiteral("Entry Posted,Cannot Modify");
inline const QString kDrawnOnCannotEdit = QStringLiteral("Journal entry refered in Journal. Cannot Edit.");
inline const QString kConfirmedCannotModify = QStringLiteral("Confirm Finished, Cannot Modify");

// Delete's check, on the stored state (not the register row's texts, which
// another user may have made stale).
struct DeleteCheck {
    enum Outcome { Go, AlreadyCancelled, Refused } outcome = Go;
    QString refusal;  // the message of a refusal
    StoredVoucher stored;
};
DeleteCheck checkDelete(const QSqlDatabase& db, int companyId, qint64 voucherId);

// The cancellation with a reason, of the voucher as the check read it. The
// reason is stored as typed but for a U+FEFF at its start; a reason its
// column cannot hold is refused before anything is written. In one write
// transaction: a posted voucher's rows in the posting journal are
// cancelled, the voucher is marked cancelled (only if still open: a second
// cancellation by another user meanwhile changes nothing more), the audit
// record is written ("V" posted, "D" not; none without an audit trail) and
// the first document it was raised against is released.
struct CancelResult {
    QString refusal;     // not empty: refused, nothing written
    QString reason;      // the reason as stored
    bool cancelled = false;  // this call cancelled it
};
CancelResult cancelWithReason(const QSqlDatabase& db, int companyId, qint64 voucherId,
                              const StoredVoucher& stored, const QString& reason,
                              const std::optional<audit::Who>& auditor);

// Cancel Posting: withdraws a posted voucher from the posting journal so it
// can be changed again, with its audit record ("C"). The voucher and the
// freeze date are read under the write transaction, since either may have
// changed since the window looked; a frozen voucher is refused with
// nothing written, and the refusal returned once the transaction is over.
struct CancelPostingResult {
    QString refusal;  // not empty: refused, nothing written
};
CancelPostingResult cancelPosting(const QSqlDatabase& db, int companyId, qint64 voucherId,
                                  const std::optional<audit::Who>& auditor);

// Duplicate's copy: what a new voucher takes over from a stored one.
struct VoucherCopy {
    QString remarks;
    std::optional<int> departmentId;
    // The stored rate list, or none when it is null or blank (then the new
    // voucher keeps the rates it was given rather than saving none).
    std::optional<QString> exchangeRates;
    std::vector<StoredLine> lines;
};
VoucherCopy copyForDuplicate(const QSqlDatabase& db, int companyId, qint64 voucherId);

} // namespace kv7jr208::commands
