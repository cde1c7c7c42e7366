// Vouchers out: the export's columns and exact amounts, CSV quoting, the
// selection, the XLSX workbook, a file that is written whole or not at
// all, and the program's export and reverse commands.
#include "Program.h"
#include "Login.h"
#include "TestDb.h"

#include "core/Money.h"
#include "core/Sql.h"
#include "io/Export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv7jr208;
using testsupport::journal;
using testsupport::Run;
using testsupport::TestDb;

namespace {
// The process date each test logs in with and seeds the company for; the June vouchers fall before
// it and JV/4 after it.
const QDate kToday(2026, 6, 15);

// JV/1 (department 1): a remark with a comma and quotes, a description
// over two lines and one with blanks around it, and a large amount: on
// PostgreSQL the largest a line holds (through a double it would print as
// ...99.98); SQLite keeps a NUMERIC value as a double, exact to 15 digits,
// so there the largest with 15.
// JV/2 (department 2, posted, confirmed, with rates): ten cents each side.
// JV/3: cancelled. JV/4: a month later.
qint64 bigCents(const TestDb& t)
{
    return t.postgres ? 9999999999999999 : 999999999999999;
}

// Each voucher gets two lines of equal amount on opposite sides. That makes eight lines: six in
// the year without the cancelled JV/3, which is the "3 voucher(s), 6 line(s)" the export command
// reports.
void addVouchers(const TestDb& t)
{
    testsupport::addVoucher(t, 1, 1, "JV/1", QDate(2026, 6, 1));
    testsupport::addVoucher(t, 1, 2, "JV/2", QDate(2026, 6, 2), 2, 1, 0, /*posted*/ 1, /*confirmed*/ 1);
    testsupport::addVoucher(t, 1, 3, "JV/3", QDate(2026, 6, 3), 1, 1, /*cancelled*/ 1);
    testsupport::addVoucher(t, 1, 4, "JV/4", QDate(2026, 7, 10));
    // The remark is bound as a parameter, so its comma and double quotes reach the table as they
    // are and only the CSV writer has to quote them.
    t.exec("UPDATE JournalTransHeader SET Remarks = ? WHERE JournalTransID = 1", {QStringLiteral("Rent, \"June\"")});
    // The rates text is stored as plain text and comes back unchanged in the last column of both
    // JV/2 rows.
    t.exec("UPDATE JournalTransHeader SET Remarks = 'Plain', exchangerates = '1:1;2:1.25' WHERE JournalTransID = 2");
    // Amounts bound as the store binds them (exact decimal text).
    struct L {
        int voucher, line, account, credit;
        qint64 cents;
        QString text;
    };
    // credit 0 puts the amount in the debit column and credit 1 puts it in the credit column. JV/4
    // lists its credit line first.
    const L lines[] = {{1, 1, 101, 0, bigCents(t), "multi\nline"}, {1, 2, 110, 1, bigCents(t), " padded "},
                       {2, 1, 102, 0, 10, "Bonus"}, {2, 2, 111, 1, 10, "Cash"},
                       {3, 1, 101, 0, 500, "x"}, {3, 2, 110, 1, 500, "y"},
                       {4, 1, 103, 1, 750, "Late"}, {4, 2, 110, 0, 750, "Bank"}};
    // Line ids restart at 1 for each voucher, as JournalTransDetailID counts lines within its
    // voucher.
    for (const L& l : lines)
        t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
               "JournalTransCredit, Amount, Remarks) VALUES (1,?,?,?,?,?,?)",
               {l.voucher, l.line, l.account, l.credit, money::toBind(l.cents), l.text});
}

// There are thirteen columns, and each row ends in CR LF, as csvRow ends it.
const QByteArray kHeader = "voucher,date,department,remarks,account,description,debit,credit,number,posted,"
                           "confirmed,cancelled,rates\r\n";

// A file that cannot be opened reads as empty, so a missing export fails the comparison instead of
// the call.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Consecutive lines of one voucher are collapsed into one entry, so the list shows the vouchers in
// the order readLines delivers them. A voucher whose lines came back apart would appear twice,
// which is how the ids row proves "each once".
QStringList keys(const QSqlDatabase& db, const io::ExportFilter& f)
{
    QStringList out;
    io::readLines(db, f, [&](const io::ExportLine& l) {
        if (out.isEmpty() || out.back() != l.voucher)
            out << l.voucher;
    });
    return out;
}

// A member of a zip file, through unzip.
QByteArray unzipped(const QString& zip, const QString& member)
{
    // unzip -p writes the member to standard output. If it cannot run or takes over 60 s, the
    // result is empty and the later contains() checks fail.
    QProcess p;
    p.start("unzip", {"-p", zip, member});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}
} // namespace

class TstExport : public QObject {
    Q_OBJECT
private slots:
    // A failure here stops the whole test before any test function runs.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("JOURNAL_BIN")), "JOURNAL_BIN not set"); }
    // This runs before every test function and every data row, so each starts from the same login.
    void init() { testsupport::logIn({.processDate = kToday}); }

    void csvHoldsTheColumnsAndExactAmounts();
    void csvQuotesOnlyWhatNeedsIt_data();
    void csvQuotesOnlyWhatNeedsIt();
    void selection_data();
    void selection();
    void xlsxIsAWorkbookWithDatesNumbersAndAFrozenHeader();
    void failedExportLeavesNothingBehind();
    void exportCommand();
    void reverseCommand();
};

// With to = June 30 and cancelled left unset, JV/4 (July 10) and JV/3 (cancelled) drop out,
// leaving 2 vouchers and 4 lines. A debit line leaves the credit field empty and the reverse holds
// too, and 10 cents prints as 0.10.
void TstExport::csvHoldsTheColumnsAndExactAmounts()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    io::ExportFilter f;
    f.companyId = 1;
    f.financialId = 1;
    f.to = QDate(2026, 6, 30);
    const io::ExportResult r = io::exportToFile(t.db, f, path, io::Format::Csv);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.vouchers, 2);
    QCOMPARE(r.lines, 4);
    // The SQLite figure is one digit shorter because bigCents is.
    const QByteArray big = t.postgres ? "99999999999999.99" : "9999999999999.99";
    const QByteArray expected =
        kHeader
        + "JV/1,2026-06-01,Head office,\"Rent, \"\"June\"\"\",Rent,\"multi\nline\"," + big + ",,JV/1,No,No,No,\r\n"
        + "JV/1,2026-06-01,Head office,\"Rent, \"\"June\"\"\",Main bank,\" padded \",," + big + ",JV/1,No,No,No,\r\n"
        + "JV/2,2026-06-02,Europe,Plain,Salaries,Bonus,0.10,,JV/2,Yes,Yes,No,1:1;2:1.25\r\n"
          "JV/2,2026-06-02,Europe,Plain,Petty cash,Cash,,0.10,JV/2,Yes,Yes,No,1:1;2:1.25\r\n";
    // The bytes are compared whole: column order, quoting, CR LF row ends and the embedded LF in
    // "multi\nline" all count.
    QCOMPARE(readAll(path), expected);
    // The folder holds the file only (the temporary one is gone).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});
}

// A field is quoted only if it has a comma, a quote, a line break or a blank at either end; an
// empty field stays empty between its commas.
void TstExport::csvQuotesOnlyWhatNeedsIt_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("plain") << QStringList{"a", "b c", ""} << QByteArray("a,b c,\r\n");
    QTest::newRow("comma") << QStringList{"a,b"} << QByteArray("\"a,b\"\r\n");
    QTest::newRow("quotes doubled") << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("line breaks") << QStringList{"a\r\nb", "c\nd"} << QByteArray("\"a\r\nb\",\"c\nd\"\r\n");
    QTest::newRow("blanks at the ends") << QStringList{" a", "b "} << QByteArray("\" a\",\"b \"\r\n");
    // é is written as C3 A9 and € as E2 82 AC. The literal is split before "5" because \xac5 would
    // otherwise read as one hex escape.
    QTest::newRow("utf-8") << QStringList{QStringLiteral("Café €5")} << QByteArray("Caf\xc3\xa9 \xe2\x82\xac" "5\r\n");
}

void TstExport::csvQuotesOnlyWhatNeedsIt()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, row);
    QCOMPARE(io::csvRow(fields), row);
}

void TstExport::selection_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("expected");
    // No to date is set, so JV/4 in July is included; JV/3 is left out until cancelled is set.
    QTest::newRow("the year, not cancelled") << "year" << QStringList{"JV/1", "JV/2", "JV/4"};
    QTest::newRow("with cancelled") << "cancelled" << QStringList{"JV/1", "JV/2", "JV/3", "JV/4"};
    // Cancelled is set for this row too, so the June 2–3 range yields both JV/2 and the cancelled
    // JV/3.
    QTest::newRow("dates") << "dates" << QStringList{"JV/2", "JV/3"};
    QTest::newRow("department") << "department" << QStringList{"JV/2"};
    // The ids come back in the order given: the second 4 is dropped, the unknown 99 is skipped,
    // and cancelled JV/3 is kept although cancelled is unset.
    QTest::newRow("register rows in their order") << "ids" << QStringList{"JV/4", "JV/3", "JV/1"};
    QTest::newRow("another company") << "company" << QStringList{};
}

void TstExport::selection()
{
    QFETCH(QString, what);
    QFETCH(QStringList, expected);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    io::ExportFilter f;
    // Company 2 has no vouchers, so its list is empty.
    f.companyId = what == "company" ? 2 : 1;
    f.financialId = 1;
    if (what == "cancelled" || what == "dates")
        f.cancelled = true;
    if (what == "dates") {
        f.from = QDate(2026, 6, 2);
        f.to = QDate(2026, 6, 3);
    }
    if (what == "department")
        f.departmentId = 2;
    if (what == "ids")  // each once, cancelled included, unknown ids skipped
        f.voucherIds = std::vector<qint64>{4, 3, 4, 99, 1};
    QCOMPARE(keys(t.db, f), expected);
}

// Only voucher 2 is selected, by id with no financialId, giving two rows under the header.
void TstExport::xlsxIsAWorkbookWithDatesNumbersAndAFrozenHeader()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    io::ExportFilter f;
    f.companyId = 1;
    f.voucherIds = std::vector<qint64>{2};
    // The format follows the extension regardless of case; anything other than .xlsx, .xls
    // included, gives CSV.
    QCOMPARE(io::formatFor(path), io::Format::Xlsx);
    QCOMPARE(io::formatFor("OUT.XLSX"), io::Format::Xlsx);
    QCOMPARE(io::formatFor("out.xls"), io::Format::Csv);
    const io::ExportResult r = io::exportToFile(t.db, f, path, io::formatFor(path));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.lines, 2);

    QProcess test;
    test.start("unzip", {"-tq", path});
    QVERIFY(test.waitForFinished(60000));
    QCOMPARE(test.exitCode(), 0);
    const QString sheet = QString::fromUtf8(unzipped(path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(unzipped(path, "xl/styles.xml"));
    QVERIFY2(sheet.contains("<t>voucher</t>") && sheet.contains("<t>rates</t>"), qPrintable(sheet.left(2000)));
    QVERIFY(sheet.contains("<t>Salaries</t>"));
    // Frozen below the header, columns sized.
    QVERIFY(sheet.contains(QRegularExpression("<pane [^>]*ySplit=\"1\"[^>]*state=\"frozen\"")));
    QVERIFY(sheet.contains("<cols>"));
    // B2 is the date as a day number (2026-06-02), G2 the debit 0.10.
    const int serial = int(QDate(1899, 12, 30).daysTo(QDate(2026, 6, 2)));
    QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>%1</v>").arg(serial))),
             qPrintable(sheet));
    // The amount is stored as the number 0.1. The two decimals come from the 0.00 format checked
    // in styles.xml. G is the debit column and H the credit column, and the credit line is row 3.
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"G2\" s=\"\\d+\"><v>0.1</v>")));
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"H3\" s=\"\\d+\"><v>0.1</v>")));
    QVERIFY(styles.contains("formatCode=\"0.00\""));
    QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd\""));
    QVERIFY(styles.contains("<b/>"));
}

// Both formats must refuse in the same ways and leave the folder as it was.
void TstExport::failedExportLeavesNothingBehind()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    QTemporaryDir dir;
    io::ExportFilter f;
    f.companyId = 1;
    f.financialId = 1;
    for (io::Format format : {io::Format::Csv, io::Format::Xlsx}) {
        // A folder that does not exist: one line naming it, nothing made.
        const QString missing = dir.filePath("no/such/folder/out.csv");
        io::ExportResult r = io::exportToFile(t.db, f, missing, format);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(dir.filePath("no/such/folder")) && r.error.contains("does not exist"),
                 qPrintable(r.error));
        QVERIFY(!r.error.contains('\n'));
        // The export creates no parent folders, so not even the first level exists.
        QVERIFY(!QFile::exists(dir.filePath("no")));

        // A database error half-way: the file there before stays as it was.
        const QString kept = dir.filePath("kept.out");
        {
            QFile k(kept);
            QVERIFY(k.open(QIODevice::WriteOnly));
            k.write("old content");
        }
        TestDb empty(false);
        r = io::exportToFile(empty.db, f, kept, format);
        QVERIFY(!r.ok());
        QCOMPARE(readAll(kept), QByteArray("old content"));
        // No temporary file remains from either failed attempt, only the file that was there
        // before.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.out"});
        // A folder in the file's place.
        r = io::exportToFile(t.db, f, dir.path(), format);
        QVERIFY(r.error.contains("it is a folder"));
    }
}

// Without --out the command writes CSV to standard output. Without a filter it exports the year
// without cancelled vouchers: 3 vouchers and 6 lines.
void TstExport::exportCommand()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    QTemporaryDir dir;
    const QString out = dir.filePath("year.csv");
    Run r = journal({"export", "--db", t.spec, "--out", out});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains("exported 3 voucher(s), 6 line(s)"), qPrintable(r.err));
    QVERIFY(readAll(out).startsWith(kHeader + "JV/1,"));

    // To standard output; the department by name.
    r = journal({"export", "--db", t.spec, "--department", "Europe"});
    QCOMPARE(r.code, 0);
    // The header plus JV/2's two rows gives three CR LF.
    QCOMPARE(r.out.count("\r\n"), 3);
    QVERIFY(r.out.contains("\r\nJV/2,2026-06-02,Europe,Plain,Salaries,Bonus,0.10,"));

    r = journal({"export", "--db", t.spec, "--out", dir.filePath("year.xlsx")});
    QCOMPARE(r.code, 0);
    // An XLSX file is a zip, which starts with the bytes PK.
    QVERIFY(readAll(dir.filePath("year.xlsx")).startsWith("PK"));

    // Refusals: one clear line each, nothing written.
    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    // These cases exit with 2 for a usage error and 1 for a failure on the data. A wrong --out
    // folder, department or company gives 1; a wrong format, date or missing option gives 2.
    const QList<Case> cases{
        {{"export", "--db", t.spec, "--out", dir.filePath("missing/x.csv")}, 1, "does not exist"},
        {{"export", "--db", t.spec, "--format", "xlsx"}, 2, "needs --out FILE"},
        {{"export", "--db", t.spec, "--format", "pdf"}, 2, "csv or xlsx"},
        {{"export", "--db", t.spec, "--department", "Nowhere"}, 1, "no department \"Nowhere\""},
        {{"export", "--db", t.spec, "--from", "1/6/2026"}, 2, "YYYY-MM-DD"},
        {{"export", "--db", t.spec, "--company", "9"}, 1, "no company 9"},
        {{"export", "--out", out}, 2, "needs --db"},
    };
    for (const Case& c : cases) {
        r = journal(c.args);
        QCOMPARE(r.code, c.code);
        QVERIFY2(r.err.contains(c.message), qPrintable(r.err));
        // After trimming, an error may hold at most one line break.
        QVERIFY2(r.err.trimmed().count('\n') <= 1, qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    QVERIFY(!QFile::exists(dir.filePath("missing")));
}

// The printed message gives the new voucher's number, which is looked up to check its reversal
// link to voucher 2 and its audit row with action N.
void TstExport::reverseCommand()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVouchers(t);
    Run r = journal({"reverse", "--db", t.spec, "--voucher", "JV/2", "--date", "2026-06-15"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QRegularExpressionMatch m = QRegularExpression("^Voucher JV/2 reversed by voucher (\\S+)\\.\n$").match(r.out);
    QVERIFY2(m.hasMatch(), qPrintable(r.out));
    const QVariant id = t.value("SELECT JournalTransID FROM JournalTransHeader WHERE JournalNo = ?", {m.captured(1)});
    QCOMPARE(sql::toInt(t.value("SELECT originalid FROM journalreversal WHERE reversalid = ?", {id})), 2);
    QCOMPARE(sql::text(t.value("SELECT action FROM auseraudit WHERE voucherid = ?", {id})), QString("N"));
    // The count is taken after the successful reverse, so the refused cases below must not add any
    // voucher.
    const qint64 vouchers = sql::toInt(t.value("SELECT count(*) FROM JournalTransHeader"));

    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    // Reversing JV/2 again is refused and names the voucher that already reversed it.
    const QList<Case> cases{
        {{"--voucher", "JV/2", "--date", "2026-06-15"}, 1, "already been reversed by voucher " + m.captured(1)},
        {{"--voucher", "JV/3", "--date", "2026-06-15"}, 1, "JV/3 is cancelled"},
        {{"--voucher", "JV/1", "--date", "2026-06-15", "--user", "2"}, 1, "no right to create a journal entry"},
        {{"--voucher", "JV/1", "--date", "2024-06-15"}, 1, "should be in any of the financial year"},
        {{"--voucher", "JV/9", "--date", "2026-06-15"}, 1, "There is no voucher JV/9 in company 1."},
        {{"--voucher", "JV/1"}, 2, "reverse needs --date"},
        {{"--voucher", "JV/1", "--date", "15.06.2026"}, 2, "YYYY-MM-DD"},
    };
    for (const Case& c : cases) {
        // Each case gets the command and the database put in front of its own arguments.
        r = journal(QStringList{"reverse", "--db", t.spec} + c.args);
        QCOMPARE(r.code, c.code);
        QVERIFY2(r.err.contains(c.message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    QCOMPARE(sql::toInt(t.value("SELECT count(*) FROM JournalTransHeader")), vouchers);
}

// The test runs without a GUI application, since it opens no windows.
QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"
