// The save checks and the numbering without a window: each refusal of a
// draft voucher with its message, icon and field, the order in which the
// checks refuse, the past-year question and its answer, the drafts that
// cannot be judged, the store's record of a draft, and the journal
// numbers (prefix choice, the numeric maximum of a series, tails).
#include "Login.h"
#include "TestDb.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "core/voucher/Numbering.h"
#include "core/voucher/SaveChecks.h"

#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;
using voucher::Field;
using voucher::Icon;

namespace {
// The process date of every login here and the date of each good draft; the package and freeze
// dates below are set relative to it, and seedCompany gives it year 1.
const QDate kToday(2026, 6, 15);

void login()
{
    // Department 1 with kToday as the process date; init calls this before each test function, so
    // every test starts from the same session.
    testsupport::logIn({.department = 1, .processDate = kToday});
}

// One draft line with its debit and credit in cents; the description defaults to "Rent June".
voucher::Line line(qint64 account, qint64 debit, qint64 credit, const QString& description = "Rent June")
{
    voucher::Line l;
    l.accountId = account;
    l.debitCents = debit;
    l.creditCents = credit;
    l.description = description;
    return l;
}

// A balanced new voucher of company 1, department 1, dated today.
voucher::Voucher goodDraft()
{
    // Passes every check as it stands: 40000 cents debited to account 101 and 40000 credited to
    // 103, so it tallies. Each fault in applyFaults spoils exactly one part of it.
    voucher::Voucher d;
    d.companyId = 1;
    d.financialId = 1;
    d.date = kToday;
    d.departmentId = 1;
    d.remarks = QStringLiteral("June rent");
    d.lines = {line(101, 40000, 0), line(103, 0, 40000)};
    return d;
}

store::VoucherLine storeLine(qint64 account, bool credit, qint64 cents, const QString& remarks = QString())
{
    // Aggregate order: account, credit side, amount, remarks, with the last member left at 0.
    return {account, credit, cents, remarks, 0};
}

// A balanced two-line store record of company 1, department 1, year 1.
store::Voucher twoLineVoucher()
{
    // Goes straight to store::save without the checks. Year 1 and department 1 make the save pick
    // the same prefix row as nextNumber(t.db, 1, 1, 1).
    store::Voucher v;
    v.companyId = 1;
    v.financialId = 1;
    v.departmentId = 1;
    v.date = kToday;
    v.remarks = QStringLiteral("Rent");
    v.lines = {storeLine(101, false, 40000, "Rent June"), storeLine(103, true, 40000, "Rent June")};
    return v;
}

qint64 count(const TestDb& t, const QString& sql, const QVariantList& binds = {})
{
    // Reads the single value of a query, such as a count(*), which shows that the checks or a
    // refused save wrote no header.
    return sql::toInt(t.value(sql, binds));
}

// The year before the current one, open unless opening balances of a later
// year are added.
void addPastYear(const TestDb& t)
{
    // Year 2 spans all of 2025, so a 2025 date falls into it and the verdict names year 2.
    t.exec("INSERT INTO afinancialyear VALUES (2, 0, ?, ?)", {QDate(2025, 1, 1), QDate(2025, 12, 31)});
}
// Without this rights row a past-year date is refused outright; with it the open past year is
// asked about instead.
void giveRights56(const TestDb& t) { t.exec("INSERT INTO auserrights VALUES (1, 1, 56, 'NEDUP')"); }

// Applies the named faults to the database and the draft. Each breaks one
// check; several together show which check refuses first.
void applyFaults(const TestDb& t, voucher::Voucher& d, const QStringList& faults)
{
    // Faults apply in list order, so a later date fault replaces an earlier one. The order of
    // refusal comes from checkSave, not from this list.
    for (const QString& f : faults) {
        if (f == "posted" || f == "edit") {
            // Stores voucher 5 (JV/5, today, company 1), posted only for "posted". The draft then
            // becomes an edit of that stored voucher.
            testsupport::addVoucher(t, 1, 5, "JV/5", kToday, 1, 1, 0, f == "posted" ? 1 : 0);
            d.opened = voucher::Opened::Edited;
            d.id = 5;
        } else if (f == "otherYear") {
            // 1 Jan 2027 lies outside year 1. Combined with "edit" this gives the same-year
            // refusal.
            d.date = QDate(2027, 1, 1);
        } else if (f == "noYear") {
            // 1 Mar 2030 lies in no seeded year.
            d.date = QDate(2030, 3, 1);
        } else if (f == "pastNoRights") {
            addPastYear(t);
            // The past year is open, but this user has no rights row for it.
            d.date = QDate(2025, 3, 1);
        } else if (f == "pastClosed") {
            addPastYear(t);
            giveRights56(t);
            // An opening-balance row of year 3 closes year 2, even though the rights are given.
            // Opening rows of year 1 do not close it (see pastOpenYearIsAskedThenGoes).
            t.exec("INSERT INTO aaccountfinyearopening VALUES (3, 1, 101, 10)");
            d.date = QDate(2025, 3, 1);
        } else if (f == "package") {
            // The package date is one day before today, so today's draft is after it. A draft
            // dated on the package date itself passes (edgeCasesGo).
            t.exec("UPDATE apackagesettings SET packagedate = ?", {kToday.addDays(-1)});
        } else if (f == "noRemarks") {
            d.remarks.clear();
        } else if (f == "noLines") {
            d.lines.clear();
        } else if (f == "unbalanced") {
            // An extra 1-cent debit makes 40001 debit against 40000 credit.
            d.lines.push_back(line(102, 1, 0));
        } else if (f == "noRef") {
            // A Payment reference without the document id that the "document" edge case supplies.
            d.reference = store::Reference::Payment;
        } else if (f == "frozen") {
            // The date must be later than the freeze date, so a draft dated on it is refused; the
            // day after passes.
            t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday});
        } else if (f == "longRemarks") {
            // One character over the 500 that the refusal names.
            d.remarks = QString(501, QLatin1Char('r'));
        } else if (f == "nulLine2") {
            d.lines[1].description = QStringLiteral("Sales") + QChar(0) + QStringLiteral("June");
        } else if (f == "longRates") {
            // One character over the 4000 allowed for the rate list.
            d.exchangeRates = QString(4001, QLatin1Char('1'));
        } else {
            // QFAIL only returns from this helper: the test is marked failed, and the caller goes
            // on with the faults applied so far.
            QFAIL(qPrintable("unknown fault " + f));
        }
    }
}
} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TstSaveChecks : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so a test that logs in with another department does not
    // leak into the next one.
    void init() { login(); }

    // the save checks
    void refusesWithMessageIconAndFieldInOrder_data();
    void refusesWithMessageIconAndFieldInOrder();
    void edgeCasesGo_data();
    void edgeCasesGo();
    void pastOpenYearIsAskedThenGoes();
    void draftsThatCannotBeJudgedThrow_data();
    void draftsThatCannotBeJudgedThrow();
    void storeRecordPutsEachLineOnItsSide();

    // numbering
    void numericTailOfANumber_data();
    void numericTailOfANumber();
    void numberFollowsTheNumericMaximumOfThePrefixSeries_data();
    void numberFollowsTheNumericMaximumOfThePrefixSeries();
    void prefixIsChosenByCompanyYearAndDepartment_data();
    void prefixIsChosenByCompanyYearAndDepartment();
    void nullPrefixRefusesTheSave();
};

// ---------------------------------------------------------------- the save checks

void TstSaveChecks::refusesWithMessageIconAndFieldInOrder_data()
{
    // Each row lists its faults and the exact refusal expected.
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("focus");
    // The line the refusal points at, counted from 1; 0 when it names no line.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("year");  // the year of the date the verdict gives; -1 none
    // Icons and fields are held as int so that the QTest columns can carry and compare them.
    const int info = int(Icon::Information), critical = int(Icon::Critical);
    const int none = int(Field::None), date = int(Field::Date), remarks = int(Field::Remarks),
              lines = int(Field::Lines);
    const QString posted = "The transaction has posted to the Journal. Please cancel post to edit";
    const QString anyYear = "Date entered should be in any of the financial year";
    // The trailing blank belongs to the message, and QCOMPARE needs it.
    const QString package = "Date should not be greater than package date ";
    const QString tally = "Transaction amount should be tallied";
    const QString noRef = "Select Any Reference No";
    const QString frozen = "The date must be later than Accounts Freeze Date";
    const QString tooLong = "Remarks: 501 characters, but at most 500 can be stored. Shorten the text and try again.";

    // Each check alone.
    QTest::newRow("posted voucher") << QStringList{"posted"} << posted << critical << none << 0 << -1;
    // An edited voucher must stay in its own year; a new draft outside every year gets the "any of
    // the financial year" message instead.
    QTest::newRow("edited out of its year") << QStringList{"edit", "otherYear"}
                                            << "Date entered should be in the same financial year" << info << date
                                            << 0 << -1;
    QTest::newRow("no financial year") << QStringList{"noYear"} << anyYear << info << date << 0 << -1;
    QTest::newRow("past year without rights") << QStringList{"pastNoRights"}
                                              << "Date entered should be in current financial year" << info << date
                                              << 0 << -1;
    QTest::newRow("closed year") << QStringList{"pastClosed"}
                                 << "Date entered should not be in closed financial year" << info << date << 0 << -1;
    QTest::newRow("after the package date") << QStringList{"package"} << package << info << date << 0 << -1;
    QTest::newRow("no remarks") << QStringList{"noRemarks"} << "Remarks not entered" << info << remarks << 0 << 1;
    QTest::newRow("no lines") << QStringList{"noLines"} << "Journal details not entered" << info << none << 0 << 1;
    QTest::newRow("not tallied") << QStringList{"unbalanced"} << tally << critical << none << 0 << 1;
    QTest::newRow("no reference") << QStringList{"noRef"} << noRef << info << none << 0 << 1;
    QTest::newRow("on the freeze date") << QStringList{"frozen"} << frozen << info << date << 0 << 1;
    QTest::newRow("remarks too long") << QStringList{"longRemarks"} << tooLong << info << remarks << 0 << 1;
    QTest::newRow("a line's description holds NUL")
        << QStringList{"nulLine2"}
        << "A text holds the NUL character, which cannot be stored. Remove it and try again." << info << lines << 2
        << 1;
    // The rate list has no field to focus, so the field is None.
    QTest::newRow("rate list too long")
        << QStringList{"longRates"}
        << "Exchange rates: 4001 characters, but at most 4000 can be stored. Shorten the text and try again." << info << none
        << 0 << 1;

    // The first failing check refuses.
    QTest::newRow("posted before its year") << QStringList{"posted", "otherYear", "noRemarks"} << posted << critical
                                            << none << 0 << -1;
    // The rows from here on combine faults, and the first check in order refuses. The order is:
    // posted, year checks, package date, remarks, lines, tally, reference, freeze date, remarks
    // length, line texts, rates.
    QTest::newRow("year before package date") << QStringList{"noYear", "package"} << anyYear << info << date << 0
                                              << -1;
    QTest::newRow("package date before remarks") << QStringList{"package", "noRemarks"} << package << info << date
                                                 << 0 << -1;
    QTest::newRow("remarks before lines") << QStringList{"noRemarks", "noLines"} << "Remarks not entered" << info
                                          << remarks << 0 << 1;
    QTest::newRow("tally before reference") << QStringList{"unbalanced", "noRef"} << tally << critical << none << 0
                                            << 1;
    QTest::newRow("reference before freeze date") << QStringList{"noRef", "frozen"} << noRef << info << none << 0
                                                  << 1;
    QTest::newRow("freeze date before texts") << QStringList{"frozen", "longRemarks"} << frozen << info << date << 0
                                              << 1;
    // The faults are listed line text first, yet the remarks length still refuses: check order
    // wins over list order.
    QTest::newRow("remarks text before a line's") << QStringList{"nulLine2", "longRemarks"} << tooLong << info
                                                  << remarks << 0 << 1;
    QTest::newRow("a line's text before the rates")
        << QStringList{"longRates", "nulLine2"}
        << "A text holds the NUL character, which cannot be stored. Remove it and try again." << info << lines << 2
        << 1;
}

void TstSaveChecks::refusesWithMessageIconAndFieldInOrder()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(int, focus);
    QFETCH(int, line);
    QFETCH(int, year);
    // A fresh database for each row; seedCompany supplies the company, year 1 and the settings the
    // checks read.
    TestDb t;
    testsupport::seedCompany(t, kToday);
    voucher::Voucher d = goodDraft();
    applyFaults(t, d, faults);
    // Counted after the faults are applied, because "posted" and "edit" add a header themselves.
    const qint64 headers = count(t, "SELECT count(*) FROM JournalTransHeader");

    // Called with default Answers, so no question has been answered Yes.
    const voucher::Verdict v = voucher::checkSave(t.db, d);
    QVERIFY(!v.go());
    // A refusal and a question never come together: here there is a refusal and no question.
    QVERIFY(!v.question);
    QVERIFY(v.refusal);
    QCOMPARE(v.refusal->message, message);
    QCOMPARE(int(v.refusal->icon), icon);
    QCOMPARE(int(v.refusal->focus), focus);
    QCOMPARE(v.refusal->line, line);
    // value_or(-1) turns an undecided year into -1 for comparison.
    QCOMPARE(v.financialId.value_or(-1), year);
    // The checks write nothing.
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), headers);
}

void TstSaveChecks::edgeCasesGo_data()
{
    QTest::addColumn<QString>("setup");
    // The year the verdict gives; 0 for the "other" row.
    QTest::addColumn<int>("year");
    QTest::newRow("dated on the package date") << "packageEqual" << 1;
    QTest::newRow("blank remarks pass") << "blankRemarks" << 1;
    QTest::newRow("general needs no reference") << "generalWithoutDocument" << 1;
    QTest::newRow("a reference kind with its document") << "document" << 1;
    QTest::newRow("the day after the freeze date") << "afterFreeze" << 1;
    QTest::newRow("edited in its own year") << "edit" << 1;
    QTest::newRow("texts at their column widths") << "fullTexts" << 1;
    // Neither new nor edited: no year check applies; the date's year is 0.
    QTest::newRow("other opening, date in no year") << "other" << 0;
}

void TstSaveChecks::edgeCasesGo()
{
    QFETCH(QString, setup);
    QFETCH(int, year);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // The package date is today for every row except "other", whose 2030 date would lie after
    // today; 2031 keeps it before. The freeze date of yesterday lets a draft dated today pass.
    t.exec("UPDATE apackagesettings SET packagedate = ?", {setup == "other" ? QDate(2031, 1, 1) : kToday});
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-1)});
    voucher::Voucher d = goodDraft();
    // Blanks count as entered remarks; they are not trimmed away.
    if (setup == "blankRemarks")
        d.remarks = "   ";
    // The draft's general reference passes without any document id.
    if (setup == "generalWithoutDocument")
        d.referenceId.reset();
    if (setup == "document") {
        d.reference = store::Reference::Payment;
        d.referenceId = 41;
    }
    // Voucher 5 is stored unposted and dated today, so the edit stays in its own year.
    if (setup == "edit")
        applyFaults(t, d, {"edit"});
    if (setup == "fullTexts") {
        d.remarks = QString(500, QLatin1Char('r'));
        // The emoji is one character but two UTF-16 units, so this text holds 501 QChars and still
        // passes at its width.
        d.lines[1].description = QString(499, QLatin1Char('d')) + QString::fromUtf8("\xF0\x9F\x98\x80");
        d.exchangeRates = QString(4000, QLatin1Char('1'));
    }
    if (setup == "other") {
        // Opened as neither New nor Edited, so no year check runs; a date in no year yields year 0
        // rather than a refusal.
        d.opened = voucher::Opened::Other;
        d.date = QDate(2030, 3, 1);
    }
    const voucher::Verdict v = voucher::checkSave(t.db, d);
    // On failure, the refusal's message, or else "a question", explains why the verdict did not
    // go.
    QVERIFY2(v.go(), v.refusal ? qPrintable(v.refusal->message) : "a question");
    QCOMPARE(v.financialId.value_or(-1), year);
}

void TstSaveChecks::pastOpenYearIsAskedThenGoes()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addPastYear(t);
    giveRights56(t);
    // Opening balances of the current year do not close the past one.
    t.exec("INSERT INTO aaccountfinyearopening VALUES (1, 1, 101, 10)");
    voucher::Voucher d = goodDraft();
    // The last day of 2025, inside the open past year 2.
    d.date = QDate(2025, 12, 31);

    // The first call asks rather than refuses, and no year is decided yet.
    const voucher::Verdict asked = voucher::checkSave(t.db, d);
    QVERIFY(!asked.go());
    QVERIFY(!asked.refusal);
    QVERIFY(asked.question);
    QCOMPARE(asked.question->text,
             QString("Date entered does not fall in the current financial year\r\nDo you want to continue ?"));
    QCOMPARE(asked.question->focus, Field::Date);
    QVERIFY(!asked.financialId);

    // The Yes travels in Answers; the draft is passed again unchanged.
    voucher::Answers yes;
    yes.pastOpenYear = true;
    const voucher::Verdict go = voucher::checkSave(t.db, d, yes);
    QVERIFY(go.go());
    // Once the answer is Yes, the past year itself becomes the voucher's year.
    QCOMPARE(go.financialId.value_or(-1), 2);

    // The answer does not pass the checks that follow it.
    d.remarks.clear();
    const voucher::Verdict later = voucher::checkSave(t.db, d, yes);
    QVERIFY(later.refusal);
    // The year stays 2 even though a later check refuses.
    QCOMPARE(later.refusal->message, QString("Remarks not entered"));
    QCOMPARE(later.financialId.value_or(-1), 2);

    // Nor the checks before it: once a later year has opening balances the
    // year is closed, Yes or not.
    t.exec("INSERT INTO aaccountfinyearopening VALUES (3, 1, 101, 10)");
    const voucher::Verdict closed = voucher::checkSave(t.db, d, yes);
    QVERIFY(closed.refusal);
    QCOMPARE(closed.refusal->message, QString("Date entered should not be in closed financial year"));
    // A closed-year refusal comes before the year is decided, so the verdict carries no year.
    QVERIFY(!closed.financialId);
}

void TstSaveChecks::draftsThatCannotBeJudgedThrow_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // Drafts that cannot be judged throw a JournalError instead of returning a Verdict.
    QTest::newRow("edited voucher gone") << "gone" << "Voucher 99 no longer exists.";
    QTest::newRow("edited without an id") << "noId" << "No voucher is open for editing.";
    QTest::newRow("no department") << "noDepartment" << "No department is chosen.";
}

void TstSaveChecks::draftsThatCannotBeJudgedThrow()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    voucher::Voucher d = goodDraft();
    if (setup == "gone" || setup == "noId") {
        d.opened = voucher::Opened::Edited;
        // 99 names no stored voucher; 0 means no id at all.
        d.id = setup == "gone" ? 99 : 0;
    }
    if (setup == "noDepartment")
        d.departmentId.reset();
    try {
        voucher::checkSave(t.db, d);
        // Reached only if checkSave returned instead of throwing.
        QFAIL("no error");
    } catch (const JournalError& e) {
        QCOMPARE(e.description, message);
    }
}

void TstSaveChecks::storeRecordPutsEachLineOnItsSide()
{
    voucher::Voucher d = goodDraft();
    d.opened = voucher::Opened::Edited;
    d.id = 7;
    d.reference = store::Reference::Bill;
    d.referenceId = 44;
    // The third line has neither a debit nor a credit.
    d.lines = {line(101, 1250, 0, "debit"), line(103, 0, 1250, "credit"), line(102, 0, 0, "nothing")};
    d.lines[0].payrollLinkId = 12;
    // storeRecord maps the draft alone; no database is passed.
    store::Voucher s = voucher::storeRecord(d);
    // An edited draft carries its id, so the save rewrites that voucher.
    QCOMPARE(s.existingId, 7);
    QCOMPARE(s.departmentId, 1);
    QCOMPARE(s.reference, store::Reference::Bill);
    QCOMPARE(s.referenceId, 44);
    QCOMPARE(int(s.lines.size()), 3);
    QCOMPARE(s.lines[0].credit, false);
    QCOMPARE(s.lines[0].amountCents, 1250);
    // The payroll link of a line is carried through to its store line.
    QCOMPARE(s.lines[0].payrollLinkId, 12);
    QCOMPARE(s.lines[1].credit, true);
    QCOMPARE(s.lines[1].amountCents, 1250);
    QCOMPARE(s.lines[1].remarks, QString("credit"));
    // A line without an amount counts as a credit of nothing.
    QCOMPARE(s.lines[2].credit, true);
    QCOMPARE(s.lines[2].amountCents, 0);
    // A general voucher carries no document, whatever the list held; a
    // voucher opened as new is never a rewrite.
    d.reference = store::Reference::None;
    d.opened = voucher::Opened::New;
    s = voucher::storeRecord(d);
    // The Bill's id 44 is dropped once the reference is None.
    QCOMPARE(s.referenceId, 0);
    QCOMPARE(s.existingId, 0);
}

// ---------------------------------------------------------------- numbering

void TstSaveChecks::numericTailOfANumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("prefix");
    // numericTail returns an empty optional for these rows.
    QTest::addColumn<qint64>("tail");  // -1: not a number of the series
    QTest::newRow("plain") << "JV/12" << "JV/" << qint64(12);
    QTest::newRow("leading zeros by value") << "JV/0099" << "JV/" << qint64(99);
    // An all-zero tail is the number 0, not a non-number.
    QTest::newRow("all zeros") << "JV/000" << "JV/" << qint64(0);
    // With an empty prefix, the whole number must be digits.
    QTest::newRow("no prefix") << "42" << "" << qint64(42);
    // A prefix with no digits after it is no number of the series.
    QTest::newRow("prefix alone") << "JV/" << "JV/" << qint64(-1);
    QTest::newRow("letter in the tail") << "JV/2A" << "JV/" << qint64(-1);
    QTest::newRow("sign in the tail") << "JV/-3" << "JV/" << qint64(-1);
    QTest::newRow("another prefix") << "JVA/9" << "JV/" << qint64(-1);
    // The prefix must match case exactly.
    QTest::newRow("prefix differs in case") << "jv/9" << "JV/" << qint64(-1);
    // Only ASCII digits count; an Arabic-Indic three does not.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("JV/\u0663") << "JV/" << qint64(-1);
    QTest::newRow("largest 64-bit value") << "JV/9223372036854775807" << "JV/"
                                          << std::numeric_limits<qint64>::max();
    // One past the qint64 maximum overflows and is refused, not wrapped.
    QTest::newRow("just past 64 bits") << "JV/9223372036854775808" << "JV/" << qint64(-1);
    // 27 digits, but the value is 12, so leading zeros beyond 19 digits still fit.
    QTest::newRow("long leading zeros") << "JV/0000000000000000000000012" << "JV/" << qint64(12);
}

void TstSaveChecks::numericTailOfANumber()
{
    QFETCH(QString, number);
    QFETCH(QString, prefix);
    QFETCH(qint64, tail);
    QCOMPARE(numbering::numericTail(number, prefix).value_or(-1), tail);
}

void TstSaveChecks::numberFollowsTheNumericMaximumOfThePrefixSeries_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("next");
    // An empty series starts at 1, with the prefix in front.
    QTest::newRow("first of a series") << QStringList{} << "JV/" << "JV/1";
    QTest::newRow("first plain number") << QStringList{} << "" << "1";
    // By text order "JV/2" is the largest; by value 10 is, giving 11.
    QTest::newRow("numeric, not text order") << QStringList{"JV/1", "JV/2", "JV/10"} << "JV/" << "JV/11";
    // "2A" and "99Z" are not numbers, so the maximum is 3.
    QTest::newRow("non-numeric tail ignored") << QStringList{"JV/3", "JV/2A", "JV/99Z"} << "JV/" << "JV/4";
    QTest::newRow("greater text, not a number") << QStringList{"JV/19", "JV/2A"} << "JV/" << "JV/20";
    QTest::newRow("prefix alone ignored") << QStringList{"JV/", "JV/5"} << "JV/" << "JV/6";
    // "JV/X/500" starts with the prefix, but its tail "X/500" holds non-digits; "JVA/900" and "9"
    // lack the prefix.
    QTest::newRow("other series skipped") << QStringList{"JV/7", "JV/X/500", "JVA/900", "9"} << "JV/" << "JV/8";
    // For the empty prefix only all-digit numbers count: 12 is the maximum, so the next is 13.
    QTest::newRow("plain numbers skip prefixed") << QStringList{"JV/500", "7", "12", "3B"} << "" << "13";
    QTest::newRow("past 16 bits") << QStringList{"JV/32766", "JV/32767"} << "JV/" << "JV/32768";
    QTest::newRow("past 32 bits") << QStringList{"JV/4294967296"} << "JV/" << "JV/4294967297";
    // 0099 counts as 99, so the next is 100, written without zeros.
    QTest::newRow("leading zeros count by value") << QStringList{"JV/0099", "JV/12"} << "JV/" << "JV/100";
    QTest::newRow("leading zeros below a longer number") << QStringList{"JV/007", "JV/1000"} << "JV/" << "JV/1001";
    QTest::newRow("non-ASCII prefix") << QStringList{"ÄÖ-9", "ÄÖ-10", "ÄÖ-9Z"} << "ÄÖ-" << "ÄÖ-11";
    // Only company 1's numbers count; company 2's JV/50 is passed over.
    QTest::newRow("other company not counted") << QStringList{"JV/1", "@2:JV/50"} << "JV/" << "JV/2";
    // A tail too large for 64 bits is no number of the series: the series
    // goes on below it.
    QTest::newRow("tail past 64 bits passed over") << QStringList{"JV/5", "JV/123456789012345678901"} << "JV/"
                                                   << "JV/6";
    QTest::newRow("only tails past 64 bits") << QStringList{"JV/123456789012345678901"} << "JV/" << "JV/1";
    // 9223372036854775808 overflows by one and is passed over, leaving 8 as the maximum.
    QTest::newRow("19 digits just past 64 bits") << QStringList{"JV/8", "JV/9223372036854775808"} << "JV/"
                                                 << "JV/9";
    // Both larger tails overflow, so the maximum is 9223372036854775806 and the next is the qint64
    // maximum itself.
    QTest::newRow("largest 64-bit tail below larger ones")
        << QStringList{"JV/9223372036854775806", "JV/9999999999999999999", "JV/10000000000000000000"} << "JV/"
        << "JV/9223372036854775807";
    QTest::newRow("long tails of leading zeros by value")
        << QStringList{"JV/3", "JV/0000000000000000000000012", "JV/00000000000000000000099999999999999999999"}
        << "JV/" << "JV/13";
    QTest::newRow("plain numbers past 64 bits") << QStringList{"4", "123456789012345678901"} << "" << "5";
    // The one series that cannot go on: its greatest tail is the largest
    // 64-bit value (empty: the numbering refuses).
    QTest::newRow("largest 64-bit tail refused") << QStringList{"JV/9223372036854775807"} << "JV/" << "";
}

void TstSaveChecks::numberFollowsTheNumericMaximumOfThePrefixSeries()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, prefix);
    QFETCH(QString, next);
    TestDb t;
    int id = 0;
    // Taken by value, so the "@2:" marker can be cut off the copy.
    for (QString n : existing) {
        int company = 1;
        if (n.startsWith('@')) {  // "@2:number": a number of company 2
            // Reads a single digit after '@', so this marker form only covers companies 1 to 9;
            // mid(3) skips "@n:".
            company = n.mid(1, 1).toInt();
            n = n.mid(3);
        }
        // Ids count up from 1 in list order, all dated today.
        testsupport::addVoucher(t, company, ++id, n, kToday);
    }
    // An empty expected number means the numbering must throw.
    if (next.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(JournalError, numbering::nextJournalNo(t.db, 1, prefix));
        return;
    }
    QCOMPARE(numbering::nextJournalNo(t.db, 1, prefix), next);
    // A save with that prefix goes through and takes the number, the one
    // the window shows for the voucher's year and department.
    t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) VALUES (1, 5004, 1, 1, ?)",
           {prefix});
    // nextNumber, given year and department, agrees with nextJournalNo, which is given the prefix.
    QCOMPARE(numbering::nextNumber(t.db, 1, 1, 1), next);
    // The save takes that same number, so the shown number matches the stored one.
    QCOMPARE(store::save(t.db, twoLineVoucher()).number, next);
}

void TstSaveChecks::prefixIsChosenByCompanyYearAndDepartment_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("number");
    // HO/26/3 is stored, so the next in that series is 4.
    QTest::newRow("year and department") << 1 << 1 << "HO/26/4";
    // Department 0 takes the row whose departmentid is NULL.
    QTest::newRow("row without department is department 0") << 1 << 0 << "GEN/1";
    // Department 2's rows belong to a shop, another InterfaceID or company 2, so none applies; the
    // number is plain, starting at 1.
    QTest::newRow("shop rows are not journal prefixes") << 1 << 2 << "1";
    // Year 2 has HO/25/; the stored "HO/25X" lacks the slash, so the series starts at 1.
    QTest::newRow("another year, its own prefix") << 2 << 1 << "HO/25/1";
    // Year 3 has the same prefix and sees HO/26/3 stored under year 1: the series is by prefix,
    // not by year.
    QTest::newRow("years sharing a prefix share the series") << 3 << 1 << "HO/26/4";
}

void TstSaveChecks::prefixIsChosenByCompanyYearAndDepartment()
{
    QFETCH(int, year);
    QFETCH(int, department);
    QFETCH(QString, number);
    TestDb t;
    t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, shopid, godownid, departmentid, Prefix) VALUES "
           "(1, 5004, 1, NULL, NULL, 1, 'HO/26/'), (1, 5004, 1, NULL, NULL, NULL, 'GEN/'), "
           "(1, 5004, 1, 7, NULL, 2, 'SHOP/'), (1, 5004, 2, NULL, NULL, 1, 'HO/25/'), "
           "(1, 5004, 3, NULL, NULL, 1, 'HO/26/'), (1, 9999, 1, NULL, NULL, 2, 'PAY/'), "
           "(2, 5004, 1, NULL, NULL, 2, 'OTHER/')");
    testsupport::addVoucher(t, 1, 1, "HO/26/3", kToday);
    // This number shares the "HO/25" text but not the full prefix "HO/25/".
    testsupport::addVoucher(t, 1, 2, "HO/25X", kToday);
    // The number shown before the save writes nothing and is the number saved.
    QCOMPARE(numbering::nextNumber(t.db, 1, year, department), number);
    store::Voucher v = twoLineVoucher();
    v.financialId = year;
    v.departmentId = department;
    // The same year and department as the numbering call, so the save picks the same prefix row.
    const store::Saved saved = store::save(t.db, v);
    QCOMPARE(saved.number, number);
    // The number is read back from the header to show it was actually stored.
    QCOMPARE(t.value("SELECT JournalNo FROM JournalTransHeader WHERE CompanyID = 1 AND JournalTransID = ?",
                     {saved.id}).toString(),
             number);
}

void TstSaveChecks::nullPrefixRefusesTheSave()
{
    TestDb t;
    // A NULL prefix, unlike an empty one, gives no series at all.
    t.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, departmentid, Prefix) "
           "VALUES (1, 5004, 1, 1, NULL)");
    QVERIFY_THROWS_EXCEPTION(JournalError, numbering::nextNumber(t.db, 1, 1, 1));
    // The refused save writes no header; the count below checks this.
    QVERIFY_THROWS_EXCEPTION(JournalError, store::save(t.db, twoLineVoucher()));
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), 0);
}

// Runs without a QApplication window, since none of these checks needs a widget.
QTEST_GUILESS_MAIN(TstSaveChecks)
#include "tst_savechecks.moc"
