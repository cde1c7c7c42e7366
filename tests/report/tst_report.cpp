// The report engine and the two previews that use it: the register's
// Preview of the selected voucher and the entry window's printing of the
// reference document. Previews go to the engine's hook (no window) except
// where the window itself is looked at.
#include "Modal.h"
#include "WindowLogin.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "register/FrmMaster.h"
#include "report/ReportEngine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
// Fixed process date shared by every login and every voucher seeded here, so each test works
// against the same day whatever the clock says.
const QDate kToday(2026, 6, 15);

// Passed by address to each login in init(); as file-scope objects they exist for the whole run.
clsAuditTrail gAudit;
clsFormTheme gTheme;

// Called from init() before every test; the department defaults to 1, the department the seeded
// vouchers belong to.
void login(int department = 1)
{
    testsupport::logInWindows({.department = department, .processDate = kToday, .rights = QStringLiteral("NEDUP")},
                              &gAudit, &gTheme);
}

// The report files of the source tree (the build copies them beside the
// program only when the program is linked).
QString sourceReports()
{
    // QFINDTESTDATA finds the register's report relative to the test source, and its folder is
    // taken as the reports folder, so every other report file is read from the same place.
    return QFileInfo(QFINDTESTDATA("../../reports/rptjournalregister.rpt")).absolutePath();
}

// Collects the previews the engine is asked for.
struct Previews {
    // Installs a hook that appends each preview record to seen, so a click yields data instead of
    // a window. The lambda captures this, so the destructor clearing the hook is what keeps the
    // engine from writing into a destroyed list after the test ends.
    Previews()
    {
        report::setPreviewHook([this](const report::PreviewRecord& r) { seen << r; });
    }
    ~Previews() { report::setPreviewHook({}); }
    // Records in the order the previews were asked for, so seen[0] is the first click.
    QList<report::PreviewRecord> seen;
};

// Voucher 7, JV/7, of department 1 with three lines (two debits, a credit).
void addVoucherWithLines(const TestDb& t)
{
    // The remarks carry <, > and & so the preview tests can tell escaped text from markup.
    testsupport::addVoucher(t, 1, 7, "JV/7", kToday);
    t.exec("UPDATE JournalTransHeader SET Remarks = ? WHERE JournalTransID = 7", {QStringLiteral("Rent <June> & salaries")});
    // Debits 1200.10 + 300.20 = 1500.30 match the single credit of 1500.30, so the voucher
    // balances and both totals equal the credit line.
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks) VALUES "
           "(1, 7, 1, 101, 0, 1200.10, 'June rent'), (1, 7, 2, 102, 0, 300.20, 'Bonus'), "
           "(1, 7, 3, 110, 1, 1500.30, 'Paid from bank')");
}

// A register form bound to a test database and loaded once, plus a lookup of grid rows by voucher
// number.
struct Register {
    explicit Register(const TestDb& t)
    {
        // The connection is assigned before load(), which is given no other connection.
        frm.adocon = t.db;
        frm.load();
    }
    int rowOf(const QString& number) const
    {
        // Row 0 is skipped and column 1 is compared with the voucher number; -1 means no row shows
        // that number.
        for (int r = 1; r < frm.Rows(); ++r)
            if (frm.TextMatrix(r, 1) == number)
                return r;
        return -1;
    }
    FrmMaster frm;
};

// A reports folder holding one file named as the register's report.
struct BrokenReports {
    // With write false nothing is created, so the folder is empty and the report counts as
    // missing. If the file cannot be opened nothing is written either, and the case behaves as a
    // missing file. The engine is pointed at the temporary folder in either case.
    explicit BrokenReports(const QByteArray& content, bool write = true)
    {
        if (write) {
            QFile f(dir.filePath("rptjournalregister.rpt"));
            if (f.open(QIODevice::WriteOnly))
                f.write(content);
        }
        report::setReportsFolder(dir.path());
    }
    // Restores the source reports folder, not whatever folder was set before. This runs before dir
    // is destroyed, so the engine never points at a removed folder.
    ~BrokenReports() { report::setReportsFolder(sourceReports()); }
    QTemporaryDir dir;
};

// A minimal report: the format tag, two integer parameters CompanyID and JournalTransID, one query
// named q, and by default a template that repeats column a for each row of q. Each broken case
// changes only the SQL or the template, so the error comes from that one part.
QByteArray reportJson(const QString& sql, const QString& templ = QStringLiteral("{{#q}}{{a}}{{/q}}"))
{
    QJsonObject o;
    o["format"] = "kv7jr208-report/1";
    o["title"] = "Broken";
    o["parameters"] = QJsonArray{QJsonObject{{"name", "CompanyID"}, {"type", "integer"}},
                                 QJsonObject{{"name", "JournalTransID"}, {"type", "integer"}}};
    o["queries"] = QJsonArray{QJsonObject{{"name", "q"}, {"sql", sql}}};
    o["template"] = templ;
    return QJsonDocument(o).toJson();
}
} // namespace

class TstReport : public QObject {
    Q_OBJECT
private slots:
    // QSettings::setPath applies to every IniFormat user-scope settings object, including those
    // that name their own organisation and application later, so all settings written in the run
    // land in m_settings.
    void initTestCase()
    {
        // Settings of this run only, not the user's.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("kv7jr208-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_report"));
        // Every test starts from the source reports; BrokenReports swaps the folder only for its
        // own lifetime.
        report::setReportsFolder(sourceReports());
    }
    // A fresh login before each test, so one test's session state never carries into the next.
    void init() { login(); }

    void registerPreviewShowsTheSelectedVoucher();
    void nextPreviewReplacesTheLastOne();
    void cancelledVoucherShowsItsReason();
    void logOnValuesComeFromSettings();
    void brokenReportIsReportedThroughTheTrap_data();
    void brokenReportIsReportedThroughTheTrap();
    void readOnlyCheckOfQueries_data();
    void readOnlyCheckOfQueries();
    void templateEscapesSumsAndSections();
    void queriesRunWithBoundValuesOnly();
    void selectionFormulaBecomesParameters_data();
    void selectionFormulaBecomesParameters();
    void reportWritesPdf();
    void previewWindowStaysOpenBesideTheRegister();
    void referenceDocumentPreviews_data();
    void referenceDocumentPreviews();
    void referenceNotChosenIsRefused();
    void everyShippedReportOpens();

private:
    // Temporary folder for the run's ini files; it is removed when the test object is destroyed.
    QTemporaryDir m_settings;
};

void TstReport::registerPreviewShowsTheSelectedVoucher()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // A second voucher is added so the preview can be shown to hold the selected voucher only.
    testsupport::addVoucher(t, 1, 3, "JV/3", kToday);
    addVoucherWithLines(t);
    Register reg(t);
    reg.frm.setRow(reg.rowOf("JV/7"));
    QVERIFY(reg.frm.cmdpreview->isEnabled());
    Previews previews;
    // A real mouse click, so the button's enabled state and click signal are exercised as a user
    // would trigger them.
    QTest::mouseClick(reg.frm.cmdpreview, Qt::LeftButton);
    QCOMPARE(previews.seen.size(), 1);
    const report::PreviewRecord r = previews.seen.first();
    QCOMPARE(QFileInfo(r.reportFile).fileName(), QString("rptjournalregister.rpt"));
    QCOMPARE(QFileInfo(r.reportFile).dir().dirName(), QString("reports"));
    QCOMPARE(r.title, QString("Journal"));
    QCOMPARE(r.parameters.size(), 2);
    QCOMPARE(r.parameters[0].toInt(), 1);
    QCOMPARE(r.parameters[1].toDouble(), 7.0);
    QVERIFY(r.maximized);
    // The register asks for exactly these four tools; page set-up is left out, unlike the entry
    // window's previews.
    QCOMPARE(r.tools, report::ToolPrint | report::ToolExport | report::ToolZoom | report::ToolNavigation);
    // The voucher, not the other one: number, lines with account names,
    // amounts and the exact totals.
    QVERIFY2(r.text.contains("JV/7"), qPrintable(r.text));
    QVERIFY(!r.text.contains("JV/3"));
    for (const char* s : {"Test Co", "Head office", "Rent", "Salaries", "Main bank", "June rent", "1,200.10",
                          "300.20", "1,500.30", "Rent <June> & salaries"})
        QVERIFY2(r.text.contains(QString::fromUtf8(s)), s);
    // Worked total: the credit line is 1500.30, the debit total is 1200.10 + 300.20 = 1500.30, and
    // the credit total is 1500.30, which gives three occurrences.
    QCOMPARE(r.text.count("1,500.30"), 3);  // the credit line and both totals
    // The plain text holds the remarks as typed, while the HTML must hold them escaped as
    // &lt;June&gt;.
    QVERIFY(!r.html.contains("<June>"));    // data are text, never markup
    // Nothing was opened modally, and the wait cursor is gone.
    QVERIFY(!QApplication::overrideCursor());
}

void TstReport::nextPreviewReplacesTheLastOne()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    testsupport::addVoucher(t, 1, 8, "JV/8", kToday);
    Register reg(t);
    Previews previews;
    reg.frm.setRow(reg.rowOf("JV/7"));
    reg.frm.cmdpreview->click();
    QVERIFY(reg.frm.crReport);
    // A weak_ptr does not keep the report alive, so expired() after the second click proves that
    // no shared_ptr to the first report survives anywhere, the recorded previews included.
    std::weak_ptr<report::Report> first = reg.frm.crReport;
    reg.frm.setRow(reg.rowOf("JV/8"));
    reg.frm.cmdpreview->click();
    QCOMPARE(previews.seen.size(), 2);
    QVERIFY(first.expired());
    // Parameter fields are counted from 1, so field 2 is the voucher id.
    QCOMPARE(reg.frm.crReport->parameterValue(2).toDouble(), 8.0);
    QVERIFY(previews.seen[1].text.contains("JV/8"));
    // Voucher 8 was added without lines, which the report states in its own text.
    QVERIFY(previews.seen[1].text.contains("This voucher has no lines."));
    // The connection is writable again after the report's read-only run.
    t.exec("UPDATE JournalTransHeader SET Remarks = 'after' WHERE JournalTransID = 8");
    QCOMPARE(reg.frm.adocon.isOpen(), true);
    // The form's own connection, the one the report ran on, must accept an update.
    QSqlQuery q(reg.frm.adocon);
    QVERIFY(q.exec("UPDATE JournalTransHeader SET Remarks = 'again' WHERE JournalTransID = 8"));
}

void TstReport::cancelledVoucherShowsItsReason()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    testsupport::addVoucher(t, 1, 8, "JV/8", kToday, 1, 1, /*cancelled*/ 1, 0);
    t.exec("UPDATE JournalTransHeader SET CancelledRemarks = 'Entered twice' WHERE JournalTransID = 8");
    // A reason left on a voucher that is not cancelled is no cancellation.
    t.exec("UPDATE JournalTransHeader SET CancelledRemarks = 'stale' WHERE JournalTransID = 7");
    Register reg(t);
    Previews previews;
    // The cancelled voucher is previewed first, so the second preview also shows that the
    // cancellation text of the last report does not carry into the next.
    reg.frm.setRow(reg.rowOf("JV/8"));
    reg.frm.cmdpreview->click();
    reg.frm.setRow(reg.rowOf("JV/7"));
    reg.frm.cmdpreview->click();
    QCOMPARE(previews.seen.size(), 2);
    const QString cancelled = previews.seen[0].text;
    QVERIFY2(cancelled.contains("Cancelled for") && cancelled.contains("Entered twice"), qPrintable(cancelled));
    QVERIFY(!previews.seen[1].text.contains("Cancelled for"));
    QVERIFY(!previews.seen[1].text.contains("stale"));
}

void TstReport::logOnValuesComeFromSettings()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    Register reg(t);
    reg.frm.setRow(reg.rowOf("JV/7"));
    {
        // Inner scope, so this QSettings is destroyed and its change written before the defaults
        // are read.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "kv7jr208", "kv7jr208");
        s.remove("ReportLogOn");
    }
    // With the ReportLogOn group removed, every value falls back to the engine's built-in default.
    const report::LogOn defaults = report::LogOn::fromSettings();
    QCOMPARE(defaults.dll, QString("pdsodbc.dll"));
    QCOMPARE(defaults.server, QString("nfzojwito3"));
    QCOMPARE(defaults.database, QString("adminv2"));
    QCOMPARE(defaults.user, QString("admin"));
    // The default password is only checked for presence; its value is used below to prove it never
    // reaches the preview text.
    QVERIFY(!defaults.password.isEmpty());
    {
        // Only the server and password are overridden; the user must still come from the default,
        // as checked after the click.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "kv7jr208", "kv7jr208");
        s.setValue("ReportLogOn/Server", "reports-host");
        s.setValue("ReportLogOn/Password", "s3cret-value");
    }
    Previews previews;
    // The row of JV/7 was selected before the settings changed, so this click uses the new
    // settings on the same voucher.
    reg.frm.cmdpreview->click();
    QCOMPARE(previews.seen.size(), 1);
    QCOMPARE(previews.seen[0].logOnServer, QString("reports-host"));
    QCOMPARE(previews.seen[0].logOnUser, QString("admin"));
    // The password reaches no text the preview keeps or shows.
    QVERIFY(!previews.seen[0].html.contains("s3cret-value"));
    QVERIFY(!previews.seen[0].text.contains(defaults.password));
    // Removes the group again so later tests see the defaults.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "kv7jr208", "kv7jr208").remove("ReportLogOn");
}

void TstReport::brokenReportIsReportedThroughTheTrap_data()
{
    // Each row gives the file content, whether to write it at all, and a fragment the single error
    // box must contain.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("message");
    // Nothing is written, so the reports folder is empty.
    QTest::newRow("missing") << QByteArray() << false << "was not found";
    QTest::newRow("not json") << QByteArray("{ this is not a report") << true << "damaged";
    // Valid JSON whose format tag differs from the one reportJson writes.
    QTest::newRow("other format") << QByteArray(R"({"format": "something-else"})") << true
                                  << "not a report of this program";
    QTest::newRow("writes") << reportJson("DELETE FROM JournalTransHeader WHERE CompanyID = :CompanyID") << true
                            << "must start with SELECT";
    QTest::newRow("second statement")
        << reportJson("SELECT 1 AS a; DELETE FROM JournalTransHeader") << true << "more than one statement";
    QTest::newRow("data-changing part")
        << reportJson("WITH d AS (DELETE FROM JournalTransHeader RETURNING 1) SELECT 1 AS a FROM d") << true
        << "may only read";
    QTest::newRow("undeclared parameter")
        << reportJson("SELECT JournalNo AS a FROM JournalTransHeader WHERE CompanyID = :Other") << true
        << "does not declare";
    QTest::newRow("unclosed part")
        << reportJson("SELECT JournalNo AS a FROM JournalTransHeader WHERE CompanyID = :CompanyID", "{{#q}}{{a}}")
        << true << "not closed";
    QTest::newRow("unknown column")
        << reportJson("SELECT JournalNo AS a FROM JournalTransHeader WHERE CompanyID = :CompanyID", "{{#q}}{{b}}{{/q}}")
        << true << "has no column";
    QTest::newRow("bad sql")
        << reportJson("SELECT nothing_here AS a FROM JournalTransHeader WHERE CompanyID = :CompanyID") << true
        << "nothing_here";
}

void TstReport::brokenReportIsReportedThroughTheTrap()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    Register reg(t);
    reg.frm.setRow(reg.rowOf("JV/7"));
    // Created after the register has loaded, so only the preview reads the broken folder; its
    // destructor restores the source folder at the end of the test.
    BrokenReports reports(content, write);
    Previews previews;
    {
        // Answers every message box with Ok and records it; exactly one box means the error was
        // reported once and nothing else popped up.
        testsupport::BoxAnswerer answer(QMessageBox::Ok);
        reg.frm.cmdpreview->click();
        QCOMPARE(answer.boxes().size(), 1);
        // The box names the click handler, cmdPreview_click, which is also the procedure name
        // written to afaultlog.
        QVERIFY2(answer.boxes().first().text.contains("cmdPreview_click"), qPrintable(answer.boxes().first().text));
        QVERIFY2(answer.boxes().first().text.contains(message), qPrintable(answer.boxes().first().text));
    }
    // No preview is recorded for any broken file, and the wait cursor is taken down on the error
    // path too.
    QVERIFY(previews.seen.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(t.value("SELECT procedurename FROM afaultlog").toString(), QString("cmdPreview_click"));
    // Nothing was changed by the file, and the register goes on working.
    QCOMPARE(t.value("SELECT COUNT(*) FROM JournalTransHeader").toInt(), 1);
    QVERIFY(reg.frm.cmdpreview->isEnabled());
}

void TstReport::readOnlyCheckOfQueries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("select") << "SELECT a FROM t WHERE b = :B" << true;
    QTest::newRow("with") << "WITH x AS (SELECT 1 AS a) SELECT a FROM x" << true;
    QTest::newRow("trailing semicolon") << "select a from t;" << true;
    QTest::newRow("word inside a literal") << "SELECT 'delete; -- drop' AS a FROM t" << true;
    QTest::newRow("quoted name with a quote") << "SELECT \"odd\"\"name\" FROM t" << true;
    QTest::newRow("update") << "UPDATE t SET a = 1" << false;
    QTest::newRow("select into") << "SELECT a INTO other FROM t" << false;
    QTest::newRow("for update") << "SELECT a FROM t FOR UPDATE" << false;
    QTest::newRow("comment") << "SELECT a FROM t -- WHERE b = :B" << false;
    QTest::newRow("block comment") << "SELECT a /* x */ FROM t" << false;
    QTest::newRow("two statements") << "SELECT a FROM t; SELECT 1" << false;
    QTest::newRow("pragma") << "PRAGMA query_only = 0" << false;
    QTest::newRow("attach") << "SELECT 1; ATTACH 'x' AS y" << false;
    QTest::newRow("sequence") << "SELECT nextval('s')" << false;
    QTest::newRow("unclosed quote") << "SELECT 'a FROM t" << false;
    QTest::newRow("empty") << "   " << false;
}

void TstReport::readOnlyCheckOfQueries()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    bool ok = true;
    try {
        // Returns normally when the query is accepted and throws JournalError otherwise.
        report::checkReadOnlyQuery(sql, "test.rpt");
    } catch (const JournalError& e) {
        ok = false;
        // The description always starts with the report's file name, so an error box can say which
        // report failed.
        QVERIFY(e.description.startsWith("Report test.rpt: "));
    }
    QCOMPARE(ok, accepted);
}

void TstReport::templateEscapesSumsAndSections()
{
    // The head row has markup characters to prove escaping, and a date to prove the date format is
    // applied.
    report::QueryRows head;
    head.columns = {"no", "when"};
    head.rows = {{QVariant("A<1>&"), QVariant(QDate(2026, 6, 15))}};
    report::QueryRows lines;
    lines.columns = {"amount"};
    // Binary fractions that a double sum gets wrong.
    for (const char* a : {"0.10", "0.20", "1000000.10"})
        lines.rows << QVector<QVariant>{QVariant(QString::fromLatin1(a))};
    report::QueryRows none;
    // A query with a column but no rows, for the empty branch and for a column read from no row.
    none.columns = {"x"};
    const QHash<QString, report::QueryRows> data{{"head", head}, {"lines", lines}, {"none", none}};
    // Formats are looked up by query and column; columns without an entry are printed as they
    // come.
    const QHash<QString, QHash<QString, QString>> formats{{"head", {{"when", "date"}}},
                                                         {"lines", {{"amount", "amount"}}}};
    // {{q.col}} reads a column of q's first row, {{#q}}…{{/q}} repeats for each row, {{^q}}…{{/q}}
    // shows only when q has no rows, {{sum:q.col}} and {{count:q}} total and count, and
    // {{param:Name}} prints a parameter. {{none.x}} renders as empty text, which is why the output
    // ends in a bare period.
    const QString out = report::fillTemplate(
        "{{head.no}}|{{head.when}}|{{#lines}}[{{amount}}]{{/lines}}|{{sum:lines.amount}}|{{count:lines}}|"
        "{{#none}}row{{/none}}{{^none}}empty{{/none}}|{{param:Id}}|{{none.x}}.",
        data, formats, {{"Id", QVariant(42)}}, "t.rpt");
    QCOMPARE(out, QString("A&lt;1&gt;&amp;|%1|[0.10][0.20][1,000,000.10]|1,000,000.40|3|empty|42|.")
                      .arg(QLocale().toString(QDate(2026, 6, 15), QLocale::ShortFormat)));
    // Names the data do not have are errors, not empty text.
    for (const char* bad : {"{{nosuch.x}}", "{{head.nosuch}}", "{{x}}", "{{/head}}", "{{param:Nope}}", "{{head.no"}) {
        bool thrown = false;
        try {
            report::fillTemplate(QString::fromLatin1(bad), data, formats, {}, "t.rpt");
        } catch (const JournalError&) {
            thrown = true;
        }
        QVERIFY2(thrown, bad);
    }
}

void TstReport::queriesRunWithBoundValuesOnly()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    report::ReportFile f;
    f.path = "code.rpt";
    // One text parameter, used twice in the query; both uses are bound from the one value passed
    // to render.
    f.parameters = {{"No", "text"}};
    f.queries = {{"q", "SELECT JournalNo AS a FROM JournalTransHeader WHERE JournalNo = :No OR JournalNo = :No", {}}};
    f.templ = "{{count:q}}";
    // The template only counts rows, so the output is the number of matching vouchers.
    QCOMPARE(f.render(t.db, {"JV/7"}), QString("1"));
    // A value is a value, never SQL.
    QCOMPARE(f.render(t.db, {"x' OR '1'='1"}), QString("0"));
    // A missing value is an error, not a query for null.
    QVERIFY_THROWS_EXCEPTION(JournalError, f.render(t.db, {}));
    // A report put together in code is held to the same rule as a file.
    f.queries[0].sql = "DELETE FROM JournalTransDetails";
    QVERIFY_THROWS_EXCEPTION(JournalError, f.render(t.db, {"JV/7"}));
    QCOMPARE(t.value("SELECT COUNT(*) FROM JournalTransDetails").toInt(), 3);
}

void TstReport::selectionFormulaBecomesParameters_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("accepted");
    // The part before the dot is not checked against the view's name, as the rows using v show.
    // Only companyid and invoiceid joined by and (either case) and compared to whole numbers are
    // accepted.
    QTest::newRow("as the window writes it")
        << "{vwServiceinvoicedetails.companyid}= 1 and {vwServiceinvoicedetails.invoiceid} =6" << true;
    QTest::newRow("upper case and") << "{v.companyid} = 1 AND {v.invoiceid} = 6" << true;
    QTest::newRow("unknown field") << "{v.customerid} = 1" << false;
    QTest::newRow("text value") << "{v.companyid} = '1' or 1=1" << false;
    QTest::newRow("or") << "{v.companyid} = 1 or {v.invoiceid} = 6" << false;
    QTest::newRow("fraction for a whole number") << "{v.companyid} = 1 and {v.invoiceid} = 6.5" << false;
}

void TstReport::selectionFormulaBecomesParameters()
{
    QFETCH(QString, formula);
    QFETCH(bool, accepted);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    report::Application app(t.db);
    // The log-on must come before OpenReport, which refuses without it; the values here are
    // placeholders.
    app.LogOnServer("d", "s", "b", "u", "p");
    auto rpt = app.OpenReport(report::reportPath("rptserviceinvoice.rpt"));
    bool ok = true;
    try {
        rpt->setSelectionFormula(formula);
    } catch (const JournalError&) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
    // Accepted formulas fill parameters 1 and 6; a refused one leaves parameter 1 unset, even in
    // the "or" row whose first half is valid on its own, so a refusal sets nothing partially.
    if (accepted) {
        QCOMPARE(rpt->parameterValue(1).toInt(), 1);
        QCOMPARE(rpt->parameterValue(2).toInt(), 6);
    } else {
        QVERIFY(!rpt->parameterValue(1).isValid());
    }
}

void TstReport::reportWritesPdf()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    report::Application app(t.db);
    app.LogOnServer("d", "s", "b", "u", "p");
    auto rpt = app.OpenReport(report::reportPath("rptjournalregister.rpt"));
    rpt->setParameterValue(1, 1);
    // Field 2 is given the voucher id 7 as a floating value, as the register passes it.
    rpt->setParameterValue(2, 7.0);
    QTemporaryDir dir;
    const QString path = dir.filePath("voucher.pdf");
    rpt->exportPdf(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature and exceed 1000 bytes, so an empty or truncated
    // export fails.
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 1000);
    // Parameter fields are counted from 1; a field the report lacks is refused.
    QVERIFY_THROWS_EXCEPTION(JournalError, rpt->setParameterValue(3, 1));
    // A text value is refused for a numeric field even though field 2 exists.
    QVERIFY_THROWS_EXCEPTION(JournalError, rpt->setParameterValue(2, "seven"));
    // Opening needs the log-on first.
    report::Application fresh(t.db);
    QVERIFY_THROWS_EXCEPTION(JournalError, fresh.OpenReport(report::reportPath("rptjournalregister.rpt")));
}

void TstReport::previewWindowStaysOpenBesideTheRegister()
{
    // No Previews object is declared here, so the engine opens its real preview dialog and the
    // test can inspect the window.
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucherWithLines(t);
    Register reg(t);
    reg.frm.resize(900, 600);
    reg.frm.show();
    reg.frm.setRow(reg.rowOf("JV/7"));
    reg.frm.cmdpreview->click();
    QVERIFY(reg.frm.crReport);
    // The dialog is reached through the report the form keeps in crReport.
    QDialog* w = reg.frm.crReport->previewWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QString("Journal"));
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QVERIFY(!QApplication::activeModalWidget());
    // The four tools asked for are there; page set-up is not.
    QVERIFY(w->findChild<QAction*>("actPrint")->isVisible());
    QVERIFY(w->findChild<QAction*>("actExport")->isVisible());
    QVERIFY(w->findChild<QAction*>("actNext")->isVisible());
    QVERIFY(w->findChild<QAction*>("actZoomIn")->isVisible());
    QVERIFY(!w->findChild<QAction*>("actPageSetup")->isVisible());
    QWidget* pages = w->findChild<QWidget*>("previewpages");
    QVERIFY(pages);
    QCoreApplication::processEvents();
    // Screenshots are taken only when JOURNAL_SHOTS is set, so normal runs write no files.
    if (!qEnvironmentVariableIsEmpty("JOURNAL_SHOTS")) {
        QDir().mkpath("/tmp/shots");
        w->resize(1000, 1100);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save("/tmp/shots/preview-register.png"));
    }
    // The next preview closes this window; closing the register takes the
    // last one with it.
    QPointer<QDialog> old = w;
    reg.frm.cmdpreview->click();
    QVERIFY(old.isNull());
    QVERIFY(reg.frm.crReport->previewWindow());
}

void TstReport::referenceDocumentPreviews_data()
{
    // Per document type: the radio button's object name, the reference number to pick, the id
    // expected as the combo's item data, the report file, the exact window title, and texts the
    // preview must show.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    // The journal title keeps a trailing space, and the comparison is exact.
    QTest::newRow("journal") << "optJournal" << "JV-1" << 8 << "rptjournalregister.rpt" << "Journal "
                             << QStringList{"JV-1", "Europe control", "25.00"};
    QTest::newRow("receipt") << "optReceipts" << "RV-1" << 5 << "rpthqreceipt.rpt" << "Receipts"
                             << QStringList{"RV-1", "RECEIPT VOUCHER", "Petty cash", "Europe control", "30.00"};
    // PV-2 has id 1 and lines of 100 and 50, totalling 150; PV-1, id 2, with a line of 70, must
    // not appear on it.
    QTest::newRow("payment") << "optPayments" << "PV-2" << 1 << "rpthqpayment.rpt" << "Payments"
                             << QStringList{"PV-2", "PAYMENT VOUCHER", "Main bank", "100.00", "50.00", "150.00"};
    QTest::newRow("bill") << "optBill" << "B-1" << 7 << "rptBillTrans.rpt" << "Bills"
                          << QStringList{"B-1", "BILL", "Stationers Ltd", "20.00"};
    QTest::newRow("invoice") << "optinvoice" << "SI-1" << 6 << "rptserviceinvoice.rpt" << "Service Invoice"
                             << QStringList{"SI-1", "SERVICE INVOICE", "Acme Clients", "40.00"};
}

void TstReport::referenceDocumentPreviews()
{
    QFETCH(QString, option);
    QFETCH(QString, number);
    QFETCH(int, id);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // Vendor 4 and customer 9 are the parties named by the bill and the invoice below.
    t.exec("INSERT INTO avendormaster VALUES (1, 4, 'Stationers Ltd', 1)");
    t.exec("INSERT INTO acustomermaster VALUES (1, 9, 'Acme Clients', 1)");
    // PV-2 gets the lower id even though its number is the higher one, so the combo must map a
    // number to its own id and not to its position.
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, phbankcashid) "
           "VALUES (1, 1, 'PV-2', ?, 110), (1, 2, 'PV-1', ?, 110)", {kToday, kToday});
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 1, 120, 100), (1, 1, 120, 50), (1, 2, 120, 70)");
    t.exec("INSERT INTO ReceiptVoucherHeader (companyid, ReceiptID, receiptno, receiptDate, BankCashAccountID) "
           "VALUES (1, 5, 'RV-1', ?, 111)", {kToday});
    t.exec("INSERT INTO ReceiptvoucherCreditDetails VALUES (1, 5, 120, 30)");
    t.exec("INSERT INTO AccountsInvoiceHeader (companyid, invoiceID, invoiceno, InvoiceDate, customerid) "
           "VALUES (1, 6, 'SI-1', ?, 9)", {kToday});
    t.exec("INSERT INTO ServiceInvoiceDetails VALUES (1, 6, 120, 40)");
    t.exec("INSERT INTO bills (companyid, billsID, billsno, billDate, vendorid) VALUES (1, 7, 'B-1', ?, 4)", {kToday});
    t.exec("INSERT INTO BillsDebitDetails VALUES (1, 7, 120, 20)");
    testsupport::addVoucher(t, 1, 8, "JV-1", kToday);
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount) VALUES (1, 8, 1, 120, 0, 25)");

    // The entry window is opened with a register form set as the module register and
    // GStrMasterNewEditFlag set to "N" before load().
    FrmMaster reg;
    reg.adocon = t.db;
    SetModuleRegister(&reg);
    GStrMasterNewEditFlag = "N";
    frmJournal frm;
    frm.adocon = t.db;
    frm.load();
    frm.show();
    // The document type is picked through the radio button found by the object name in the data
    // row.
    frm.chooseTypeOption(frm.findChild<QRadioButton*>(option));
    QVERIFY(frm.cmdreport->isEnabled());
    const int index = frm.cborefno->findText(number);
    QVERIFY2(index >= 0, qPrintable(number));
    frm.cborefno->setCurrentIndex(index);
    // The combo's item data, not its index, carries the document id that becomes the report's
    // second parameter.
    QCOMPARE(frm.cborefno->currentData().toInt(), id);

    Previews previews;
    QTest::mouseClick(frm.cmdreport, Qt::LeftButton);
    QCOMPARE(previews.seen.size(), 1);
    const report::PreviewRecord r = previews.seen.first();
    QCOMPARE(QFileInfo(r.reportFile).fileName(), file);
    QCOMPARE(r.title, title);
    QCOMPARE(r.parameters.size(), 2);
    QCOMPARE(r.parameters[0].toInt(), 1);
    QCOMPARE(r.parameters[1].toInt(), id);
    // The invoice goes through the window's report control as a selection formula, the same text
    // the "as the window writes it" row accepts, which the engine turns into the two parameters
    // checked above. The other types set parameters directly, use a fixed 1000×1000 geometry and
    // offer page set-up.
    if (option == "optinvoice") {
        // Through the window's report control: a selection, not parameters.
        QCOMPARE(r.selectionFormula, QString("{vwServiceinvoicedetails.companyid}= 1 and "
                                             "{vwServiceinvoicedetails.invoiceid} =6"));
        QVERIFY(frm.crptreport.report());
        QVERIFY(r.maximized);
    } else {
        QVERIFY(r.selectionFormula.isEmpty());
        QCOMPARE(r.geometry, QRect(0, 0, 1000, 1000));
        QVERIFY(r.tools & report::ToolPageSetup);
        QVERIFY(frm.crReport);
    }
    for (const QString& s : shown)
        QVERIFY2(r.text.contains(s), qPrintable(s + " in\n" + r.text));
    if (!qEnvironmentVariableIsEmpty("JOURNAL_SHOTS")) {
        QTextDocument doc;
        doc.setHtml(r.html);
        doc.setTextWidth(760);
        // The HTML is laid out 760 pixels wide and drawn with a 20-pixel margin on all sides, so
        // the image is 800 wide and 40 taller than the text.
        QImage img(800, int(doc.size().height()) + 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.translate(20, 20);
        doc.drawContents(&p);
        p.end();
        QDir().mkpath("/tmp/shots");
        QVERIFY(img.save("/tmp/shots/preview-" + option + ".png"));
    }
    // The other document of the same kind is not on it.
    if (option == "optPayments")
        QVERIFY(!r.text.contains("PV-1"));
    frm.Tag.clear();  // no close question at the end
}

void TstReport::referenceNotChosenIsRefused()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // The payment has a number but no date.
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno) VALUES (1, 1, 'PV-2')");
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 1, 120, 100)");
    FrmMaster reg;
    reg.adocon = t.db;
    SetModuleRegister(&reg);
    GStrMasterNewEditFlag = "N";
    frmJournal frm;
    frm.adocon = t.db;
    frm.load();
    frm.show();
    frm.chooseTypeOption(frm.optPayments);
    // After choosing the type, no reference is selected yet.
    QCOMPARE(frm.cborefno->currentIndex(), -1);
    Previews previews;
    {
        testsupport::BoxAnswerer answer(QMessageBox::Ok);
        frm.cmdreport->click();
        QCOMPARE(answer.boxes().size(), 1);
        // Refused with an information box and no preview.
        QCOMPARE(answer.boxes().first().text, QString("Select the Reference No "));
        QCOMPARE(answer.boxes().first().icon, QMessageBox::Information);
        QCOMPARE(answer.boxes().first().title, QString("Journal test"));
    }
    QVERIFY(previews.seen.isEmpty());
    // A missing report file of a chosen document is reported under the
    // click's name, and no preview opens.
    frm.cborefno->setCurrentIndex(0);
    {
        // write is false, so the folder is empty and rpthqpayment.rpt is missing; the box names
        // both the click handler and the file.
        BrokenReports empty(QByteArray(), false);
        testsupport::BoxAnswerer answer(QMessageBox::Ok);
        frm.cmdreport->click();
        QCOMPARE(answer.boxes().size(), 1);
        QVERIFY(answer.boxes().first().text.contains("cmdreport_Click"));
        QVERIFY(answer.boxes().first().text.contains("rpthqpayment.rpt"));
    }
    QVERIFY(previews.seen.isEmpty());
    frm.Tag.clear();
}

void TstReport::everyShippedReportOpens()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    report::Application app(t.db);
    app.LogOnServer("d", "s", "b", "u", "p");
    // entryList returns the names sorted, and exactly five report files are expected.
    const QStringList files = QDir(sourceReports()).entryList({"*.rpt"});
    QCOMPARE(files.size(), 5);
    for (const QString& f : files) {
        auto rpt = app.OpenReport(report::reportPath(f));
        QCOMPARE(rpt->parameterCount(), 2);
        rpt->setParameterValue(1, 1);
        // Company 1 has no document 999, so each report must run on this database and state that
        // the document was not found.
        rpt->setParameterValue(2, 999);
        // Runs on this backend and says the document is not there.
        QVERIFY2(rpt->renderDocument()->toPlainText().contains("not found"), qPrintable(f));
    }
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
