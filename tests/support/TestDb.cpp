/*
 * Gives each test its own database and removes it afterwards. The constructor uses PostgreSQL when
 * a server address is passed or JOURNAL_TEST_PG_URL is set, and otherwise a SQLite file in the
 * object's temporary folder. It opens that database under a connection name unique in the process,
 * then optionally creates the schema. exec, value and openAnother go through the core's connection
 * and sql helpers. The destructor closes the connection and, for PostgreSQL, drops the database.
 * seedCompany and addVoucher insert fixed rows that tests count on.
 */
#include "TestDb.h"

#include "core/Connection.h"
#include "core/Schema.h"
#include "core/Sql.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <stdexcept>

namespace testsupport {

namespace {
// An atomic counter keeps connection and database names distinct even when TestDbs are made on
// several threads.
QAtomicInt counter;

QString pgUrl() { return qEnvironmentVariable("JOURNAL_TEST_PG_URL"); }
} // namespace

bool usePostgres() { return !pgUrl().isEmpty(); }

TestDb::TestDb(bool withSchema, const QString& pgServer) : m_server(pgServer.isEmpty() ? pgUrl() : pgServer)
{
    // fetchAndAdd returns the old value, so the first TestDb gets n 0 and connection testdb_0.
    const int n = counter.fetchAndAddRelaxed(1);
    m_conn = QStringLiteral("testdb_%1").arg(n);
    QString error;
    if (!m_server.isEmpty()) {
        postgres = true;
        // The process id keeps names apart between test processes sharing one server: pid 4242 and
        // n 0 give jt_4242_0.
        m_pgName = QStringLiteral("jt_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        {
            // admin lives in an inner block so its handle is gone before removeDatabase runs,
            // which Qt expects.
            QSqlDatabase admin = kv7jr208::connection::open(m_server, m_conn + QStringLiteral("_admin"),
                                                            kv7jr208::connection::Mode::Create, error);
            if (!admin.isValid())
                throw std::runtime_error(error.toStdString());
            QSqlQuery q(admin);
            // Clears a leftover database of the same name; its result is not checked.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName);
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + m_pgName))
                throw std::runtime_error(q.lastError().text().toStdString());
            admin.close();
        }
        QSqlDatabase::removeDatabase(m_conn + QStringLiteral("_admin"));
        QUrl u(m_server);
        // Keeps the server URL's host and credentials and swaps only the path for the new
        // database, giving the spec the program takes as --db.
        u.setPath(QLatin1Char('/') + m_pgName);
        spec = u.toString();
    } else {
        spec = m_dir.filePath(QStringLiteral("journal.db"));
    }
    db = kv7jr208::connection::open(spec, m_conn, kv7jr208::connection::Mode::Create, error);
    if (!db.isValid())
        throw std::runtime_error(error.toStdString());
    if (withSchema)
        kv7jr208::schema::create(db);
}

TestDb::~TestDb()
{
    // The handle is closed and released before removeDatabase so no live copy of the connection
    // remains.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_conn);
    if (postgres) {
        QString error;
        {
            QSqlDatabase admin = kv7jr208::connection::open(m_server, m_conn + QStringLiteral("_drop"),
                                                            kv7jr208::connection::Mode::Create, error);
            if (admin.isValid()) {
                // FORCE ends sessions still attached, such as openAnother's connections. A failure
                // here is ignored, so the destructor never throws.
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName
                                      + QStringLiteral(" WITH (FORCE)"));
                admin.close();
            }
        }
        QSqlDatabase::removeDatabase(m_conn + QStringLiteral("_drop"));
    }
}

void TestDb::exec(const QString& sql, const QVariantList& binds) const
{
    kv7jr208::sql::exec(db, sql, binds);
}

QVariant TestDb::value(const QString& sql, const QVariantList& binds) const
{
    auto v = kv7jr208::sql::scalar(db, sql, binds);
    // An empty result, such as no matching row, becomes an invalid QVariant.
    return v ? *v : QVariant();
}

QSqlDatabase TestDb::openAnother(const QString& name) const
{
    QString error;
    // Existing mode opens the database already made by the constructor; the name suffix keeps this
    // connection separate from db.
    QSqlDatabase other = kv7jr208::connection::open(spec, m_conn + QLatin1Char('_') + name,
                                                    kv7jr208::connection::Mode::Existing, error);
    if (!other.isValid())
        throw std::runtime_error(error.toStdString());
    return other;
}

void seedCompany(const TestDb& t, const QDate& processDate)
{
    // Inserts without a column list depend on the schema's column order.
    t.exec("INSERT INTO acompanymaster (CompanyID, CompanyName, CurrencyID) VALUES (1, 'Test Co', 1)");
    t.exec("INSERT INTO acurrencymaster VALUES (1, 1, 'Dollar', '$'), (1, 2, 'Euro', 'E'), (1, 3, 'Rupee', 'R')");
    t.exec("INSERT INTO ExchangeRateDetail VALUES (1, 1, 1), (1, 2, 1.25), (1, 3, 0.012)");
    t.exec("INSERT INTO adepartmentmaster VALUES (1, 1, 'Head office', 1), (1, 2, 'Europe', 2)");
    t.exec("INSERT INTO agroupmaster VALUES (1, 1, 'Expenses'), (1, 2, 'Income'), (1, 10, 'Bank'), (1, 11, 'Cash')");
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) VALUES "
           "(1, 101, 'Rent', 1, 1, 1), (1, 102, 'Salaries', 1, 1, 1), (1, 103, 'Sales', 2, 1, 1), "
           "(1, 104, 'Old expenses', 1, 0, 1), (1, 110, 'Main bank', 10, 1, 1), (1, 111, 'Petty cash', 11, 1, 1), "
           "(1, 120, 'Europe control', 1, 1, 2)");
    // Department 2's control account is 120, the one account in currency 2.
    t.exec("INSERT INTO adepcontrolaccounts VALUES (1, 1, 2, 120)");
    t.exec("INSERT INTO asettings VALUES (1, 30, 11, 10)");
    // Package settings get a date one year after processDate and MiscSettings one two years before
    // it. Financial year 1 covers processDate's whole calendar year.
    t.exec("INSERT INTO apackagesettings VALUES (0, ?)", {processDate.addYears(1)});
    t.exec("INSERT INTO MiscSettings VALUES (?)", {processDate.addYears(-2)});
    t.exec("INSERT INTO afinancialyear VALUES (1, 1, ?, ?)",
           {QDate(processDate.year(), 1, 1), QDate(processDate.year(), 12, 31)});
    t.exec("INSERT INTO ausers VALUES (1, 'accountant', 1), (2, 'visitor', 2)");
    t.exec("INSERT INTO auserrights VALUES (1, 1, 5004, 'NEDUP')");
    t.exec("INSERT INTO AuserGroupDeptDetails VALUES (1, 1), (1, 2)");
    t.exec("INSERT INTO atables VALUES (1, 'JournalTransHeader')");
    t.exec("INSERT INTO atablecolumns VALUES (1, 0, 'ID', 'JournalTransID'), (1, 1, 'JournalNo', 'JournalNo'), "
           "(1, 2, 'Date', 'JournalTransDate'), (1, 3, 'Cancelled', 'cancelled'), (1, 4, 'Posted', 'posted'), "
           "(1, 5, 'Confirmed', 'Confirmed')");
}

void addVoucher(const TestDb& t, int company, int id, const QString& number, const QDate& date,
                int department, int financialId, int cancelled, int posted, int confirmed)
{
    // The binds follow the column list, so posted is bound before cancelled, unlike the parameter
    // order.
    t.exec("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, FinancialID, DepartmentID, JournalNo, "
           "JournalTransDate, Remarks, Posted, Cancelled, Confirmed) VALUES (?,?,?,?,?,?,?,?,?,?)",
           {company, id, financialId, department, number, date, QStringLiteral("test"), posted, cancelled,
            confirmed});
}

} // namespace testsupport
