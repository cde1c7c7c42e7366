// The line editor's rules on plain values, without a window: the balance
// and the amount texts, the navigation buttons, the commit's checks in
// their order (account, description, amount, the budget's question, one
// line per account compared exactly), the payroll link's open amounts, the
// department a control account brings into the rates, the closed voucher
// and the lines a reference document holds. The checks that
// read the database run on a small database of their own.
#include "TestDb.h"

#include "core/voucher/LineFigures.h"
#include "core/voucher/LineRules.h"

#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

// Registering the verdict kind and the line field with the meta-type system lets QtTest data
// columns and QFETCH carry them.
Q_DECLARE_METATYPE(lines::LineVerdict::Kind)
Q_DECLARE_METATYPE(lines::LineField)

namespace {
// A fixed day, so the seeded company and every voucher added by the tests get the same date on
// every run.
const QDate kToday(2026, 6, 15);

// "102=600.00,110=25.00": a per-account amount table, sorted by account.
QString centsTable(const QHash<qint64, qint64>& cents)
{
    // QHash keys come in no fixed order, so they are sorted first. That makes the joined text
    // comparable with the expected string; for example {110: 2500, 102: 60000} gives
    // "102=60000,110=2500".
    QList<qint64> ids = cents.keys();
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (qint64 id : ids)
        out << QStringLiteral("%1=%2").arg(id).arg(cents.value(id));
    // An empty table joins to an empty string, which the row for unlinked rows expects.
    return out.join(QLatin1Char(','));
}

// Rows of the list from "head debit credit accountId payroll" lists.
QList<lines::LineRecord> records(const QList<QStringList>& rows)
{
    // Each text list becomes a LineRecord in the field order serial, head, description, debit,
    // credit, account id, payroll. The head doubles as the description, and the serial counts from
    // 1.
    QList<lines::LineRecord> out;
    // QStringList::value returns an empty string past the end, so a shorter list leaves its later
    // fields empty instead of failing.
    for (const QStringList& r : rows)
        out.append({QString::number(out.size() + 1), r.value(0), r.value(0), r.value(1), r.value(2), r.value(3),
                    r.value(4)});
    return out;
}

// Every head gets a debit of 1.00. Only how many times each head is listed matters to the
// duplicate checks that use this.
lines::LineTally tallyOf(const QStringList& heads)
{
    lines::LineTally tally;
    for (const QString& h : heads)
        tally.add(h, QStringLiteral("1.00"), QStringLiteral("0.00"));
    return tally;
}

// Payroll link PR-7 of department 1: salaries 1500 (500 of it journalled
// by voucher 9), rent 250, sales 300 fully journalled by voucher 9; PR-8
// belongs to department 2; voucher 10, cancelled, took 100 of the rent.
void seedPayroll(const TestDb& t)
{
    // Link 7 belongs to department 1 and link 8 to department 2.
    t.exec("INSERT INTO papayacclinkheader VALUES (7, 'PR-7', 1, 1), (8, 'PR-8', 2, 1)");
    // The detail amounts are whole units: 1500 on 102, 250 on 101, 300 on 103 for link 7, and 99
    // on 103 for link 8.
    t.exec("INSERT INTO papayacclinkdetails VALUES (7, 102, 1500), (7, 101, 250), (7, 103, 300), (8, 103, 99)");
    testsupport::addVoucher(t, 1, 9, "JV9", kToday);
    // The last value ties each line to payroll link 7. Voucher 9 takes 500 of the 1500 on account
    // 102 and all 300 on account 103.
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 9, 1, 102, 0, 500, 'June', 7), "
           "(1, 9, 2, 103, 0, 300, 'June', 7)");
    // Voucher 10 is cancelled, so its 100 on account 101 must leave the rent's full 250 open.
    testsupport::addVoucher(t, 1, 10, "JV10", kToday, 1, 1, /*cancelled*/ 1);
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 10, 1, 101, 0, 100, 'June', 7)");
}
} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name, and QtTest runs that
// slot once per row.
class TstLineRules : public QObject {
    Q_OBJECT
private slots:
    void balanceOfAmountTexts_data();
    void balanceOfAmountTexts();
    void navigationByRow_data();
    void navigationByRow();
    void amountFieldTexts_data();
    void amountFieldTexts();
    void lineAmountOfTheField_data();
    void lineAmountOfTheField();

    void entriesAreCheckedInOrder_data();
    void entriesAreCheckedInOrder();
    void duplicateAccountComparesNamesExactly_data();
    void duplicateAccountComparesNamesExactly();
    void commitChecksInOrder_data();
    void commitChecksInOrder();
    void payrollRowsTakeTheirLink_data();
    void payrollRowsTakeTheirLink();
    void payrollOpenAmount_data();
    void payrollOpenAmount();
    void controlAccountBringsItsDepartment_data();
    void controlAccountBringsItsDepartment();
    void closedVoucherAndReferenceLines();
};

// ---------------------------------------------------------------- figures

void TstLineRules::balanceOfAmountTexts_data()
{
    QTest::addColumn<QStringList>("debits");
    QTest::addColumn<QStringList>("credits");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("amount");
    // With no lines the label is empty and the amount is 0.00.
    QTest::newRow("no lines keep the caption") << QStringList() << QStringList() << "" << "0.00";
    // 100 + 40 of debit against 100 of credit leaves 40.00 on the debit side.
    QTest::newRow("debits 100 + 40 against 100")
        << QStringList{"100.00", "40.00", "0.00"} << QStringList{"0.00", "0.00", "100.00"} << "Dr Balance :" << "40.00";
    QTest::newRow("credits ahead by 15.5")
        << QStringList{"20.00", "0.00"} << QStringList{"0.00", "35.50"} << "Cr Balance :" << "15.50";
    QTest::newRow("tallied") << QStringList{"75.25", "0.00"} << QStringList{"0.00", "75.25"} << "Balance :" << "0.00";
    // Summed in cents: three tenths tally with three tenths (in binary
    // floating point they would leave a hair's breadth of debit).
    QTest::newRow("tenths tally exactly")
        << QStringList{"0.10", "0.10", "0.10", "0.00"} << QStringList{"0.00", "0.00", "0.00", "0.30"} << "Balance :"
        << "0.00";
    // A text counts up to its first character that cannot continue a number.
    QTest::newRow("leading number only")
        << QStringList{"1,234.50", "12.5abc", ""} << QStringList{"0.00", "0.00", "x"} << "Dr Balance :" << "13.50";
    // Debit 99999999999.99 less credit 0.01 must come out as exactly 99999999999.98.
    QTest::newRow("large amounts stay exact")
        << QStringList{"99999999999.99", "0.00"} << QStringList{"0.00", "0.01"} << "Dr Balance :" << "99999999999.98";
}

// The one-shot balanceText and the running LineTally must agree on every row.
void TstLineRules::balanceOfAmountTexts()
{
    QFETCH(QStringList, debits);
    QFETCH(QStringList, credits);
    QFETCH(QString, label);
    QFETCH(QString, amount);
    // In the leading-number row the comma ends "1,234.50" at 1, and "12.5abc" counts 12.50. The
    // empty text counts nothing, so the debits come to 13.50, and the credit "x" counts 0.
    QCOMPARE(lines::balanceText(debits, credits), (lines::BalanceText{label, amount}));

    // The running figures the editor keeps give the same, also after a
    // line has come and gone again.
    lines::LineTally tally;
    // Heads alternate between "Head 0" and "Head 1", so the tally also holds a head listed more
    // than once.
    for (int i = 0; i < debits.size(); ++i)
        tally.add(QStringLiteral("Head %1").arg(i % 2), debits[i], credits[i]);
    QCOMPARE(tally.balance(), (lines::BalanceText{label, amount}));
    // Adding a line and then removing the same one must restore the balance exactly.
    tally.add(QStringLiteral("Passing"), QStringLiteral("12.34"), QStringLiteral("0.00"));
    QCOMPARE(tally.countOf(QStringLiteral("Passing")), 1);
    // countOf compares heads case by case, so "passing" is not "Passing".
    QCOMPARE(tally.countOf(QStringLiteral("passing")), 0);
    tally.remove(QStringLiteral("Passing"), QStringLiteral("12.34"), QStringLiteral("0.00"));
    QCOMPARE(tally.balance(), (lines::BalanceText{label, amount}));
    QCOMPARE(tally.countOf(QStringLiteral("Passing")), 0);
    // rows counts the lines still held: the passing one is gone, which leaves one per debit text.
    QCOMPARE(tally.rows(), int(debits.size()));
}


// The row index counts from 1. The letters name the First, Previous, Next and Last buttons that
// should be enabled.
void TstLineRules::navigationByRow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("enabled");  // F P N L
    QTest::newRow("first of three") << 1 << 3 << "NL";
    QTest::newRow("middle of three") << 2 << 3 << "FPNL";
    QTest::newRow("last of three") << 3 << 3 << "FP";
    // A lone row is treated as the first, so Next and Last stay enabled even though no other row
    // exists.
    QTest::newRow("single row counts as first") << 1 << 1 << "NL";
}

void TstLineRules::navigationByRow()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, enabled);
    // The expected state is built from which button letters the row's string contains.
    const lines::NavigationState s = lines::navigationState(index, count);
    QCOMPARE(s, (lines::NavigationState{enabled.contains('F'), enabled.contains('P'), enabled.contains('N'),
                                        enabled.contains('L')}));
}


// Each text is checked for its shown form on leaving the field, its grouped tool tip, and the
// cents of its leading number.
void TstLineRules::amountFieldTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("onLeaving");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<qint64>("leading");
    QTest::newRow("decimal") << "12.5" << "12.50" << "12.50" << qint64(1250);
    QTest::newRow("grouped tip") << "2500.5" << "2500.50" << "2,500.50" << qint64(250050);
    QTest::newRow("millions") << "1234567.8" << "1234567.80" << "1,234,567.80" << qint64(123456780);
    // 0.125 rounds half up to 0.13, which is 13 cents.
    QTest::newRow("rounds the third decimal") << "0.125" << "0.13" << "0.13" << qint64(13);
    QTest::newRow("empty stays empty") << "" << "" << "" << qint64(0);
    // A text that is not a number is left as typed, and its leading cents are 0.
    QTest::newRow("not a number stays") << "abc" << "abc" << "abc" << qint64(0);
    // Negative amounts are formatted here, unlike lineAmountCents, which refuses them.
    QTest::newRow("negative") << "-3.2" << "-3.20" << "-3.20" << qint64(-320);
}

void TstLineRules::amountFieldTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, onLeaving);
    QFETCH(QString, tip);
    QFETCH(qint64, leading);
    QCOMPARE(lines::amountText(text), onLeaving);
    QCOMPARE(lines::amountTip(text), tip);
    QCOMPARE(lines::leadingCents(text), leading);
}

// ---------------------------------------------------------------- window


void TstLineRules::lineAmountOfTheField_data()
{
    QTest::addColumn<QString>("text");
    // value_or(-1) turns a refused text into -1, so refusals compare as one number.
    QTest::addColumn<qint64>("cents");  // -1: refused
    QTest::newRow("decimal") << "12.5" << qint64(1250);
    QTest::newRow("blanks around") << " 40 " << qint64(4000);
    QTest::newRow("grouped") << "1,234.50" << qint64(123450);
    // 99999999999999.99 is 9999999999999999 cents, the largest amount accepted.
    QTest::newRow("largest the record holds") << "99999999999999.99" << qint64(9999999999999999);
    QTest::newRow("empty") << "" << qint64(-1);
    // Zero and anything that rounds to zero cents are refused; 0.004 rounds to 0.00.
    QTest::newRow("zero") << "0" << qint64(-1);
    QTest::newRow("zero with decimals") << "0.00" << qint64(-1);
    QTest::newRow("rounds to nothing") << "0.004" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    // Trailing letters refuse the whole text, although leadingCents would still read 12.5.
    QTest::newRow("number then letters") << "12.5abc" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    // One cent above the largest accepted amount: 99999999999999.99 + 0.01.
    QTest::newRow("beyond the record") << "100000000000000.00" << qint64(-1);
    // A second decimal point makes the text no number at all.
    QTest::newRow("two points") << "1.2.3" << qint64(-1);
}

void TstLineRules::lineAmountOfTheField()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<qint64> got = lines::lineAmountCents(text);
    QCOMPARE(got.value_or(-1), cents);
}


// ---------------------------------------------------------------- commit

void TstLineRules::entriesAreCheckedInOrder_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("amount");
    // An empty message means the line may go ahead; otherwise it is the refusal shown.
    QTest::addColumn<QString>("message");  // empty: go
    QTest::addColumn<lines::LineField>("focus");
    QTest::addColumn<qint64>("cents");
    const QString noAccount = QStringLiteral("Invalid account head or not selected");
    const QString noDescription = QStringLiteral("Description not entered");
    const QString noAmount = QStringLiteral("Amount not entered");
    using F = lines::LineField;
    // An account not chosen from the list is refused, even with head text present.
    QTest::newRow("no account chosen") << false << "Rent" << "June" << "10" << noAccount << F::Account << qint64(0);
    QTest::newRow("chosen entry without text") << true << "" << "June" << "10" << noAccount << F::Account << qint64(0);
    // Every field is wrong here, but only the account is reported, because it is checked first.
    QTest::newRow("account checked before description and amount")
        << false << "" << "" << "0" << noAccount << F::Account << qint64(0);
    // A description made only of blanks and tabs counts as not entered.
    QTest::newRow("description of blanks") << true << "Rent" << "  \t " << "10" << noDescription << F::Description
                                           << qint64(0);
    QTest::newRow("description checked before amount")
        << true << "Rent" << "" << "" << noDescription << F::Description << qint64(0);
    QTest::newRow("amount 0") << true << "Rent" << "June" << "0" << noAmount << F::Amount << qint64(0);
    QTest::newRow("amount empty") << true << "Rent" << "June" << "" << noAmount << F::Amount << qint64(0);
    QTest::newRow("amount with letters after") << true << "Rent" << "June" << "12.5abc" << noAmount << F::Amount
                                               << qint64(0);
    QTest::newRow("amount negative") << true << "Rent" << "June" << "-5" << noAmount << F::Amount << qint64(0);
    // One cent beyond the largest accepted amount is refused as not entered.
    QTest::newRow("amount beyond the record")
        << true << "Rent" << "June" << "100000000000000.00" << noAmount << F::Amount << qint64(0);
    // The description keeps its blanks and still passes, and 12.5 becomes 1250 cents.
    QTest::newRow("a whole line goes") << true << "Rent" << "  June pay  " << "12.5" << "" << F::None
                                       << qint64(1250);
    // Blanks around a grouped amount are ignored: " 1,234.50 " is 123450 cents.
    QTest::newRow("grouped amount with blanks") << true << "Rent" << "June" << " 1,234.50 " << "" << F::None
                                                << qint64(123450);
}

void TstLineRules::entriesAreCheckedInOrder()
{
    QFETCH(bool, chosen);
    QFETCH(QString, head);
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(lines::LineField, focus);
    QFETCH(qint64, cents);
    lines::LineDraft d;
    d.accountChosen = chosen;
    d.accountHead = head;
    // The account id stays the same in every row; only whether it was chosen and the head text
    // vary.
    d.accountId = 101;
    d.description = description;
    d.amount = amount;
    const lines::LineVerdict v = lines::checkEntries(d);
    // The expected kind follows from the message: Go when it is empty, Refuse otherwise.
    QCOMPARE(v.kind, message.isEmpty() ? lines::LineVerdict::Kind::Go : lines::LineVerdict::Kind::Refuse);
    QCOMPARE(v.message, message);
    // Every entry check, refused or not, uses the Information icon.
    QCOMPARE(v.icon, lines::LineIcon::Information);
    // The focus names the field to return to, and is None when the line goes.
    QCOMPARE(v.focus, focus);
    // A refused line carries 0 cents.
    QCOMPARE(v.cents, cents);
}

void TstLineRules::duplicateAccountComparesNamesExactly_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("head");
    // A null QString means no row is being rewritten, so the line is added.
    QTest::addColumn<QString>("rewritten");  // null: the line is added
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("empty list") << QStringList() << "Rent" << QString() << false;
    QTest::newRow("same name") << QStringList{"Sales", "Rent"} << "Rent" << QString() << true;
    QTest::newRow("names differing in case") << QStringList{"Rent"} << "RENT" << QString() << false;
    QTest::newRow("names differing in case, the other way") << QStringList{"RENT"} << "Rent" << QString() << false;
    // A trailing blank makes "Rent " a different name from "Rent".
    QTest::newRow("a trailing blank is another name") << QStringList{"Rent "} << "Rent" << QString() << false;
    // The row being rewritten may keep its own account without counting as a duplicate.
    QTest::newRow("the rewritten row keeps its account") << QStringList{"Rent", "Sales"} << "Rent" << "Rent" << false;
    // The rewritten row shows Sales, while another row already holds Rent, so Rent would appear
    // twice.
    QTest::newRow("another row's account over the rewritten one")
        << QStringList{"Rent", "Sales"} << "Rent" << "Sales" << true;
    // The rewritten row's name RENT is not Rent, so the listed Rent still counts against the new
    // head.
    QTest::newRow("the rewritten row's case differs") << QStringList{"Rent"} << "Rent" << "RENT" << true;
    // Only one of the two Rent rows is set aside, so the other still makes Rent a duplicate.
    QTest::newRow("two rows of the account, one rewritten")
        << QStringList{"Rent", "Rent"} << "Rent" << "Rent" << true;
}

void TstLineRules::duplicateAccountComparesNamesExactly()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, head);
    QFETCH(QString, rewritten);
    QFETCH(bool, duplicate);
    const lines::LineTally tally = tallyOf(listed);
    // A null text becomes nullopt, meaning no row is being rewritten.
    const std::optional<QString> shown = rewritten.isNull() ? std::nullopt : std::optional<QString>(rewritten);
    QCOMPARE(lines::duplicateAccount(tally, head, shown), duplicate);
}

// The whole commit on a database: salaries have a budget of 1000, 700 of it
// used by saved voucher 9.
void TstLineRules::commitChecksInOrder_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("debit");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<qint64>("edited");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<lines::LineVerdict::Kind>("kind");
    QTest::addColumn<QString>("message");
    using K = lines::LineVerdict::Kind;
    const QString budget = QStringLiteral("Amount exceeds the budget allocated for account head - Salaries");
    const QString duplicate = QStringLiteral("Account already selected for the department");
    const QStringList none;
    const QStringList salaries{"Rent", "Salaries"};
    // 700 already used plus 300 equals the budget of 1000 exactly, which goes. The next row's
    // 300.01 reaches 1000.01 and asks.
    QTest::newRow("within the budget") << "June" << "300" << true << none << qint64(0) << false << K::Go << "";
    QTest::newRow("a cent over the budget asks") << "June" << "300.01" << true << none << qint64(0) << false << K::Ask
                                                 << budget;
    // A credit does not use the budget, even when it is far larger than the budget.
    QTest::newRow("a credit gives back") << "June" << "5000" << false << none << qint64(0) << false << K::Go << "";
    // accepted passes in the Yes already given to the budget question, so the same amount now
    // goes.
    QTest::newRow("Yes to the question goes on") << "June" << "300.01" << true << none << qint64(0) << true << K::Go
                                                 << "";
    // Salaries is already listed, yet the budget question comes before the duplicate refusal.
    QTest::newRow("the budget is asked before the duplicate")
        << "June" << "300.01" << true << salaries << qint64(0) << false << K::Ask << budget;
    QTest::newRow("after Yes the duplicate is refused")
        << "June" << "300.01" << true << salaries << qint64(0) << true << K::Refuse << duplicate;
    QTest::newRow("a duplicate within the budget")
        << "June" << "10" << true << salaries << qint64(0) << false << K::Refuse << duplicate;
    // The entry checks come first, so a missing description is refused before the budget is read.
    QTest::newRow("an incomplete line is refused before the budget")
        << "" << "300.01" << true << none << qint64(0) << false << K::Refuse << "Description not entered";
    // While voucher 9 is edited, its saved 700 is left out, so 1000 fits the budget of 1000.
    QTest::newRow("the edited voucher's saved lines are left out")
        << "June" << "1000" << true << none << qint64(9) << false << K::Go << "";
    // With voucher 9 left out, only 1000.01 goes past the budget.
    QTest::newRow("the edited voucher: a cent past the budget asks")
        << "June" << "1000.01" << true << none << qint64(9) << false << K::Ask << budget;
}

void TstLineRules::commitChecksInOrder()
{
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(bool, debit);
    QFETCH(QStringList, listed);
    QFETCH(qint64, edited);
    QFETCH(bool, accepted);
    QFETCH(lines::LineVerdict::Kind, kind);
    QFETCH(QString, message);
    // Each data row gets a fresh database, so no row sees another's vouchers.
    TestDb t;
    testsupport::seedCompany(t, kToday);
    t.exec("INSERT INTO abudget VALUES (1, 1, 102, 1000)");
    testsupport::addVoucher(t, 1, 9, "JV9", kToday);
    // Voucher 9's saved line uses 700 of the salaries budget and has no payroll link.
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 9, 1, 102, 0, 700, 'May', NULL)");

    lines::LineDraft d;
    d.accountChosen = true;
    // The draft is for Salaries, account 102, the account the budget row covers.
    d.accountHead = QStringLiteral("Salaries");
    d.accountId = 102;
    d.description = description;
    d.amount = amount;
    d.debit = debit;
    const lines::LineTally tally = tallyOf(listed);
    lines::CommitPlace place;
    place.companyId = 1;
    place.financialId = 1;
    // With 0, voucher 9's saved 700 counts against the budget. With 9, the edited voucher's saved
    // lines are left out.
    place.editedVoucherId = edited;
    // The place holds a pointer to the local tally, which must outlive the checkCommit call.
    place.lines = &tally;
    const lines::LineVerdict v = lines::checkCommit(t.db, d, place, accepted);
    QCOMPARE(v.kind, kind);
    QCOMPARE(v.message, message);
    // Only the budget question uses the Critical icon; a go or a refusal uses Information.
    QCOMPARE(v.icon, kind == lines::LineVerdict::Kind::Ask ? lines::LineIcon::Critical : lines::LineIcon::Information);
    // A line that goes carries the same cents lineAmountCents reads from its text.
    if (kind == lines::LineVerdict::Kind::Go)
        QCOMPARE(v.cents, lines::lineAmountCents(amount).value_or(-1));
    // A duplicate refusal names no field to return to.
    if (kind == lines::LineVerdict::Kind::Refuse && message == QLatin1String("Account already selected for the department"))
        QCOMPARE(v.focus, lines::LineField::None);
}

// ---------------------------------------------------------------- payroll

void TstLineRules::payrollRowsTakeTheirLink_data()
{
    QTest::addColumn<QList<QStringList>>("rows");  // head, debit, credit, account id, payroll
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("taken");
    // The bank row's payroll link is "0", not 7, so it never counts.
    const QStringList bank{"Main bank", "0.00", "600.00", "110", "0"};
    // Only the Salaries row carries link 7, and its 600.00 becomes 60000 cents.
    QTest::newRow("a row of the link") << QList<QStringList>{bank, {"Salaries", "600.00", "0.00", "102", "7"}} << 0
                                       << "102=60000";
    // An empty link, link 70 and link 8 all differ from 7, so nothing is taken.
    QTest::newRow("rows without a link or of another") << QList<QStringList>{
        bank, {"Salaries", "600.00", "0.00", "102", ""}, {"Rent", "5.00", "0.00", "101", "70"},
        {"Sales", "5.00", "0.00", "103", "8"}} << 0 << "";
    // " 7" and "7abc" both read as link 7, so each row's debit counts: 100 and 200 cents.
    QTest::newRow("the link is the leading number") << QList<QStringList>{
        {"Salaries", "1.00", "0.00", "102", " 7"}, {"Rent", "2.00", "0.00", "101", "7abc"}} << 0
                                                    << "101=200,102=100";
    // The debit 100.00 and the credit 25.50 add up to 12550. The account id " 102 " with blanks
    // still counts as 102.
    QTest::newRow("debit and credit rows of an account add up") << QList<QStringList>{
        {"Salaries", "100.00", "0.00", "102", "7"}, {"Salaries", "0.00", "25.50", " 102 ", "7"}} << 0
                                                                << "102=12550";
    // skip is a row number counted from 1, with 0 skipping nothing. Here 1 skips the Salaries row,
    // so only Rent's 300 cents remain.
    QTest::newRow("the row shown does not count against itself") << QList<QStringList>{
        {"Salaries", "100.00", "0.00", "102", "7"}, {"Rent", "3.00", "0.00", "101", "7"}} << 1 << "101=300";
}

void TstLineRules::payrollRowsTakeTheirLink()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, skip);
    QFETCH(QString, taken);
    // Every row asks for payroll link 7.
    QCOMPARE(centsTable(lines::listedPayrollCents(records(rows), 7, skip)), taken);
}

void TstLineRules::payrollOpenAmount_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<qint64>("link");
    QTest::addColumn<qint64>("account");
    QTest::addColumn<qint64>("edited");
    QTest::addColumn<qint64>("listed");  // what the list's rows take for the account
    QTest::addColumn<qint64>("open");
    // 1500 on the link less 500 saved by voucher 9 leaves 1000, which is 100000 cents.
    QTest::newRow("salaries: 1500 less the saved 500") << 1 << qint64(7) << qint64(102) << qint64(0) << qint64(0)
                                                      << qint64(100000);
    // 100000 less the 60000 the list takes leaves 40000.
    QTest::newRow("less the list's rows") << 1 << qint64(7) << qint64(102) << qint64(0) << qint64(60000)
                                          << qint64(40000);
    // The result may go negative: 100000 open less 100001 listed gives -1.
    QTest::newRow("the list may take more than is open") << 1 << qint64(7) << qint64(102) << qint64(0)
                                                         << qint64(100001) << qint64(-1);
    // Cancelled voucher 10's 100 on account 101 is ignored, so the whole 250 is open.
    QTest::newRow("a cancelled voucher takes nothing") << 1 << qint64(7) << qint64(101) << qint64(0) << qint64(0)
                                                       << qint64(25000);
    QTest::newRow("sales used up") << 1 << qint64(7) << qint64(103) << qint64(0) << qint64(0) << qint64(0);
    // Editing voucher 9 gives its saved 500 back, so all 1500 is open.
    QTest::newRow("editing voucher 9: its saved line is given back")
        << 1 << qint64(7) << qint64(102) << qint64(9) << qint64(0) << qint64(150000);
    // 150000 less the 50000 the list takes for voucher 9's line leaves 100000.
    QTest::newRow("editing voucher 9: its listed line counts once")
        << 1 << qint64(7) << qint64(102) << qint64(9) << qint64(50000) << qint64(100000);
    QTest::newRow("editing the cancelled voucher gives nothing back")
        << 1 << qint64(7) << qint64(101) << qint64(10) << qint64(0) << qint64(25000);
    // Link 8 belongs to department 2, so department 1 finds nothing open on it.
    QTest::newRow("another department's link") << 1 << qint64(8) << qint64(103) << qint64(0) << qint64(0) << qint64(0);
    // Department 2 gets link 8's 99 on account 103, which is 9900 cents.
    QTest::newRow("that department's own") << 2 << qint64(8) << qint64(103) << qint64(0) << qint64(0) << qint64(9900);
    // Account 110 is not on link 7, so nothing is open for it.
    QTest::newRow("an account off the link") << 1 << qint64(7) << qint64(110) << qint64(0) << qint64(0) << qint64(0);
}

void TstLineRules::payrollOpenAmount()
{
    QFETCH(int, department);
    QFETCH(qint64, link);
    QFETCH(qint64, account);
    QFETCH(qint64, edited);
    QFETCH(qint64, listed);
    QFETCH(qint64, open);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    seedPayroll(t);
    // The extra entry for account 999 shows that only the asked account's amount is subtracted.
    const QHash<qint64, qint64> taken{{account, listed}, {999, 123}};
    QCOMPARE(lines::payrollOpenCents(t.db, 1, department, link, account, edited, taken), open);
}

void TstLineRules::controlAccountBringsItsDepartment_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("department");
    QTest::addColumn<int>("account");
    // 0 means the account brings no other department.
    QTest::addColumn<int>("other");
    // In company 1, account 120 seen from department 1 brings department 2.
    QTest::newRow("the control account to Europe") << 1 << 1 << 120 << 2;
    QTest::newRow("a plain account") << 1 << 1 << 101 << 0;
    // From department 2 the same account brings no department.
    QTest::newRow("seen from the other department") << 1 << 2 << 120 << 0;
    QTest::newRow("another company") << 2 << 1 << 120 << 0;
}

void TstLineRules::controlAccountBringsItsDepartment()
{
    QFETCH(int, company);
    QFETCH(int, department);
    QFETCH(int, account);
    QFETCH(int, other);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    QCOMPARE(lines::controlledDepartment(t.db, company, department, account), other);
}

// A cancelled or posted voucher is closed, a confirmed one is not; a
// voucher without a header is told apart. A line whose account the
// voucher's document holds is the document's, looked up by the journal
// type's option.
void TstLineRules::closedVoucherAndReferenceLines()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", kToday);
    testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, /*cancelled*/ 1);
    testsupport::addVoucher(t, 1, 3, "JV3", kToday, 1, 1, 0, /*posted*/ 1);
    testsupport::addVoucher(t, 1, 4, "JV4", kToday, 1, 1, 0, 0, /*confirmed*/ 1);
    // Voucher 1 is neither cancelled, posted nor confirmed, so it is open.
    QCOMPARE(lines::voucherClosed(t.db, 1, 1), std::optional<bool>(false));
    QCOMPARE(lines::voucherClosed(t.db, 1, 2), std::optional<bool>(true));
    QCOMPARE(lines::voucherClosed(t.db, 1, 3), std::optional<bool>(true));
    // A confirmed voucher still counts as open.
    QCOMPARE(lines::voucherClosed(t.db, 1, 4), std::optional<bool>(false));
    // nullopt marks a voucher with no header, either an unknown number or the right number in
    // another company.
    QCOMPARE(lines::voucherClosed(t.db, 1, 99), std::optional<bool>());
    QCOMPARE(lines::voucherClosed(t.db, 2, 1), std::optional<bool>());

    // Payment document 31 of company 1 holds account 120.
    t.exec("INSERT INTO ahqPaymentvoucherDebitdetails VALUES (1, 31, 120, 400)");
    // Journal voucher 1 of company 1 holds account 102.
    t.exec("INSERT INTO JournalTransDetails VALUES (1, 1, 1, 102, 0, 10, 'May', NULL)");
    // Each case names the journal type's option, the document, the account, the company and
    // whether the document should hold that account.
    const struct {
        const char* kind;
        int document;
        qint64 account;
        int company;
        bool holds;
    } cases[] = {
        {"optPayments", 31, 120, 1, true},  {"optPayments", 31, 101, 1, false}, {"optPayments", 32, 120, 1, false},
        {"optPayments", 31, 120, 2, false}, {"optJournal", 1, 102, 1, true},    {"optJournal", 1, 120, 1, false},
        {"optReceipts", 31, 120, 1, false}, {"optgeneral", 31, 120, 1, false},
    };
    // On failure QVERIFY2 prints which case broke.
    for (const auto& c : cases)
        QVERIFY2(lines::referenceHoldsAccount(t.db, QLatin1String(c.kind), c.document, c.account, c.company) == c.holds,
                 qPrintable(QStringLiteral("%1 %2 account %3 company %4").arg(c.kind).arg(c.document).arg(c.account)
                                .arg(c.company)));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TstLineRules)
#include "tst_linerules.moc"
