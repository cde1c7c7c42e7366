// Rules of the voucher entry window that work on plain values: the document
// list of each journal type, the amount column captions, the renumbering of
// the lines after a deletion and the amount tool tips.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kv7jr208::entry {

// Where the documents of one reference kind are listed: a view of the
// documents that carry the department's control accounts. condition takes
// two bound values, the company and the user's department, in that order,
// and ends with the order of the list (by document number).
struct ReferenceList {
    QString view;
    QString idColumn;
    QString numberColumn;
    QString condition;
};

// The document list of a type option, by the option's control name
// (optBill, optinvoice, optPayments, optReceipts, optJournal). nullopt for
// optgeneral, which has no reference document, and for any other name.
std::optional<ReferenceList> referenceListFor(const QString& optionName);

// The departments the voucher's department is chosen from: those of the
// company that the user's group may post to, by name. Fixed fragments
// for a look-up in kDepartmentTable; the condition takes the company and
// the user, in that order, and ends with the order of the list.
inline const QString kDepartmentTable = QStringLiteral("adepartmentmaster");
inline const QString kDepartmentCondition = QStringLiteral(
    "CompanyID = ? AND DepartmentID IN "
    "(SELECT g.deptid FROM AuserGroupDeptDetails g, Ausers u "
    "WHERE g.UserGroupID = u.UserGroupID AND u.userid = ?) "
    "ORDER BY DepartmentName");

// Caption of an amount column in the department's currency: "Debit($)".
QString amountHeader(const QString& caption, const QString& symbol);

// Kind of comparison the lines list sorts a column by (1-based column):
// 1 number for the serial, debit and credit columns, 0 text for the rest.
int sortKindOfColumn(int column1);

// Numeric value of a serial text as a whole number; 0 for a text that is
// not a number (an emptied serial).
int serialValue(const QString& text);

// The serial texts after the row with serial `removed` was taken out:
// every serial above it goes down by one, the others keep their text.
// Works by value, not by position, so it holds after the list was sorted.
QStringList renumberAfterDelete(const QStringList& serials, int removed);

// Tool tip of an amount cell: grouped thousands, at least two and at most
// eight decimals ("2500.5" -> "2,500.50"). Empty for an empty text; a text
// that is not a number is shown as it is.
QString amountToolTip(const QString& text);

} // namespace kv7jr208::entry
