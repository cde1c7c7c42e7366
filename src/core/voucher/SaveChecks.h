// The checks a voucher passes before it is saved, in the order they are
// made; the first that fails refuses the save. The entry window reads its
// controls into a draft, calls checkSave, shows what it says (a refusal
// with its icon and the field to fix, or a question to ask and then call
// again with the answer) and, on go, writes the voucher through the store.
//
// The checks read the session (GIntCompanyID, GIntUserID) and the database
// (the voucher's posting, the financial years, the user's rights on past
// years, the package and freeze dates); they write nothing.
#pragma once

#include "core/voucher/Voucher.h"

#include <QSqlDatabase>
#include <QString>
#include <QDate>
#include <exception>
#include <optional>

namespace kv7jr208::voucher {

// Where the user fixes what a check refused.
enum class Field { None, Date, Remarks, Lines };
// How a refusal is shown.
enum class Icon { Information, Critical };

struct Refusal {
    QString message;
    Icon icon = Icon::Information;
    Field focus = Field::None;
    int line = 0;  // with Field::Lines: the 1-based line to select
    bool operator==(const Refusal&) const = default;
};

// A Yes/No question the window asks (with the information icon). Yes:
// call checkSave again with the answer given; No: the save ends and the
// focus goes to `focus`.
struct Question {
    QString text;
    Field focus = Field::None;
};

// The answers to the questions already asked.
struct Answers {
    // Yes to "Date entered does not fall in the current financial year".
    bool pastOpenYear = false;
};

struct Verdict {
    std::optional<Refusal> refusal;
    std::optional<Question> question;
    // The financial year of the voucher's date (0 when none holds it),
    // known once the checks got past the package date. It holds from then
    // on as the session's year (GIntFinancialID), also when a later check
    // refuses the save.
    std::optional<int> financialId;
    bool go() const { return !refusal && !question; }
};

// The save checks, in order:
//  1. an edited voucher that is posted (Critical);
//  2. the financial year: an edited voucher stays in its own year; a new
//     one lies in some year, and outside the current one only for a user
//     with rights on interface 56, in a year that is not closed (a later
//     year has opening balances), and after Yes to the question;
//  3. the date after the package date;
//  4. no remarks (blanks count as remarks), no lines, lines not tallied
//     (Critical; amounts compared in cents), a reference kind without its
//     document, the date on or before the accounts freeze date;
//  5. a text the store cannot hold (the remarks, a line's description, the
//     rate list), with the store's own message.
// An edited voucher that no longer exists, or a draft without a department
// once everything above passed, throws JournalError.
Verdict checkSave(const QSqlDatabase& db, const Voucher& draft, const Answers& answers = {});

// checkSave in two halves: what the checks read from the database for a
// draft (readFacts), and the judgement on those facts and the draft itself
// (judge, which reads nothing). checkSave is judge(readFacts(...)). For a
// new voucher the facts depend only on its date and the session's company
// and user, so a caller saving many new vouchers in one write transaction
// (the file import) reads them once per date.
struct Facts {
    // An edited voucher that is posted.
    bool editedPosted = false;
    // The financial year's refusal, or the question for another open year.
    std::optional<QString> yearRefusal;
    bool otherOpenYear = false;
    bool afterPackageDate = false;
    // The financial year of the date (0 when none holds it).
    int financialId = 0;
    // The accounts freeze date; a setting that cannot be read is kept here
    // and thrown when judge gets to the freeze check, as checkSave would.
    QDate freezeDate;
    std::exception_ptr freezeError;
};
Facts readFacts(const QSqlDatabase& db, const Voucher& draft);
Verdict judge(const Facts& facts, const Voucher& draft, const Answers& answers = {});

// The user's rights on past financial years (interface 56), empty when
// none: without them a new voucher goes only into the current year.
QString pastYearRights(const QSqlDatabase& db, int userId);

} // namespace kv7jr208::voucher
