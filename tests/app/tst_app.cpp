// The journal program's command line: creating databases and the clear
// refusals that change nothing.
#include "Program.h"
#include "TestDb.h"

#include "core/Connection.h"
#include "core/Schema.h"
#include "core/Sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::TestDb;
using testsupport::journal;
using testsupport::Run;

namespace {
// Hashes a file's bytes so a test can show a run left it unchanged. A path that cannot be opened,
// such as a missing file or a server address, gives an empty array, so two such digests compare
// equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class TstApp : public QObject {
    Q_OBJECT
private slots:
    // Every test runs the program named by JOURNAL_BIN, so the whole case stops here when that
    // file does not exist.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("JOURNAL_BIN")), "JOURNAL_BIN not set"); }
    void helpAndVersion();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void initCreatesOnceAndNeverOverwrites();
    void openingRefusesClearly_data();
    void openingRefusesClearly();
};

// Both help and version must exit with 0; the help text must show the init usage, and the version
// line begins with the program's name.
void TstApp::helpAndVersion()
{
    const Run h = journal({"--help"});
    QCOMPARE(h.code, 0);
    QVERIFY(h.out.contains("journal init --db DB"));
    const Run v = journal({"--version"});
    QCOMPARE(v.code, 0);
    QVERIFY(v.out.startsWith("journal "));
}

void TstApp::wrongArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << "Unknown argument";
    QTest::newRow("no value") << QStringList{"--db"} << "needs a value";
    QTest::newRow("bad date") << QStringList{"--date", "31/12/2026"} << "YYYY-MM-DD";
    QTest::newRow("bad company") << QStringList{"--company", "one"} << "whole number";
    QTest::newRow("init without db") << QStringList{"init", "--demo"} << "init needs --db";
    QTest::newRow("vouchers without demo") << QStringList{"init", "--db", "x.db", "--vouchers", "5"} << "needs --demo";
}

void TstApp::wrongArgumentsAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = journal(args);
    // Each wrong argument must exit with 2 and name the fault on standard error; the error text is
    // printed when the check fails.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TstApp::initCreatesOnceAndNeverOverwrites()
{
    // Starts from a database without the journal tables, so the first init has something to
    // create.
    TestDb t(/*withSchema*/ false);
    const Run first = journal({"init", "--db", t.spec, "--demo"});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QVERIFY(kv7jr208::schema::present(t.db));
    const int vouchers = t.value("SELECT count(*) FROM JournalTransHeader").toInt();
    // The demo data are expected to hold at least 150 vouchers.
    QVERIFY(vouchers >= 150);
    // A PostgreSQL spec names no file, so only an SQLite database is hashed.
    const QByteArray before = t.postgres ? QByteArray() : digest(t.spec);

    // A second init on the same database must be refused with exit 1 and leave the count and, for
    // SQLite, every byte as they were.
    const Run again = journal({"init", "--db", t.spec, "--demo"});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains("already holds the journal tables; nothing was changed"), qPrintable(again.err));
    QCOMPARE(t.value("SELECT count(*) FROM JournalTransHeader").toInt(), vouchers);
    if (!t.postgres)
        QCOMPARE(digest(t.spec), before);
}

void TstApp::openingRefusesClearly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("display");
    QTest::newRow("folder missing") << "nofolder" << QStringList{} << "does not exist" << true;
    QTest::newRow("not a database") << "textfile" << QStringList{} << "not a journal database" << true;
    QTest::newRow("no tables") << "bare" << QStringList{} << "journal init" << true;
    QTest::newRow("server down") << "down" << QStringList{} << "Cannot connect" << true;
    QTest::newRow("no such company") << "demo" << QStringList{"--company", "99"} << "no company 99" << true;
    QTest::newRow("no such user") << "demo" << QStringList{"--user", "99"} << "no user 99" << true;
    QTest::newRow("no display") << "demo" << QStringList{} << "no display to open the register on" << false;
}

void TstApp::openingRefusesClearly()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    QFETCH(bool, display);
    QTemporaryDir dir;
    QString spec;
    std::unique_ptr<TestDb> t;
    // Builds the case's database spec: a path in a folder that does not exist, a plain text file,
    // a test database without tables, a server address on port 1 for the server down case, or an
    // initialised demo database for the company, user and display rows.
    if (kind == "nofolder") {
        spec = dir.filePath("missing/j.db");
    } else if (kind == "textfile") {
        spec = dir.filePath("letter.txt");
        QFile f(spec);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dear accountant,\n");
    } else if (kind == "bare") {
        t = std::make_unique<TestDb>(false);
        spec = t->spec;
    } else if (kind == "down") {
        spec = "postgresql://postgres@127.0.0.1:1/journal";
    } else {
        t = std::make_unique<TestDb>(false);
        spec = t->spec;
        QCOMPARE(journal({"init", "--db", spec, "--demo"}).code, 0);
    }
    // Hashed before the run so the refusal can be shown to change nothing; for the missing path
    // and the server address both digests are empty.
    const QByteArray before = digest(spec);
    // display is passed to journal as given; only the no display row passes false.
    const Run r = journal(QStringList{"--db", spec} + extra, display);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // One clear line of ours (Qt may add its own notes on other lines).
    const QStringList ours = r.err.split('\n').filter(QRegularExpression("^journal: "));
    QCOMPARE(ours.size(), 1);
    QCOMPARE(digest(spec), before);
    // Opening must not create the missing folder either.
    if (kind == "nofolder")
        QVERIFY(!QFile::exists(dir.filePath("missing")));
}

QTEST_GUILESS_MAIN(TstApp)
#include "tst_app.moc"
