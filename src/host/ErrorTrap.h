// The error trap and the message box every window uses: a handler's body
// runs inside Trap, which reports any error once through the fault log and
// returns; boxes are titled with the host's caption.
#pragma once

#include "core/JournalError.h"
#include "core/Session.h"

#include <QMessageBox>
#include <exception>
#include <utility>

namespace kv7jr208 {

// Reports one error through the fault log. The error number is cut to the
// last five characters of its decimal text (the caller's variable too).
// Never throws: if the fault log cannot be written the user still gets the
// message.
void ErrorReporter(const QString& window, int userId, const QString& procedure,
                   qint64& number, const QString& source, const QString& description,
                   const QString& newEditFlag, bool show = true);

// The number ErrorReporter records for an error number.
qint64 ReportedErrorNumber(qint64 number);

// Runs body; a JournalError or any std::exception thrown inside is reported
// under window/procedure and swallowed. Returns true when body completed.
template <class F>
bool Trap(const QString& window, const QString& procedure, F&& body) noexcept
{
    QString source, description;
    qint64 number = 0;
    try {
        std::forward<F>(body)();
        return true;
    } catch (const JournalError& e) {
        number = e.number; source = e.source; description = e.description;
    } catch (const std::exception& e) {
        number = err::BadInput; source = QStringLiteral("kv7jr208");
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        number = err::BadInput; source = QStringLiteral("kv7jr208");
        description = QStringLiteral("Unknown error");
    }
    ErrorReporter(window, GIntUserID, procedure, number, source, description,
                  GStrMasterNewEditFlag, true);
    return false;
}

// The module's message box: titled GStrMsgboxCaption, objectName "msgbox".
// Returns the button the user pressed.
QMessageBox::StandardButton MsgBox(const QString& text,
                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                   QMessageBox::Icon icon = QMessageBox::Information,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                   const QString& title = QString());

} // namespace kv7jr208
