// Module routines shared by every window: the error reporter and the trap
// that wraps event handlers, the message box, the rights and freeze tests,
// the department list and the register-row refresh.
#pragma once

#include "core/JournalError.h"
#include "core/Session.h"

#include <QMessageBox>
#include <QPointer>
#include <QVariant>
#include <exception>
#include <utility>

class QWidget;

namespace kv7jr208 {

class clsAuditTrail;
class clsFormTheme;
class FrmMaster;

inline clsAuditTrail* GObjAuditTrail = nullptr;
inline clsFormTheme* GObjFormTheme = nullptr;

// The register window of the running module; set with SetModuleRegister.
inline QPointer<FrmMaster> GFrmMaster;

// Makes frm the module's register (nullptr: none): the module's routines
// then work on its connection. The register lets go of it when it closes.
void SetModuleRegister(FrmMaster* frm);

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

// True when the right letter occurs in GStrUserRights (case-sensitive).
bool HasRight(const QString& letter);

// The stored accounts freeze date: a date, or an invalid QVariant when none.
QVariant FreezeDate();
// True when d falls on or before the accounts freeze date.
bool IsFrozen(const QDate& d);

// Fills GStrUserDepartments with " IN (ids)" for the user's group.
void LoadUserDepartments();

// Refreshes the register's row of one voucher after a save or delete.
// condition is a column name: the row is read with "<condition> = ?".
void UpdateEditedRow(const QString& conditionColumn, int voucherId);

// Runs the callable with the wait cursor shown; the cursor is restored
// whatever happens.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Gives a control its name (its objectName) as it is created.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Twips (1/1440 inch) to device pixels of the primary screen.
int Twips(int twips);
int TwipsFromPixels(int pixels);

} // namespace kv7jr208
