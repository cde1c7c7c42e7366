// The login a test runs under: the module-wide session values with the
// test company's defaults (company 1, user 1, year 1, caption "Journal
// test", nothing else set). logIn() first puts every session value back to
// where a fresh program starts, so no test inherits another's rates, rights
// or flags. Needs no widgets: the core's tests use it too.
#pragma once

#include <QDate>
#include <QString>

namespace testsupport {

struct Login {
    int company = 1;
    int user = 1;
    int financial = 1;
    int department = 0;            // 0: the user chooses one
    QDate processDate;             // null: no processing date
    QString caption = QStringLiteral("Journal test");
    QString rights;                // right letters of the register
    QString newEditFlag;           // "N", "E" or blank
    QString rates;                 // working exchange-rate list
    QString savedRates;            // the list as last saved
    bool lineAdd = false;
    bool lineEdit = false;
    bool entryEditable = false;
};

// Every session value back to its start (zero, blank, false, null).
void resetSession();

// resetSession(), then the login's values.
void logIn(const Login& login);

} // namespace testsupport
