// What the program's file and voucher commands (export, reverse) share:
// reading their options, and opening the database as a company's user.
#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace journalapp::command {

// The options of one command: "--name value" or "--name=value" for the
// valued ones, "--name" alone for the flags.
struct Options {
    QHash<QString, QString> values;
    QSet<QString> flags;
    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};

// Parses args (after the command's name). Returns false with one line in
// error for an unknown option, a missing value or a repeated option.
bool parseOptions(const QString& command, const QStringList& args, const QStringList& valued,
                  const QStringList& flags, Options& out, QString& error);

// A whole number option (>= 0), or the default when it is not given; false
// with an error when it is not a whole number.
bool wholeNumber(const Options& o, const QString& name, int fallback, int& out, QString& error);
// A date option given as YYYY-MM-DD; nullopt when not given; false with an
// error when it is not such a date.
bool isoDate(const Options& o, const QString& name, std::optional<QDate>& out, QString& error);

// Prints "journal: <line>" on stderr.
void say(const QString& line);

// Opens an existing journal database under the given connection name,
// checks that the company exists (and the user, when one is given) and runs
// body on it: a refused opening says why and gives 1; an error the
// body throws is said and gives 1; otherwise body's status. The connection
// is closed and removed in every case.
int runFor(const QString& spec, const QString& connectionName, int company, std::optional<int> user,
           const std::function<int(const QSqlDatabase&)>& body);

// The company's current financial year (0 when none is marked current).
int currentYear(const QSqlDatabase& db);

} // namespace journalapp::command
