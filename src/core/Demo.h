// Demo data for a new database, and bulk vouchers for measuring.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <functional>

namespace kv7jr208::demo {

// Called now and then with the vouchers written so far and the total.
using Progress = std::function<void(qint64 done, qint64 total)>;

// The login the program uses when none is given: the demo accountant.
struct Login {
    int companyId = 1;
    int userId = 1;
    int financialId = 0;
    int departmentId = 1;
    QDate processDate;
};

// Writes the demo data set (companies, departments, currencies, accounts,
// settings, users and rights, documents, payroll links, about 200
// vouchers...) into a database that holds the empty schema. Dates are laid
// around `today`, so the register is full whatever day it is run.
// One transaction; throws JournalError and leaves nothing on failure.
void populate(const QSqlDatabase& db, const QDate& today = QDate::currentDate());

// Adds `count` more vouchers of companyId (2 to 10 lines each, a mix of
// posted, cancelled and confirmed, spread over the financial years and the
// company's departments), in batches of one transaction each. Needs the
// demo master data (populate) first. Ids go on from the company's highest,
// numbers from each prefix series' highest; dates run up to today (or the
// package date when that is earlier). Assumes no other writer meanwhile.
void addVouchers(const QSqlDatabase& db, qint64 count, int companyId = 1,
                 const Progress& progress = {}, quint32 seed = 20261213);

// The default login for a database made by populate().
Login defaultLogin(const QSqlDatabase& db);

} // namespace kv7jr208::demo
