// The register's "Search All" through the indexes (the trigram index of
// the numbers: FTS5 on SQLite, pg_trgm on PostgreSQL; the walk over the
// year's dates) against the same search reading the whole year, and
// `journal upgrade`, which adds the trigram index to a database made
// before it.
#include "Program.h"
#include "TestDb.h"

#include "core/Schema.h"
#include "core/Sql.h"
#include "core/register/RegisterQuery.h"

#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>
#include <stdexcept>

using namespace kv7jr208;
using testsupport::journal;
using testsupport::Run;
using testsupport::TestDb;

namespace {

const QDate kYearStart(2026, 1, 1);
const QDate kToday(2026, 6, 15);

// `count` vouchers of a company from id `first` on: numbers in several
// forms and letter cases, dates spread over the year, two departments, a
// tenth in the year after; then (withOdd) the numbers the search must take
// literally.
void addVouchers(const TestDb& t, int company, int first, int count, bool withOdd = true)
{
    QSqlDatabase db = t.db;
    QVERIFY(db.transaction());
    QSqlQuery q(t.db);
    QVERIFY(q.prepare("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, FinancialID, DepartmentID, "
                      "JournalNo, JournalTransDate, Posted, Cancelled, Confirmed) VALUES (?,?,?,?,?,?,?,?,?)"));
    auto add = [&](int id, const QVariant& number, const QDate& date) {
        const QVariantList values{company, id, id % 10 == 9 ? 2 : 1, 1 + id % 2, number, date,
                                  id % 3 == 0 ? 1 : 0, id % 11 == 0 ? 1 : 0, id % 5 == 0 ? 1 : 0};
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    };
    int id = first;
    for (int i = 0; i < count; ++i, ++id) {
        QString number;
        switch (i % 4) {
        case 0: number = QStringLiteral("HO/26-27/%1").arg(id, 5, 10, QLatin1Char('0')); break;
        case 1: number = QStringLiteral("mum/26-27/%1").arg(id); break;
        case 2: number = QStringLiteral("JV-%1").arg(id); break;
        default: number = QStringLiteral("Rec %1").arg(id); break;
        }
        add(id, number, kYearStart.addDays((i * 37) % 365));
    }
    const QVariantList odd{QStringLiteral("AB%12"), QStringLiteral("AB_2x"), QStringLiteral("A!_3"),
                           QStringLiteral("O'NEIL 7"), QStringLiteral("x\"quote\"y"), QStringLiteral("ÉCOLE-9"),
                           QStringLiteral("école-10"), QStringLiteral("  spaced  "), QStringLiteral(""),
                           QVariant(QMetaType(QMetaType::QString)), QStringLiteral("12"), QStringLiteral("ab")};
    for (const QVariant& number : odd)
        if (withOdd)
            add(id++, number, kToday);
    QVERIFY(db.commit());
}

// Changes made after the index: renumbered, moved to another day, given
// another id, cancelled, deleted.
void changeVouchers(const TestDb& t)
{
    t.exec("UPDATE JournalTransHeader SET JournalNo = 'ZZ-RENAMED-396' WHERE CompanyID = 1 AND JournalTransID = 396");
    t.exec("UPDATE JournalTransHeader SET JournalTransDate = ? WHERE CompanyID = 1 AND JournalTransID = 101",
           {QDate(2026, 2, 28)});
    t.exec("UPDATE JournalTransHeader SET JournalTransID = 90000 WHERE CompanyID = 1 AND JournalTransID = 102");
    t.exec("UPDATE JournalTransHeader SET Cancelled = 1, Posted = 1 WHERE CompanyID = 1 AND JournalTransID < 60");
    t.exec("DELETE FROM JournalTransHeader WHERE CompanyID = 1 AND JournalTransID BETWEEN 380 AND 390");
}

QStringList rows(const TestDb& t, const BoundQuery& q)
{
    QStringList out;
    QSqlQuery r = sql::run(t.db, q.sql, q.binds);
    while (r.next()) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << r.value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

struct Search {
    SearchColumn column;
    QString text;
    int department;
    int financialId;
};

BoundQuery query(const TestDb& t, const Search& s, schema::TextSearch how)
{
    return *registerSearchQuery(1, s.financialId, s.department, kToday.addDays(-30), s.column, s.text, t.postgres,
                                how);
}

// True when the query goes through an index of its own: the walk over the
// dates, SQLite's trigram table, or PostgreSQL's trigram index asked for
// the text's last characters.
bool throughIndex(const BoundQuery& q)
{
    return q.sql.contains(QLatin1String("WITH RECURSIVE")) || q.sql.contains(QLatin1String("JournalSearch"))
        || q.sql.contains(QLatin1String("(h.JournalNo || '')"));
}

// The searches compared in the upgrade tests: one of each kind.
const QList<Search> kSomeSearches{
    {SearchColumn::JournalNo, QStringLiteral("mum/26-27/1"), 0, 1},
    {SearchColumn::JournalNo, QStringLiteral("RENAMED"), 0, 1},
    {SearchColumn::JournalNo, QStringLiteral("B_2"), 0, 1},
    {SearchColumn::JournalNo, QStringLiteral("7"), 0, 1},
    {SearchColumn::Date, QStringLiteral("15/06"), 0, 1},
    {SearchColumn::Date, QStringLiteral("28-02-2026"), 2, 1},
};

QStringList catalogue(const TestDb& t, bool withText)
{
    QStringList out;
    QSqlQuery r = sql::run(t.db, t.postgres
        ? QStringLiteral("SELECT 'index', indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                         "UNION ALL SELECT 'trigger', tgname, pg_get_triggerdef(oid) FROM pg_trigger "
                         "WHERE NOT tgisinternal UNION ALL SELECT 'function', proname, prosrc FROM pg_proc "
                         "WHERE pronamespace = current_schema()::regnamespace ORDER BY 1, 2")
        : QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY 1, 2"));
    while (r.next())
        out << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString()
                   + (withText ? QLatin1Char(' ') + r.value(2).toString() : QString());
    return out;
}

// A database as an earlier `journal init` made it: without the text
// search's structures and without the register's index.
void removeNewStructures(const TestDb& t)
{
    if (t.postgres) {
        t.exec("DROP INDEX ix_jth_no_trgm");
    } else {
        for (const char* trigger : {"jth_search_insert", "jth_search_delete", "jth_search_update"})
            t.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        t.exec("DROP TABLE JournalSearch");
    }
    t.exec("DROP INDEX ix_jth_register");
    t.exec("DROP TABLE journalreversal");
    t.exec("DROP INDEX ix_jth_register_list");
}

// Fast and plain paths give the same rows for each of the searches, on t.
void compareSearches(const TestDb& t, const QList<Search>& searches)
{
    QCOMPARE(schema::textSearch(t.db), schema::TextSearch::Trigram);
    for (const Search& s : searches) {
        const QStringList plain = rows(t, query(t, s, schema::TextSearch::Plain));
        QVERIFY2(!plain.isEmpty(), qPrintable(s.text));
        QCOMPARE(rows(t, query(t, s, schema::TextSearch::Trigram)), plain);
    }
}

} // namespace

class TstTextSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fastPathMatchesPlainPath_data();
    void fastPathMatchesPlainPath();
    void upgradeAddsWhatInitMakes();
    void anInterruptedUpgradeGoesOn();
    void upgradeRefusesClearly_data();
    void upgradeRefusesClearly();

private:
    std::unique_ptr<TestDb> m_db;
};

void TstTextSearch::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("JOURNAL_BIN")), "JOURNAL_BIN not set");
    // A few thousand vouchers of company 1 and some of company 2 with the
    // same ids (never listed), indexed as they are saved; then changed.
    m_db = std::make_unique<TestDb>();
    addVouchers(*m_db, 1, 1, 3000);
    addVouchers(*m_db, 2, 1, 300);
    changeVouchers(*m_db);
    QCOMPARE(schema::textSearch(m_db->db), schema::TextSearch::Trigram);
}

void TstTextSearch::fastPathMatchesPlainPath_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("department");
    QTest::addColumn<int>("financialId");
    QTest::addColumn<bool>("finds");  // the plain search lists at least one voucher
    const int no = int(SearchColumn::JournalNo), date = int(SearchColumn::Date);
    QTest::newRow("number, many") << no << "HO/26-27" << 0 << 1 << true;
    QTest::newRow("number, one") << no << "HO/26-27/01233" << 0 << 1 << true;
    QTest::newRow("number, other letter case") << no << "MUM/26-27/2" << 0 << 1 << true;
    QTest::newRow("number, department") << no << "jv-1" << 2 << 1 << true;
    QTest::newRow("number, next year") << no << "JV-1" << 0 << 2 << true;
    QTest::newRow("% is a percent sign") << no << "B%1" << 0 << 1 << true;
    QTest::newRow("_ is an underscore") << no << "B_2" << 0 << 1 << true;
    QTest::newRow("the escape character") << no << "!_3" << 0 << 1 << true;
    QTest::newRow("a quote") << no << "o'neil" << 0 << 1 << true;
    QTest::newRow("a double quote") << no << "\"quote\"" << 0 << 1 << true;
    QTest::newRow("blanks") << no << "  spa" << 0 << 1 << true;
    QTest::newRow("beyond ASCII") << no << "ÉCOLE" << 0 << 1 << true;
    QTest::newRow("beyond ASCII, other case") << no << "école" << 0 << 1 << true;
    QTest::newRow("one character") << no << "7" << 0 << 1 << true;
    QTest::newRow("one character %") << no << "%" << 0 << 1 << true;
    QTest::newRow("two characters") << no << "ab" << 0 << 1 << true;
    QTest::newRow("two characters _") << no << "_2" << 0 << 1 << true;
    QTest::newRow("renumbered: new number") << no << "RENAMED-396" << 0 << 1 << true;
    QTest::newRow("renumbered: old number") << no << "Rec 396" << 0 << 1 << false;
    QTest::newRow("given another id") << no << "mum/26-27/102" << 0 << 1 << true;
    QTest::newRow("deleted") << no << "Rec 384" << 0 << 1 << false;
    QTest::newRow("cancelled") << no << "HO/26-27/00053" << 0 << 1 << true;
    QTest::newRow("no match") << no << "nothing like it" << 0 << 1 << false;
    QTest::newRow("SQL as text") << no << "' OR 1=1 --" << 0 << 1 << false;
    QTest::newRow("FTS syntax as text") << no << "HO* OR NEAR(a b)" << 0 << 1 << false;
    QTest::newRow("date dd-mm") << date << "15-06" << 0 << 1 << true;
    QTest::newRow("date dd/mm") << date << "15/06" << 0 << 1 << true;
    QTest::newRow("date /mm/") << date << "/03/" << 1 << 1 << true;
    QTest::newRow("date, blanks around") << date << " 03-02 " << 0 << 1 << true;
    QTest::newRow("date, whole") << date << "01/01/2026" << 0 << 1 << true;
    QTest::newRow("date moved after the index") << date << "28-02-2026" << 0 << 1 << true;
    QTest::newRow("date as the grid writes it") << date << QLocale().toString(kToday, QLocale::ShortFormat)
                                                << 0 << 1 << true;
    QTest::newRow("date, mixed - and /") << date << "15-06/2026" << 0 << 1 << false;
    QTest::newRow("date, one character") << date << "5" << 0 << 1 << true;
    QTest::newRow("date, two characters") << date << "/0" << 0 << 1 << true;
    QTest::newRow("date %") << date << "%" << 0 << 1 << false;
    QTest::newRow("date _ and %") << date << "1_-%" << 0 << 1 << false;
    QTest::newRow("date, no such day") << date << "31-02" << 0 << 1 << false;
}

void TstTextSearch::fastPathMatchesPlainPath()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, department);
    QFETCH(int, financialId);
    QFETCH(bool, finds);
    const TestDb& t = *m_db;
    const Search s{SearchColumn(column), text, department, financialId};
    const BoundQuery plain = query(t, s, schema::TextSearch::Plain);
    const BoundQuery fast = query(t, s, schema::TextSearch::Trigram);
    // Every date search walks the dates; a number goes through the trigram
    // index on its own terms from three characters on SQLite, from six on
    // PostgreSQL (shorter, the planner uses the index for the plain ILIKE).
    const bool indexed = s.column == SearchColumn::Date || text.toUcs4().size() >= (t.postgres ? 6 : 3);
    QCOMPARE(throughIndex(fast), indexed);
    QVERIFY(!throughIndex(plain));
    const QStringList expected = rows(t, plain);
    QCOMPARE(!expected.isEmpty(), finds);
    QCOMPARE(rows(t, fast), expected);
    // The row refresh after a save re-reads one voucher with the list's
    // query: a voucher the search lists, and one it does not.
    if (!expected.isEmpty()) {
        const int id = expected.first().section(QLatin1Char('|'), 0, 0).toInt();
        QCOMPARE(rows(t, singleRowQuery(fast, QStringLiteral("JournalTransID"), id)), QStringList{expected.first()});
    }
    for (const int id : {2, 3003}) {
        const QString column = QStringLiteral("JournalTransID");
        QCOMPARE(rows(t, singleRowQuery(fast, column, id)), rows(t, singleRowQuery(plain, column, id)));
    }
}

void TstTextSearch::upgradeAddsWhatInitMakes()
{
    // The same vouchers in a database made with the index and in one made
    // before it.
    TestDb made, old;
    removeNewStructures(old);
    for (const TestDb* t : {&made, &old}) {
        addVouchers(*t, 1, 1, 400);
        addVouchers(*t, 2, 1, 40);
    }
    QCOMPARE(schema::textSearch(old.db), schema::TextSearch::Indexed);
    QVERIFY(catalogue(old, false) != catalogue(made, false));

    const Run first = journal({"upgrade", "--db", old.spec});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QVERIFY2(first.err.contains("added the index ix_jth_register") && first.err.contains("is up to date."),
             qPrintable(first.err));
    QVERIFY2(first.err.contains("added the table journalreversal")
                 && first.err.contains("added the index ix_jth_register_list"),
             qPrintable(first.err));
    QCOMPARE(catalogue(old, false), catalogue(made, false));
    if (old.postgres)  // the server writes its definitions the same way whoever made them
        QCOMPARE(catalogue(old, true), catalogue(made, true));

    // Kept in step afterwards, and searching as the database made with it.
    changeVouchers(old);
    changeVouchers(made);
    compareSearches(old, kSomeSearches);
    for (const Search& s : kSomeSearches)
        QCOMPARE(rows(old, query(old, s, schema::TextSearch::Trigram)),
                 rows(made, query(made, s, schema::TextSearch::Trigram)));

    // A second run finds nothing to do and changes nothing.
    const QStringList before = catalogue(old, true);
    const QVariant indexed = old.postgres ? QVariant() : old.value("SELECT count(*) FROM JournalSearch");
    const Run second = journal({"upgrade", "--db", old.spec});
    QVERIFY2(second.code == 0, qPrintable(second.err));
    QVERIFY2(second.err.contains("was up to date already; nothing was changed."), qPrintable(second.err));
    QCOMPARE(second.err.count(QLatin1Char('\n')), 1);
    QCOMPARE(catalogue(old, true), before);
    if (!old.postgres)
        QCOMPARE(old.value("SELECT count(*) FROM JournalSearch"), indexed);
}

void TstTextSearch::anInterruptedUpgradeGoesOn()
{
    TestDb t;
    removeNewStructures(t);
    addVouchers(t, 1, 1, 400);
    if (t.postgres) {
        // A concurrent build that failed leaves its index invalid: the
        // search does not use it, and the next upgrade builds it again.
        schema::upgrade(t.db, [](const QString&) {});
        t.exec("UPDATE pg_index SET indisvalid = false WHERE indexrelid = 'ix_jth_no_trgm'::regclass");
        QCOMPARE(schema::textSearch(t.db), schema::TextSearch::Indexed);
    } else {
        // Stopped after the batches, before the table takes its name: the
        // search keeps reading the year while the triggers keep the
        // half-made table in step.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, schema::upgrade(t.db, [](const QString& line) {
            if (line.startsWith(QLatin1String("indexed")))
                throw std::runtime_error("stopped");
        }));
        QCOMPARE(schema::textSearch(t.db), schema::TextSearch::Indexed);
    }
    changeVouchers(t);
    addVouchers(t, 1, 5000, 50, false);
    QStringList said;
    schema::upgrade(t.db, [&](const QString& line) { said << line; });
    QVERIFY(said.join(QLatin1Char('\n'))
                .contains(t.postgres ? QLatin1String("dropped the unfinished index ix_jth_no_trgm")
                                     : QLatin1String("going on with the text search table")));
    compareSearches(t, kSomeSearches + QList<Search>{{SearchColumn::JournalNo, QStringLiteral("Rec 500"), 0, 1}});
}

void TstTextSearch::upgradeRefusesClearly_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no database") << QStringList{"upgrade"} << 2 << "upgrade needs --db DB.";
    QTest::newRow("another option") << QStringList{"upgrade", "--db", "x.db", "--company", "1"} << 2
                                    << "--company does not go with upgrade.";
    QTest::newRow("no tables") << QStringList{"upgrade", "--db", "{bare}"} << 1 << "has no journal tables";
}

void TstTextSearch::upgradeRefusesClearly()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    TestDb bare(/*withSchema*/ false);
    args.replaceInStrings(QStringLiteral("{bare}"), bare.spec);
    const Run r = journal(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!schema::present(bare.db));
}

QTEST_GUILESS_MAIN(TstTextSearch)
#include "tst_textsearch.moc"
