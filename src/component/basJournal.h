// Module routines shared by every window: the rights and freeze tests, the
// department list, the register-row refresh, and (from host/ErrorTrap.h)
// the error trap and the message box.
#pragma once

#include "core/JournalError.h"
#include "core/Session.h"
#include "host/ErrorTrap.h"

#include <QVariant>

class QWidget;

namespace kv7jr208 {

class clsAuditTrail;
class clsFormTheme;

inline clsAuditTrail* GObjAuditTrail = nullptr;
inline clsFormTheme* GObjFormTheme = nullptr;

// What the module's routines need of the open register: its connection and
// the refresh of one voucher's row. The register window is one; the
// routines reach it through this, so they do not depend on the window.
class ModuleRegister {
public:
    virtual QSqlDatabase& connection() = 0;
    virtual void refreshVoucherRow(const QString& conditionColumn, int voucherId) = 0;

protected:
    ~ModuleRegister() = default;
};

// The module's register, nullptr when none is open.
ModuleRegister* CurrentRegister();

// Makes reg the module's register (nullptr: none): the module's routines
// then work on its connection. The register lets go of it when it closes.
void SetModuleRegister(ModuleRegister* reg);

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
