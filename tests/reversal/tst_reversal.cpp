// Reversing a saved voucher in the core: the new voucher's sides, totals,
// accounts, rates and remarks, the link between the two, the audit record,
// the original left as it was, and the refusals that write nothing.
#include "Login.h"
#include "TestDb.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/voucher/Reversal.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
// Fixed process date for the login and every voucher and reversal made here.
const QDate kToday(2026, 6, 15);

// The department is 1, while the seeded voucher belongs to department 2, so copying the voucher's
// department is tested apart from the session's.
void login(int user = 1)
{
    testsupport::logIn({.user = user, .department = 1, .processDate = kToday});
}

// Voucher 7, JV/7, of department 2 (euro), rates stored with it: two
// debits and a credit.
void addVoucherWithLines(const TestDb& t)
{
    // Dated three days back, so the reversal's date of kToday can be seen to replace the
    // original's date.
    testsupport::addVoucher(t, 1, 7, "JV/7", kToday.addDays(-3), 2);
    t.exec("UPDATE JournalTransHeader SET Remarks = 'June rent', exchangerates = '1:1;2:1.25', "
           "exchangerate = 1.25, depexrates = 1 WHERE JournalTransID = 7");
    // Debits 1200.10 + 0.20 = 1200.30 match the credit of 1200.30. The second line carries payroll
    // link 42, and the others carry NULL.
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES "
           "(1, 7, 1, 101, 0, 1200.10, 'Rent', NULL), (1, 7, 2, 102, 0, 0.20, 'Bonus', 42), "
           "(1, 7, 3, 110, 1, 1200.30, 'Paid from bank', NULL)");
}

// Everything stored of one voucher, for "unchanged" checks.
QString snapshot(const TestDb& t, int id)
{
    // Header columns, then each line's columns in detail-id order, joined by '|', so any changed
    // value of these columns changes the string. NULL and empty text both become empty here.
    QStringList out;
    QSqlQuery h(t.db);
    h.prepare("SELECT JournalNo, JournalTransDate, Remarks, DepartmentID, Posted, Cancelled, Confirmed, "
              "exchangerate, exchangerates, depexrates, childjournalid FROM JournalTransHeader "
              "WHERE CompanyID = 1 AND JournalTransID = ?");
    h.addBindValue(id);
    h.exec();
    while (h.next())
        for (int c = 0; c < h.record().count(); ++c)
            out << h.value(c).toString();
    QSqlQuery l(t.db);
    l.prepare("SELECT AccountID, JournalTransCredit, Amount, Remarks, PayrollLinktransId FROM JournalTransDetails "
              "WHERE CompanyID = 1 AND JournalTransID = ? ORDER BY JournalTransDetailID");
    l.addBindValue(id);
    l.exec();
    while (l.next())
        for (int c = 0; c < l.record().count(); ++c)
            out << l.value(c).toString();
    return out.join('|');
}

qint64 count(const TestDb& t, const QString& table)
{
    // Row count of a whole table, for checks that refusals add no rows.
    return sql::toInt(t.value("SELECT count(*) FROM " + table));
}
} // namespace

class TstReversal : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }
    // Resets the session after each test, so a login(user) made inside one test does not carry
    // into the next.
    void cleanup() { testsupport::resetSession(); }

    void reversalSwapsSidesAndLinksTheTwo();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void anotherOpenYearIsAskedFirst();
    void cancelledReversalAllowsANewOne();
    void remarksAreCutToTheColumn();
    void linkTableIsAddedToAnOlderDatabase();
};

void TstReversal::reversalSwapsSidesAndLinksTheTwo()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    const QString before = snapshot(t, 7);

    // Empty answers, and the audit record identifies the journal interface.
    const reversal::Result r =
        reversal::reverse(t.db, 7, kToday, {}, audit::Who{1, 1, 1, store::kJournalInterface});
    QVERIFY2(r.done(), qPrintable(r.refusal));
    QCOMPARE(r.originalNumber, QString("JV/7"));
    // The reversal is saved as a new voucher with a higher id, and the original keeps its id and
    // number.
    QVERIFY(r.saved.id > 7);
    QVERIFY(!r.saved.number.isEmpty());
    QCOMPARE(snapshot(t, 7), before);  // the original as it was

    QSqlQuery h(t.db);
    h.prepare("SELECT JournalNo, JournalTransDate, Remarks, DepartmentID, Cancelled, Posted, exchangerates, "
              "exchangerate, depexrates, FinancialID FROM JournalTransHeader WHERE CompanyID = 1 AND JournalTransID = ?");
    h.addBindValue(r.saved.id);
    QVERIFY(h.exec() && h.next());
    QCOMPARE(h.value(0).toString(), r.saved.number);
    QCOMPARE(sql::date(h.value(1)), kToday);
    // The remarks are prefixed with the original's number.
    QCOMPARE(h.value(2).toString(), QString("Reversal of JV/7: June rent"));
    // The department, the rates string, the rate and depexrates are copied from the original; the
    // date is the one passed in, and the new voucher is neither cancelled nor posted.
    QCOMPARE(sql::toInt(h.value(3)), 2);
    QCOMPARE(sql::toInt(h.value(4)), 0);
    QCOMPARE(sql::toInt(h.value(5)), 0);
    QCOMPARE(h.value(6).toString(), QString("1:1;2:1.25"));
    QCOMPARE(h.value(7).toDouble(), 1.25);
    QCOMPARE(h.value(8).toDouble(), 1.0);
    QCOMPARE(sql::toInt(h.value(9)), 1);

    // Each line on the other side, same account, amount, text and link.
    QSqlQuery l(t.db);
    l.prepare("SELECT AccountID, JournalTransCredit, Amount, Remarks, PayrollLinktransId FROM JournalTransDetails "
              "WHERE CompanyID = 1 AND JournalTransID = ? ORDER BY JournalTransDetailID");
    l.addBindValue(r.saved.id);
    QVERIFY(l.exec());
    QStringList lines;
    qint64 debit = 0, credit = 0;
    while (l.next()) {
        // The amount is converted to whole cents, so 1200.30 becomes 120030 and the sums are
        // exact.
        const qint64 cents = money::fromVariant(l.value(2));
        (sql::flag(l.value(1)) ? credit : debit) += cents;
        lines << QStringLiteral("%1 %2 %3 %4 %5").arg(l.value(0).toString(), l.value(1).toString(),
                                                      money::format(cents), l.value(3).toString(),
                                                      l.value(4).isNull() ? QString() : l.value(4).toString());
    }
    // Each line has its side flipped: the two debits become credits (1) and the bank credit
    // becomes a debit (0). The payroll link 42 is kept, and a NULL link prints as empty.
    QCOMPARE(lines, QStringList({"101 1 1200.10 Rent ", "102 1 0.20 Bonus 42", "110 0 1200.30 Paid from bank "}));
    // The totals balance, each the other side's total of the original.
    QCOMPARE(debit, 120030);
    QCOMPARE(credit, 120030);

    // The link row records the reversal against the original.
    QCOMPARE(sql::toInt(t.value("SELECT originalid FROM journalreversal WHERE companyid = 1 AND reversalid = ?",
                                {r.saved.id})),
             7);
    QCOMPARE(reversal::liveReversal(t.db, 1, 7), std::optional<qint64>(r.saved.id));
    QCOMPARE(reversal::originalOf(t.db, 1, r.saved.id), std::optional<qint64>(7));
    // An original is not itself a reversal, so originalOf finds nothing for it.
    QCOMPARE(reversal::originalOf(t.db, 1, 7), std::nullopt);
    // The audit row records the new voucher as a new entry ("N") under its number.
    QCOMPARE(t.value("SELECT action FROM auseraudit WHERE voucherid = ?", {r.saved.id}).toString(), QString("N"));
    QCOMPARE(t.value("SELECT voucherno FROM auseraudit WHERE voucherid = ?", {r.saved.id}).toString(),
             r.saved.number);
}

void TstReversal::refusalsWriteNothing_data()
{
    // Each row gives a setup statement, the acting user, the reversal date and the exact refusal
    // text.
    QTest::addColumn<QString>("setup");  // a statement run before, or empty
    QTest::addColumn<int>("user");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "UPDATE JournalTransHeader SET Cancelled = 1 WHERE JournalTransID = 7" << 1
                               << kToday << "Voucher JV/7 is cancelled; a cancelled voucher cannot be reversed.";
    QTest::newRow("reversed already")
        << "INSERT INTO journalreversal (companyid, reversalid, originalid) VALUES (1, 8, 7)" << 1 << kToday
        << "Voucher JV/7 has already been reversed by voucher JV/8; it is not reversed twice.";
    // User 2 has no rights row at all.
    QTest::newRow("no rights row") << "" << 2 << kToday << "You have no right to create a journal entry";
    QTest::newRow("rights without N") << "UPDATE auserrights SET FunctionRights = 'EDUP'" << 1 << kToday
                                      << "You have no right to create a journal entry";
    // The freeze date 20 June falls after the reversal date of 15 June.
    QTest::newRow("frozen date") << "UPDATE MiscSettings SET AccountsFreezeDate = '2026-06-20'" << 1 << kToday
                                 << "The date must be later than Accounts Freeze Date";
    QTest::newRow("no financial year") << "" << 1 << QDate(2031, 1, 5)
                                       << "Date entered should be in any of the financial year";
    // The package date 10 June falls before the reversal date.
    QTest::newRow("after the package date") << "UPDATE apackagesettings SET packagedate = '2026-06-10'" << 1
                                            << kToday << "Date should not be greater than package date ";
    QTest::newRow("no date") << "" << 1 << QDate() << "The reversal needs a valid date.";
}

void TstReversal::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(int, user);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    testsupport::addVoucher(t, 1, 8, "JV/8", kToday);  // a live voucher the link may point at
    if (!setup.isEmpty())
        t.exec(setup);
    const qint64 links = count(t, "journalreversal");
    // Logs in again after the setup, so the session belongs to the user of the data row.
    login(user);
    const reversal::Result r = reversal::reverse(t.db, 7, date, {}, audit::Who{1, user, 1, 5004});
    QCOMPARE(r.refusal, message);
    // Still the two headers (7 and 8) and the three lines of voucher 7; links are compared with
    // the count taken after the setup, since one row adds a link itself; and no audit row appears.
    QCOMPARE(count(t, "JournalTransHeader"), 2);
    QCOMPARE(count(t, "JournalTransDetails"), 3);
    QCOMPARE(count(t, "journalreversal"), links);
    QCOMPARE(count(t, "auseraudit"), 0);
}

void TstReversal::anotherOpenYearIsAskedFirst()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    // Last year, open, and the user may book into it (interface 56).
    t.exec("INSERT INTO afinancialyear VALUES (2, 0, '2025-01-01', '2025-12-31')");
    t.exec("INSERT INTO auserrights VALUES (1, 1, 56, 'N')");
    const QDate lastYear(2025, 12, 20);
    // The first call returns a question and writes nothing; only the same call with pastOpenYear
    // answered saves, and into financial year 2.
    reversal::Result r = reversal::reverse(t.db, 7, lastYear);
    QVERIFY(r.question);
    QVERIFY(r.question->text.startsWith("Date entered does not fall in the current financial year"));
    QCOMPARE(count(t, "JournalTransHeader"), 1);
    r = reversal::reverse(t.db, 7, lastYear, voucher::Answers{.pastOpenYear = true});
    QVERIFY2(r.done(), qPrintable(r.refusal));
    QCOMPARE(sql::toInt(t.value("SELECT FinancialID FROM JournalTransHeader WHERE JournalTransID = ?", {r.saved.id})),
             2);
}

void TstReversal::cancelledReversalAllowsANewOne()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    const reversal::Result first = reversal::reverse(t.db, 7, kToday);
    QVERIFY2(first.done(), qPrintable(first.refusal));
    // The refusal names the live reversal's number.
    QVERIFY(reversal::reverse(t.db, 7, kToday).refusal.contains("already been reversed by voucher " + first.saved.number));
    // Cancelling the reversal frees the original: liveReversal ignores cancelled reversals.
    t.exec("UPDATE JournalTransHeader SET Cancelled = 1 WHERE JournalTransID = ?", {first.saved.id});
    QCOMPARE(reversal::liveReversal(t.db, 1, 7), std::nullopt);
    const reversal::Result second = reversal::reverse(t.db, 7, kToday);
    QVERIFY2(second.done(), qPrintable(second.refusal));
    // The new reversal gets its own number.
    QVERIFY(second.saved.number != first.saved.number);
    QCOMPARE(reversal::liveReversal(t.db, 1, 7), std::optional<qint64>(second.saved.id));
    // A reversal is a voucher like any other: it can be reversed in turn.
    const reversal::Result back = reversal::reverse(t.db, second.saved.id, kToday);
    QVERIFY2(back.done(), qPrintable(back.refusal));
    QCOMPARE(reversal::originalOf(t.db, 1, back.saved.id), std::optional<qint64>(second.saved.id));
}

void TstReversal::remarksAreCutToTheColumn()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    // 499 characters ending in an emoji (two UTF-16 units): the cut keeps
    // whole characters only.
    const QString remarks = QString(497, QChar('r')) + QStringLiteral("x\U0001F600");
    t.exec("UPDATE JournalTransHeader SET Remarks = ? WHERE JournalTransID = 7", {remarks});
    const reversal::Result r = reversal::reverse(t.db, 7, kToday);
    QVERIFY2(r.done(), qPrintable(r.refusal));
    const QString stored =
        t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = ?", {r.saved.id}).toString();
    QVERIFY(stored.startsWith("Reversal of JV/7: rrr"));
    QCOMPARE(stored.size(), 500);
    // The stored text equals what reversalRemarks returns, so the database keeps the cut text
    // unchanged.
    QCOMPARE(stored, reversal::reversalRemarks("JV/7", remarks));
    // The last unit is not half of a surrogate pair.
    QVERIFY(!stored.back().isHighSurrogate());
}

void TstReversal::linkTableIsAddedToAnOlderDatabase()
{
    TestDb t;
    // Dropping the table imitates a database made before the link table existed.
    t.exec("DROP TABLE journalreversal");
    QVERIFY(!sql::tableExists(t.db, "journalreversal"));
    schema::createReversalLinks(t.db);
    // createReversalLinks can run on a database that already has the table without failing.
    schema::createReversalLinks(t.db);  // running it again changes nothing
    QVERIFY(sql::tableExists(t.db, "journalreversal"));
    t.exec("INSERT INTO journalreversal (companyid, reversalid, originalid) VALUES (1, 2, 1)");
    // A second link with the same company and reversal id is refused, so a reversal links to one
    // original only; sql::exec reports the failure as JournalError.
    QVERIFY_THROWS_EXCEPTION(JournalError,
                             sql::exec(t.db, "INSERT INTO journalreversal (companyid, reversalid, originalid) "
                                             "VALUES (1, 2, 5)"));
}

QTEST_GUILESS_MAIN(TstReversal)
#include "tst_reversal.moc"
