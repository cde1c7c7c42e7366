// Exchange-rate lists and the currency routines; the data layer's rate,
// conversion and budget procedures. One company database serves all cases.
#include "Login.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "core/Currency.h"
#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Procedures.h"
#include "register/FrmMaster.h"

#include <QtTest>
#include <memory>
#include <optional>

using namespace kv7jr208;
using testsupport::TestDb;

// Qt test object: QTest runs initTestCase once, init before every test slot and cleanupTestCase at
// the end, and it feeds each slot the rows of its matching _data function. All slots share one
// seeded database.
class TstCurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rateListRoundTrip_data();
    void rateListRoundTrip();
    void malformedRateListIsRefused_data();
    void malformedRateListIsRefused();
    void conversionFactor_data();
    void conversionFactor();

    void partyCurrency_data();
    void partyCurrency();
    void companyRates();
    void mergeRate_data();
    void mergeRate();
    void unknownKindIsRefused();

    void convertEquiAmount_data();
    void convertEquiAmount();
    void convertEquiAmountRefusesBadInput();
    void budgetExceeds_data();
    void budgetExceeds();

private:
    // One database built in initTestCase and kept for every test, so no test slot may leave rows
    // behind that a later slot's expected values would count.
    std::unique_ptr<TestDb> m_db;
    // Register that carries the test connection. The module-level routines such as PartyCurrency,
    // CompanyRates and MergeRate take no database argument; this register is what is handed to
    // them.
    std::unique_ptr<FrmMaster> m_register;
};

namespace {
// The single date given to the seed and to every voucher.
const QDate kDay(2026, 3, 10);

// Inserts one voucher line. credit is 1 for a credit line and 0 for a debit; the amount goes in as
// decimal text, so sums like 0.10 less 0.20 are built from exact strings rather than doubles.
void addLine(const TestDb& t, int company, int voucher, int line, int account, int credit, const char* amount)
{
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount) VALUES (?,?,?,?,?,?)",
           {company, voucher, line, account, credit, QString::fromLatin1(amount)});
}
} // namespace

// The rows added here are what the expected values in every data function are worked out from, so
// changing one amount changes several tests.
void TstCurrency::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    const TestDb& t = *m_db;
    // The expected values below assume this seed gives company 1 currency 1, department 2 and
    // account 120 currency 2, and the rate list 1:2:3:-1:1.25:0.012:.
    testsupport::seedCompany(t, kDay);
    // Parties beyond the seed: vendor 7 (currency 3), customer 8 (currency
    // 2), vendor 9 whose currency 4 has no rate; company 2 owns account 130.
    t.exec("INSERT INTO avendormaster VALUES (1, 7, 'Rupee supplier', 3), (1, 9, 'No-rate supplier', 4)");
    t.exec("INSERT INTO acustomermaster VALUES (1, 8, 'Euro customer', 2)");
    // Company 2's own rate row gives its currency 3 the rate 1, against company 1's 0.012, so
    // mergeRate can tell whose rates a company lookup reads.
    t.exec("INSERT INTO acompanymaster (CompanyID, CompanyName, CurrencyID) VALUES (2, 'Other Co', 3)");
    t.exec("INSERT INTO ExchangeRateDetail VALUES (2, 3, 1)");
    // Account 130 belongs only to company 2, so every company-1 lookup of it must come back empty.
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
           "VALUES (2, 130, 'Other company account', 1, 1, 3)");
    // Company 3: rates stored out of id order, one with a trailing zero.
    t.exec("INSERT INTO ExchangeRateDetail VALUES (3, 10, 74.5), (3, 4, 2.50)");

    // Budgets: year 1 account 101 1000.00, account 103 0.30; year 2
    // account 101 6000.00, account 103 0.05; account 102 has none.
    t.exec("INSERT INTO abudget VALUES (1, 1, 101, 1000.00), (1, 1, 103, 0.30), (1, 2, 101, 6000.00), "
           "(1, 2, 103, 0.05)");
    // Judging by the budget totals, the last argument of addVoucher is the budget year: JV3 is the
    // only year-2 voucher.
    testsupport::addVoucher(t, 1, 1, "JV1", kDay, 1, 1);
    addLine(t, 1, 1, 1, 101, 0, "300.00");
    addLine(t, 1, 1, 2, 101, 1, "200.00");   // a credit gives back
    addLine(t, 1, 1, 3, 102, 0, "400.00");
    addLine(t, 1, 1, 4, 103, 0, "0.10");
    addLine(t, 1, 1, 5, 103, 1, "0.20");
    testsupport::addVoucher(t, 1, 4, "JV4", kDay, 1, 1);
    addLine(t, 1, 4, 1, 101, 0, "250.00");
    // Cancelled, so its 5000.00 must not count toward year 1's use of account 101.
    testsupport::addVoucher(t, 1, 2, "JV2", kDay, 1, 1, /*cancelled*/ 1);
    addLine(t, 1, 2, 1, 101, 0, "5000.00");
    testsupport::addVoucher(t, 1, 3, "JV3", kDay, 1, 2);
    addLine(t, 1, 3, 1, 101, 0, "5000.00");
    addLine(t, 1, 3, 2, 103, 0, "1.00");
    // Same voucher number and account as in company 1, but in company 2; budget checks for company
    // 1 must ignore it.
    testsupport::addVoucher(t, 2, 1, "JV1", kDay, 1, 1);
    addLine(t, 2, 1, 1, 101, 0, "5000.00");

    // The register is given the connection after the data is seeded.
    m_register = std::make_unique<FrmMaster>();
    m_register->adocon = t.db;
    SetModuleRegister(m_register.get());
}

// A fresh login before each slot matters: companyRates switches GIntCompanyID to 3, and mergeRate
// after it expects company 1's rates again.
void TstCurrency::init()
{
    testsupport::logIn({});
}

void TstCurrency::cleanupTestCase()
{
    // The register goes first because it holds a copy of the connection that m_db owns.
    m_register.reset();
    m_db.reset();
}

// ------------------------------------------------------------ list format

void TstCurrency::rateListRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QString>("rebuilt");
    // The list format is the ids, then a single "-", then the rates, each element closed by a
    // colon. Here the ids are {1,3} and the rates {1,74.5}; rates stay text.
    QTest::newRow("two currencies") << "1:3:-1:74.5:" << QStringList{"1", "3"} << QStringList{"1", "74.5"}
                                    << "1:3:-1:74.5:";
    QTest::newRow("one currency") << "5:-1.25:" << QStringList{"5"} << QStringList{"1.25"} << "5:-1.25:";
    QTest::newRow("blank") << "   " << QStringList{} << QStringList{} << "";
    QTest::newRow("dash only") << "-" << QStringList{} << QStringList{} << "";
    QTest::newRow("blanks around elements") << " 1 : 2 :- 1 :1.25 : " << QStringList{"1", "2"}
                                            << QStringList{"1", "1.25"} << "1:2:-1:1.25:";
    QTest::newRow("no closing colons") << "1:2-1:1.25" << QStringList{"1", "2"} << QStringList{"1", "1.25"}
                                       << "1:2:-1:1.25:";
    QTest::newRow("duplicate kept") << "1:1:-2:4:" << QStringList{"1", "1"} << QStringList{"2", "4"}
                                    << "1:1:-2:4:";
}

// Parsing and then building must give the canonical form, and parsing that form again must give an
// equal RateList. Blank or dash-only text parses to empty arrays and builds to the empty string.
void TstCurrency::rateListRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, rates);
    QFETCH(QString, rebuilt);
    const RateList list = parseRateList(text);
    QCOMPARE(list.ids, ids);
    QCOMPARE(list.rates, rates);
    QCOMPARE(buildRateList(list), rebuilt);
    QCOMPARE(parseRateList(rebuilt), list);
}

// Every row must throw JournalError with TypeMismatch; fault is only a substring that the
// description must contain.
void TstCurrency::malformedRateListIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::newRow("no dash") << "1:2:1:1.25:" << "has no \"-\"";
    QTest::newRow("two dashes") << "1:-2:-1:" << "more than one \"-\"";
    QTest::newRow("letter id") << "x:-1:" << "\"x\" in the exchange-rate list";
    QTest::newRow("fractional id") << "1.5:-1:" << "is not a whole number";
    // An empty element between ids is refused, while the empty tail left after the final colon is
    // accepted.
    QTest::newRow("empty id between") << "1::2:-1:1:1:" << "\"\" in the exchange-rate list";
    QTest::newRow("letter rate") << "1:-abc:" << "The rate \"abc\"";
    QTest::newRow("infinite rate") << "1:-inf:" << "The rate \"inf\"";
    QTest::newRow("more ids than rates") << "1:2:-1:" << "has 2 currencies but 1 rates";
    QTest::newRow("more rates than ids") << "1:-1:2:" << "has 1 currencies but 2 rates";
}

// QFAIL sits inside the try, so a parse that returns normally fails the test rather than falling
// through to the catch.
void TstCurrency::malformedRateListIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    try {
        parseRateList(text);
        QFAIL("a malformed list was accepted");
    } catch (const JournalError& e) {
        QCOMPARE(e.number, err::TypeMismatch);
        QVERIFY2(e.description.contains(fault), qPrintable(e.description));
    }
}

void TstCurrency::conversionFactor_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("factor");
    QTest::newRow("empty list") << "" << 1 << 2 << 1.0;
    // The factor is the rate of b over the rate of a: 50 / 2 = 25, and the reverse row gives 2 /
    // 50 = 0.04.
    QTest::newRow("2 to 50") << "1:2:-2:50:" << 1 << 2 << 25.0;
    QTest::newRow("50 to 2") << "1:2:-2:50:" << 2 << 1 << 0.04;
    // With id 1 listed twice at rates 2 and 4, the later 4 wins: 50 / 4 = 12.5.
    QTest::newRow("later duplicate overrides") << "1:2:1:-2:50:4:" << 1 << 2 << 12.5;
    // An unlisted currency on either side, a zero rate, or the same currency on both sides gives
    // the neutral factor 1.
    QTest::newRow("b not listed") << "1:2:-2:50:" << 1 << 9 << 1.0;
    QTest::newRow("a not listed") << "1:2:-2:50:" << 9 << 2 << 1.0;
    QTest::newRow("zero rate") << "1:2:-0:50:" << 1 << 2 << 1.0;
    QTest::newRow("same listed currency") << "1:2:-2:50:" << 2 << 2 << 1.0;
}

void TstCurrency::conversionFactor()
{
    QFETCH(QString, list);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(double, factor);
    GStrExchangeRates = list;
    // The sentinel "99" shows whether ConversionFactor re-parsed the global list into the module
    // arrays.
    GArrRateCurrencyIDs = QStringList{"99"};
    QCOMPARE(ConversionFactor(a, b), factor);
    // The working list is what CurrencyInList answers from afterwards; a
    // blank one leaves the last parsed arrays alone.
    if (list.isEmpty()) {
        QCOMPARE(GArrRateCurrencyIDs, QStringList{"99"});
    } else {
        QCOMPARE(GArrRateCurrencyIDs, parseRateList(list).ids);
        QVERIFY(CurrencyInList(parseRateList(list).ids.first().toInt()));
        QVERIFY(!CurrencyInList(99));
    }
}

// ------------------------------------------------------------ with the database

void TstCurrency::partyCurrency_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("currency");
    // Z means the session's company, so the id is ignored. D, A, V and C look up a department,
    // account, vendor or customer, in either case.
    QTest::newRow("company ignores id") << "Z" << 999 << 1;
    QTest::newRow("company lower case") << "z" << 0 << 1;
    QTest::newRow("department") << "D" << 2 << 2;
    QTest::newRow("department lower case") << "d" << 2 << 2;
    QTest::newRow("account") << "A" << 120 << 2;
    QTest::newRow("vendor") << "V" << 7 << 3;
    QTest::newRow("customer") << "c" << 8 << 2;
    // A party that cannot be found yields 0, not an error: department 99 does not exist, 8 is a
    // customer rather than a vendor, and account 130 belongs to company 2.
    QTest::newRow("missing department") << "D" << 99 << 0;
    QTest::newRow("customer id as vendor") << "V" << 8 << 0;
    QTest::newRow("other company's account") << "A" << 130 << 0;
}

void TstCurrency::partyCurrency()
{
    QFETCH(QString, kind);
    QFETCH(int, id);
    QFETCH(int, currency);
    QCOMPARE(PartyCurrency(kind, id), currency);
}

void TstCurrency::companyRates()
{
    // Company 1's rows joined into list form.
    QCOMPARE(CompanyRates(), QStringLiteral("1:2:3:-1:1.25:0.012:"));
    GIntCompanyID = 3;
    // Company 3's rows were inserted as 10 then 4 and come back sorted by id. The stored 2.50
    // appears as 2.5.
    QCOMPARE(CompanyRates(), QStringLiteral("4:10:-2.5:74.5:"));
    // A company with no rate rows gives an empty string.
    QCOMPARE(procedures::GetExchangeRates(m_db->db, 4), QString());
}

void TstCurrency::mergeRate_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("merged");
    // The working list a merge without a rate row falls back to.
    const QString working = "7:-7:";
    // A currency already in the list leaves the list as it was, its rate and its order included.
    QTest::newRow("already listed keeps its rate and order") << "2:1:-1.3:1:" << "D" << 2 << "2:1:-1.3:1:";
    QTest::newRow("blank list") << "" << "D" << 2 << "2:-1.25:";
    QTest::newRow("lower-case kind") << " " << "d" << 2 << "2:-1.25:";
    QTest::newRow("company into blank") << "" << "Z" << 1 << "1:-1:";
    // Vendor 7's currency 3 is appended with company 1's rate 0.012.
    QTest::newRow("vendor appended") << "1:-1:" << "V" << 7 << "1:3:-1:0.012:";
    QTest::newRow("account appended") << "1:-1:" << "a" << 120 << "1:2:-1:1.25:";
    QTest::newRow("customer appended") << "1:3:-1:0.012:" << "C" << 8 << "1:3:2:-1:0.012:1.25:";
    // Company 2's currency 3 takes company 2's own rate 1, not company 1's 0.012.
    QTest::newRow("other company") << "" << "Z" << 2 << "3:-1:";
    // Vendor 9's currency 4 has no rate row; department 99 and company 2's account have no
    // currency for company 1. All three fall back to the working list.
    QTest::newRow("no rate row") << "1:-1:" << "V" << 9 << working;
    QTest::newRow("no such department") << "1:-1:" << "D" << 99 << working;
    QTest::newRow("other company's account") << "1:-1:" << "A" << 130 << working;
}

void TstCurrency::mergeRate()
{
    QFETCH(QString, list);
    QFETCH(QString, kind);
    QFETCH(int, id);
    QFETCH(QString, merged);
    GStrExchangeRates = "7:-7:";
    const QString result = MergeRate(list, kind, id);
    QCOMPARE(result, merged);
    // MergeRate returns the merged text and leaves the global untouched; storing it is left to the
    // caller.
    QCOMPARE(GStrExchangeRates, QStringLiteral("7:-7:"));   // the caller stores the result
    // Only a real merge refills GArrRateCurrencyIDs and GArrRateValues, so the arrays are checked
    // just when the result differs from the working list.
    if (merged != GStrExchangeRates) {
        // The module arrays hold the merged list.
        QCOMPARE(buildRateList({GArrRateCurrencyIDs, GArrRateValues}), merged);
    }
}

void TstCurrency::unknownKindIsRefused()
{
    // An empty kind and a two-letter kind are refused like an unknown letter.
    for (const QString& kind : {QStringLiteral("X"), QStringLiteral(""), QStringLiteral("DD")}) {
        try {
            PartyCurrency(kind, 1);
            QFAIL("an unknown party kind was accepted");
        } catch (const JournalError& e) {
            // An unknown kind is BadInput, unlike a malformed list, which is TypeMismatch.
            QCOMPARE(e.number, err::BadInput);
        }
        QVERIFY_THROWS_EXCEPTION(JournalError, MergeRate("1:-1:", kind, 1));
    }
    // A malformed list reaches the caller instead of being merged over.
    QVERIFY_THROWS_EXCEPTION(JournalError, MergeRate("1:2:", "D", 1));
    GStrExchangeRates = "1:2:-1:";
    // "1:2:-1:" has two ids but one rate, so parsing the global list throws out of
    // ConversionFactor.
    QVERIFY_THROWS_EXCEPTION(JournalError, ConversionFactor(1, 2));
}

// ------------------------------------------------------------ procedures

void TstCurrency::convertEquiAmount_data()
{
    QTest::addColumn<int>("party");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("rates");
    QTest::addColumn<qint64>("amount");
    // An invalid QVariant means ConvertEquiAmount is expected to return an empty optional.
    QTest::addColumn<QVariant>("expected");   // invalid: no result
    const auto cents = [](qint64 c) { return QVariant(c); };
    const QString euro = "1:2:-1:1.25:";
    // The result is amount × rate(party currency) / rate(department currency). Department 2
    // (currency 2, rate 1.25) into department 1 (currency 1): 100000 × 1.25 = 125000.
    QTest::newRow("department journal") << 2 << "d" << 1 << euro << qint64(100000) << cents(125000);
    QTest::newRow("account, same currency") << 120 << "a" << 2 << euro << qint64(100000) << cents(100000);
    // Account 101 in currency 1 into department 2 in currency 2: 100000 / 1.25 = 80000.
    QTest::newRow("account into euro department") << 101 << "a" << 2 << euro << qint64(100000) << cents(80000);
    QTest::newRow("customer") << 8 << "c" << 1 << euro << qint64(100000) << cents(125000);
    // Vendor 7's currency 3 at 0.012: 100000 × 0.012 = 1200.
    QTest::newRow("vendor") << 7 << "v" << 1 << "1:3:-1:0.012:" << qint64(100000) << cents(1200);
    QTest::newRow("upper-case kind") << 7 << "V" << 1 << "1:3:-1:0.012:" << qint64(100000) << cents(1200);
    // Currency 3 is missing from this list, so its rate counts as 1 and the amount passes
    // unchanged.
    QTest::newRow("missing rate counts as 1") << 7 << "v" << 1 << "1:-1:" << qint64(100000) << cents(100000);
    QTest::newRow("blank list") << 2 << "d" << 1 << "" << qint64(100000) << cents(100000);
    // 0.10 * 1.15 = 0.115: exactly half a cent, which a double sees as
    // 11.4999... cents.
    QTest::newRow("half cent rounds up") << 120 << "a" << 1 << "1:2:-1:1.15:" << qint64(10) << cents(12);
    // Halves round away from zero: -11.5 cents becomes -12.
    QTest::newRow("negative half cent") << 120 << "a" << 1 << "1:2:-1:1.15:" << qint64(-10) << cents(-12);
    QTest::newRow("below half rounds down") << 120 << "a" << 1 << "1:2:-1:1.4:" << qint64(1) << cents(1);
    // 100 / 3 = 33.33 rounds to 33.
    QTest::newRow("division rounds") << 101 << "a" << 2 << "1:2:-1:3:" << qint64(100) << cents(33);
    // An unknown party, another company's account or an unknown department gives no result instead
    // of an error.
    QTest::newRow("no such party") << 999 << "a" << 1 << euro << qint64(100) << QVariant();
    QTest::newRow("other company's party") << 130 << "a" << 1 << euro << qint64(100) << QVariant();
    QTest::newRow("no such department") << 2 << "d" << 99 << euro << qint64(100) << QVariant();
}

void TstCurrency::convertEquiAmount()
{
    QFETCH(int, party);
    QFETCH(QString, kind);
    QFETCH(int, department);
    QFETCH(QString, rates);
    QFETCH(qint64, amount);
    QFETCH(QVariant, expected);
    const std::optional<qint64> got =
        procedures::ConvertEquiAmount(m_db->db, 1, party, kind, department, "d", rates, amount);
    QCOMPARE(got.has_value(), expected.isValid());
    if (got)
        QCOMPARE(*got, expected.toLongLong());
}

void TstCurrency::convertEquiAmountRefusesBadInput()
{
    const QSqlDatabase& db = m_db->db;
    // These throw on a malformed rate list, an unknown party kind, and "a" as the sixth argument.
    QVERIFY_THROWS_EXCEPTION(JournalError, procedures::ConvertEquiAmount(db, 1, 2, "d", 1, "d", "1:2:-1:", 100));
    QVERIFY_THROWS_EXCEPTION(JournalError, procedures::ConvertEquiAmount(db, 1, 2, "x", 1, "d", "", 100));
    QVERIFY_THROWS_EXCEPTION(JournalError, procedures::ConvertEquiAmount(db, 1, 2, "d", 1, "a", "", 100));
}

void TstCurrency::budgetExceeds_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<int>("year");
    QTest::addColumn<qint64>("amount");     // signed: a credit line is negative
    QTest::addColumn<qint64>("editing");    // the voucher being edited, 0 for a new one
    QTest::addColumn<int>("exceeds");
    // Year 1, account 101: net use 350.00 (JV1 debit 300 less credit 200,
    // JV4 debit 250; the cancelled voucher and company 2 do not count)
    // against 1000.00.
    QTest::newRow("reaching the budget") << 101 << 1 << qint64(65000) << qint64(0) << 0;
    QTest::newRow("a cent over") << 101 << 1 << qint64(65001) << qint64(0) << 1;
    // JV4 being edited: its saved 250 is the line being checked, not use.
    QTest::newRow("edited voucher left out, reaching") << 101 << 1 << qint64(90000) << qint64(4) << 0;
    QTest::newRow("edited voucher left out, a cent over") << 101 << 1 << qint64(90001) << qint64(4) << 1;
    // JV1 being edited: its credit no longer gives back.
    QTest::newRow("edited voucher's credit left out") << 101 << 1 << qint64(75001) << qint64(1) << 1;
    QTest::newRow("a voucher the company lacks changes nothing") << 101 << 1 << qint64(65001) << qint64(9) << 1;
    // An account with no budget row never exceeds, whatever the amount.
    QTest::newRow("no budget row") << 102 << 1 << qint64(99999999) << qint64(0) << 0;
    // Year 2: 5000.00 used against 6000.00.
    QTest::newRow("other year within") << 101 << 2 << qint64(100000) << qint64(0) << 0;
    QTest::newRow("other year over") << 101 << 2 << qint64(100001) << qint64(0) << 1;
    // Cents count: 0.10 debit less 0.20 credit against 0.30.
    QTest::newRow("cents sum exactly") << 103 << 1 << qint64(40) << qint64(0) << 0;
    QTest::newRow("cents one over") << 103 << 1 << qint64(41) << qint64(0) << 1;
    // Year 2, account 103: 1.00 used against 0.05, over already. A debit
    // asks; a credit gives back and never does.
    QTest::newRow("over already, a debit") << 103 << 2 << qint64(1) << qint64(0) << 1;
    // A negative amount is reported as not exceeding, even on an account already over budget.
    QTest::newRow("over already, a credit") << 103 << 2 << qint64(-1) << qint64(0) << 0;
}

void TstCurrency::budgetExceeds()
{
    QFETCH(int, account);
    QFETCH(int, year);
    QFETCH(qint64, amount);
    QFETCH(qint64, editing);
    QFETCH(int, exceeds);
    // BudgetExceeds returns 1 when use plus amount passes the budget and 0 otherwise; the voucher
    // numbered in editing is left out of the use.
    QCOMPARE(procedures::BudgetExceeds(m_db->db, 1, account, amount, year, editing), exceeds);
    // A new voucher's callers pass no voucher.
    if (editing == 0)
        QCOMPARE(procedures::BudgetExceeds(m_db->db, 1, account, amount, year), exceeds);
}

// Builds main, which creates a QApplication and runs every private slot in declaration order.
QTEST_MAIN(TstCurrency)
#include "tst_currency.moc"
