// The login of a test that opens windows: the session values of Login.h
// plus the module-wide window objects (the audit trail and the form theme),
// which the windows' tests own and hand in.
#pragma once

#include "Login.h"

namespace kv7jr208 {
class clsAuditTrail;
class clsFormTheme;
} // namespace kv7jr208

namespace testsupport {

// logIn(login), then GObjAuditTrail and GObjFormTheme set to audit and
// theme (nullptr: none).
void logInWindows(const Login& login, kv7jr208::clsAuditTrail* audit = nullptr,
                  kv7jr208::clsFormTheme* theme = nullptr);

// The module-wide window values back to none: no audit trail, no form
// theme, no register for the module's routines. For a test's cleanup, once
// the objects they pointed at are gone.
void resetWindows();

} // namespace testsupport
