// The demo data set and the bulk vouchers: the rules the rest of the module
// relies on when it opens a demo database.
#include "TestDb.h"

#include "core/JournalError.h"
#include "core/Demo.h"
#include "core/Procedures.h"
#include "core/Sql.h"
#include "core/voucher/JournalRules.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {

qint64 count(const TestDb& t, const QString& sql, const QVariantList& binds = {})
{
    return sql::toInt(t.value(sql, binds));
}

// Statements that count rows breaking a rule; each must find none.
const char* const kVoucherRules[][2] = {
    {"lines do not balance to the cent",
     "SELECT COUNT(*) FROM (SELECT CompanyID, JournalTransID FROM JournalTransDetails "
     "GROUP BY CompanyID, JournalTransID "
     "HAVING ABS(SUM(CASE WHEN JournalTransCredit = 1 THEN -Amount ELSE Amount END)) >= 0.005) x"},
    {"amount not positive or with more than two decimals",
     "SELECT COUNT(*) FROM JournalTransDetails WHERE Amount <= 0 OR ABS(Amount * 100 - ROUND(Amount * 100)) > 0.0001"},
    {"line without its header",
     "SELECT COUNT(*) FROM JournalTransDetails d LEFT JOIN JournalTransHeader h "
     "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID WHERE h.JournalTransID IS NULL"},
    {"header without 2 to 10 lines",
     "SELECT COUNT(*) FROM JournalTransHeader h WHERE (SELECT COUNT(*) FROM JournalTransDetails d "
     "WHERE d.CompanyID = h.CompanyID AND d.JournalTransID = h.JournalTransID) NOT BETWEEN 2 AND 10"},
    {"line numbers not 1..n",
     "SELECT COUNT(*) FROM (SELECT CompanyID, JournalTransID FROM JournalTransDetails "
     "GROUP BY CompanyID, JournalTransID "
     "HAVING MIN(JournalTransDetailID) <> 1 OR MAX(JournalTransDetailID) <> COUNT(*)) x"},
    {"line account not in the company's chart",
     "SELECT COUNT(*) FROM JournalTransDetails d LEFT JOIN AACCOUNTMASTER a "
     "ON a.CompanyID = d.CompanyID AND a.AccountID = d.AccountID WHERE a.AccountID IS NULL"},
    {"voucher without a number",
     "SELECT COUNT(*) FROM JournalTransHeader WHERE JournalNo IS NULL OR JournalNo = ''"},
    {"number used twice in a company",
     "SELECT COUNT(*) FROM (SELECT CompanyID, JournalNo FROM JournalTransHeader "
     "GROUP BY CompanyID, JournalNo HAVING COUNT(*) > 1) x"},
    {"date outside the voucher's financial year",
     "SELECT COUNT(*) FROM JournalTransHeader h LEFT JOIN afinancialyear y ON y.financialid = h.FinancialID "
     "WHERE y.financialid IS NULL OR h.JournalTransDate < y.sdate OR h.JournalTransDate > y.edate"},
    {"department not of the company",
     "SELECT COUNT(*) FROM JournalTransHeader h LEFT JOIN adepartmentmaster d "
     "ON d.CompanyID = h.CompanyID AND d.DepartmentID = h.DepartmentID WHERE d.DepartmentID IS NULL"},
    {"posted voucher missing from the posting journal",
     "SELECT COUNT(*) FROM JournalTransHeader h WHERE h.Posted = 1 AND NOT EXISTS ("
     "SELECT 1 FROM moajournalheader m WHERE m.companyid = h.CompanyID AND m.referenceno = h.JournalNo "
     "AND m.Type = 'J' AND m.JournalDate = h.JournalTransDate AND m.Cancel = 0)"},
    {"live posting of a voucher that is not posted",
     "SELECT COUNT(*) FROM moajournalheader m WHERE m.Cancel = 0 AND NOT EXISTS ("
     "SELECT 1 FROM JournalTransHeader h WHERE h.CompanyID = m.companyid AND h.JournalNo = m.referenceno "
     "AND h.Posted = 1)"},
    {"cancelled voucher still posted or confirmed, or without a reason",
     "SELECT COUNT(*) FROM JournalTransHeader WHERE Cancelled = 1 "
     "AND (Posted = 1 OR Confirmed = 1 OR CancelledRemarks IS NULL OR CancelledRemarks = '')"},
    {"expense account credited or income account debited",
     "SELECT COUNT(*) FROM JournalTransDetails d JOIN AACCOUNTMASTER a "
     "ON a.CompanyID = d.CompanyID AND a.AccountID = d.AccountID JOIN agroupmaster g "
     "ON g.companyid = a.CompanyID AND g.groupid = a.groupid "
     "WHERE (g.groupname IN ('Direct Expenses', 'Indirect Expenses') AND d.JournalTransCredit = 1) "
     "OR (g.groupname IN ('Sales Accounts', 'Other Income') AND d.JournalTransCredit = 0)"},
    {"department rate missing",
     "SELECT COUNT(*) FROM JournalTransHeader WHERE exchangerate IS NULL OR exchangerate <= 0 "
     "OR depexrates <> 1 OR exchangerates IS NULL"},
};

// "1:3:-1:74.5:": ids then rates, each followed by ':', equally many.
bool rateListValid(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^((?:\\d+:)+)-((?:\\d+(?:\\.\\d+)?:)+)$"));
    const auto m = re.match(s);
    return m.hasMatch() && m.captured(1).count(QLatin1Char(':')) == m.captured(2).count(QLatin1Char(':'));
}

// Every rule of a voucher; numbers are checked against the prefixes: each
// series (company and prefix) runs 1, 2, 3 ... without gap or repeat.
void checkVouchers(const TestDb& t)
{
    for (const auto& rule : kVoucherRules)
        QVERIFY2(count(t, QString::fromLatin1(rule[1])) == 0, rule[0]);

    std::map<std::tuple<int, int, int>, QString> prefixes;
    {
        QSqlQuery q = sql::run(t.db, QStringLiteral(
            "SELECT CompanyID, FinancialId, COALESCE(departmentid, 0), Prefix FROM aPrefix "
            "WHERE InterfaceID = 5004 AND shopid IS NULL AND godownid IS NULL"));
        while (q.next())
            prefixes[{int(sql::toInt(q.value(0))), int(sql::toInt(q.value(1))), int(sql::toInt(q.value(2)))}] =
                q.value(3).toString();
    }
    std::map<std::pair<int, QString>, std::vector<qint64>> series;
    QSqlQuery q = sql::run(t.db, QStringLiteral(
        "SELECT CompanyID, FinancialID, DepartmentID, JournalNo, exchangerates FROM JournalTransHeader"));
    while (q.next()) {
        const int company = int(sql::toInt(q.value(0)));
        const auto it = prefixes.find({company, int(sql::toInt(q.value(1))), int(sql::toInt(q.value(2)))});
        const QString prefix = it == prefixes.end() ? QString() : it->second;
        const QString no = q.value(3).toString();
        const QString tail = no.mid(prefix.size());
        QVERIFY2(no.startsWith(prefix) && !tail.isEmpty() && !tail.startsWith(QLatin1Char('0'))
                     && tail.toLongLong() > 0 && QString::number(tail.toLongLong()) == tail,
                 qPrintable(no + QStringLiteral(" does not follow prefix '") + prefix + QLatin1Char('\'')));
        series[{company, prefix}].push_back(tail.toLongLong());
        QVERIFY2(rateListValid(q.value(4).toString()), qPrintable(q.value(4).toString()));
    }
    for (auto& [key, tails] : series) {
        std::sort(tails.begin(), tails.end());
        for (size_t i = 0; i < tails.size(); ++i)
            QVERIFY2(tails[i] == qint64(i + 1),
                     qPrintable(QStringLiteral("series '%1' of company %2 is not 1..%3")
                                    .arg(key.second).arg(key.first).arg(tails.size())));
    }
}

QByteArray digest(const TestDb& t)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const auto add = [&](const QString& sql) {
        QSqlQuery q = sql::run(t.db, sql);
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                h.addData(q.value(c).toString().toUtf8() + '|');
    };
    add(QStringLiteral("SELECT CompanyID, JournalTransID, FinancialID, DepartmentID, JournalNo, JournalTransDate, "
                       "Remarks, Posted, Cancelled, Confirmed, parentjournalid, childjournalid, paymentid, receiptid, "
                       "invoiceid, billid, exchangerates FROM JournalTransHeader ORDER BY CompanyID, JournalTransID"));
    add(QStringLiteral("SELECT CompanyID, JournalTransID, JournalTransDetailID, AccountID, JournalTransCredit, "
                       "ROUND(Amount * 100), PayrollLinktransId FROM JournalTransDetails "
                       "ORDER BY CompanyID, JournalTransID, JournalTransDetailID"));
    return h.result().toHex();
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT

private:
    QDate m_today = QDate::currentDate();
    std::unique_ptr<TestDb> m_t;

private slots:
    void initTestCase()
    {
        m_t = std::make_unique<TestDb>();
        demo::populate(m_t->db, m_today);
    }

    void populatedVouchersKeepTheRules()
    {
        checkVouchers(*m_t);
        if (QTest::currentTestFailed())
            return;
        const TestDb& t = *m_t;
        const qint64 company1 = count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = 1");
        QVERIFY2(company1 >= 180 && company1 <= 260, qPrintable(QString::number(company1)));
        QVERIFY(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = 2") > 0);
        // every state the register colours, in department 1's default window
        for (const char* state : {"Posted = 1", "Cancelled = 1", "Confirmed = 1",
                                  "Posted = 0 AND Cancelled = 0 AND Confirmed = 0"})
            QVERIFY2(count(t, QStringLiteral("SELECT COUNT(*) FROM JournalTransHeader h JOIN afinancialyear y "
                                             "ON y.financialid = h.FinancialID WHERE y.curfinancialyear = 1 "
                                             "AND h.CompanyID = 1 AND h.DepartmentID = 1 AND h.JournalTransDate >= ? AND ")
                                  + QLatin1String(state), {m_today.addDays(-30)}) > 0, state);
        // posted but not confirmed: a posted voucher the user may delete
        QVERIFY(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE Posted = 1 AND Confirmed = 0") > 0);
        // a withdrawn posting
        QVERIFY(count(t, "SELECT COUNT(*) FROM JournalTransHeader h JOIN moajournalheader m "
                         "ON m.companyid = h.CompanyID AND m.referenceno = h.JournalNo "
                         "WHERE m.Cancel = 1 AND h.Posted = 0 AND h.Cancelled = 0") > 0);
        // vouchers in foreign-currency departments carry a factor other than 1
        QVERIFY(count(t, "SELECT COUNT(*) FROM JournalTransHeader h JOIN adepartmentmaster d "
                         "ON d.CompanyID = h.CompanyID AND d.DepartmentID = h.DepartmentID "
                         "JOIN acompanymaster c ON c.CompanyID = h.CompanyID "
                         "WHERE d.depcurrencyid <> c.CurrencyID AND ABS(h.exchangerate - 1) > 0.0001") > 0);
    }

    void yearsLieAroundToday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("today") << QDate();
        QTest::newRow("leap day") << QDate(2024, 2, 29);
        QTest::newRow("year end") << QDate(2025, 12, 31);
        QTest::newRow("first of July") << QDate(2026, 7, 1);
        QTest::newRow("first of August") << QDate(2026, 8, 1);
    }

    void yearsLieAroundToday()
    {
        QFETCH(QDate, today);
        std::unique_ptr<TestDb> own;
        const TestDb* t = m_t.get();
        if (today.isValid()) {
            own = std::make_unique<TestDb>();
            demo::populate(own->db, today);
            t = own.get();
            checkVouchers(*t);
            if (QTest::currentTestFailed())
                return;
        } else {
            today = m_today;
        }

        struct Y { int id; QDate s, e; bool current; };
        std::vector<Y> years;
        QSqlQuery q = sql::run(t->db, QStringLiteral(
            "SELECT financialid, sdate, edate, curfinancialyear FROM afinancialyear ORDER BY sdate"));
        while (q.next())
            years.push_back({int(sql::toInt(q.value(0))), sql::date(q.value(1)), sql::date(q.value(2)),
                             sql::flag(q.value(3))});
        QCOMPARE(int(years.size()), 3);
        for (size_t i = 0; i < years.size(); ++i) {
            QCOMPARE(years[i].s.addMonths(12).addDays(-1), years[i].e);   // twelve months
            if (i > 0)
                QCOMPARE(years[i - 1].e.addDays(1), years[i].s);          // no gap, no overlap
            QCOMPARE(years[i].current, i == 2);
        }
        const Y &closedYear = years[0], &openYear = years[1], &cur = years[2];
        QVERIFY(cur.s <= today.addDays(-60) && today <= cur.e);
        QCOMPARE(demo::defaultLogin(t->db).financialId, cur.id);

        // closed: a later year has openings; open: no year after it has any
        QVERIFY(count(*t, "SELECT COUNT(*) FROM aaccountfinyearopening WHERE financialid > ?", {closedYear.id}) > 0);
        QCOMPARE(count(*t, "SELECT COUNT(*) FROM aaccountfinyearopening WHERE financialid > ?", {openYear.id}), 0);
        const QDate freeze = sql::date(t->value("SELECT AccountsFreezeDate FROM MiscSettings"));
        QVERIFY(freeze >= openYear.s && freeze < openYear.e);
        QCOMPARE(sql::date(t->value("SELECT packagedate FROM apackagesettings")), today.addDays(60));
        QCOMPARE(count(*t, "SELECT COUNT(*) FROM JournalTransHeader WHERE JournalTransDate > ?", {today}), 0);

        // the register's default window (30 days) is full for department 1
        QCOMPARE(count(*t, "SELECT NoOfPreviousDays FROM asettings WHERE CompanyID = 1"), 30);
        const qint64 recent = count(*t, "SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = 1 "
                                        "AND DepartmentID = 1 AND FinancialID = ? AND JournalTransDate >= ?",
                                    {cur.id, today.addDays(-30)});
        QVERIFY2(recent >= 30, qPrintable(QString::number(recent)));
        QVERIFY(count(*t, "SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = 1 AND FinancialID = ? "
                          "AND JournalTransDate < ?", {cur.id, today.addDays(-30)}) > 0);
    }

    void masterDataHangsTogether()
    {
        const TestDb& t = *m_t;
        const char* const orphans[][2] = {
            {"control account outside the chart",
             "SELECT COUNT(*) FROM adepcontrolaccounts c LEFT JOIN AACCOUNTMASTER a "
             "ON a.CompanyID = c.companyid AND a.AccountID = c.controlaccid WHERE a.AccountID IS NULL"},
            {"control account between unknown departments",
             "SELECT COUNT(*) FROM adepcontrolaccounts c WHERE c.maindepid = c.otherdepid OR NOT EXISTS "
             "(SELECT 1 FROM adepartmentmaster d WHERE d.CompanyID = c.companyid AND d.DepartmentID = c.otherdepid) "
             "OR NOT EXISTS (SELECT 1 FROM adepartmentmaster d WHERE d.CompanyID = c.companyid "
             "AND d.DepartmentID = c.maindepid)"},
            {"currency (company, department, account, party) without a rate",
             "SELECT COUNT(*) FROM (SELECT CompanyID, CurrencyID FROM acompanymaster "
             "UNION ALL SELECT CompanyID, depcurrencyid FROM adepartmentmaster "
             "UNION ALL SELECT CompanyID, currencyid FROM AACCOUNTMASTER "
             "UNION ALL SELECT CompanyID, currencyid FROM acustomermaster "
             "UNION ALL SELECT CompanyID, currencyid FROM avendormaster) x WHERE NOT EXISTS ("
             "SELECT 1 FROM ExchangeRateDetail r JOIN acurrencymaster m ON m.CompanyID = r.CompanyID "
             "AND m.CurrencyID = r.CurrencyID WHERE r.CompanyID = x.CompanyID AND r.CurrencyID = x.CurrencyID)"},
            {"company's own currency not at rate 1",
             "SELECT COUNT(*) FROM acompanymaster c JOIN ExchangeRateDetail r ON r.CompanyID = c.CompanyID "
             "AND r.CurrencyID = c.CurrencyID WHERE r.SellingRate <> 1"},
            {"account in an unknown group",
             "SELECT COUNT(*) FROM AACCOUNTMASTER a LEFT JOIN agroupmaster g ON g.companyid = a.CompanyID "
             "AND g.groupid = a.groupid WHERE g.groupid IS NULL"},
            {"bank or cash group unknown",
             "SELECT COUNT(*) FROM asettings s WHERE NOT EXISTS (SELECT 1 FROM agroupmaster g WHERE "
             "g.companyid = s.CompanyID AND g.groupid = s.bankgroupID) OR NOT EXISTS (SELECT 1 FROM agroupmaster g "
             "WHERE g.companyid = s.CompanyID AND g.groupid = s.CashGroupID) OR s.bankgroupID = s.CashGroupID"},
            {"prefix of an unknown department or year",
             "SELECT COUNT(*) FROM aPrefix p WHERE NOT EXISTS (SELECT 1 FROM adepartmentmaster d "
             "WHERE d.CompanyID = p.CompanyID AND d.DepartmentID = p.departmentid) "
             "OR NOT EXISTS (SELECT 1 FROM afinancialyear y WHERE y.financialid = p.FinancialId)"},
            {"two prefix rows for one department and year",
             "SELECT COUNT(*) FROM (SELECT 1 FROM aPrefix GROUP BY CompanyID, InterfaceID, FinancialId, departmentid "
             "HAVING COUNT(*) > 1) x"},
            {"payroll account outside the chart",
             "SELECT COUNT(*) FROM papayacclinkdetails d JOIN papayacclinkheader h ON h.TransId = d.TransId "
             "WHERE NOT EXISTS (SELECT 1 FROM AACCOUNTMASTER a WHERE a.CompanyID = h.companyid "
             "AND a.AccountID = d.accountid)"},
        };
        for (const auto& o : orphans)
            QVERIFY2(count(t, QString::fromLatin1(o[1])) == 0, o[0]);

        // what a new user should find
        QCOMPARE(count(t, "SELECT COUNT(*) FROM adepartmentmaster WHERE CompanyID = 1"), 4);
        QVERIFY(count(t, "SELECT COUNT(DISTINCT depcurrencyid) FROM adepartmentmaster") >= 3);
        QCOMPARE(count(t, "SELECT d.depcurrencyid FROM adepartmentmaster d WHERE d.CompanyID = 1 AND d.DepartmentID = 1"),
                 count(t, "SELECT CurrencyID FROM acompanymaster WHERE CompanyID = 1"));
        for (int company : {1, 2}) {
            const qint64 accounts = count(t, "SELECT COUNT(*) FROM AACCOUNTMASTER WHERE CompanyID = ?", {company});
            QVERIFY2(accounts >= 50 && accounts <= 75, qPrintable(QString::number(accounts)));
            QVERIFY(count(t, "SELECT COUNT(*) FROM AACCOUNTMASTER WHERE CompanyID = ? AND active = 0", {company}) > 0);
            QVERIFY(count(t, "SELECT COUNT(*) FROM AACCOUNTMASTER a JOIN acompanymaster c ON c.CompanyID = a.CompanyID "
                             "WHERE a.CompanyID = ? AND a.currencyid <> c.CurrencyID", {company}) > 0);
            for (const char* group : {"bankgroupID", "CashGroupID"})
                QVERIFY(count(t, QStringLiteral("SELECT COUNT(*) FROM AACCOUNTMASTER a JOIN asettings s "
                                                "ON s.CompanyID = a.CompanyID AND s.%1 = a.groupid "
                                                "WHERE a.CompanyID = ?").arg(QLatin1String(group)), {company}) > 0);
        }
        QVERIFY(count(t, "SELECT COUNT(*) FROM adepartmentmaster d WHERE NOT EXISTS (SELECT 1 FROM aPrefix p "
                         "WHERE p.CompanyID = d.CompanyID AND p.departmentid = d.DepartmentID)") > 0);
        QVERIFY(count(t, "SELECT COUNT(*) FROM aPrefix WHERE Prefix LIKE '%/%/'") > 0);

        // users: accountant everything in both companies, clerk new and
        // edit, viewer nothing
        QCOMPARE(count(t, "SELECT COUNT(*) FROM auserrights WHERE UserID = 1 AND InterfaceID = 5004 "
                          "AND FunctionRights = 'NEDUPI'"), 2);
        QCOMPARE(t.value("SELECT FunctionRights FROM auserrights WHERE CompanyID = 1 AND UserID = 2 "
                         "AND InterfaceID = 5004").toString(), QStringLiteral("NE"));
        QCOMPARE(count(t, "SELECT COUNT(*) FROM auserrights WHERE UserID = 3"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM ausers u WHERE NOT EXISTS (SELECT 1 FROM AuserGroupDeptDetails g "
                          "WHERE g.UserGroupID = u.UserGroupID)"), 0);

        // the register's column catalogue
        QStringList catalogue;
        QSqlQuery q = sql::run(t.db, QStringLiteral(
            "SELECT c.columnorder, c.columnheader, c.columnname FROM atablecolumns c JOIN atables t "
            "ON t.tableid = c.tableid WHERE t.tablename = 'JournalTransHeader' ORDER BY c.columnorder"));
        while (q.next())
            catalogue << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QCOMPARE(catalogue, QStringList({"0 ID JournalTransID", "1 JournalNo JournalNo", "2 Date JournalTransDate",
                                         "3 Cancelled cancelled", "4 Posted posted", "5 Confirmed Confirmed"}));

        // budgets, some tighter than ordinary lines
        QVERIFY(count(t, "SELECT COUNT(*) FROM abudget b WHERE b.companyid = 1 AND b.amount < "
                         "(SELECT MAX(d.Amount) FROM JournalTransDetails d WHERE d.CompanyID = 1)") > 0);

        const demo::Login login = demo::defaultLogin(t.db);
        QCOMPARE(login.companyId, 1);
        QCOMPARE(login.userId, 1);
        QCOMPARE(login.departmentId, 1);
        QCOMPARE(login.processDate, QDate::currentDate());
    }

    // The budget question comes up where the demo means it to (travel,
    // stationery, advertising), not on every rent, electricity, telephone or
    // salary line typed into the demo's current year.
    void budgetsAskOnlyForTheTightAccounts_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("account");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("exceeds");
        for (int company : {1, 2}) {
            const QByteArray c = "company " + QByteArray::number(company) + ": ";
            QTest::newRow(c + "salaries") << company << 1201 << qint64(5000000) << 0;
            QTest::newRow(c + "rent") << company << 1204 << qint64(125050) << 0;
            QTest::newRow(c + "electricity") << company << 1205 << qint64(34975) << 0;
            QTest::newRow(c + "telephone") << company << 1206 << qint64(20000) << 0;
            QTest::newRow(c + "travel") << company << 1207 << qint64(100000) << 1;
            QTest::newRow(c + "stationery") << company << 1208 << qint64(100000) << 1;
            QTest::newRow(c + "advertising") << company << 1214 << qint64(100000) << 1;
        }
    }
    void budgetsAskOnlyForTheTightAccounts()
    {
        QFETCH(int, company);
        QFETCH(int, account);
        QFETCH(qint64, cents);
        QFETCH(int, exceeds);
        const int year = demo::defaultLogin(m_t->db).financialId;
        QCOMPARE(procedures::BudgetExceeds(m_t->db, company, account, cents, year), exceeds);
    }

    void documentsAndReferencesLink()
    {
        const TestDb& t = *m_t;
        // each kind of reference offers documents to department 1, with
        // well-formed rate lists
        const char* const views[][2] = {
            {"vwpaymentswithcontrolaccs", "phexchangerates"}, {"vwreceiptswithcontrolaccs", "exchangerates"},
            {"vwinvoiceswithcontrolaccs", "exchangerates"}, {"vwbillswithcontrolaccs", "exchangerates"},
            {"vwjournalswithcontrolaccs", "exchangerates"},
        };
        for (const auto& v : views) {
            QSqlQuery q = sql::run(t.db, QStringLiteral("SELECT %1 FROM %2 WHERE maindepid = 1")
                                             .arg(QLatin1String(v[1]), QLatin1String(v[0])));
            int rows = 0;
            while (q.next()) {
                ++rows;
                QVERIFY2(rateListValid(q.value(0).toString()), qPrintable(q.value(0).toString()));
            }
            QVERIFY2(rows > 0, v[0]);
        }
        QVERIFY(count(t, "SELECT COUNT(*) FROM vwjournalswithcontrolaccs WHERE maindepid <> departmentid") > 0);

        // vouchers raised from each kind, and the links back
        const char* const links[][3] = {
            {"paymentid", "aHQPaymentVoucherHeader", "h.phCompanyID = j.CompanyID AND h.phPaymentID = j.paymentid"},
            {"receiptid", "ReceiptVoucherHeader", "h.companyid = j.CompanyID AND h.ReceiptID = j.receiptid"},
            {"invoiceid", "AccountsInvoiceHeader", "h.companyid = j.CompanyID AND h.invoiceID = j.invoiceid"},
            {"billid", "bills", "h.companyid = j.CompanyID AND h.billsID = j.billid"},
            {"parentjournalid", "JournalTransHeader", "h.CompanyID = j.CompanyID AND h.JournalTransID = j.parentjournalid"},
        };
        for (const auto& l : links) {
            const QString column = QLatin1String(l[0]);
            const QString back = column == QLatin1String("parentjournalid") ? QStringLiteral("childjournalid")
                                                                           : QStringLiteral("refjournalid");
            QVERIFY2(count(t, QStringLiteral("SELECT COUNT(*) FROM JournalTransHeader j WHERE j.Cancelled = 0 "
                                             "AND j.%1 IS NOT NULL").arg(column)) > 0, l[0]);
            // a live voucher's document exists and points back at it
            QVERIFY2(count(t, QStringLiteral("SELECT COUNT(*) FROM JournalTransHeader j WHERE j.%1 IS NOT NULL "
                                             "AND j.Cancelled = 0 AND NOT EXISTS (SELECT 1 FROM %2 h WHERE %3 "
                                             "AND h.%4 = j.JournalTransID)")
                                  .arg(column, QLatin1String(l[1]), QLatin1String(l[2]), back)) == 0, l[0]);
            // no document points at a voucher that does not name it
            QVERIFY2(count(t, QStringLiteral("SELECT COUNT(*) FROM %1 h WHERE h.%2 IS NOT NULL AND NOT EXISTS ("
                                             "SELECT 1 FROM JournalTransHeader j WHERE %3 AND j.JournalTransID = h.%2 "
                                             "AND j.Cancelled = 0)")
                                  .arg(QLatin1String(l[1]), back, QLatin1String(l[2]))) == 0, l[0]);
        }
        // a cancelled voucher released its document, and some documents are
        // still free to be picked
        QVERIFY(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE Cancelled = 1 AND "
                         "COALESCE(paymentid, receiptid, invoiceid, billid) IS NOT NULL") > 0);
        QVERIFY(count(t, "SELECT COUNT(*) FROM aHQPaymentVoucherHeader WHERE refjournalid IS NULL") > 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE "
                          "(CASE WHEN parentjournalid IS NULL THEN 0 ELSE 1 END + CASE WHEN paymentid IS NULL THEN 0 ELSE 1 END"
                          " + CASE WHEN receiptid IS NULL THEN 0 ELSE 1 END + CASE WHEN invoiceid IS NULL THEN 0 ELSE 1 END"
                          " + CASE WHEN billid IS NULL THEN 0 ELSE 1 END) > 1"), 0);

        // payroll: partly, fully and not journalised links; journal lines
        // taken from a link use its accounts, its department, and come
        // from vouchers raised from payments
        QVERIFY(count(t, "SELECT COUNT(*) FROM vwPayrollLinkwithjournal WHERE amount > 0 AND amount < depamount") > 0);
        QVERIFY(count(t, "SELECT COUNT(*) FROM vwPayrollLinkwithjournal WHERE amount = depamount") > 0);
        QVERIFY(count(t, "SELECT COUNT(*) FROM vwPayrollLinkwithjournal WHERE amount = 0") > 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM vwPayrollLinkwithjournal WHERE amount > depamount"), 0);
        // a payment still free to be picked in department 1 that the open
        // amount of one of the department's payroll links balances ("All")
        QVERIFY(count(t, "SELECT COUNT(*) FROM vwpaymentswithcontrolaccs p JOIN aHQPaymentVoucherHeader h "
                         "ON h.phCompanyID = p.phcompanyid AND h.phPaymentID = p.phpaymentid "
                         "WHERE p.phcompanyid = 1 AND p.maindepid = 1 AND h.refjournalid IS NULL "
                         "AND CAST(ROUND(p.pddamount * 100) AS bigint) IN (SELECT SUM(CAST(ROUND((l.depamount - l.amount) "
                         "* 100) AS bigint)) FROM vwPayrollLinkwithjournal l WHERE l.companyid = 1 "
                         "AND l.departmentid = 1 GROUP BY l.transid)") > 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM JournalTransDetails d JOIN JournalTransHeader h "
                          "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
                          "WHERE d.PayrollLinktransId IS NOT NULL AND (h.paymentid IS NULL OR NOT EXISTS ("
                          "SELECT 1 FROM papayacclinkheader p JOIN papayacclinkdetails pd ON pd.TransId = p.TransId "
                          "WHERE p.TransId = d.PayrollLinktransId AND pd.accountid = d.AccountID "
                          "AND p.departmentid = h.DepartmentID AND p.companyid = h.CompanyID))"), 0);

        // documents' rate lists
        for (const char* sql : {"SELECT phexchangerates FROM aHQPaymentVoucherHeader",
                                "SELECT exchangerates FROM ReceiptVoucherHeader",
                                "SELECT exchangerates FROM AccountsInvoiceHeader", "SELECT exchangerates FROM bills"}) {
            QSqlQuery q = sql::run(t.db, QString::fromLatin1(sql));
            while (q.next())
                QVERIFY2(rateListValid(q.value(0).toString()), qPrintable(q.value(0).toString()));
        }
    }

    // Logged into any department of company 1, each type option lists
    // documents: some still free to be taken over, and (for the documents
    // of other modules) one in the department's own currency and one in
    // another, so the import's conversion shows.
    void everyDepartmentFindsEachKindOfReference_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("freeAndCurrency");
        // id -> (still free, currency of the document's amounts)
        const std::pair<const char*, const char*> kinds[] = {
            {"optPayments", "SELECT CASE WHEN h.refjournalid IS NULL THEN 1 ELSE 0 END, a.currencyid "
                            "FROM aHQPaymentVoucherHeader h JOIN AACCOUNTMASTER a ON a.CompanyID = h.phCompanyID "
                            "AND a.AccountID = h.phbankcashid WHERE h.phCompanyID = 1 AND h.phPaymentID = ?"},
            {"optReceipts", "SELECT CASE WHEN h.refjournalid IS NULL THEN 1 ELSE 0 END, a.currencyid "
                            "FROM ReceiptVoucherHeader h JOIN AACCOUNTMASTER a ON a.CompanyID = h.companyid "
                            "AND a.AccountID = h.BankCashAccountID WHERE h.companyid = 1 AND h.ReceiptID = ?"},
            {"optinvoice", "SELECT CASE WHEN h.refjournalid IS NULL THEN 1 ELSE 0 END, c.currencyid "
                           "FROM AccountsInvoiceHeader h JOIN acustomermaster c ON c.CompanyID = h.companyid "
                           "AND c.customerID = h.customerid WHERE h.companyid = 1 AND h.invoiceID = ?"},
            {"optBill", "SELECT CASE WHEN h.refjournalid IS NULL THEN 1 ELSE 0 END, v.currencyid "
                        "FROM bills h JOIN avendormaster v ON v.CompanyID = h.companyid "
                        "AND v.vendorID = h.vendorid WHERE h.companyid = 1 AND h.billsID = ?"},
            {"optJournal", "SELECT CASE WHEN h.childjournalid IS NULL THEN 1 ELSE 0 END, d.depcurrencyid "
                           "FROM JournalTransHeader h JOIN adepartmentmaster d ON d.CompanyID = h.CompanyID "
                           "AND d.DepartmentID = h.DepartmentID WHERE h.CompanyID = 1 AND h.JournalTransID = ?"},
        };
        for (const auto& [option, sql] : kinds)
            for (int department = 1; department <= 4; ++department)
                QTest::newRow(qPrintable(QStringLiteral("%1 department %2").arg(QLatin1String(option)).arg(department)))
                    << QString::fromLatin1(option) << department << QString::fromLatin1(sql);
    }

    void everyDepartmentFindsEachKindOfReference()
    {
        QFETCH(QString, option);
        QFETCH(int, department);
        QFETCH(QString, freeAndCurrency);
        const TestDb& t = *m_t;
        QCOMPARE(count(t, "SELECT COUNT(*) FROM adepartmentmaster WHERE CompanyID = 1"), qint64(4));
        const int ownCurrency = int(count(t, "SELECT depcurrencyid FROM adepartmentmaster "
                                             "WHERE CompanyID = 1 AND DepartmentID = ?", {department}));
        // The list exactly as the entry window fills it for the option.
        const auto list = entry::referenceListFor(option);
        QVERIFY(list);
        QSqlQuery q = sql::run(t.db, QStringLiteral("SELECT DISTINCT %1, %2 FROM %3 WHERE %4")
                                         .arg(list->idColumn, list->numberColumn, list->view, list->condition),
                               {1, department});
        std::vector<qint64> ids;
        while (q.next()) {
            ids.push_back(sql::toInt(q.value(0)));
            QVERIFY(!q.value(1).toString().isEmpty());
        }
        QVERIFY2(!ids.empty(), "nothing to pick");
        int free = 0, own = 0, other = 0;
        for (qint64 id : ids) {
            QSqlQuery d = sql::run(t.db, freeAndCurrency, {id});
            QVERIFY(d.next());
            free += int(sql::toInt(d.value(0)));
            (int(sql::toInt(d.value(1))) == ownCurrency ? own : other) += 1;
        }
        QVERIFY2(free > 0, "every document already taken over");
        if (option == QLatin1String("optJournal")) {
            QVERIFY(count(t, "SELECT COUNT(*) FROM vwjournalswithcontrolaccs WHERE companyid = 1 AND maindepid = ? "
                             "AND departmentid <> ?", {department, department}) > 0);
        } else {
            QVERIFY2(own > 0, "none in the department's currency");
            QVERIFY2(other > 0, "none in another currency");
        }
    }

    void sameDataForTheSameDay()
    {
        TestDb other;
        demo::populate(other.db, m_today);
        QCOMPARE(digest(other), digest(*m_t));
    }

    void failedPopulateLeavesNothing()
    {
        TestDb t;
        // the register catalogue is written last: a clash there must undo
        // everything written before it
        t.exec("INSERT INTO atables (tableid, tablename) VALUES (1, 'taken')");
        QVERIFY_THROWS_EXCEPTION(JournalError, demo::populate(t.db, m_today));
        for (const char* table : {"acompanymaster", "AACCOUNTMASTER", "afinancialyear", "JournalTransHeader",
                                  "JournalTransDetails", "aHQPaymentVoucherHeader"})
            QVERIFY2(count(t, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) == 0, table);
        // and the connection is usable again
        t.exec("DELETE FROM atables");
        demo::populate(t.db, m_today);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM acompanymaster"), 2);
    }

    void bulkVouchersContinueIdsAndSeries()
    {
        TestDb t;
        demo::populate(t.db, m_today);
        const qint64 before1 = count(t, "SELECT MAX(JournalTransID) FROM JournalTransHeader WHERE CompanyID = 1");
        const qint64 before2 = count(t, "SELECT MAX(JournalTransID) FROM JournalTransHeader WHERE CompanyID = 2");

        const QString cacheSize = t.postgres ? QString() : t.value("PRAGMA cache_size").toString();
        std::vector<std::pair<qint64, qint64>> calls;
        demo::addVouchers(t.db, 500, 1, [&](qint64 done, qint64 total) { calls.push_back({done, total}); });
        if (!t.postgres)   // the bulk write's larger page cache is not left behind
            QCOMPARE(t.value("PRAGMA cache_size").toString(), cacheSize);
        QVERIFY(!calls.empty());
        QCOMPARE(calls.back(), std::make_pair(qint64(500), qint64(500)));
        for (size_t i = 1; i < calls.size(); ++i)
            QVERIFY(calls[i].first > calls[i - 1].first);
        // a second call and another company go on from what is there
        demo::addVouchers(t.db, 200, 1, {}, 7);
        demo::addVouchers(t.db, 150, 2, {}, 8);

        checkVouchers(t);
        if (QTest::currentTestFailed())
            return;
        for (const auto& [company, before, added] : {std::tuple{1, before1, 700}, std::tuple{2, before2, 150}}) {
            QCOMPARE(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = ? AND JournalTransID > ?",
                           {company, before}), qint64(added));
            QCOMPARE(count(t, "SELECT MAX(JournalTransID) FROM JournalTransHeader WHERE CompanyID = ?", {company}),
                     before + added);
        }

        // the mix of the added vouchers of company 1
        const auto share = [&](const char* condition) {
            return double(count(t, QStringLiteral("SELECT COUNT(*) FROM JournalTransHeader WHERE CompanyID = 1 "
                                                  "AND JournalTransID > ? AND ") + QLatin1String(condition), {before1}))
                 / 700.0;
        };
        const struct { const char* condition; double lo, hi; } mix[] = {
            {"Posted = 1", 0.06, 0.15}, {"Cancelled = 1", 0.01, 0.06}, {"Confirmed = 1", 0.24, 0.36},
        };
        for (const auto& m : mix) {
            const double s = share(m.condition);
            QVERIFY2(s >= m.lo && s <= m.hi, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(m.condition)).arg(s)));
        }
        // spread over every year and department, 2 to 10 lines, none in the future
        QCOMPARE(count(t, "SELECT COUNT(*) FROM (SELECT DISTINCT FinancialID, DepartmentID FROM JournalTransHeader "
                          "WHERE CompanyID = 1 AND JournalTransID > ?) x", {before1}), 3 * 4);
        for (int lines : {2, 10})
            QVERIFY(count(t, "SELECT COUNT(*) FROM (SELECT JournalTransID FROM JournalTransDetails WHERE CompanyID = 1 "
                             "AND JournalTransID > ? GROUP BY JournalTransID HAVING COUNT(*) = ?) x",
                          {before1, lines}) > 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM JournalTransHeader WHERE JournalTransDate > ?", {QDate::currentDate()}), 0);
    }

    void bulkVouchersNeedMasterData()
    {
        TestDb t;
        QVERIFY_THROWS_EXCEPTION(JournalError, demo::addVouchers(t.db, 10, 1));
        QCOMPARE(count(t, "SELECT COUNT(*) FROM JournalTransHeader"), 0);
    }

    void cleanupTestCase() { m_t.reset(); }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
