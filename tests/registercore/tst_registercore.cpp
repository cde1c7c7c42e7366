// The register's commands and its database search without a window: the
// edit and delete checks, the cancellation with a reason, Cancel Posting and
// Duplicate's copy on a small database, and the search conditions run as
// the register runs them.
#include "Login.h"
#include "TestDb.h"

#include "core/JournalError.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/register/RegisterQuery.h"
#include "core/voucher/VoucherCommands.h"

#include <QLocale>
#include <functional>
#include <QSqlQuery>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;
namespace cmd = kv7jr208::commands;

namespace {
const QDate kToday(2026, 6, 15);
// The audit identity passed to the commands; the audit row written for voucher 1 carries companyid
// 1, userid 1, departmentid 1 and interfaceid 5004, as the cancellation test reads back.
const audit::Who kAuditor{1, 1, 1, 5004};

// Runs one scalar query through TestDb::value and narrows sql::toInt's result to int; used for
// counts, for flag columns and for sums such as Cancelled * 10 + Posted.
int number(const TestDb& t, const QString& sql, const QVariantList& binds = {})
{
    return int(sql::toInt(t.value(sql, binds)));
}

// What the commands may write, as one text: the vouchers' flags and reason,
// the posting rows, the documents' links and the audit records. Equal
// before and after means nothing was written.
QString written(const TestDb& t)
{
    QStringList out;
    // One token per voucher, ordered by id so that two snapshots line up: id, then Cancelled and
    // Posted run together, then the reason and childjournalid.
    QSqlQuery q = sql::run(t.db, "SELECT JournalTransID, Cancelled, Posted, CancelledRemarks, childjournalid "
                                 "FROM JournalTransHeader ORDER BY JournalTransID");
    while (q.next())
        out << QStringLiteral("v%1:%2%3:%4:%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).toString(), q.value(3).toString(),
                                                     q.value(4).toString());
    // Three counts follow the vouchers: cancelled posting rows, payment vouchers with no journal
    // link, and bills with no journal link.
    out << t.value("SELECT count(*) FROM moajournalheader WHERE Cancel = 1").toString()
        << t.value("SELECT count(*) FROM aHQPaymentVoucherHeader WHERE refjournalid IS NULL").toString()
        << t.value("SELECT count(*) FROM bills WHERE refjournalid IS NULL").toString();
    // failedWriteLeavesNothing drops auseraudit before taking its snapshot, so the audit count is
    // added only while the table exists.
    if (sql::tableExists(t.db, "auseraudit"))
        out << t.value("SELECT count(*) FROM auseraudit").toString();
    return out.join(' ');
}

// Voucher 1 (JV1, posted when asked) raised against payment 31, with its
// posting rows and rows of another date, type and company; voucher 2 open.
void seedPosted(const TestDb& t, bool posted)
{
    // Both payment 31 and bill 41 point at journal 1, so a cancellation that released every linked
    // document would change both counts in written().
    testsupport::seedCompany(t, kToday);
    t.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, refjournalid) "
           "VALUES (1, 31, 'PV-31', 1)");
    t.exec("INSERT INTO bills (companyid, billsID, billsno, refjournalid) VALUES (1, 41, 'B-41', 1)");
    // The arguments after the date are the department, the year, then the cancelled, posted and
    // confirmed flags, going by how the tests below use them; JV1 is dated the day before today.
    testsupport::addVoucher(t, 1, 1, "JV1", kToday.addDays(-1), 1, 1, 0, posted);
    testsupport::addVoucher(t, 1, 2, "JV2", kToday);
    // Links voucher 1 to the payment and the bill from its side as well.
    t.exec("UPDATE JournalTransHeader SET paymentid = 31, billid = 41 WHERE JournalTransID = 1");
    // Four posting rows for JV1: only the first matches company 1, type J and the voucher's date,
    // so it is the only row a withdrawal may mark; the others differ by date, by type P and by
    // company 2.
    t.exec("INSERT INTO moajournalheader (companyid, referenceno, Type, JournalDate, Cancel) VALUES "
           "(1, 'JV1', 'J', ?, 0), (1, 'JV1', 'J', ?, 0), (1, 'JV1', 'P', ?, 0), (2, 'JV1', 'J', ?, 0)",
           {kToday.addDays(-1), kToday, kToday.addDays(-1), kToday.addDays(-1)});
}
} // namespace

// Every test function builds its own TestDb, so no database state carries over between rows or
// functions.
class TstRegisterCore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row, so every command runs with a
    // logged-in session whose process date is kToday.
    void init() { testsupport::logIn({.processDate = kToday}); }
    void editAndDeleteChecks_data();
    void editAndDeleteChecks();
    void aVoucherThatIsGoneIsAnError();
    void cancelWithReasonWritesEverythingInOneGo_data();
    void cancelWithReasonWritesEverythingInOneGo();
    void cancelWithReasonRefusesWhatCannotBeStored_data();
    void cancelWithReasonRefusesWhatCannotBeStored();
    void cancelOfAVoucherCancelledMeanwhileWritesNothing();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void cancelPostingWithdrawsOnlyTheVouchersRows();
    void cancelPostingOfAFrozenVoucherWritesNothing();
    void duplicateCopiesRemarksDepartmentRatesAndLines_data();
    void duplicateCopiesRemarksDepartmentRatesAndLines();
    void searchColumnIsTheExactHeader_data();
    void searchColumnIsTheExactHeader();
    void searchLists_data();
    void searchLists();
};

// Each thing that keeps a voucher from being changed or cancelled, alone
// and together: what Edit is told, and Delete's refusal (the first in its
// order) or its go-ahead.
void TstRegisterCore::editAndDeleteChecks_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("editLocks");  // the EditCheck flags that are set
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("refusal");
    // The refusal texts are compared character for character with what checkDelete returns.
    const QString frozenText = "This entry cannot be deleted because the date is before account freeze date";
    const QString confirmedText = "Confirm Finished, Cannot Delete";
    const QString drawnText = "Journal entry refered in Journal. Cannot Delete.";
    QTest::newRow("open") << "" << "" << int(cmd::DeleteCheck::Go) << "";
    QTest::newRow("posted: Delete asks") << "posted" << "posted" << int(cmd::DeleteCheck::Go) << "";
    QTest::newRow("cancelled") << "cancelled" << "cancelled" << int(cmd::DeleteCheck::AlreadyCancelled) << "";
    // A freeze date equal to the voucher's date already freezes it: the "on" case.
    QTest::newRow("dated on the freeze date") << "frozen" << "frozen" << int(cmd::DeleteCheck::Refused)
                                              << frozenText;
    // The setup word frozenDayBefore puts the freeze date one day before the voucher's date, so
    // the voucher is not frozen and nothing is reported.
    QTest::newRow("dated the day after the freeze date") << "frozenDayBefore" << "" << int(cmd::DeleteCheck::Go)
                                                          << "";
    QTest::newRow("confirmed") << "confirmed" << "confirmed" << int(cmd::DeleteCheck::Refused) << confirmedText;
    // With automatic confirmation the confirmed voucher reports only autoConfirm, not confirmed,
    // and Delete goes ahead.
    QTest::newRow("confirmed, confirmation automatic")
        << "confirmed auto" << "autoConfirm" << int(cmd::DeleteCheck::Go) << "";
    QTest::newRow("drawn on by a journal") << "drawn" << "drawnOn" << int(cmd::DeleteCheck::Refused) << drawnText;
    // A drawing journal that is itself cancelled does not lock the voucher.
    QTest::newRow("drawn on by a cancelled journal only") << "drawnCancelled" << "" << int(cmd::DeleteCheck::Go)
                                                          << "";
    // The editLocks text follows the order in which the test appends flags below, not the order of
    // the setup words; the refusal shows Delete checks frozen before confirmed before drawn on.
    QTest::newRow("frozen, confirmed and drawn on: frozen first")
        << "frozen confirmed drawn" << "drawnOn confirmed frozen" << int(cmd::DeleteCheck::Refused) << frozenText;
    QTest::newRow("confirmed and drawn on: confirmed first")
        << "confirmed drawn" << "drawnOn confirmed" << int(cmd::DeleteCheck::Refused) << confirmedText;
    QTest::newRow("cancelled wins over every refusal")
        << "cancelled frozen confirmed drawn" << "cancelled drawnOn confirmed frozen"
        << int(cmd::DeleteCheck::AlreadyCancelled) << "";
}

void TstRegisterCore::editAndDeleteChecks()
{
    QFETCH(QString, setup);
    QFETCH(QString, editLocks);
    QFETCH(int, outcome);
    QFETCH(QString, refusal);
    // QStringList::contains matches whole words, so "frozen" and "frozenDayBefore", or "drawn" and
    // "drawnCancelled", never trigger each other.
    const QStringList s = setup.split(' ', Qt::SkipEmptyParts);
    // Five days back, so that freeze dates on the voucher's date and one day before it both lie in
    // the past.
    const QDate date = kToday.addDays(-5);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV1", date, 1, 1, s.contains("cancelled"), s.contains("posted"),
                            s.contains("confirmed"));
    // Company 2's voucher 1 is confirmed and drawn on: never looked at.
    testsupport::addVoucher(t, 2, 1, "JV1", date, 1, 1, 0, 1, 1);
    if (s.contains("frozen"))
        t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {date});
    if (s.contains("frozenDayBefore"))
        t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {date.addDays(-1)});
    if (s.contains("auto"))
        t.exec("UPDATE apackagesettings SET AutoConfirmAccTrans = 1");
    // Voucher 2 of company 1 becomes the drawing journal; for drawnCancelled it is added already
    // cancelled.
    if (s.contains("drawn") || s.contains("drawnCancelled"))
        testsupport::addVoucher(t, 1, 2, "JV2", kToday, 1, 1, s.contains("drawnCancelled"));
    // Company 2's journal 3 is drawn from its own voucher 1, in every case.
    testsupport::addVoucher(t, 2, 3, "JV3", kToday);
    // When no drawing voucher was added, id 2 does not exist and only company 2's journal 3 gets
    // the parent link, which must not count against company 1's voucher 1.
    t.exec("UPDATE JournalTransHeader SET parentjournalid = 1 WHERE JournalTransID IN (2, 3)");
    // Both checks only read: the snapshot must be unchanged at the end.
    const QString before = written(t);

    const cmd::EditCheck edit = cmd::checkEdit(t.db, 1, 1);
    QStringList locks;
    // The flags are gathered in a fixed order so that the joined text can be compared with the
    // editLocks column.
    if (edit.stored.cancelled)
        locks << "cancelled";
    if (edit.posted)
        locks << "posted";
    if (edit.autoConfirm)
        locks << "autoConfirm";
    if (edit.drawnOn)
        locks << "drawnOn";
    if (edit.confirmed)
        locks << "confirmed";
    if (edit.frozen)
        locks << "frozen";
    QCOMPARE(locks.join(' '), editLocks);
    // locked() is expected to be true for any set of flags except autoConfirm alone; for example,
    // the row "confirmed, confirmation automatic" yields "autoConfirm" and so expects false.
    QCOMPARE(edit.locked(), !editLocks.isEmpty() && editLocks != "autoConfirm");
    QCOMPARE(edit.stored.number, QString("JV1"));
    QCOMPARE(edit.stored.date, date);

    const cmd::DeleteCheck del = cmd::checkDelete(t.db, 1, 1);
    QCOMPARE(int(del.outcome), outcome);
    QCOMPARE(del.refusal, refusal);
    // Posted does not stop Delete ("posted: Delete asks" expects Go), but the stored state still
    // reports it.
    QCOMPARE(del.stored.posted, s.contains("posted"));
    QCOMPARE(written(t), before);
}

void TstRegisterCore::aVoucherThatIsGoneIsAnError()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // Id 7 exists only under company 2, so every lookup under company 1 must fail rather than
    // reach the other company's row.
    testsupport::addVoucher(t, 2, 7, "JV7", kToday);  // the id of another company
    // Each command is wrapped in a std::function so that one loop checks all four for the same
    // JournalError text.
    for (auto command : {std::function<void()>([&] { cmd::checkDelete(t.db, 1, 7); }),
                         std::function<void()>([&] { cmd::checkEdit(t.db, 1, 7); }),
                         std::function<void()>([&] { cmd::copyForDuplicate(t.db, 1, 7); }),
                         std::function<void()>([&] { cmd::cancelPosting(t.db, 1, 7, kAuditor); })}) {
        try {
            command();
            // Reached only when the command returns normally.
            QFAIL("no error for a voucher that does not exist");
        } catch (const JournalError& e) {
            QCOMPARE(e.description, QString("Voucher 7 no longer exists."));
        }
    }
    // Cancel Posting's transaction was rolled back: the connection writes.
    t.exec("UPDATE JournalTransHeader SET Remarks = 'after'");
}

void TstRegisterCore::cancelWithReasonWritesEverythingInOneGo_data()
{
    QTest::addColumn<bool>("posted");
    QTest::addColumn<bool>("audited");
    // An open voucher has no posting rows to withdraw and is audited as "D"; a posted one is
    // audited as "V". The third row passes no auditor, so auseraudit stays empty.
    QTest::newRow("open, audited") << false << true;
    QTest::newRow("posted, audited") << true << true;
    QTest::newRow("posted, no audit trail") << true << false;
}

void TstRegisterCore::cancelWithReasonWritesEverythingInOneGo()
{
    QFETCH(bool, posted);
    QFETCH(bool, audited);
    TestDb t;
    seedPosted(t, posted);
    // check.stored is the voucher as it was read at check time; cancelWithReason receives it, and
    // a later test changes the row between the check and the cancellation.
    const cmd::DeleteCheck check = cmd::checkDelete(t.db, 1, 1);
    QCOMPARE(check.outcome, cmd::DeleteCheck::Go);
    // The typed reason starts with U+FEFF and then two spaces; the stored reason loses the U+FEFF
    // but keeps both spaces.
    const QString typed = QString(QChar(0xFEFF)) + "  Wrong month's entry";
    const cmd::CancelResult r = cmd::cancelWithReason(t.db, 1, 1, check.stored, typed,
                                                      audited ? std::optional(kAuditor) : std::nullopt);
    QVERIFY(r.refusal.isEmpty());
    QVERIFY(r.cancelled);
    QCOMPARE(r.reason, QString("  Wrong month's entry"));
    QCOMPARE(t.value("SELECT CancelledRemarks FROM JournalTransHeader WHERE JournalTransID = 1").toString(),
             QString("  Wrong month's entry"));
    // Cancelled * 10 + Posted equal to 10 means Cancelled 1 and Posted 0, so even a posted voucher
    // ends unposted; 11 would mean it stayed posted.
    QCOMPARE(number(t, "SELECT Cancelled * 10 + Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 10);
    // The other voucher of the company is untouched.
    QCOMPARE(number(t, "SELECT Cancelled FROM JournalTransHeader WHERE JournalTransID = 2"), 0);
    // A posted voucher leaves the posting journal: its own open rows only.
    QCOMPARE(number(t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1"), posted ? 1 : 0);
    // Of the four seeded posting rows, only the one with company 1, type J and the voucher's date
    // is marked.
    QCOMPARE(number(t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1 AND companyid = 1 AND Type = 'J' "
                       "AND JournalDate = ?", {kToday.addDays(-1)}), posted ? 1 : 0);
    // The first document it was raised against is released, not the next.
    QVERIFY(t.value("SELECT refjournalid FROM aHQPaymentVoucherHeader").isNull());
    // The bill keeps its link to journal 1 while the payment's link is cleared.
    QCOMPARE(number(t, "SELECT refjournalid FROM bills"), 1);
    QCOMPARE(number(t, "SELECT count(*) FROM auseraudit"), audited ? 1 : 0);
    if (audited) {
        QSqlQuery q = sql::run(t.db, "SELECT companyid, userid, departmentid, interfaceid, voucherid, voucherno, "
                                     "action FROM auseraudit");
        QVERIFY(q.next());
        // The fields are normalised through sql::toInt to long long so that the whole row compares
        // as one list.
        QCOMPARE((QVariantList{sql::toInt(q.value(0)), sql::toInt(q.value(1)), sql::toInt(q.value(2)),
                               sql::toInt(q.value(3)), sql::toInt(q.value(4)), q.value(5).toString(),
                               q.value(6).toString()}),
                 (QVariantList{1LL, 1LL, 1LL, 5004LL, 1LL, "JV1", posted ? "V" : "D"}));
    }
}

void TstRegisterCore::cancelWithReasonRefusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");  // part of the refusal
    // 501 characters, one more than the 500 that the same test later shows being stored.
    QTest::newRow("longer than its column") << QString(501, 'x') << "Reason for deletion";
    // A NUL inside the text is refused, with a message that names the character.
    QTest::newRow("a NUL") << QString("Wrong") + QChar(0) + "entry" << "the NUL character";
    // 0xD83D is a high surrogate with no low surrogate after it, so the text ends in half a
    // character.
    QTest::newRow("half a character") << QString("Wrong ") + QChar(0xD83D) << "Reason for deletion";
}

void TstRegisterCore::cancelWithReasonRefusesWhatCannotBeStored()
{
    QFETCH(QString, reason);
    QFETCH(QString, message);
    TestDb t;
    seedPosted(t, true);
    // The snapshot is taken before the refused attempt, and nothing may differ after it.
    const QString before = written(t);
    const cmd::DeleteCheck check = cmd::checkDelete(t.db, 1, 1);
    const cmd::CancelResult r = cmd::cancelWithReason(t.db, 1, 1, check.stored, reason, kAuditor);
    // QVERIFY2 prints the actual refusal when it lacks the expected part.
    QVERIFY2(r.refusal.contains(message), qPrintable(r.refusal));
    QVERIFY(!r.cancelled);
    QCOMPARE(written(t), before);
    // The column's width exactly is stored.
    const cmd::CancelResult full = cmd::cancelWithReason(t.db, 1, 1, check.stored, QString(500, 'y'), kAuditor);
    QVERIFY(full.refusal.isEmpty());
    QCOMPARE(t.value("SELECT CancelledRemarks FROM JournalTransHeader WHERE JournalTransID = 1").toString(),
             QString(500, 'y'));
}

// Another user cancelled the voucher after the check: the second
// cancellation writes nothing, not even the posting rows or the audit.
void TstRegisterCore::cancelOfAVoucherCancelledMeanwhileWritesNothing()
{
    TestDb t;
    seedPosted(t, true);
    const cmd::DeleteCheck check = cmd::checkDelete(t.db, 1, 1);
    QCOMPARE(check.outcome, cmd::DeleteCheck::Go);
    // Stands for another user's cancellation after the check, with a first reason already stored.
    t.exec("UPDATE JournalTransHeader SET Cancelled = 1, CancelledRemarks = 'first' WHERE JournalTransID = 1");
    const QString before = written(t);
    const cmd::CancelResult r = cmd::cancelWithReason(t.db, 1, 1, check.stored, "second", kAuditor);
    // No refusal and no cancellation: the command returns quietly instead of reporting a problem
    // or overwriting the first reason.
    QVERIFY(r.refusal.isEmpty());
    QVERIFY(!r.cancelled);
    QCOMPARE(written(t), before);
}

void TstRegisterCore::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("cancel with reason") << "cancel";
    QTest::newRow("cancel posting") << "posting";
}

// The audit record cannot be written: the writes made before it in the
// same transaction are rolled back and the error reaches the caller.
void TstRegisterCore::failedWriteLeavesNothing()
{
    QFETCH(QString, command);
    TestDb t;
    seedPosted(t, true);
    const cmd::DeleteCheck check = cmd::checkDelete(t.db, 1, 1);
    // Without the audit table, the audit insert fails after the voucher and posting writes of the
    // same command have already been made.
    t.exec("DROP TABLE auseraudit");
    // Taken after the drop, so written() no longer counts audit rows and compares only what the
    // command could have changed.
    const QString before = written(t);
    bool thrown = false;
    try {
        if (command == "cancel")
            cmd::cancelWithReason(t.db, 1, 1, check.stored, "Wrong", kAuditor);
        else
            cmd::cancelPosting(t.db, 1, 1, kAuditor);
    } catch (const JournalError&) {
        thrown = true;
    }
    // The failure must reach the caller as a JournalError, not as a refusal.
    QVERIFY(thrown);
    QCOMPARE(written(t), before);
    // No transaction was left open: a write on the connection is seen at
    // once by another one.
    t.exec("UPDATE JournalTransHeader SET Remarks = 'after' WHERE JournalTransID = 2");
    // If the first connection had been left inside a transaction, this second connection would not
    // yet see the committed Remarks.
    QSqlDatabase other = t.openAnother("other");
    QCOMPARE(sql::scalar(other, "SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 2")->toString(),
             QString("after"));
}

void TstRegisterCore::cancelPostingWithdrawsOnlyTheVouchersRows()
{
    TestDb t;
    seedPosted(t, true);
    // A second posted voucher of the same company, dated today, must stay posted.
    testsupport::addVoucher(t, 1, 3, "JV3", kToday, 1, 1, 0, 1);
    const cmd::CancelPostingResult r = cmd::cancelPosting(t.db, 1, 1, kAuditor);
    QVERIFY(r.refusal.isEmpty());
    // Cancel Posting clears Posted but does not cancel the voucher.
    QCOMPARE(number(t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 0);
    QCOMPARE(number(t, "SELECT Cancelled FROM JournalTransHeader WHERE JournalTransID = 1"), 0);
    QCOMPARE(number(t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 3"), 1);
    // Of its number, its date, type J and the company only.
    QCOMPARE(number(t, "SELECT count(*) FROM moajournalheader WHERE Cancel = 1"), 1);
    QCOMPARE(number(t, "SELECT Cancel FROM moajournalheader WHERE companyid = 1 AND Type = 'J' AND JournalDate = ?",
                    {kToday.addDays(-1)}), 1);
    // Cancel Posting is audited with action "C".
    QCOMPARE(t.value("SELECT action FROM auseraudit WHERE voucherid = 1").toString(), QString("C"));
    // The documents keep their links: the voucher still stands.
    QCOMPARE(number(t, "SELECT refjournalid FROM aHQPaymentVoucherHeader"), 1);
}

// The freeze date and the voucher are read when the posting is cancelled:
// on or before the freeze date nothing is written.
void TstRegisterCore::cancelPostingOfAFrozenVoucherWritesNothing()
{
    TestDb t;
    seedPosted(t, true);
    // The freeze date equals the voucher's date (the day before today), which counts as frozen.
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-1)});
    const QString before = written(t);
    const cmd::CancelPostingResult r = cmd::cancelPosting(t.db, 1, 1, kAuditor);
    QCOMPARE(r.refusal, QString("The posting of this entry cannot be cancelled because its date is on or "
                                "before the accounts freeze date."));
    // The refusal is returned before anything is written.
    QCOMPARE(written(t), before);
    // A day later it is not frozen.
    t.exec("UPDATE MiscSettings SET AccountsFreezeDate = ?", {kToday.addDays(-2)});
    // The freeze date now lies one day before the voucher's date, so the posting can be cancelled.
    QVERIFY(cmd::cancelPosting(t.db, 1, 1, kAuditor).refusal.isEmpty());
    QCOMPARE(number(t, "SELECT Posted FROM JournalTransHeader WHERE JournalTransID = 1"), 0);
}

void TstRegisterCore::duplicateCopiesRemarksDepartmentRatesAndLines_data()
{
    QTest::addColumn<QVariant>("rates");    // stored rate list
    QTest::addColumn<QVariant>("copied");   // the copy's list, null when none
    QTest::newRow("a rate list") << QVariant("1:1;2:0.25") << QVariant("1:1;2:0.25");
    QTest::newRow("no rate list") << QVariant() << QVariant();
    // A rate list of blanks only is copied as no list at all.
    QTest::newRow("a blank rate list") << QVariant("   ") << QVariant();
}

void TstRegisterCore::duplicateCopiesRemarksDepartmentRatesAndLines()
{
    QFETCH(QVariant, rates);
    QFETCH(QVariant, copied);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    // Department 2, confirmed and posted: Duplicate copies even a locked voucher.
    testsupport::addVoucher(t, 1, 1, "JV1", kToday, 2, 1, 0, 1, 1);
    // A null row binds a typed null string, so the column receives NULL.
    t.exec("UPDATE JournalTransHeader SET Remarks = 'Rent for June', exchangerates = ? WHERE JournalTransID = 1",
           {rates.isNull() ? QVariant(QMetaType(QMetaType::QString)) : rates});
    // Company 2 has an account 101 of another name: not the one shown.
    t.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
           "VALUES (2, 101, 'Other company', 1, 1, 1)");
    // Stored out of id order: the copy follows the line ids.
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES "
           "(1, 1, 12, 110, 1, '1234567.89', NULL, NULL), "
           "(1, 1, 11, 101, 0, '1234567.89', 'June rent', 7), "
           "(1, 1, 13, 999, 0, '0.01', '', NULL)");
    // The copy's lines follow the line ids 11, 12, 13, not the insert order 12, 11, 13.
    const cmd::VoucherCopy c = cmd::copyForDuplicate(t.db, 1, 1);
    QCOMPARE(c.remarks, QString("Rent for June"));
    // The department comes from the sixth argument of addVoucher.
    QCOMPARE(c.departmentId, std::optional<int>(2));
    QCOMPARE(c.exchangeRates.has_value(), !copied.isNull());
    if (c.exchangeRates)
        QCOMPARE(*c.exchangeRates, copied.toString());
    QCOMPARE(int(c.lines.size()), 3);
    // Account 101 is named from company 1's chart, "Rent", not from company 2's "Other company".
    QCOMPARE(c.lines[0].accountName, QString("Rent"));
    QCOMPARE(c.lines[0].description, QString("June rent"));
    QVERIFY(!c.lines[0].credit);
    // Amounts come back in hundredths: "1234567.89" becomes 123456789, and "0.01" becomes 1 on the
    // third line.
    QCOMPARE(c.lines[0].amount, 123456789LL);
    QCOMPARE(c.lines[0].accountId, 101LL);
    QCOMPARE(c.lines[0].payrollLinkId.toLongLong(), 7LL);
    QCOMPARE(c.lines[1].accountName, QString("Main bank"));
    QVERIFY(c.lines[1].credit);
    // A NULL remark becomes an empty description.
    QVERIFY(c.lines[1].description.isEmpty());
    QVERIFY(c.lines[1].payrollLinkId.isNull());
    // An account not in the chart: no name, the line kept.
    QCOMPARE(c.lines[2].accountName, QString());
    QCOMPARE(c.lines[2].accountId, 999LL);
    QCOMPARE(c.lines[2].amount, 1LL);
    // Edit reads the same lines.
    QCOMPARE(int(cmd::readLines(t.db, 1, 1).size()), 3);
}

void TstRegisterCore::searchColumnIsTheExactHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("column");
    QTest::newRow("JournalNo") << "JournalNo" << int(SearchColumn::JournalNo);
    QTest::newRow("Date") << "Date" << int(SearchColumn::Date);
    QTest::newRow("Cancelled") << "Cancelled" << int(SearchColumn::Cancelled);
    QTest::newRow("Posted") << "Posted" << int(SearchColumn::Posted);
    // Header matching is exact: a different letter case, a trailing blank, or any text that is not
    // one of the four headers gives None.
    QTest::newRow("other letter case") << "journalno" << int(SearchColumn::None);
    QTest::newRow("a blank after") << "Date " << int(SearchColumn::None);
    QTest::newRow("a column name typed as SQL") << "h.JournalNo; DROP TABLE x" << int(SearchColumn::None);
    // Confirmed is a grid header but not a search column; searchLists shows that None lists the
    // whole year.
    QTest::newRow("Confirmed") << "Confirmed" << int(SearchColumn::None);
}

void TstRegisterCore::searchColumnIsTheExactHeader()
{
    QFETCH(QString, header);
    QFETCH(int, column);
    QCOMPARE(int(searchColumnOfHeader(header)), column);
}

void TstRegisterCore::searchLists_data()
{
    QTest::addColumn<int>("department");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");  // in id order; {"none"}: no query at all
    // The eight vouchers of company 1 in year 1, in id order, as listed when the column gives no
    // condition.
    const QStringList year{"JV-0001", "jv-0002", "JV-0010", "AB%1", "AB11", "AB_2", "A!_3", "O'NEIL"};
    // Contains, ignoring letter case: "jv-00" finds both JV- and jv- numbers.
    QTest::newRow("number contains, any letter case")
        << 0 << "JournalNo" << "jv-00" << QStringList{"JV-0001", "jv-0002", "JV-0010"};
    // The typed % and _ are matched as characters, not as LIKE wildcards; "_" finds only the two
    // numbers that contain an underscore.
    QTest::newRow("% is a percent sign") << 0 << "JournalNo" << "%" << QStringList{"AB%1"};
    QTest::newRow("_ is an underscore") << 0 << "JournalNo" << "_" << QStringList{"AB_2", "A!_3"};
    QTest::newRow("B_ is B and an underscore") << 0 << "JournalNo" << "B_" << QStringList{"AB_2"};
    // The typed "!" is matched literally as well: "!_" finds A!_3 but not AB_2.
    QTest::newRow("the escape character is itself") << 0 << "JournalNo" << "!_" << QStringList{"A!_3"};
    QTest::newRow("%1 is not any text ending in 1") << 0 << "JournalNo" << "%1" << QStringList{"AB%1"};
    // The quote is matched like any other character, ignoring letter case.
    QTest::newRow("a quote") << 0 << "JournalNo" << "o'n" << QStringList{"O'NEIL"};
    // Text shaped like SQL only finds numbers that contain it, and here there are none.
    QTest::newRow("text that would be SQL") << 0 << "JournalNo" << "' OR 1=1 --" << QStringList{};
    // Department 2 holds JV-0010 and AB11; only JV-0010 contains "JV".
    QTest::newRow("department") << 2 << "JournalNo" << "JV" << QStringList{"JV-0010"};
    // The text is trimmed and matched against dd-mm-yyyy: "03-02" is 3 February, AB%1's date.
    QTest::newRow("date dd-mm-yyyy") << 0 << "Date" << " 03-02 " << QStringList{"AB%1"};
    // A slash form matches too: 04/03/2026 is 4 March, AB11's date.
    QTest::newRow("date dd/mm/yyyy") << 0 << "Date" << "04/03/2026" << QStringList{"AB11"};
    // Year-first text matches no voucher.
    QTest::newRow("date written the other way") << 0 << "Date" << "2026-03" << QStringList{};
    QTest::newRow("date with a typed %") << 0 << "Date" << "%" << QStringList{};
    // The date is written in the current locale's short format, as the grid shows it; it still
    // finds AB11.
    QTest::newRow("date as the grid writes it") << 0 << "Date"
        << QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat) << QStringList{"AB11"};
    // "no" contains N and no Y, so the search lists the vouchers whose Posted is 0.
    QTest::newRow("posted: no") << 0 << "Posted" << "no"
                                << QStringList{"JV-0001", "JV-0010", "AB11", "AB_2", "A!_3", "O'NEIL"};
    // "nay" contains both letters; Y is taken, so the two posted vouchers are listed.
    QTest::newRow("posted: Y wins over N") << 0 << "Posted" << "nay" << QStringList{"jv-0002", "AB%1"};
    // The blank is ignored and y finds the one cancelled voucher, JV-0010.
    QTest::newRow("cancelled: y") << 0 << "Cancelled" << " y" << QStringList{"JV-0010"};
    // Text with neither Y nor N gives no query at all, checked below as an empty optional.
    QTest::newRow("cancelled: neither letter") << 0 << "Cancelled" << "1" << QStringList{"none"};
    QTest::newRow("other column: the whole year") << 0 << "Confirmed" << "x" << year;
    // Empty text keeps only the window from registerWindowStart(kToday, 30): the June vouchers are
    // in it, and those of February, March and April are not.
    QTest::newRow("empty text: the date window") << 0 << "JournalNo" << ""
        << QStringList{"JV-0001", "jv-0002", "JV-0010", "AB_2", "O'NEIL"};
}

void TstRegisterCore::searchLists()
{
    QFETCH(int, department);
    QFETCH(QString, header);
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    testsupport::addVoucher(t, 1, 1, "JV-0001", QDate(2026, 6, 1), 1);
    testsupport::addVoucher(t, 1, 2, "jv-0002", QDate(2026, 6, 10), 1, 1, 0, 1);
    // Department 2, year 1, cancelled and not posted.
    testsupport::addVoucher(t, 1, 3, "JV-0010", QDate(2026, 6, 12), 2, 1, 1, 0);
    testsupport::addVoucher(t, 1, 4, "AB%1", QDate(2026, 2, 3), 1, 1, 0, 1);
    testsupport::addVoucher(t, 1, 5, "AB11", QDate(2026, 3, 4), 2);
    testsupport::addVoucher(t, 1, 6, "AB_2", QDate(2026, 6, 14), 1);
    testsupport::addVoucher(t, 1, 7, "A!_3", QDate(2026, 4, 1), 1);
    testsupport::addVoucher(t, 1, 8, "O'NEIL", kToday, 1);
    // Another year and another company: never listed.
    testsupport::addVoucher(t, 1, 9, "JV-0003", kToday, 1, 2);
    testsupport::addVoucher(t, 2, 10, "JV-0004", kToday, 1);
    // The query is built without touching the database: only the dialect flag t.postgres is
    // passed, and the result is an optional of SQL and binds.
    const auto q = registerSearchQuery(1, 1, department, registerWindowStart(kToday, 30),
                                       searchColumnOfHeader(header), text, t.postgres);
    if (listed == QStringList{"none"}) {
        QVERIFY(!q);
        return;
    }
    QVERIFY(q);
    // The statement runs with its binds, so the typed text reaches the database only as a bound
    // value.
    QSqlQuery rows = sql::run(t.db, q->sql, q->binds);
    QStringList got;
    while (rows.next())
        got << rows.value(1).toString();
    QCOMPARE(got, listed);
    // The typed text is never part of the statement.
    if (text.trimmed().size() > 2)
        QVERIFY(!q->sql.contains(text.trimmed()));
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstRegisterCore)
#include "tst_registercore.moc"
