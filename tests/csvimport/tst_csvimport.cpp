// journal import: vouchers from CSV files on the demo company, checked as
// the entry window checks them, written all or nothing, numbered as the
// window numbers them. Runs on SQLite and on PostgreSQL.
#include "Program.h"
#include "TestDb.h"

#include "core/AuditRecord.h"
#include "core/Currency.h"
#include "core/Demo.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "core/voucher/Numbering.h"
#include "core/voucher/SaveChecks.h"
#include "io/VoucherImport.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kv7jr208;
using testsupport::journal;
using testsupport::Run;
using testsupport::TestDb;

namespace {

// The demo's day: years 1 (closed) 2023-12-01.., 2 (open) 2024-12-01.., 3
// (current) 2025-12-01..2026-11-30; accounts frozen up to 2025-02-28;
// package date 2026-08-14.
const QDate kToday(2026, 6, 15);
const QByteArray kHeader = "voucher,date,department,remarks,account,description,debit,credit\n";

// Two lines that tally, as rows of voucher `key`.
QByteArray voucherRows(const QByteArray& key, const QByteArray& date = "2026-06-15", const QByteArray& amount = "150.00")
{
    // Builds two rows with the same key, date, department 1 and remarks. The first row debits Rent
    // by the amount and leaves credit empty; the second credits Accrued Expenses by it and leaves
    // debit empty. Tests break a row with replace(): only the credit row contains ",,150.00", so
    // replacing that with ",,150.01" unbalances the voucher by one cent.
    return key + "," + date + ",1,Rent for June,Rent,June rent," + amount + ",\n" + key + "," + date
           + ",1,Rent for June,Accrued Expenses,Rent payable,," + amount + "\n";
}

// Row counts of the three tables an import writes to. A test takes them before and after to show
// that a refused or dry import left every table as it was.
struct Counts {
    qint64 headers = 0, lines = 0, audits = 0;
    // The defaulted comparison compares all three counts, so QCOMPARE fails if any one table
    // changed.
    bool operator==(const Counts&) const = default;
};

Counts counts(const TestDb& t)
{
    // Counts whole tables across every company, so a write anywhere is caught, not only in company
    // 1.
    return {sql::toInt(t.value("SELECT count(*) FROM JournalTransHeader")),
            sql::toInt(t.value("SELECT count(*) FROM JournalTransDetails")),
            sql::toInt(t.value("SELECT count(*) FROM auseraudit"))};
}

// One voucher as stored: header values and lines, ids left out.
QStringList stored(const QSqlDatabase& db, int company, const QString& number)
{
    // Index 0 is the number, 1 the ISO date, 2 the department, 3 the financial id, 4 the remarks,
    // 5 the rate list text, 6 and 7 the two factors, and 8 the confirmed flag. One entry per line
    // follows from index 9, and the last entry is the audit count. Tests read these fixed
    // positions, for example k1[9] for the first line.
    QStringList out;
    // Selects by company and number, because the number is the only key the import and the window
    // path share.
    QSqlQuery h = sql::run(db, QStringLiteral(
        "SELECT JournalTransID, JournalTransDate, DepartmentID, FinancialID, Remarks, exchangerates, exchangerate, "
        "depexrates, Confirmed FROM JournalTransHeader WHERE CompanyID = ? AND JournalNo = ?"), {company, number});
    // A missing voucher gives a one-entry list instead of failing. A comparison between two
    // databases then shows the absent number.
    if (!h.next())
        return {QStringLiteral("no voucher %1").arg(number)};
    // The header id is kept only to find the lines. It is not put in the list, so two databases
    // whose header ids differ still compare equal.
    const qint64 id = sql::toInt(h.value(0));
    // Both factors are printed to ten significant digits, so doubles read back from SQLite and
    // PostgreSQL compare as the same text.
    out << number << sql::date(h.value(1)).toString(Qt::ISODate) << h.value(2).toString() << h.value(3).toString()
        << h.value(4).toString() << h.value(5).toString() << QString::number(h.value(6).toDouble(), 'g', 10)
        << QString::number(h.value(7).toDouble(), 'g', 10) << QString::number(sql::flag(h.value(8)));
    // Releases the header query before two more queries run on the same connection.
    h.finish();
    QSqlQuery l = sql::run(db, QStringLiteral(
        "SELECT JournalTransDetailID, AccountID, JournalTransCredit, Amount, Remarks FROM JournalTransDetails "
        "WHERE CompanyID = ? AND JournalTransID = ? ORDER BY JournalTransDetailID"), {company, id});
    // Lines come in detail-id order, each as "detail id|account|credit flag|amount|remarks".
    // Unlike the header id, the detail id is kept. For example, the first line of k1 is
    // "1|1204|0|1234.50|Rent, June \"HQ\"".
    while (l.next())
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(l.value(0).toString(), l.value(1).toString(),
                                                    QString::number(sql::flag(l.value(2))),
                                                    money::format(money::fromVariant(l.value(3))), l.value(4).toString());
    // Counts only the 'N' audit rows of this number in this company. Each saved voucher is
    // expected to show "audits 1".
    QSqlQuery a = sql::run(db, QStringLiteral(
        "SELECT count(*) FROM auseraudit WHERE CompanyID = ? AND voucherno = ? AND action = 'N'"), {company, number});
    // count(*) always yields one row, so the result of next() is not checked.
    a.next();
    out << QStringLiteral("audits %1").arg(a.value(0).toString());
    return out;
}

} // namespace

// Every slot shares one demo database in m_t, populated once. Slots that import leave their
// vouchers behind, so the other slots compare counts against a snapshot taken before they run
// rather than against fixed totals. The _data slots feed rows to the slots of the same name.
class TstCsvImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Drops the shared database after the last slot.
    void cleanupTestCase() { m_t.reset(); }
    void parsesDatesInTheOrderAsked_data();
    void parsesDatesInTheOrderAsked();
    void badFilesWriteNothing_data();
    void badFilesWriteNothing();
    void everyErrorIsListed();
    void commandFaultsComeFirst_data();
    void commandFaultsComeFirst();
    void readsQuotingBomAndAnyColumnOrder();
    void takesAnExportsRatesAndSkipsItsCancelled();
    void aWriteFaultWritesNothing_data();
    void aWriteFaultWritesNothing();
    void savesAsTheWindowSaves();
    void yearsFollowTheWindowsChecks_data();
    void yearsFollowTheWindowsChecks();
    void dryRunWritesNothing();
    void commandLine();
    void importAndWindowSaveAtOnceNumberApart();

private:
    // Writes the content to a new file in m_dir and returns its path, which the import then names
    // in its messages.
    QString file(const QByteArray& content);
    // Runs the import on the shared database with default options unless others are given.
    io::ImportResult import(const QByteArray& content, io::ImportOptions o = {})
    {
        return io::importVouchers(m_t->db, file(content), o);
    }

    // Created in initTestCase and reset in cleanupTestCase. The slots savesAsTheWindowSaves and
    // TestDb locals use databases of their own instead.
    std::unique_ptr<TestDb> m_t;
    QTemporaryDir m_dir;
    // Numbers the test files, so each call to file() gets a new name and no test reads another's
    // content.
    int m_files = 0;
};

void TstCsvImport::initTestCase()
{
    // A failed temporary directory would make every later file() call fatal, so it is checked
    // first.
    QVERIFY(m_dir.isValid());
    m_t = std::make_unique<TestDb>();
    // Populates with kToday, so the years, the freeze date and the package date are the ones
    // listed above.
    demo::populate(m_t->db, kToday);
}

QString TstCsvImport::file(const QByteArray& content)
{
    // Pre-increments, so the first file is f1.csv.
    const QString path = m_dir.filePath(QStringLiteral("f%1.csv").arg(++m_files));
    QFile f(path);
    // A file that cannot be written stops the whole run. An import of a short file would report
    // faults that the test did not make.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each row gives text, a date order and the expected date; an invalid QDate() means the text is
// refused. The rows show that ISO needs two-digit month and day, that DMY accepts dots and
// one-digit parts, and that one separator must be used throughout.
void TstCsvImport::parsesDatesInTheOrderAsked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("order");
    QTest::addColumn<QDate>("date");
    QTest::newRow("iso") << "2026-03-31" << int(io::DateOrder::ISO) << QDate(2026, 3, 31);
    QTest::newRow("iso short parts") << "2026-3-31" << int(io::DateOrder::ISO) << QDate();
    QTest::newRow("iso given dmy") << "31/03/2026" << int(io::DateOrder::ISO) << QDate();
    QTest::newRow("dmy") << "31/03/2026" << int(io::DateOrder::DMY) << QDate(2026, 3, 31);
    QTest::newRow("dmy dots, one digit") << "1.3.2026" << int(io::DateOrder::DMY) << QDate(2026, 3, 1);
    QTest::newRow("dmy mixed separators") << "1/3-2026" << int(io::DateOrder::DMY) << QDate();
    QTest::newRow("mdy") << "03/31/2026" << int(io::DateOrder::MDY) << QDate(2026, 3, 31);
    QTest::newRow("mdy given dmy") << "31/03/2026" << int(io::DateOrder::MDY) << QDate();
    // Has the ISO form but names no real day, so the date itself must be valid, not only its
    // shape.
    QTest::newRow("no such day") << "2026-02-30" << int(io::DateOrder::ISO) << QDate();
}

void TstCsvImport::parsesDatesInTheOrderAsked()
{
    QFETCH(QString, text);
    QFETCH(int, order);
    QFETCH(QDate, date);
    // An invalid result equals the QDate() of the refused rows, so one comparison covers both
    // success and refusal.
    QCOMPARE(io::parseImportDate(text, io::DateOrder(order)), date);
}

void TstCsvImport::badFilesWriteNothing_data()
{
    // Each row gives the content, the line expected in the "path:line: " prefix (-1 means any
    // line) and a part of the message.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    const QByteArray ok = voucherRows("A");
    QTest::newRow("not utf-8") << kHeader + ok + "B,2026-06-15,1,Caf\xe9,Rent,x,1.00,\n" << 4 << "not UTF-8";
    QTest::newRow("missing column") << QByteArray("voucher,date,department,remarks,account,description,debit\n") + "A"
                                    << 1 << "the column \"credit\" is missing";
    // Prefixes a name the reader does not know to the header and a value to A's first row. The
    // unknown column is refused, not ignored.
    QTest::newRow("unknown column") << "colour," + kHeader + "red," + ok.left(ok.indexOf('\n') + 1) << 1
                                    << "unknown column \"colour\"";
    QTest::newRow("empty file") << QByteArray() << 1 << "the file is empty";
    // A valid header with no rows is refused as having no vouchers.
    QTest::newRow("header only") << kHeader << 1 << "no vouchers";
    // A carriage return alone ends a row inside a line: the next row is
    // still named by the line it is on.
    QTest::newRow("amount after a lone CR")
        << kHeader + ok + "B,2026-06-15,1,r,Rent,x,1.00,\rB,2026-06-15,1,r,Accrued Expenses,y,,abc\n" << 4 << "abc";
    // The trailing ",,extra" gives nine fields under an eight-name header.
    QTest::newRow("too many fields") << kHeader + ok + "B,2026-06-15,1,r,Rent,x,1.00,,extra\n" << 4
                                     << "9 fields where the header names 8";
    QTest::newRow("quote left open") << kHeader + ok + "B,2026-06-15,1,\"open remarks,Rent,x,1.00,\n" << 4
                                     << "a quote is left open";
    // A quote inside an unquoted field is a fault, not a literal character.
    QTest::newRow("quote in a field") << kHeader + ok + "B,2026-06-15,1,say \"hi\",Rent,x,1.00,\n" << 4
                                      << "a quote in the wrong place";
    QTest::newRow("date in another form") << kHeader + voucherRows("A", "15/06/2026") << 2
                                          << "\"15/06/2026\" is not a date as YYYY-MM-DD";
    for (const char* amount : {"12.345", "1e5", "-5", "abc"})
        QTest::newRow(qPrintable(QStringLiteral("amount %1").arg(amount)))
            << kHeader + "A,2026-06-15,1,r,Rent,x," + amount + ",\nA,2026-06-15,1,r,Accrued Expenses,y,,12.35\n" << 2
            << QStringLiteral("Amount not entered (\"%1\" is not a positive amount with at most two decimals)").arg(amount);
    // A single row with neither side filled.
    QTest::newRow("no amount") << kHeader + "A,2026-06-15,1,r,Rent,x,,\n" << 2 << "Amount not entered (no debit or credit)";
    // A row may not carry both a debit and a credit, even of equal amounts.
    QTest::newRow("both sides") << kHeader + "A,2026-06-15,1,r,Rent,x,5.00,5.00\n" << 2 << "one side only";
    QTest::newRow("account of the other company")
        << kHeader + "A,2026-06-15,1,r,Dubai HO - Abu Dhabi Control,x,5.00,\nA,2026-06-15,1,r,Rent,y,,5.00\n" << 2
        << "Invalid account head or not selected (\"Dubai HO - Abu Dhabi Control\" is no account";
    // Bank and cash accounts are not offered, so the row using one is refused.
    QTest::newRow("bank account not offered")
        << kHeader + "A,2026-06-15,1,r,Main Operating Bank,x,5.00,\nA,2026-06-15,1,r,Rent,y,,5.00\n" << 2
        << "Invalid account head or not selected (\"Main Operating Bank\" is a bank or cash account";
    // An exported voucher raised against a document holds the department's
    // control account.
    QTest::newRow("control account of a document's voucher")
        << kHeader + "A,2026-06-15,1,r,Rent,x,5.00,\nA,2026-06-15,1,r,HO - Mumbai Control,y,,5.00\n" << 3
        << "Invalid account head or not selected (\"HO - Mumbai Control\" is a control account of department 1: "
           "its lines come from the document";
    QTest::newRow("unknown department") << kHeader + voucherRows("A").replace(",1,", ",Atlantis,") << 2
                                        << "department \"Atlantis\" is not one of company 1";
    QTest::newRow("key repeated with another date")
        << kHeader + "A,2026-06-15,1,r,Rent,x,5.00,\nA,2026-06-16,1,r,Accrued Expenses,y,,5.00\n" << 3
        << "the date \"2026-06-16\" differs from \"2026-06-15\" on the voucher's first row (line 2)";
    QTest::newRow("rows apart") << kHeader + voucherRows("A") + voucherRows("B")
                                       + "A,2026-06-15,1,Rent for June,Rent,June rent,150.00,\n"
                                << 6 << "the rows of voucher \"A\" are not together: it began on line 2";
    // Rent is written by name, then by its id 1204. The repeat is found across the two forms.
    QTest::newRow("account twice")
        << kHeader + "A,2026-06-15,1,r,Rent,x,5.00,\nA,2026-06-15,1,r,1204,y,,5.00\n" << 3
        << "Account already selected for the department";
    QTest::newRow("not tallied") << kHeader + voucherRows("A").replace(",,150.00", ",,150.01") << 2
                                 << "Transaction amount should be tallied";
    // Empties the remarks of both rows.
    QTest::newRow("no remarks") << kHeader + voucherRows("A").replace("Rent for June", "") << 2
                                << "Remarks not entered";
    // Only the first row's description is replaced, and by a single space, so a blank value counts
    // as not entered.
    QTest::newRow("no description") << kHeader + voucherRows("A").replace("June rent", " ") << 2
                                    << "Description not entered";
    // The date lies in the open past year but before the freeze date. Because otherYear passes the
    // year check, the freeze check is the one reached.
    QTest::newRow("frozen date") << kHeader + voucherRows("A", "2025-01-15") << 2
                                 << "The date must be later than Accounts Freeze Date";
    // The date lies after the package date of 2026-08-14.
    QTest::newRow("after the package date") << kHeader + voucherRows("A", "2026-09-01") << 2
                                            << "Date should not be greater than package date";
    // The date falls in no financial year of the demo.
    QTest::newRow("no financial year") << kHeader + voucherRows("A", "2020-01-01") << 2
                                       << "Date entered should be in any of the financial year";
    // 600 characters of remarks; only the word "Remarks" is matched, whatever the rest of the
    // message says.
    QTest::newRow("remarks too long")
        << kHeader + voucherRows("A").replace("Rent for June", QByteArray(600, 'r')) << 2 << "Remarks";
    // An export's rate list and cancelled mark, read when the file has them.
    auto exported = [](const QByteArray& rates1, const QByteArray& rates2, const QByteArray& mark1,
                       const QByteArray& mark2) {
        // Builds a ten-column file whose two rows carry their own rate list and cancelled mark, so
        // each row can be given different values.
        return "voucher,date,department,remarks,account,description,debit,credit,rates,cancelled\n"
               "A,2026-06-15,1,r,Rent,x,5.00,," + rates1 + "," + mark1 + "\n"
               "A,2026-06-15,1,r,Accrued Expenses,y,,5.00," + rates2 + "," + mark2 + "\n";
    };
    QTest::newRow("rate list unreadable") << exported("1:2:-1:", "1:2:-1:", "No", "No") << 2
                                          << "the rate list \"1:2:-1:\" cannot be taken";
    QTest::newRow("rate of zero") << exported("1:2:-1:0:", "1:2:-1:0:", "No", "No") << 2
                                  << "the rate \"0\" of currency 2 is not a positive number";
    QTest::newRow("currency of no company") << exported("1:9:-1:2:", "1:9:-1:2:", "", "") << 2
                                            << "currency 9 is not one of the company's";
    QTest::newRow("own currency not at 1") << exported("1:2:-2:20:", "1:2:-2:20:", "", "") << 2
                                           << "the company's own currency 1 has the rate 2 instead of 1";
    QTest::newRow("rate list differs") << exported("1:2:-1:20:", "1:2:-1:21:", "", "") << 3
                                       << "the rate list \"1:2:-1:21:\" differs";
    // A mark must be Yes or No. Blank marks, used in the rows above, pass.
    QTest::newRow("cancelled mark unknown") << exported("", "", "Maybe", "Maybe") << 2
                                            << "the cancelled mark \"Maybe\" is neither Yes nor No";
    // Rows of one voucher must agree on the mark. The second row is reported.
    QTest::newRow("cancelled mark differs") << exported("", "", "Yes", "No") << 3
                                            << "the cancelled mark \"No\" differs from \"Yes\"";
    // 100,000 rows of one voucher: one line, where the voucher runs past the
    // accounts it may use.
    QByteArray big = kHeader;
    // Reserves 4 MiB (4 << 20 bytes). Each row is 32 bytes, so 100,000 rows take about 3.2 MB and
    // the buffer is not regrown while the loop appends.
    big.reserve(4 << 20);
    // Accounts cycle through 1201 to 1210, so row i = 10 repeats 1201. The slot expects exactly
    // one message for the voucher, not one per repeat.
    for (int i = 0; i < 100000; ++i)
        big += "BIG,2026-06-15,1,r," + QByteArray::number(1201 + i % 10) + ",x,1.00,\n";
    // A line of -1 lets any line number through, so the message is checked only for the voucher
    // key.
    QTest::newRow("100,000 rows of one voucher") << big << -1
                                                 << "Account already selected for the department (voucher \"BIG\"";
}

void TstCsvImport::badFilesWriteNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, message);
    // The snapshot is taken before the file is written or imported.
    const Counts before = counts(*m_t);
    const QString path = file(content);
    // Dates in the open past year pass the year check (the accountant may
    // enter them), so the checks after it are reached.
    io::ImportOptions o;
    // Without otherYear, dates in the open past year would stop at the year check, and the later
    // checks would never be reached.
    o.otherYear = true;
    const io::ImportResult r = io::importVouchers(m_t->db, path, o);
    // Exactly one error, so a fault does not bring follow-up errors from the same voucher.
    QVERIFY2(r.errors.size() == 1, qPrintable(r.errors.join('\n')));
    const QString e = r.errors.first();
    // Matches the prefix on the exact line when one is given, and otherwise accepts any digits
    // after the escaped path.
    if (line > 0)
        QVERIFY2(e.startsWith(path + ":" + QString::number(line) + ": "), qPrintable(e));
    else
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(path) + ":\\d+: ").match(e).hasMatch(), qPrintable(e));
    QVERIFY2(e.contains(message), qPrintable(e));
    // A refused file returns no vouchers and writes no rows.
    QVERIFY(r.vouchers.empty());
    QCOMPARE(counts(*m_t), before);
}

void TstCsvImport::everyErrorIsListed()
{
    // Faults of several vouchers and rows, each on its own line in file
    // order; the good voucher in the middle is not written either.
    const Counts before = counts(*m_t);
    io::ImportOptions o;
    o.otherYear = true;
    const io::ImportResult r = import(kHeader + "A,2026-06-15,1,r,Rent,x,1.005,\n" + voucherRows("B")
                                          + "C,2026-06-15,1,r,Nowhere,x,1.00,\nC,2026-06-15,1,r,Rent,y,,abc\n"
                                          + voucherRows("D", "2025-01-15"),
                                      o);
    // Four errors in file order. D's freeze fault is last, on its first row.
    QCOMPARE(r.errors.size(), 4);
    const QStringList lines{":2: ", ":5: ", ":6: ", ":7: "};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(r.errors[i].contains(lines[i]), qPrintable(r.errors.join('\n')));
    QVERIFY(r.errors[3].contains("Freeze"));
    // B alone was valid, yet no table changed: the import is all or nothing.
    QCOMPARE(counts(*m_t), before);
}

void TstCsvImport::commandFaultsComeFirst_data()
{
    // Faults found before any row is read: the company, the user's rights, the other-year right
    // and the file itself.
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("otherYear");
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such company") << 9 << 1 << false << false << "there is no company 9";
    // The demo has no rights row for user 3 in company 1.
    QTest::newRow("no rights row") << 1 << 3 << false << false << "user 3 may not create vouchers in company 1";
    // User 2 may import into the current year (see yearsFollowTheWindowsChecks) but lacks the
    // right that --other-year needs.
    QTest::newRow("other year without the right") << 1 << 2 << true << false << "--other-year needs the right";
    QTest::newRow("missing file") << 1 << 1 << false << true << "cannot be read";
}

void TstCsvImport::commandFaultsComeFirst()
{
    QFETCH(int, company);
    QFETCH(int, user);
    QFETCH(bool, otherYear);
    QFETCH(bool, missingFile);
    QFETCH(QString, message);
    const Counts before = counts(*m_t);
    io::ImportOptions o;
    o.companyId = company;
    o.userId = user;
    o.otherYear = otherYear;
    // The subdirectory is never created, so the path cannot be read. Every other row gets a valid
    // file.
    const QString path = missingFile ? m_dir.filePath("nowhere/none.csv") : file(kHeader + voucherRows("A"));
    const io::ImportResult r = io::importVouchers(m_t->db, path, o);
    // Only the one command fault is reported, and the file is not checked further.
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(message), qPrintable(r.errors.first()));
    QCOMPARE(counts(*m_t), before);
}

void TstCsvImport::readsQuotingBomAndAnyColumnOrder()
{
    // A byte-order mark, the columns in another order (and an export's
    // extra column), quotes, commas and a line break inside fields, a CRLF
    // file, department and account by id or by name.
    const QByteArray content =
        "\xEF\xBB\xBF" "Credit,account,number,Debit,description,remarks,department,date,voucher\r\n"
        "0.00,Rent,X1,1234.50,\"Rent, June \"\"HQ\"\"\",\"Two lines:\r\nfirst, then second\",Head Office,2026-06-15,k1\r\n"
        "1234.50,702,X1,,Payable,\"Two lines:\r\nfirst, then second\",Head Office,2026-06-15,k1\r\n"
        "\r\n"
        ",1205,X2,99.99,Power,Mumbai power,2,2026-06-14,k2\r\n"
        "99.99,Accrued Expenses,X2,0,Payable,Mumbai power,2,2026-06-14,k2\r\n";
    // Default options: ISO dates, current year only.
    const io::ImportResult r = import(content);
    QVERIFY2(r.ok(), qPrintable(r.errors.join('\n')));
    // Four data rows. The blank line between the vouchers is not counted.
    QCOMPARE(r.rows, 4);
    QCOMPARE(int(r.vouchers.size()), 2);
    // The key comes from the voucher column, not from the export's number column (X1).
    QCOMPARE(r.vouchers[0].key, QString("k1"));
    QCOMPARE(r.vouchers[0].line, 2);
    QCOMPARE(r.vouchers[1].line, 7);  // the first voucher's rows span lines 2 to 5, then a blank line
    // Reads k1 through the number the import gave, at the positions stored() lays out.
    const QStringList k1 = stored(m_t->db, 1, r.vouchers[0].number);
    QCOMPARE(k1[1], QString("2026-06-15"));
    // Head Office, given by name, is stored as department 1.
    QCOMPARE(k1[2], QString("1"));
    // The quoted CRLF inside the remarks is kept as it was, while the CRLF row ends are not.
    QCOMPARE(k1[4], QString("Two lines:\r\nfirst, then second"));
    // Rent is stored as account 1204. The doubled quotes become single quotes, and the credit
    // "0.00" counts as no credit.
    QCOMPARE(k1[9], QString("1|1204|0|1234.50|Rent, June \"HQ\""));
    // Account 702, given by id, is on the credit side (flag 1).
    QCOMPARE(k1[10], QString("2|702|1|1234.50|Payable"));
    QCOMPARE(k1.last(), QString("audits 1"));
    const QStringList k2 = stored(m_t->db, 1, r.vouchers[1].number);
    // Department 2, given by id. In k2's second row, the debit 0 counts as no debit, like the
    // empty credit in its first row.
    QCOMPARE(k2[2], QString("2"));
    QCOMPARE(k2[9], QString("1|1205|0|99.99|Power"));
    QCOMPARE(k2[10], QString("2|702|1|99.99|Payable"));
}

// The vouchers are written several to a statement: a database fault on
// one of them, in a batch written half-way through the file or in the
// last one written before the commit, stops the import with one message
// and leaves nothing written. The fault is a trigger refusing one header.
void TstCsvImport::aWriteFaultWritesNothing_data()
{
    // Each row gives how many vouchers to import, which one is refused (1-based), and the wording
    // expected in the error.
    QTest::addColumn<int>("vouchers");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("in the last batch") << 100 << 70 << "the vouchers could not be written";
    // When the refused voucher sits half-way through 200 vouchers, the message speaks of a voucher
    // held before it being written together.
    QTest::newRow("in a batch half-way") << 200 << 70 << "or one held before it to be written together, could not";
    QTest::newRow("the first voucher") << 3 << 1 << "the vouchers could not be written";
}

void TstCsvImport::aWriteFaultWritesNothing()
{
    QFETCH(int, vouchers);
    QFETCH(int, refused);
    QFETCH(QString, message);
    // One trigger per backend, each refusing a header whose remarks are 'boom' with the same text,
    // so the error can be matched on both.
    if (m_t->postgres) {
        m_t->exec("CREATE FUNCTION refuse_boom() RETURNS trigger AS $$ BEGIN IF NEW.remarks = 'boom' THEN "
                  "RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        m_t->exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON JournalTransHeader FOR EACH ROW "
                  "EXECUTE FUNCTION refuse_boom()");
    } else {
        m_t->exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON JournalTransHeader WHEN NEW.Remarks = 'boom' "
                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    }
    // Drops the trigger even when a check returns early, so later slots on the shared database are
    // not refused.
    const auto dropTrigger = qScopeGuard([&] {
        m_t->exec(m_t->postgres ? "DROP TRIGGER refuse_boom ON JournalTransHeader" : "DROP TRIGGER refuse_boom");
        if (m_t->postgres)
            m_t->exec("DROP FUNCTION refuse_boom()");
    });
    QByteArray content = kHeader;
    // Only voucher number `refused` gets "boom", in both of its rows; every other voucher gets
    // "fine".
    for (int i = 1; i <= vouchers; ++i)
        content += voucherRows("v" + QByteArray::number(i)).replace("Rent for June", i == refused ? "boom" : "fine");
    const Counts before = counts(*m_t);
    const io::ImportResult r = import(content);
    // One error in total, carrying the database's own text.
    QVERIFY2(r.errors.size() == 1, qPrintable(r.errors.join('\n')));
    QVERIFY2(r.errors.first().contains(message) && r.errors.first().contains("refused by the test"),
             qPrintable(r.errors.first()));
    QVERIFY(r.vouchers.empty());
    QCOMPARE(counts(*m_t), before);
    // The session is usable after: a good file goes in.
    QVERIFY(import(kHeader + voucherRows("after")).ok());
    QCOMPARE(counts(*m_t).headers, before.headers + 1);
}

// An export's rate list is the voucher's own: kept as it is, currencies
// missing from it merged in at their current rates, the factor into the
// company's currency drawn from it; a blank one gives today's rates. A
// voucher marked cancelled is skipped and named.
void TstCsvImport::takesAnExportsRatesAndSkipsItsCancelled()
{
    // Four vouchers. A brings a rate list and Posted Yes. B brings a list without currency 2. C is
    // marked cancelled and also has the unknown account Nowhere and unequal sides. D leaves both
    // rates and mark blank.
    const QByteArray content =
        "voucher,date,department,remarks,account,description,debit,credit,number,posted,confirmed,cancelled,rates\n"
        "A,2026-06-15,Dubai Branch,r,Rent,x,5.00,,A,Yes,Yes,No,1:2:-1:19.5:\n"
        "A,2026-06-15,Dubai Branch,r,Accrued Expenses,y,,5.00,A,Yes,Yes,No,1:2:-1:19.5:\n"
        "B,2026-06-15,Dubai Branch,r,Rent,x,5.00,,B,No,No,No,1:-1:\n"
        "B,2026-06-15,Dubai Branch,r,Accrued Expenses,y,,5.00,B,No,No,No,1:-1:\n"
        "C,2026-06-15,Dubai Branch,r,Rent,x,5.00,,C,No,No,Yes,1:2:-1:19.5:\n"
        "C,2026-06-15,Dubai Branch,r,Nowhere,y,,7.00,C,No,No,Yes,1:2:-1:19.5:\n"
        "D,2026-06-15,Dubai Branch,r,Rent,x,5.00,,D,No,No,,\n"
        "D,2026-06-15,Dubai Branch,r,Accrued Expenses,y,,5.00,D,No,No,,\n";
    const Counts before = counts(*m_t);
    const io::ImportResult r = import(content);
    // The import succeeds though C is faulty: a cancelled voucher is skipped without its rows
    // being checked.
    QVERIFY2(r.ok(), qPrintable(r.errors.join('\n')));
    QCOMPARE(int(r.vouchers.size()), 3);
    QCOMPARE(int(r.skipped.size()), 1);
    QCOMPARE(r.skipped[0].key, QString("C"));
    QCOMPARE(r.skipped[0].line, 6);
    // 8 rows in all, minus C's 2 skipped rows, leaves 6.
    QCOMPARE(r.rows - r.skippedRows, 6);
    const Counts after = counts(*m_t);
    QCOMPARE(after.headers - before.headers, 3);
    QCOMPARE(after.lines - before.lines, 6);

    auto header = [&](const QString& number) {
        return sql::run(m_t->db, "SELECT exchangerates, exchangerate, Posted FROM JournalTransHeader "
                                 "WHERE CompanyID = 1 AND JournalNo = ?", {number});
    };
    // The current selling rate of currency 2 in company 1, which the merged and blank lists are
    // expected to carry.
    const double dirham =
        m_t->value("SELECT SellingRate FROM ExchangeRateDetail WHERE CompanyID = 1 AND CurrencyID = 2").toDouble();
    QSqlQuery a = header(r.vouchers[0].number);
    QVERIFY(a.next());
    // A's list is stored exactly as it was given.
    QCOMPARE(a.value(0).toString(), QString("1:2:-1:19.5:"));
    // The factor into the company's currency is 1 / 19.5, taken from A's own list, within 1e-12.
    QVERIFY(qAbs(a.value(1).toDouble() - 1 / 19.5) < 1e-12);
    QCOMPARE(sql::flag(a.value(2)), false);  // an import never posts
    QSqlQuery b = header(r.vouchers[1].number);
    QVERIFY(b.next());
    // B's list keeps its entry and gains currency 2 at the current rate.
    const RateList bRates = parseRateList(b.value(0).toString());
    QCOMPARE(bRates.ids, QStringList({"1", "2"}));
    // rates[1] pairs with ids[1], which is currency 2.
    QCOMPARE(bRates.rates[1].toDouble(), dirham);
    QSqlQuery d = header(r.vouchers[2].number);
    QVERIFY(d.next());
    // Today's rates: every currency of the company, the dirham's as above.
    const RateList dRates = parseRateList(d.value(0).toString());
    // A blank list becomes one entry per currency of the company.
    QCOMPARE(dRates.ids.size(), sql::toInt(m_t->value("SELECT count(*) FROM acurrencymaster WHERE CompanyID = 1")));
    QCOMPARE(listedRate(dRates, 2).toDouble(), dirham);

    // The command names the skipped voucher and counts only what it wrote.
    QTemporaryDir dir;
    const QString path = dir.filePath("export.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    f.close();
    // Runs the command binary in dry-run mode, so the shared database is not changed a second
    // time.
    const Run run = journal({"import", "--db", m_t->spec, "--dry-run", path});
    QCOMPARE(run.code, 0);
    // The skipped voucher is named with its file line, like an error, yet the exit code stays 0.
    QVERIFY2(run.err.contains(path + ":6: voucher \"C\" is cancelled in the file; not imported"), qPrintable(run.err));
    // The summary counts only A, B and D, and reports C separately.
    QVERIFY2(run.err.contains("3 vouchers (6 lines)") && run.err.contains("1 cancelled voucher(s) skipped"),
             qPrintable(run.err));
}

// The import's vouchers are the ones the window's path would save: the
// same file saved voucher by voucher through the save checks and the store
// (each in its own transaction, rates merged as the windows merge them)
// into a twin database gives the same numbers, headers, rates and lines.
// Departments 1 and 2 have their own prefixes, department 4 none (its
// series overlaps every other), department 3 another currency.
void TstCsvImport::savesAsTheWindowSaves()
{
    // Two databases populated the same way: one for the import, one for the window's path.
    TestDb mine, twin;
    demo::populate(mine.db, kToday);
    demo::populate(twin.db, kToday);
    QByteArray content = kHeader;
    // One planned voucher: its department, ISO date and lines, each line a signed amount in cents.
    struct Plan {
        int department;
        QString date;
        QList<QPair<int, qint64>> lines;  // account, signed cents (debit > 0)
    };
    QList<Plan> plans;
    // Twelve vouchers. Departments cycle 1, 2, 4, 1, 3, 4; dates run from June 1 to June 5; cents
    // are 1000 + 137i. For i = 1: department 2 on 2026-06-02, 1204 debit 11.37, 1205 debit 22.74,
    // 702 credit 34.11. The signed cents always sum to zero.
    for (int i = 0; i < 12; ++i) {
        const int dept = QList<int>{1, 2, 4, 1, 3, 4}[i % 6];
        const QString date = QDate(2026, 6, 1 + i % 5).toString(Qt::ISODate);
        const qint64 cents = 1000 + i * 137;
        plans.append({dept, date, {{1204, cents}, {1205, cents * 2}, {702, -cents * 3}}});
        // Writes each line with the account by id, putting the positive cents under debit and the
        // magnitude of negative cents under credit.
        for (const auto& [account, c] : plans.last().lines)
            content += QStringLiteral("v%1,%2,%3,Voucher %1,%4,Line of %4,%5,%6\n")
                           .arg(i)
                           .arg(date)
                           .arg(dept)
                           .arg(account)
                           .arg(c > 0 ? money::format(c) : QString())
                           .arg(c < 0 ? money::format(-c) : QString())
                           .toUtf8();
    }
    // Imports all twelve vouchers on `mine` in one call.
    const io::ImportResult r = io::importVouchers(mine.db, file(content), {});
    QVERIFY2(r.ok(), qPrintable(r.errors.join('\n')));
    QCOMPARE(int(r.vouchers.size()), plans.size());

    // The window's path on the twin, one voucher at a time.
    GIntCompanyID = 1;
    GIntUserID = 1;
    SetRegisterConnection(&twin.db);
    for (int i = 0; i < plans.size(); ++i) {
        const Plan& p = plans[i];
        voucher::Voucher d;
        d.opened = voucher::Opened::New;
        d.companyId = 1;
        d.date = QDate::fromString(p.date, Qt::ISODate);
        d.departmentId = p.department;
        d.remarks = QStringLiteral("Voucher %1").arg(i);
        // The rate list is built as the window builds it: the company's rates, then merges for "Z"
        // 1 and "D" of the department, then "A" of each line's account.
        GStrExchangeRates = CompanyRates();
        GStrExchangeRates = MergeRate(GStrExchangeRates, "Z", 1);
        GStrExchangeRates = MergeRate(GStrExchangeRates, "D", p.department);
        int serial = 0;
        for (const auto& [account, c] : p.lines) {
            voucher::Line l;
            l.serial = ++serial;
            l.accountId = account;
            l.accountHead = sql::text(*sql::scalar(twin.db, "SELECT AccountDesc FROM AACCOUNTMASTER WHERE CompanyID = 1 "
                                                            "AND AccountID = ?", {account}));
            l.description = QStringLiteral("Line of %1").arg(account);
            (c > 0 ? l.debitCents : l.creditCents) = c > 0 ? c : -c;
            d.lines.push_back(l);
            GStrExchangeRates = MergeRate(GStrExchangeRates, "A", account);
        }
        d.exchangeRates = GStrExchangeRates;
        // The save checks must let the voucher through, and their verdict supplies the financial
        // year.
        const voucher::Verdict v = voucher::checkSave(twin.db, d);
        QVERIFY(v.go());
        d.financialId = *v.financialId;
        d.exchangeRate = ConversionFactor(PartyCurrency("D", p.department), PartyCurrency("Z", 1));
        d.depExRates = ConversionFactor(PartyCurrency("D", p.department), PartyCurrency("D", p.department));
        // The save's callback writes the 'N' audit row with the saved id and number, as stored()
        // expects one such row per voucher.
        const store::Saved s = store::save(twin.db, voucher::storeRecord(d), [&](const store::Saved& saved) {
            audit::write(twin.db, {1, 1, p.department, store::kJournalInterface}, int(saved.id), saved.number, "N");
        });
        // The window's number for the i-th voucher matches the import's, in the same order.
        QCOMPARE(s.number, r.vouchers[size_t(i)].number);
        QCOMPARE(stored(mine.db, 1, s.number), stored(twin.db, 1, s.number));
    }
    // Clears the global connection before twin goes out of scope.
    SetRegisterConnection(nullptr);
    // The series go on from the imported numbers in the window too.
    const int year = demo::defaultLogin(mine.db).financialId;
    for (int dept : {1, 2, 3, 4})
        QCOMPARE(numbering::nextNumber(mine.db, 1, year, dept), numbering::nextNumber(twin.db, 1, year, dept));
}

void TstCsvImport::yearsFollowTheWindowsChecks_data()
{
    // An empty message means the voucher is imported into the year of its date.
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("otherYear");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");  // empty: imported into the year of the date
    // The past year is open, but user 1 must still ask for it with --other-year.
    QTest::newRow("open past year, asked") << 1 << false << "2025-06-16"
                                           << "Date entered does not fall in the current financial year (give --other-year";
    QTest::newRow("open past year, --other-year") << 1 << true << "2025-06-16" << "";
    // User 2 gets the window's own refusal for dates outside the current year.
    QTest::newRow("past year without the right") << 2 << false << "2025-06-16"
                                                 << "Date entered should be in current financial year";
    // A closed year is refused even when --other-year is given.
    QTest::newRow("closed year") << 1 << true << "2024-06-16" << "Date entered should not be in closed financial year";
    QTest::newRow("current year, clerk") << 2 << false << "2026-06-16" << "";
}

void TstCsvImport::yearsFollowTheWindowsChecks()
{
    QFETCH(int, user);
    QFETCH(bool, otherYear);
    QFETCH(QString, date);
    QFETCH(QString, message);
    const Counts before = counts(*m_t);
    io::ImportOptions o;
    o.userId = user;
    o.otherYear = otherYear;
    const io::ImportResult r = import(kHeader + voucherRows("Y", date.toUtf8()), o);
    if (!message.isEmpty()) {
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().contains(":2: " + message), qPrintable(r.errors.first()));
        QCOMPARE(counts(*m_t), before);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.errors.join('\n')));
    // The financial year stored on the header must be the one whose start and end dates hold the
    // voucher's date.
    const QVariant year = m_t->value("SELECT FinancialID FROM JournalTransHeader WHERE CompanyID = 1 AND JournalNo = ?",
                                     {r.vouchers.at(0).number});
    const QVariant yearOfDate = m_t->value("SELECT financialid FROM afinancialyear WHERE ? BETWEEN sdate AND edate",
                                           {QDate::fromString(date, Qt::ISODate)});
    QCOMPARE(sql::toInt(year), sql::toInt(yearOfDate));
    // The audit row records the importing user.
    QCOMPARE(sql::toInt(m_t->value("SELECT userid FROM auseraudit WHERE voucherno = ? AND CompanyID = 1",
                                   {r.vouchers.at(0).number})),
             user);
}

void TstCsvImport::dryRunWritesNothing()
{
    // Two vouchers, so the numbers of more than one voucher are compared.
    const QByteArray content = kHeader + voucherRows("a") + voucherRows("b");
    const Counts before = counts(*m_t);
    io::ImportOptions dry;
    dry.dryRun = true;
    const io::ImportResult checked = import(content, dry);
    QVERIFY2(checked.ok(), qPrintable(checked.errors.join('\n')));
    // A dry run checks every voucher and names its numbers, but writes no rows.
    QCOMPARE(counts(*m_t), before);
    // The numbers a dry run names are the ones the import then gives.
    const io::ImportResult real = import(content);
    QVERIFY(real.ok());
    QCOMPARE(int(real.vouchers.size()), 2);
    // The dry run and the real import give the same numbers, as nothing was saved between them.
    for (size_t i = 0; i < 2; ++i)
        QCOMPARE(real.vouchers[i].number, checked.vouchers[i].number);
    QCOMPARE(counts(*m_t).headers, before.headers + 2);
    QCOMPARE(counts(*m_t).audits, before.audits + 2);
}

void TstCsvImport::commandLine()
{
    // Success: the numbers given on standard output, one a line with the
    // file's key; a summary on standard error, no progress (no terminal).
    const QString good = file(kHeader + voucherRows("first") + voucherRows("second"));
    // Gives --company=1 and --user 1, so both forms of option are read.
    const Run ok = journal({"import", "--db", m_t->spec, "--company=1", "--user", "1", good});
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
    const QStringList out = ok.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 2);
    // Each output line is the number, a tab, then the file's key, in file order.
    QVERIFY(out[0].endsWith("\tfirst") && out[1].endsWith("\tsecond"));
    QVERIFY(m_t->value("SELECT 1 FROM JournalTransHeader WHERE CompanyID = 1 AND JournalNo = ?", {out[0].section('\t', 0, 0)})
                .isValid());
    QVERIFY(ok.err.contains("imported 2 vouchers (4 lines)"));
    // No carriage returns in standard error: with no terminal attached, no progress line is
    // redrawn.
    QVERIFY(!ok.err.contains('\r'));

    // Refused: every error as FILE:LINE: message, then the count; exit 1.
    const Counts before = counts(*m_t);
    const QString bad = file(kHeader + "A,31/12/2026,1,r,Rent,x,1.00,\nB,2026-06-15,1,r,Rent,x,-5,\n");
    const Run refused = journal({"import", "--db", m_t->spec, bad});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.isEmpty());
    const QStringList err = refused.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 3);
    QVERIFY(err[0].startsWith(bad + ":2: "));
    QVERIFY(err[1].startsWith(bad + ":3: "));
    // The last line of standard error counts the errors.
    QCOMPARE(err[2], QString("journal: 2 errors; nothing was imported."));
    QCOMPARE(counts(*m_t), before);

    // The date order asked for, and a dry run.
    const Run dmy = journal({"import", "--db", m_t->spec, "--date-format", "DMY", "--dry-run",
                             file(kHeader + voucherRows("d", "15/06/2026"))});
    // With --date-format DMY, the day-first date is accepted.
    QVERIFY2(dmy.code == 0, qPrintable(dmy.err));
    QVERIFY(dmy.err.contains("dry run: 1 vouchers (2 lines)"));
    QCOMPARE(counts(*m_t), before);

    // Wrong arguments: exit 2, nothing opened.
    const Run noFile = journal({"import", "--db", m_t->spec});
    // Exit code 2 for wrong arguments, as opposed to 1 for faults in the file.
    QCOMPARE(noFile.code, 2);
    QVERIFY(noFile.err.contains("import needs the file"));
    // YMD is not one of the accepted date orders.
    const Run badOrder = journal({"import", "--db", m_t->spec, "--date-format", "YMD", good});
    QCOMPARE(badOrder.code, 2);
    QVERIFY(journal({"--help"}).out.contains("journal import --db DB"));
    // A file that cannot be read is a file fault (exit 1), and its message begins with the path.
    const Run missing = journal({"import", "--db", m_t->spec, m_dir.filePath("missing.csv")});
    QCOMPARE(missing.code, 1);
    QVERIFY(missing.err.startsWith(m_dir.filePath("missing.csv") + ": cannot be read"));
}

// The import takes the company's write lock as a save in the window does:
// a save through the store while a large import runs waits for it, and
// the numbers never meet.
void TstCsvImport::importAndWindowSaveAtOnceNumberApart()
{
    // 400 vouchers on one date, so the import runs long enough for saves to be tried alongside it.
    QByteArray content = kHeader;
    for (int i = 0; i < 400; ++i)
        content += voucherRows("c" + QByteArray::number(i), "2026-06-10");
    QProcess p;
    // The import runs in its own process on the same database, started from the binary named by
    // JOURNAL_BIN.
    p.start(qEnvironmentVariable("JOURNAL_BIN"), {"import", "--db", m_t->spec, file(content)});
    QVERIFY(p.waitForStarted());
    // A second connection, so the store's saves compete with the import's process.
    QSqlDatabase other = m_t->openAnother("saver");
    store::Voucher v;
    v.companyId = 1;
    v.financialId = demo::defaultLogin(other).financialId;
    v.departmentId = 1;
    v.date = QDate(2026, 6, 10);
    v.remarks = "saved meanwhile";
    // Two lines, on accounts 1204 and 702.
    v.lines = {{1204, false, 500, "x", 0}, {702, true, 500, "y", 0}};
    QStringList saved;
    // Keeps saving while the process runs, and makes at least three saves even if it ends first.
    // The break stops the loop after 201 saves.
    while (p.state() != QProcess::NotRunning || saved.size() < 3) {
        saved << store::save(other, v).number;
        if (saved.size() > 200)
            break;
    }
    // Waits up to 300,000 ms (five minutes) for the import to finish.
    p.waitForFinished(300000);
    QCOMPARE(p.exitCode(), 0);
    const QStringList imported = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(imported.size(), 400);
    // If the set is as large as both lists together, no number was given twice: neither between a
    // save and the import, nor within either.
    QSet<QString> all(saved.begin(), saved.end());
    for (const QString& line : imported)
        all.insert(line.section('\t', 0, 0));
    QCOMPARE(all.size(), saved.size() + imported.size());
    other.close();
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TstCsvImport)
#include "tst_csvimport.moc"
