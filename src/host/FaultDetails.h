// The fault log: records an error report and tells the user.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kv7jr208 {

class FaultDetails {
public:
    // Where the report is stored (the fault-log table). May be unset or
    // closed: the report is then only shown and written to the program's
    // error output.
    QSqlDatabase adocon;

    // Appends the report to the fault log and, when show is true, shows the
    // user one message naming the procedure and the error. Never throws.
    void ErrorTrack(const QString& window, const QString& userName, const QString& procedure,
                    qint64 number, const QString& source, const QString& description,
                    const QString& newEditFlag, bool show) noexcept;

    // The text the user is shown for a report.
    static QString messageText(const QString& procedure, qint64 number, const QString& description);
};

} // namespace kv7jr208
