// journal reverse: reverses one saved voucher at a date, as "Reverse..." in
// the register does, as a user of a company.
#include "cli.h"
#include "CommandSupport.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/voucher/Reversal.h"
#include "core/voucher/VoucherCommands.h"

#include <cstdio>

namespace journalapp {

using namespace kv7jr208;

namespace {
// Connection name that runFor opens and removes for reverse.
const QString kConnection = QStringLiteral("journal-reverse");
}

int runReverse(const QStringList& args)
{
    command::Options o;
    QString error;
    int company = 1, user = 1;
    std::optional<QDate> date;
    // Company and user default to 1. --date has no default and is required below.
    if (!command::parseOptions(QStringLiteral("reverse"), args, {"--db", "--voucher", "--date", "--company", "--user"},
                               {"--other-year"}, o, error)
        || !command::wholeNumber(o, QStringLiteral("--company"), 1, company, error)
        || !command::wholeNumber(o, QStringLiteral("--user"), 1, user, error)
        || !command::isoDate(o, QStringLiteral("--date"), date, error)) {
        std::fprintf(stderr, "journal: %s\nTry 'journal --help'.\n", qPrintable(error));
        return 2;
    }
    // Required options are checked after parsing so the message can name the missing one.
    for (const char* needed : {"--db", "--voucher", "--date"}) {
        if (!o.has(QString::fromLatin1(needed))) {
            std::fprintf(stderr, "journal: reverse needs %s.\nTry 'journal --help'.\n", needed);
            return 2;
        }
    }
    const QString number = o.value(QStringLiteral("--voucher"));

    return command::runFor(o.value(QStringLiteral("--db")), kConnection, company, user,
                           [&](const QSqlDatabase& db) {
        // The voucher is found by its number within the company; the number is bound as the text
        // given.
        const auto id = sql::scalar(db, QStringLiteral(
            "SELECT JournalTransID FROM JournalTransHeader WHERE CompanyID = ? AND JournalNo = ?"),
            {company, number});
        if (!id)
            throw JournalError(err::BadInput, QStringLiteral("journal"),
                               QStringLiteral("There is no voucher %1 in company %2.").arg(number).arg(company));
        // The session the save checks read: this user of this company.
        GIntCompanyID = company;
        GIntUserID = user;
        // The financial year for the save checks is the one marked current, or 0 when none is.
        GIntFinancialID = command::currentYear(db);
        const commands::StoredVoucher stored = commands::readVoucher(db, company, sql::toInt(*id));
        // A voucher without a department uses 0, both in the session and in the audit record
        // below.
        const int department = stored.departmentId.isNull() ? 0 : int(sql::toInt(stored.departmentId));
        GIntDepartmentID = department;
        voucher::Answers answers;
        answers.pastOpenYear = o.flags.contains(QStringLiteral("--other-year"));
        const audit::Who who{company, user, department, store::kJournalInterface};
        // *date is set here because --date was required above.
        const reversal::Result r = reversal::reverse(db, sql::toInt(*id), *date, answers, who);
        // Only the first line of the question, up to a carriage return, is printed, followed by
        // the hint, and the status is 1.
        if (r.question) {
            // The window asks; here the answer is the flag.
            command::say(QStringLiteral("%1; add --other-year to reverse into that year.")
                             .arg(r.question->text.section(QLatin1Char('\r'), 0, 0).trimmed()));
            return 1;
        }
        if (!r.refusal.isEmpty()) {
            command::say(r.refusal.trimmed());
            return 1;
        }
        // On success the original and new numbers go to standard output.
        std::printf("Voucher %s reversed by voucher %s.\n", qPrintable(r.originalNumber), qPrintable(r.saved.number));
        return 0;
    });
}

} // namespace journalapp
