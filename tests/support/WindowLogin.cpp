/*
 * Sets the module-wide audit trail and form theme after a test's login, and clears both, with the
 * module register, for cleanup.
 */
#include "WindowLogin.h"

#include "component/basJournal.h"

namespace testsupport {

void logInWindows(const Login& login, kv7jr208::clsAuditTrail* audit, kv7jr208::clsFormTheme* theme)
{
    logIn(login);
    kv7jr208::GObjAuditTrail = audit;
    kv7jr208::GObjFormTheme = theme;
}

void resetWindows()
{
    kv7jr208::GObjAuditTrail = nullptr;
    kv7jr208::GObjFormTheme = nullptr;
    // Passing nullptr leaves the module's routines with no register window to reach.
    kv7jr208::SetModuleRegister(nullptr);
}

} // namespace testsupport
