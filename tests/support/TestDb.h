// A fresh database for one test: a SQLite file in a temporary folder, or,
// when JOURNAL_TEST_PG_URL is set, a new PostgreSQL database on that server
// (created here and dropped at the end).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace testsupport {

bool usePostgres();

class TestDb {
public:
    // withSchema: create the module's tables and views. pgServer: the
    // address of a PostgreSQL server to make the database on instead of
    // JOURNAL_TEST_PG_URL's (a test's own server).
    explicit TestDb(bool withSchema = true, const QString& pgServer = QString());
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    QSqlDatabase db;
    // What the journal program takes as --db for this database.
    QString spec;
    bool postgres = false;

    // Runs one statement with bound values; fails the test (QFAIL-like
    // throw) when it does not run.
    void exec(const QString& sql, const QVariantList& binds = {}) const;
    // First column of the first row.
    QVariant value(const QString& sql, const QVariantList& binds = {}) const;

    // A second, independent connection to the same database.
    QSqlDatabase openAnother(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_conn;
    QString m_pgName;
    QString m_server;
};

// A small company for the tests: company 1 (currency 1), departments 1 and
// 2 (currencies 1 and 2), a handful of accounts in groups (bank group 10,
// cash group 11), rates, settings (30 previous days), financial year 1
// holding processDate, users 1 (group 1, rights "NEDUP" on 5004) and 2
// (no rights row), the register's column catalogue.
void seedCompany(const TestDb& t, const QDate& processDate);

// Inserts one voucher header (no lines) and returns nothing; flags 0/1.
void addVoucher(const TestDb& t, int company, int id, const QString& number, const QDate& date,
                int department = 1, int financialId = 1, int cancelled = 0, int posted = 0,
                int confirmed = 0);

} // namespace testsupport
