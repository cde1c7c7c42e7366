/*
 * Shared helpers for the export and reverse commands. parseOptions turns a command's arguments
 * into an Options of valued options and flags, and wholeNumber and isoDate then convert single
 * values out of it. runFor opens the database and checks the company, and the user when one is
 * given, through openFor. It then runs the command's body and removes the named connection once
 * the body returns or throws a JournalError. Messages go to stderr through say, and currentYear
 * gives a body the financial year marked current.
 */
#include "CommandSupport.h"

#include "core/Connection.h"
#include "core/JournalError.h"
#include "core/Sql.h"

#include <cstdio>

namespace journalapp::command {

using namespace kv7jr208;

void say(const QString& line)
{
    std::fprintf(stderr, "journal: %s\n", qPrintable(line));
}

bool parseOptions(const QString& command, const QStringList& args, const QStringList& valued,
                  const QStringList& flags, Options& out, QString& error)
{
    // out is reset first, so a failed parse never leaves options from an earlier call.
    out = Options();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        QString name = a, value;
        bool hasValue = false;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // Only "--name=value" splits, at the first '='. So "--db=a=b" gives name "--db" and value
        // "a=b".
        if (a.startsWith(QLatin1String("--")) && eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            hasValue = true;
        }
        // A flag written with "=value" is not taken as a flag. It falls through to the valued
        // check, where it is unknown unless it is also listed as valued.
        if (flags.contains(name) && !hasValue) {
            out.flags.insert(name);
            continue;
        }
        if (!valued.contains(name)) {
            error = QStringLiteral("Unknown argument \"%1\" for %2.").arg(a, command);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value.").arg(name);
                return false;
            }
            // The next argument is taken as the value even when it starts with "--", so "--db
            // --company" sets --db to "--company".
            value = args[++i];
        }
        // Repeating a valued option is an error rather than last-one-wins. A repeated flag is just
        // inserted into the set again.
        if (out.values.contains(name)) {
            error = QStringLiteral("%1 is given twice.").arg(name);
            return false;
        }
        out.values.insert(name, value);
    }
    return true;
}

bool wholeNumber(const Options& o, const QString& name, int fallback, int& out, QString& error)
{
    // An absent option is not an error; the fallback is used as given.
    if (!o.has(name)) {
        out = fallback;
        return true;
    }
    bool ok = false;
    const int v = o.value(name).toInt(&ok);
    // toInt rejects text such as "3x" or "", and the sign check rejects "-1", so only 0 and up
    // pass.
    if (!ok || v < 0) {
        error = QStringLiteral("%1 takes a whole number, not \"%2\".").arg(name, o.value(name));
        return false;
    }
    out = v;
    return true;
}

bool isoDate(const Options& o, const QString& name, std::optional<QDate>& out, QString& error)
{
    // out is cleared first, so a missing option reads as nullopt with success.
    out.reset();
    if (!o.has(name))
        return true;
    // Qt::ISODate expects YYYY-MM-DD, and an impossible day of a month gives an invalid date and
    // the error below.
    const QDate d = QDate::fromString(o.value(name), Qt::ISODate);
    if (!d.isValid()) {
        error = QStringLiteral("%1 takes a date as YYYY-MM-DD, not \"%2\".").arg(name, o.value(name));
        return false;
    }
    out = d;
    return true;
}

namespace {
// The database for runFor; an invalid connection (the reason said) when
// it cannot be opened or lacks the company or user.
QSqlDatabase openFor(const QString& spec, const QString& connectionName, int company, std::optional<int> user)
{
    QString error;
    QSqlDatabase db = connection::open(spec, connectionName, connection::Mode::Existing, error);
    if (!db.isValid()) {
        say(error);
        return QSqlDatabase();
    }
    QString refusal;
    try {
        // The company is checked before the user, so only the first missing one is reported. A
        // JournalError from either query becomes the refusal text.
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM acompanymaster WHERE CompanyID = ?"), {company}))
            refusal = QStringLiteral("There is no company %1 in this database.").arg(company);
        else if (user && !sql::scalar(db, QStringLiteral("SELECT 1 FROM ausers WHERE userid = ?"), {*user}))
            refusal = QStringLiteral("There is no user %1 in this database.").arg(*user);
    } catch (const JournalError& e) {
        refusal = e.description;
    }
    if (!refusal.isEmpty()) {
        say(refusal);
        // The opened connection is closed before an invalid handle is returned; runFor still
        // removes it by name.
        db.close();
        return QSqlDatabase();
    }
    return db;
}
} // namespace

int runFor(const QString& spec, const QString& connectionName, int company, std::optional<int> user,
           const std::function<int(const QSqlDatabase&)>& body)
{
    // 1 is the status when the database is refused or the body throws a JournalError.
    int rc = 1;
    {
        // The handle lives in this inner block so it is destroyed before removeDatabase, which Qt
        // wants when no handle still uses the connection.
        QSqlDatabase db = openFor(spec, connectionName, company, user);
        if (db.isValid()) {
            try {
                rc = body(db);
            } catch (const JournalError& e) {
                say(e.description);
                rc = 1;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return rc;
}

int currentYear(const QSqlDatabase& db)
{
    // ORDER BY financialid DESC picks the highest id when more than one year is marked current. No
    // current year gives 0.
    const auto y = sql::scalar(db, QStringLiteral(
        "SELECT financialid FROM afinancialyear WHERE curfinancialyear = 1 ORDER BY financialid DESC"));
    return y ? int(sql::toInt(*y)) : 0;
}

} // namespace journalapp::command
