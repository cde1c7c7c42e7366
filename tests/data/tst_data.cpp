// The data layer: opening databases (and refusing what is not one), the
// schema's keys, exact amounts, bound statements, write transactions and
// the errors of statements the database refuses.
#include "TestDb.h"

#include "core/Money.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

class TstData : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotAJournalDatabase_data();
    void refusesWhatIsNotAJournalDatabase();
    void refusesServerThatIsDown();
    void keysGuardVoucherIdsAndNumbers();
    void amountsStayExactOverManyLines();
    void hostileTextIsStoredAsTyped();
    void nulIsRefusedWithAClearMessage();
    void writeTransactionRollsBackUnlessCommitted();
    void keptStatementsFollowTheirConnection();
    void faultsFromOutsideAreToldInPlainWords_data();
    void faultsFromOutsideAreToldInPlainWords();
    void refusedStatementKeepsTheNativeCode_data();
    void refusedStatementKeepsTheNativeCode();
    void catalogueRowsWithoutAnOrderKeepTheOrderTheyWereAddedIn();
    void moneyParsing_data();
    void moneyParsing();
};

void TstData::refusesWhatIsNotAJournalDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing folder") << "nofolder" << "does not exist";
    QTest::newRow("missing file") << "nofile" << "journal init";
    QTest::newRow("text file") << "textfile" << "not a journal database";
    QTest::newRow("sqlite without tables") << "emptydb" << "journal init";
    QTest::newRow("folder") << "folder" << "is a folder";
    QTest::newRow("password in address") << "pgpassword" << "PGPASSWORD";
}

void TstData::refusesWhatIsNotAJournalDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QString spec;
    QByteArray before;
    if (kind == "nofolder") {
        spec = dir.filePath("no/such/folder/j.db");
    } else if (kind == "nofile") {
        spec = dir.filePath("j.db");
    } else if (kind == "textfile") {
        spec = dir.filePath("notes.txt");
        QFile f(spec);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("these are my notes, not a database\n");
        f.close();
    } else if (kind == "emptydb") {
        spec = dir.filePath("other.db");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(spec);
            QVERIFY(other.open());
            QSqlQuery(other).exec("CREATE TABLE notes (x integer)");
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
    } else if (kind == "folder") {
        spec = dir.path();
    } else if (kind == "pgpassword") {
        spec = "postgresql://me:secret@127.0.0.1:5432/db";
    }
    if (QFile::exists(spec) && !QFileInfo(spec).isDir()) {
        QFile f(spec);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    QString error;
    QSqlDatabase db = connection::open(spec, "refuse", connection::Mode::Existing, error);
    QVERIFY(!db.isValid());
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!error.contains("secret"));
    QVERIFY(!QSqlDatabase::contains("refuse"));
    if (!before.isEmpty()) {
        QFile f(spec);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);  // left byte for byte as it was
    }
    if (kind == "nofile")
        QVERIFY(!QFile::exists(spec));  // nothing created
}

void TstData::refusesServerThatIsDown()
{
    // Port 1 on the loopback answers nobody.
    QString error;
    QSqlDatabase db = connection::open("postgresql://postgres@127.0.0.1:1/journal", "down",
                                       connection::Mode::Existing, error);
    QVERIFY(!db.isValid());
    QVERIFY2(error.startsWith("Cannot connect to postgresql://postgres@127.0.0.1:1/journal"), qPrintable(error));
}

void TstData::keysGuardVoucherIdsAndNumbers()
{
    TestDb t;
    QVERIFY(schema::present(t.db));
    testsupport::addVoucher(t, 1, 1, "JV1", QDate(2026, 5, 1));
    // The same id, or the same number, in one company is refused ...
    QVERIFY_THROWS_EXCEPTION(JournalError, testsupport::addVoucher(t, 1, 1, "JV2", QDate(2026, 5, 1)));
    QVERIFY_THROWS_EXCEPTION(JournalError, testsupport::addVoucher(t, 1, 2, "JV1", QDate(2026, 5, 1)));
    // ... but another company may use both, and numbers may still be empty.
    testsupport::addVoucher(t, 2, 1, "JV1", QDate(2026, 5, 1));
    testsupport::addVoucher(t, 1, 3, "", QDate(2026, 5, 1));
    testsupport::addVoucher(t, 1, 4, "", QDate(2026, 5, 1));
    // A line needs its voucher, and a line number is unique in the voucher.
    const QString line = "INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, "
                         "AccountID, JournalTransCredit, Amount) VALUES (?,?,?,?,?,?)";
    t.exec(line, {1, 1, 1, 101, 0, "10.00"});
    QVERIFY_THROWS_EXCEPTION(JournalError, t.exec(line, {1, 1, 1, 102, 1, "10.00"}));
    QVERIFY_THROWS_EXCEPTION(JournalError, t.exec(line, {1, 99, 1, 102, 1, "10.00"}));
}

void TstData::amountsStayExactOverManyLines()
{
    TestDb t;
    testsupport::addVoucher(t, 1, 1, "JV1", QDate(2026, 5, 1));
    sql::WriteTransaction tx(t.db, 1);
    QSqlQuery q(t.db);
    QVERIFY(q.prepare("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, "
                      "AccountID, JournalTransCredit, Amount) VALUES (1, 1, ?, 101, 0, ?)"));
    const QStringList amounts = {"0.10", "0.20", "1234567.89", "0.01", "99999999.99"};
    qint64 expected = 0;
    for (int i = 1; i <= 3000; ++i) {
        const QString a = amounts[i % amounts.size()];
        expected += *money::parse(a);
        q.addBindValue(i);
        q.addBindValue(money::toBind(*money::parse(a)));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    tx.commit();
    qint64 sum = 0;
    QSqlQuery r = sql::run(t.db, "SELECT Amount FROM JournalTransDetails WHERE CompanyID = 1");
    while (r.next())
        sum += money::fromVariant(r.value(0));
    QCOMPARE(sum, expected);
    // The database's own sum, read the same way, agrees to the cent.
    QCOMPARE(money::fromVariant(t.value("SELECT SUM(Amount) FROM JournalTransDetails")), expected);
    QCOMPARE(money::format(sum), money::format(expected));
}

void TstData::hostileTextIsStoredAsTyped()
{
    TestDb t;
    const QString hostile = "O'Brien'); DROP TABLE JournalTransHeader; -- \"quoted\" %_ \\";
    t.exec("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, JournalNo, Remarks) VALUES (1, 1, 'A', ?)",
           {hostile});
    QCOMPARE(t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 1").toString(), hostile);
    QVERIFY(schema::present(t.db));
}

void TstData::nulIsRefusedWithAClearMessage()
{
    TestDb t;
    try {
        t.exec("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, Remarks) VALUES (1, 1, ?)",
               {QString("bad") + QChar(0) + "text"});
        QFAIL("a text with NUL was accepted");
    } catch (const JournalError& e) {
        QCOMPARE(e.description, sql::nulRefusal());
    }
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), 0);
}

void TstData::writeTransactionRollsBackUnlessCommitted()
{
    TestDb t;
    {
        sql::WriteTransaction tx(t.db, 1);
        testsupport::addVoucher(t, 1, 1, "JV1", QDate(2026, 5, 1));
    }
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), 0);
    {
        sql::WriteTransaction tx(t.db, 1);
        testsupport::addVoucher(t, 1, 1, "JV1", QDate(2026, 5, 1));
        tx.commit();
    }
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), 1);
    // A second writer of the same company waits for the first instead of
    // failing: here it can only be shown not to deadlock on one connection
    // after the first has finished.
    sql::WriteTransaction again(t.db, 1);
    again.commit();
}

// Statements run with values are prepared once per connection and kept.
// A kept statement serves again after the database refused a run of it,
// one the database cannot prepare is not kept, a connection closed and
// opened again prepares afresh (the old statements are gone with the old
// session), and many different statements do not pile up on the server.
void TstData::keptStatementsFollowTheirConnection()
{
    TestDb t;
    const QDate day(2026, 5, 1);
    const QString count = "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ?";
    const QString header = "INSERT INTO JournalTransHeader (CompanyID, JournalTransID, JournalNo, JournalTransDate) "
                           "VALUES (?,?,?,?)";
    auto kept = [&](const QString& sql) {
        return t.value("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?",
                       {QString("%" + sql.left(40) + "%")}).toInt();
    };
    QCOMPARE(sql::exec(t.db, header, {1, 1, "JV1", day}), 1);
    bool refused = false;
    try {
        sql::exec(t.db, header, {1, 1, "JV2", day});  // the key is taken
    } catch (const JournalError&) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(sql::exec(t.db, header, {1, 2, "JV2", day}), 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 2);
    if (t.postgres) {
        // One prepared statement each, however often it ran.
        QCOMPARE(kept(count), 1);
        QCOMPARE(kept(header), 1);
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            sql::scalar(t.db, "SELECT count(*) FROM NoSuchTable WHERE CompanyID = ?", {1});
            QFAIL("a statement on a missing table ran");
        } catch (const JournalError& e) {
            QVERIFY2(e.description.contains("NoSuchTable", Qt::CaseInsensitive), qPrintable(e.description));
        }
    }

    if (t.postgres) {
        // The server forgets the session's statements: the next run
        // prepares its statement again instead of failing.
        t.exec("DEALLOCATE ALL");
        QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 2);
        QCOMPARE(kept(count), 1);
    }

    // Closed and opened again: a save (its write transaction and every
    // statement in it) runs on statements of the new session.
    t.db.close();
    QVERIFY(t.db.open());
    QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 2);
    QCOMPARE(sql::exec(t.db, header, {1, 3, "JV3", day}), 1);
    QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 3);
    {
        sql::WriteTransaction tx(t.db, 1);
        QCOMPARE(sql::exec(t.db, header, {1, 4, "JV4", day}), 1);
        tx.commit();
    }
    QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 4);

    // Statements of changing texts: each runs right, and the server holds
    // a bounded number of them.
    for (int i = 0; i < 150; ++i)
        QCOMPARE(sql::toInt(*sql::scalar(t.db, QString("SELECT ? + %1").arg(i), {1000})), 1000 + i);
    if (t.postgres)
        QVERIFY(t.value("SELECT count(*) FROM pg_prepared_statements").toInt() <= 64);
    QCOMPARE(sql::toInt(*sql::scalar(t.db, count, {1})), 4);
}

// The database's codes for a full disk, a database that cannot be written
// and another writer holding it past the wait are told in plain words, the
// code kept as the number; any other code keeps the database's own text.
// (tests/faults brings the real faults about where a test can.)
void TstData::faultsFromOutsideAreToldInPlainWords_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("told");
    QTest::newRow("SQLite full") << false << "13" << "disk that holds the database is full";
    QTest::newRow("SQLite read-only (extended code)") << false << "776" << "database is read-only";
    QTest::newRow("SQLite busy") << false << "5" << "database is busy";
    QTest::newRow("SQLite other") << false << "19" << "the database's own text";
    QTest::newRow("PostgreSQL disk full") << true << "53100" << "disk that holds the database is full";
    QTest::newRow("PostgreSQL read-only") << true << "25006" << "database is read-only";
    QTest::newRow("PostgreSQL lock timeout") << true << "55P03" << "database is busy";
    QTest::newRow("PostgreSQL other") << true << "23505" << "the database's own text";
}

void TstData::faultsFromOutsideAreToldInPlainWords()
{
    QFETCH(bool, postgres);
    QFETCH(QString, code);
    QFETCH(QString, told);
    TestDb t(false);
    if (t.postgres != postgres)
        QSKIP("a code of the other backend");
    try {
        sql::fail(t.db, QSqlError(QString(), "the database's own text", QSqlError::StatementError, code));
    } catch (const JournalError& e) {
        QVERIFY2(e.description.contains(told), qPrintable(e.description));
        bool digits = false;
        const qint64 number = code.toLongLong(&digits);
        QCOMPARE(e.number, digits ? number : qint64(err::Database));
        if (told != "the database's own text")
            QVERIFY2(e.description.contains("nothing was written"), qPrintable(e.description));
    }
}

// Every path that runs statements reports a refused one the same way: the
// database's own text, and its native code as the error number (SQLite's
// extended result code, PostgreSQL's SQLSTATE), so that the fault log tells
// a duplicate key from any other failure. Each path here writes a line
// whose key is already taken, and leaves nothing of its own behind.
void TstData::refusedStatementKeepsTheNativeCode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    QTest::newRow("bound statement") << "sql" << "kv7jr208.Database";
    QTest::newRow("voucher save, its lines") << "store" << "kv7jr208.Database";
    QTest::newRow("bulk demo vouchers") << "demo" << "kv7jr208.Demo";
}

void TstData::refusedStatementKeepsTheNativeCode()
{
    QFETCH(QString, path);
    QFETCH(QString, source);
    TestDb t;
    const QDate today = QDate::currentDate();
    testsupport::seedCompany(t, today);
    testsupport::addVoucher(t, 1, 1, "JV1", today);
    const QString line = "INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, "
                         "AccountID, JournalTransCredit, Amount) VALUES (?,?,?,?,?,?)";
    t.exec(line, {1, 1, 1, 101, 0, "10.00"});
    // The save and the bulk writer number a new voucher's lines from 1: a
    // line put in ahead of them as its header is written takes line 1.
    if (path != "sql") {
        if (t.postgres) {
            t.exec("CREATE FUNCTION line_ahead() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
                   "Amount) VALUES (NEW.CompanyID, NEW.JournalTransID, 1, 102, 0); RETURN NEW; END $$");
            t.exec("CREATE TRIGGER line_ahead AFTER INSERT ON JournalTransHeader FOR EACH ROW "
                   "EXECUTE FUNCTION line_ahead()");
        } else {
            t.exec("CREATE TRIGGER line_ahead AFTER INSERT ON JournalTransHeader BEGIN "
                   "INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
                   "Amount) VALUES (NEW.CompanyID, NEW.JournalTransID, 1, 102, 0); END");
        }
    }
    try {
        if (path == "sql") {
            sql::exec(t.db, line, {1, 1, 1, 102, 1, "10.00"});
        } else if (path == "store") {
            store::Voucher v;
            v.companyId = 1;
            v.financialId = 1;
            v.departmentId = 1;
            v.date = today;
            v.remarks = "refused";
            v.lines = {{101, false, 1000, "debit", 0}, {103, true, 1000, "credit", 0}};
            store::save(t.db, v);
        } else {
            demo::addVouchers(t.db, 3);
        }
        QFAIL("a line with a key already taken was written");
    } catch (const JournalError& e) {
        // SQLite: SQLITE_CONSTRAINT_PRIMARYKEY; PostgreSQL: unique_violation.
        QCOMPARE(e.number, t.postgres ? qint64(23505) : qint64(1555));
        QCOMPARE(e.source, source);
        QVERIFY2(e.description.contains("unique", Qt::CaseInsensitive), qPrintable(e.description));
    }
    // Rolled back: the one voucher and its one line, as before.
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), 1);
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransDetails").toInt(), 1);
    QCOMPARE(t.value("SELECT AccountID FROM JournalTransDetails").toInt(), 101);
}

// The suite's other modules add catalogue rows without a column order;
// each such row comes after the rows its table already has.
void TstData::catalogueRowsWithoutAnOrderKeepTheOrderTheyWereAddedIn()
{
    TestDb t;
    const QString withOrder = "INSERT INTO atablecolumns (tableid, columnorder, columnheader, columnname) "
                              "VALUES (?, ?, ?, ?)";
    const QString withoutOrder = "INSERT INTO atablecolumns (tableid, columnheader, columnname) VALUES (?, ?, ?)";
    // The module's own rows, ordered explicitly; then another module's.
    t.exec(withOrder, {1, 0, "ID", "JournalTransID"});
    t.exec(withOrder, {1, 1, "JournalNo", "JournalNo"});
    t.exec(withoutOrder, {1, "Added", "added"});
    t.exec(withoutOrder, {2, "Zeta", "zeta"});
    t.exec("INSERT INTO atablecolumns (tableid, columnheader, columnname) VALUES (2, 'Alpha', 'alpha'), "
           "(2, 'Mid', 'mid')");
    t.exec(withOrder, {2, 10, "Ten", "ten"});
    t.exec(withoutOrder, {2, "After", "after"});
    const auto catalogue = [&](int table) {
        QStringList out;
        QSqlQuery q = sql::run(t.db, "SELECT columnorder, columnheader FROM atablecolumns WHERE tableid = ? "
                                     "ORDER BY columnorder", {table});
        while (q.next())
            out << q.value(0).toString() + ' ' + q.value(1).toString();
        return out;
    };
    QCOMPARE(catalogue(1), (QStringList{"0 ID", "1 JournalNo", "2 Added"}));
    QCOMPARE(catalogue(2), (QStringList{"0 Zeta", "1 Alpha", "2 Mid", "10 Ten", "11 After"}));
    QCOMPARE(t.value("SELECT count(*) FROM atablecolumns WHERE columnorder IS NULL").toInt(), 0);
    // An order given twice in one table is still refused.
    QVERIFY_THROWS_EXCEPTION(JournalError, t.exec(withOrder, {2, 1, "Again", "again"}));
    QCOMPARE(t.value("SELECT count(*) FROM atablecolumns").toInt(), 8);
}

void TstData::moneyParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");  // -1: refused
    QTest::newRow("plain") << "1234.5" << qint64(123450);
    QTest::newRow("blanks") << " 12 " << qint64(1200);
    QTest::newRow("point only decimals") << ".5" << qint64(50);
    QTest::newRow("rounds third decimal") << "2.005" << qint64(201);
    QTest::newRow("grouped") << "2,500.50" << qint64(250050);
    QTest::newRow("bad grouping") << "25,00.50" << qint64(-1);
    QTest::newRow("letters") << "12a" << qint64(-1);
    QTest::newRow("two points") << "1.2.3" << qint64(-1);
    QTest::newRow("exponent") << "1e5" << qint64(-1);
    QTest::newRow("too big") << "123456789012345678" << qint64(-1);
    QTest::newRow("largest") << "99999999999999.99" << qint64(9999999999999999LL);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TstData::moneyParsing()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const auto got = money::parse(text);
    if (cents < 0) {
        QVERIFY(!got.has_value());
    } else {
        QVERIFY(got.has_value());
        QCOMPARE(*got, cents);
    }
}

QTEST_GUILESS_MAIN(TstData)
#include "tst_data.moc"
