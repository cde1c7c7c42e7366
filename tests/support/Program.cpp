/*
 * Starts the binary named by JOURNAL_BIN with args, waits up to five minutes, and returns its exit
 * code with stdout and stderr decoded as UTF-8.
 */
#include "Program.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace testsupport {

Run journal(const QStringList& args, bool display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Removing the platform variable set just above leaves Qt with no display variables at all.
    if (!display) {
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("JOURNAL_BIN"), args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace testsupport
