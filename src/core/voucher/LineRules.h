// The line editor's rules on plain values: what a line must hold before it
// is committed to the voucher's lines (account, description, amount), the
// budget's question, one line per account, and the amounts a payroll link
// still has open. The editor reads its fields into a LineDraft, asks these
// rules, and shows what they say; the rules never show anything themselves.
#pragma once

#include "core/voucher/LineFigures.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kv7jr208::lines {

// One row of the voucher's lines list, as the list holds it: texts, the
// amounts with two decimals, the payroll link's id or "0".
struct LineRecord {
    QString serial, accountHead, description, debit, credit, accountId, payrollNo;
    bool operator==(const LineRecord&) const = default;
};

// What the editor's fields hold when OK is pressed.
struct LineDraft {
    // An entry of the account list is chosen (typing that no longer names
    // the chosen entry drops the choice).
    bool accountChosen = false;
    // The account box's text and the chosen entry's id.
    QString accountHead;
    qint64 accountId = 0;
    QString description;
    // The amount field's text, as typed.
    QString amount;
    bool debit = true;
};

// The field a refusal sends the user to.
enum class LineField { None, Account, Description, Amount };

// How a message is shown: a refusal with the information icon and OK; the
// budget's question with the critical icon, Yes and No, Yes the default.
enum class LineIcon { Information, Critical };

// What the rules say of a line: go (cents is the line's amount), a question
// to ask first (Yes goes on with the checks after it, No keeps the line in
// the editor), or a refusal (nothing is written; the focus goes to focus).
struct LineVerdict {
    enum class Kind { Go, Ask, Refuse };
    Kind kind = Kind::Go;
    QString message;
    LineIcon icon = LineIcon::Information;
    LineField focus = LineField::None;
    qint64 cents = 0;
    bool operator==(const LineVerdict&) const = default;
};

// Where the line is committed.
struct CommitPlace {
    int companyId = 0;
    int financialId = 0;
    // The saved voucher being edited (its saved lines are the list's rows
    // now, so the budget leaves them out); 0 for a new voucher.
    qint64 editedVoucherId = 0;
    // The list's lines, as running figures.
    const LineTally* lines = nullptr;
    // The account head of the row the commit writes over; that row does not
    // count against itself as a second line of its account. nullopt when
    // the line is added.
    std::optional<QString> rewrittenHead;
};

// The accounts the line editor offers for a department: active, not in the
// company's bank or cash group (no cash group counts as group 0), in a group
// the company has, and not a control account of the department. Fixed
// fragments for a look-up of a.AccountID and a.AccountDesc in
// kOfferedAccountTables; the condition takes offeredAccountBinds and ends
// with the order of the list (by name).
inline const QString kOfferedAccountTables =
    QStringLiteral("AACCOUNTMASTER a, vwnoncontrolaccounts nca, agroupmaster g");
inline const QString kOfferedAccountCondition = QStringLiteral(
    "a.CompanyID = ?"
    " AND a.groupid <> (SELECT bankgroupID FROM asettings WHERE CompanyID = ?)"
    " AND a.groupid <> (SELECT COALESCE(CashGroupID, 0) FROM asettings WHERE CompanyID = ?)"
    " AND g.groupid = a.groupid AND g.companyid = a.CompanyID AND a.active = 1"
    " AND nca.companyid = a.CompanyID AND nca.accountid = a.AccountID"
    " AND nca.dadepartmentid = ?"
    " ORDER BY a.AccountDesc");
inline QVariantList offeredAccountBinds(int companyId, int departmentId)
{
    return {companyId, companyId, companyId, departmentId};
}

// The checks before the database is asked, in order: an account chosen
// ("Invalid account head or not selected"), a description that is not only
// blanks ("Description not entered"), a plain positive amount the line can
// hold ("Amount not entered", see lineAmountCents). Go carries the cents.
LineVerdict checkEntries(const LineDraft& draft);

// Whether a line of head would be a second line of its account: the heads
// are compared exactly, so names that differ in letter case are different
// accounts; the row being rewritten does not count against itself.
bool duplicateAccount(const LineTally& lines, const QString& head, const std::optional<QString>& rewrittenHead);

// The commit's checks in order: checkEntries, the budget (a debit that takes
// the account's use over its budget for the year asks "Amount exceeds the
// budget allocated for account head - <head>"; a credit gives back), then
// one line per account ("Account already selected for the department", no
// field to focus). budgetAccepted: the user said Yes to the budget's
// question, so the checks go on past it. Reads the budget through the
// database's procedure; a database fault throws JournalError.
LineVerdict checkCommit(const QSqlDatabase& db, const LineDraft& draft, const CommitPlace& place,
                        bool budgetAccepted = false);

// The department a control account links the department to (its currency
// joins the voucher's rates when a line of the account is committed); 0
// when accountId is no control account of departmentId.
int controlledDepartment(const QSqlDatabase& db, int companyId, int departmentId, int accountId);

// What the list's rows take from payroll link transId, in cents per account
// id: debit and credit of every row whose payroll number leads with transId
// ("" and "0" are no link). skipRow (1-based, 0 for none) is the row shown
// for editing, which does not count against itself.
QHash<qint64, qint64> listedPayrollCents(const QList<LineRecord>& rows, qint64 transId, int skipRow);

// The amount payroll link transId still has open for accountId in the
// department, in cents: the link's amount less what the saved vouchers took
// from it (the payroll view's figure), with the saved lines of the voucher
// being edited given back (its lines are the list's rows now), less what the
// list's rows take (listed, from listedPayrollCents). May be 0 or below.
qint64 payrollOpenCents(const QSqlDatabase& db, int companyId, int departmentId, qint64 transId, qint64 accountId,
                        qint64 editedVoucherId, const QHash<qint64, qint64>& listed);

// Whether a saved voucher is closed to changes (cancelled or posted): its
// lines are shown but not changed. nullopt when the voucher has no header.
std::optional<bool> voucherClosed(const QSqlDatabase& db, int companyId, qint64 voucherId);

// Whether the reference document a voucher was raised from holds a line of
// accountId; such a line is the document's and is not changed in the
// editor. kind is the journal type option's control name (optJournal,
// optPayments, optReceipts, optinvoice, optBill); any other kind has no
// document and holds nothing.
bool referenceHoldsAccount(const QSqlDatabase& db, const QString& kind, int referenceId, qint64 accountId,
                           int companyId);

} // namespace kv7jr208::lines
