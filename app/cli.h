// The journal program's command line: creating databases and opening the
// register as a user.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace journalapp {

struct Options {
    enum class Command { Open, Init, Upgrade, Help, Version } command = Command::Open;
    QString db;              // empty: the user's own demo database
    bool demo = false;
    qint64 vouchers = 0;
    int vouchersCompany = 1;
    std::optional<int> company, user, year, department;
    std::optional<QDate> date;
    QString caption = QStringLiteral("Journal");
};

// Parses the arguments after the program name. Returns false with one
// clear line in error when they are wrong.
bool parse(const QStringList& args, Options& out, QString& error);

QString usage();
QString versionText();

// The database used when --db is not given (in the user's data folder).
QString defaultDatabasePath();

// journal init: creates the schema (and demo data, and bulk vouchers).
// Returns the exit code; messages go to stderr.
int runInit(const Options& o);

// journal upgrade: adds the structures init makes now that the database
// lacks (schema::upgrade). Returns the exit code; messages go to stderr.
int runUpgrade(const Options& o);

// Opens the register; needs a QApplication. Returns the exit code.
int runOpen(const Options& o);

// journal export and journal reverse, given the arguments after the
// command's name; each parses its own options and needs a
// QCoreApplication. Return the exit code (2 for wrong arguments).
int runExport(const QStringList& args);
int runReverse(const QStringList& args);
// journal import ARGS (the arguments after "import"): vouchers from a CSV
// file. Needs a QCoreApplication. Returns the exit code (2 for wrong
// arguments, 1 when the file is refused).
int runImport(const QStringList& args);
QString importUsage();

} // namespace journalapp
