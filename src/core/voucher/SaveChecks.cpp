#include "core/voucher/SaveChecks.h"

#include "core/voucher/VoucherCommands.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"

namespace kv7jr208::voucher {

namespace {
Verdict refused(const QString& message, Field focus = Field::None, Icon icon = Icon::Information)
{
    Verdict v;
    v.refusal = Refusal{message, icon, focus, 0};
    return v;
}

// The first value of a one-column query, or an invalid QVariant when it
// gives no row.
QVariant field(const QSqlDatabase& db, const QString& text, const QVariantList& binds = {})
{
    const auto v = sql::scalar(db, text, binds);
    return v ? *v : QVariant();
}

// The posting of an edited voucher; refuses a voucher that is gone.
bool editedIsPosted(const QSqlDatabase& db, qint64 id)
{
    if (id <= 0)
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                           QStringLiteral("No voucher is open for editing."));
    const QVariant posted = field(db, QStringLiteral(
        "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"), {id, GIntCompanyID});
    if (!posted.isValid() || posted.isNull())
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"),
                           QStringLiteral("Voucher %1 no longer exists.").arg(id));
    return sql::flag(posted);
}

// The financial year of the date: an edited voucher stays in its own
// year; a new one goes into the current year, or into another open year
// when the user has rights on interface 56 and says Yes.
void readYear(const QSqlDatabase& db, const Voucher& d, Facts& f)
{
    if (d.opened == Opened::Edited) {
        const auto inOwnYear = sql::scalar(db, QStringLiteral(
            "SELECT vw.financialid FROM vwfinyearperiod vw, JournalTransHeader jh "
            "WHERE jh.FinancialID = vw.financialid AND jh.CompanyID = ? AND jh.JournalTransID = ? "
            "AND ? BETWEEN vw.sdate AND vw.edate"), {GIntCompanyID, d.id, d.date});
        if (!inOwnYear)
            f.yearRefusal = QStringLiteral("Date entered should be in the same financial year");
        return;
    }
    if (d.opened != Opened::New)
        return;
    const auto otherYear = sql::scalar(db, QStringLiteral(
        "SELECT af.financialid FROM vwfinyearperiod vw, afinancialyear af "
        "WHERE ? BETWEEN vw.sdate AND vw.edate AND vw.financialid = af.financialid "
        "AND af.curfinancialyear <> 1"), {d.date});
    if (!otherYear) {
        const auto anyYear = sql::scalar(db, QStringLiteral(
            "SELECT financialid FROM vwfinyearperiod WHERE ? BETWEEN sdate AND edate AND financialid > 0"),
            {d.date});
        if (!anyYear)
            f.yearRefusal = QStringLiteral("Date entered should be in any of the financial year");
        return;
    }
    if (pastYearRights(db, GIntUserID).isEmpty()) {
        f.yearRefusal = QStringLiteral("Date entered should be in current financial year");
        return;
    }
    // A later year with opening balances means this one is closed.
    const qint64 later = sql::toInt(field(db, QStringLiteral(
        "SELECT count(*) FROM aaccountfinyearopening WHERE financialid > ?"), {sql::toInt(*otherYear)}));
    if (later > 0)
        f.yearRefusal = QStringLiteral("Date entered should not be in closed financial year");
    else
        f.otherOpenYear = true;
}
} // namespace

QString pastYearRights(const QSqlDatabase& db, int userId)
{
    return sql::text(field(db, QStringLiteral(
        "SELECT FunctionRights FROM auserrights WHERE userid = ? AND interfaceid = 56"), {userId}));
}

Facts readFacts(const QSqlDatabase& db, const Voucher& d)
{
    Facts f;
    if (d.opened == Opened::Edited && editedIsPosted(db, d.id)) {
        f.editedPosted = true;
        return f;
    }
    readYear(db, d, f);
    if (f.yearRefusal)
        return f;
    const QDate packageDate = sql::date(field(db, QStringLiteral("SELECT packagedate FROM apackagesettings")));
    f.afterPackageDate = packageDate.isValid() && packageDate < d.date;
    if (f.afterPackageDate)
        return f;
    f.financialId = int(sql::toInt(field(db, QStringLiteral(
        "SELECT financialid FROM vwfinyearperiod WHERE ? BETWEEN sdate AND edate"), {d.date})));
    try {
        f.freezeDate = commands::freezeDate(db);
    } catch (...) {
        f.freezeError = std::current_exception();
    }
    return f;
}

Verdict judge(const Facts& f, const Voucher& d, const Answers& answers)
{
    if (f.editedPosted)
        return refused(QStringLiteral("The transaction has posted to the Journal. Please cancel post to edit"),
                       Field::None, Icon::Critical);
    if (f.yearRefusal)
        return refused(*f.yearRefusal, Field::Date);
    if (f.otherOpenYear && !answers.pastOpenYear) {
        Verdict v;
        v.question = Question{QStringLiteral("Date entered does not fall in the current financial year\r\n"
                                             "Do you want to continue ?"),
                              Field::Date};
        return v;
    }
    if (f.afterPackageDate)
        return refused(QStringLiteral("Date should not be greater than package date "), Field::Date);

    // From here on the year of the date is known, whatever comes next.
    Verdict out;
    out.financialId = f.financialId;
    auto refuse = [&](const QString& message, Field focus = Field::None, Icon icon = Icon::Information,
                      int line = 0) {
        out.refusal = Refusal{message, icon, focus, line};
        return out;
    };

    // Blanks count as remarks (they are trimmed when written).
    if (d.remarks.isEmpty())
        return refuse(QStringLiteral("Remarks not entered"), Field::Remarks);
    if (d.lines.empty())
        return refuse(QStringLiteral("Journal details not entered"));
    // Each amount is whole cents (rounded on its own past the second
    // decimal), so a list less than half a cent off counts as tallied.
    qint64 debit = 0, credit = 0;
    for (const Line& l : d.lines) {
        debit += l.debitCents;
        credit += l.creditCents;
    }
    if (debit != credit)
        return refuse(QStringLiteral("Transaction amount should be tallied"), Field::None, Icon::Critical);
    if (d.reference != Reference::None && !d.referenceId)
        return refuse(QStringLiteral("Select Any Reference No"));
    if (f.freezeError)
        std::rethrow_exception(f.freezeError);
    if (f.freezeDate.isValid() && f.freezeDate >= d.date)
        return refuse(QStringLiteral("The date must be later than Accounts Freeze Date"), Field::Date);

    // A text that cannot be stored (longer than its column, say) is refused
    // with the store's own message, before anything is written.
    if (const auto why = store::textRefusal(storeRecord(d))) {
        if (why->line > 0)
            return refuse(why->message, Field::Lines, Icon::Information, why->line);
        return refuse(why->message, why->line == 0 ? Field::Remarks : Field::None);
    }
    return out;
}

Verdict checkSave(const QSqlDatabase& db, const Voucher& d, const Answers& answers)
{
    return judge(readFacts(db, d), d, answers);
}

} // namespace kv7jr208::voucher
