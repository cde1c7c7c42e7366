// Running the journal program as a user would from a shell.
#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

struct Run {
    int code = -1;  // the exit code; -1 when it did not exit normally
    QString out, err;
};

// Runs the program the build made (JOURNAL_BIN) with args, on the offscreen
// platform; display false runs it as on a server with no screen at all.
Run journal(const QStringList& args, bool display = true);

} // namespace testsupport
