/*
 * Stores one error report as a row of afaultlog through a prepared insert, writes a warning to the
 * program's error output when that row cannot be stored, and shows the critical message when
 * asked.
 */
#include "host/FaultDetails.h"

#include "host/ErrorTrap.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <QtGlobal>

namespace kv7jr208 {

QString FaultDetails::messageText(const QString& procedure, qint64 number, const QString& description)
{
    // Procedure and description are trimmed and filled in one pass; for example, "cmdOk_Click "
    // with number 13 gives "An error occurred in cmdOk_Click." followed by the description and
    // "(Error 13)".
    return QStringLiteral("An error occurred in %1.\n\n%2\n\n(Error %3)")
        .arg(procedure.trimmed(), description.trimmed()).arg(number);
}

void FaultDetails::ErrorTrack(const QString& window, const QString& userName, const QString& procedure,
                              qint64 number, const QString& source, const QString& description,
                              const QString& newEditFlag, bool show) noexcept
{
    try {
        bool stored = false;
        if (adocon.isValid() && adocon.isOpen()) {
            QSqlQuery q(adocon);
            // Text that PostgreSQL cannot store (NUL) must not lose the report.
            auto clean = [](QString s) { return s.replace(QChar(0), QLatin1Char(' ')); };
            if (q.prepare(QStringLiteral(
                    "INSERT INTO afaultlog (faulttime, windowname, username, procedurename, errornumber, "
                    "errorsource, errordescription, neweditflag, shown) VALUES (?,?,?,?,?,?,?,?,?)"))) {
                // Stamped with the local time at which the report is written.
                q.addBindValue(QDateTime::currentDateTime());
                q.addBindValue(clean(window));
                q.addBindValue(clean(userName));
                q.addBindValue(clean(procedure));
                // Numbers that pass through ErrorReporter have at most five characters, so they
                // fit an int.
                q.addBindValue(int(number));
                q.addBindValue(clean(source));
                q.addBindValue(clean(description));
                q.addBindValue(clean(newEditFlag));
                q.addBindValue(show ? 1 : 0);
                stored = q.exec();
            }
        }
        // Reached when the connection is unset or closed, or when the prepare or the insert fails.
        if (!stored)
            qWarning("journal: %s/%s: error %lld: %s", qPrintable(window.trimmed()),
                     qPrintable(procedure.trimmed()), static_cast<long long>(number),
                     qPrintable(description));
        if (show)
            MsgBox(messageText(procedure, number, description), QMessageBox::Ok, QMessageBox::Critical);
    } catch (...) {
        // The reporter is the last line: it must never fail its caller.
    }
}

} // namespace kv7jr208
