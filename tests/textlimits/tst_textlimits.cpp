// Typed text and its limits: a field's limit holds for typing and pasting,
// counted in characters and never cutting one in two, while text the
// program puts in keeps every character; the store keeps or refuses a text
// by its column's width in characters, and writes the same text on SQLite
// and PostgreSQL (no U+FEFF at the start, which SQLite would drop).
#include "Modal.h"
#include "Login.h"
#include "TestDb.h"

#include "component/TypingLimit.h"
#include "component/basJournal.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "dialogs/frmcancelreason.h"
#include "entry/frmJournal.h"
#include "lines/frmJournalDetails.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
const QDate kToday(2026, 6, 15);
// One character, two UTF-16 units.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString kBom(QChar(0xFEFF));

void login()
{
    testsupport::logIn({.department = 1,
                        .processDate = kToday,
                        .rights = QStringLiteral("NEDUP"),
                        .newEditFlag = QStringLiteral("N")});
}

qint64 count(const TestDb& t, const QString& sql) { return sql::toInt(t.value(sql)); }

// Pastes text where the cursor is (over the selection), as the field's
// context menu does (the amount field takes no Ctrl+V).
void paste(QLineEdit* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    box->paste();
}

// A stored voucher 5 of department 1 with two balanced lines; the first
// line's description is given.
void addVoucher5(const TestDb& t, const QString& remarks, const QString& firstLine)
{
    testsupport::addVoucher(t, 1, 5, "JV/5", kToday);
    t.exec("UPDATE JournalTransHeader SET Remarks = ? WHERE JournalTransID = 5", {remarks});
    t.exec("INSERT INTO JournalTransDetails (CompanyID, JournalTransID, JournalTransDetailID, AccountID, "
           "JournalTransCredit, Amount, Remarks) VALUES (1, 5, 1, 101, 0, 400, ?), (1, 5, 2, 103, 1, 400, 'Sales')",
           {firstLine});
}

// A picture of the window to look at, when JOURNAL_SHOTS is set.
void shot(QWidget* w, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("JOURNAL_SHOTS"))
        return;
    QDir().mkpath("/tmp/shots");
    QVERIFY(w->grab().save("/tmp/shots/" + name));
}

// Runs act on the first modal window of type W that comes up, then stops
// looking.
template <class W>
class OnWindow {
public:
    explicit OnWindow(std::function<void(W*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            m_timer.stop();
            seen = true;
            m_act(w);
        });
        m_timer.start();
    }
    bool seen = false;

private:
    std::function<void(W*)> m_act;
    QTimer m_timer;
};
} // namespace

class TstTextLimits : public QObject {
    Q_OBJECT
private slots:
    void init() { login(); }

    void charactersAreCountedAndCutWhole_data();
    void charactersAreCountedAndCutWhole();
    void typingStopsAtTheLimitProgramTextDoesNot_data();
    void typingStopsAtTheLimitProgramTextDoesNot();
    void undoBringsBackTheLongerProgramText();
    void windowFieldsLimitTypingOnly_data();
    void windowFieldsLimitTypingOnly();
    void balanceShowsEveryCharacter();

    void storeWritesTextsAlikeOrRefusesThem_data();
    void storeWritesTextsAlikeOrRefusesThem();
    void longStoredLineSurvivesEditUnchanged();
    void entryWindowRefusesTextsLongerThanTheirColumn_data();
    void entryWindowRefusesTextsLongerThanTheirColumn();
    void cancelReasonIsStoredAlikeOrRefused_data();
    void cancelReasonIsStoredAlikeOrRefused();
};

// ---------------------------------------------------------------- counting

void TstTextLimits::charactersAreCountedAndCutWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<QString>("firstThree");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "abcd" << 4 << "abc" << "abcd";
    QTest::newRow("pair counts once") << "a" + kEmoji + "bc" << 4 << "a" + kEmoji + "b" << "a" + kEmoji + "bc";
    QTest::newRow("pair at the cut kept whole") << "ab" + kEmoji + "c" << 4 << "ab" + kEmoji << "ab" + kEmoji + "c";
    QTest::newRow("pairs only") << kEmoji + kEmoji + kEmoji + kEmoji << 4 << kEmoji + kEmoji + kEmoji
                                << kEmoji + kEmoji + kEmoji + kEmoji;
    QTest::newRow("U+FEFF at the start") << kBom + kBom + "ab " << 5 << kBom + kBom + "a" << "ab";
    QTest::newRow("U+FEFF behind blanks") << "  " + kBom + " ab" << 6 << "  " + kBom << "ab";
    QTest::newRow("U+FEFF inside stays") << "a" + kBom + "b" << 3 << "a" + kBom + "b" << "a" + kBom + "b";
}

void TstTextLimits::charactersAreCountedAndCutWhole()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(QString, firstThree);
    QFETCH(QString, stored);
    QCOMPARE(textlimits::characters(text), characters);
    QCOMPARE(textlimits::leftCharacters(text, 3), firstThree);
    QCOMPARE(textlimits::stored(text), stored);
}

// ---------------------------------------------------------------- typing

void TstTextLimits::typingStopsAtTheLimitProgramTextDoesNot_data()
{
    // A field limited to 10 characters. `before` is put in by the program;
    // the user selects `select` characters before the end (0: the cursor
    // at the end) and types or pastes `input`.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    const QString twelve = QStringLiteral("abcdefghijkl");
    const QString fifteen = QStringLiteral("0123456789ABCDE");
    QTest::newRow("typing stops at 10") << "" << 0 << false << twelve << twelve.left(10);
    QTest::newRow("a paste is cut to 10") << "" << 0 << true << twelve << twelve.left(10);
    QTest::newRow("a pair at the limit is kept whole")
        << "" << 0 << true << QString(9, 'a') + kEmoji + "b" << QString(9, 'a') + kEmoji;
    QTest::newRow("a pair past the limit is left out whole")
        << "" << 0 << true << QString(9, 'a') + "b" + kEmoji << QString(9, 'a') + "b";
    QTest::newRow("ten pairs fit") << "" << 0 << true << QString(kEmoji).repeated(11) << QString(kEmoji).repeated(10);
    QTest::newRow("a replaced selection frees its room")
        << "abcdefghij" << 3 << true << "XYZW" << "abcdefgXYZ";
    QTest::newRow("program text keeps 15") << fifteen << 0 << false << "" << fifteen;
    QTest::newRow("longer program text does not grow") << fifteen << 0 << false << "x" << fifteen;
    QTest::newRow("longer program text is changed in place")
        << fifteen << 1 << true << "xyz" << fifteen.left(14) + "x";
    QTest::newRow("longer program text is shortened") << fifteen << 5 << false << "x" << fifteen.left(10) + "x";
    QTest::newRow("shortened program text takes typing up to its length")
        << fifteen << 5 << false << "vwxyz12" << fifteen.left(10) + "vwxyz";
    QTest::newRow("U+FEFF pasted at the start is dropped") << "" << 0 << true << kBom + "Rent" << "Rent";
    QTest::newRow("U+FEFF inside is kept") << "Re" << 0 << true << kBom + "nt" << "Re" + kBom + "nt";
}

void TstTextLimits::typingStopsAtTheLimitProgramTextDoesNot()
{
    QFETCH(QString, before);
    QFETCH(int, select);
    QFETCH(bool, pasted);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QWidget window;
    auto* box = new QLineEdit(&window);
    textlimits::limitTyping(box, 10);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    box->setText(before);
    QCOMPARE(box->text(), before);
    box->setCursorPosition(int(before.size()));
    if (select > 0)
        box->cursorBackward(true, select);
    if (pasted)
        paste(box, input);
    else
        QTest::keyClicks(box, input);
    QCOMPARE(box->text(), after);
}

// Text the program put in beyond the limit, partly deleted by the user,
// comes back whole with Undo.
void TstTextLimits::undoBringsBackTheLongerProgramText()
{
    QLineEdit box;
    textlimits::limitTyping(&box, 10);
    const QString fifteen = QStringLiteral("0123456789ABCDE");
    box.setText(fifteen);
    box.cursorBackward(true, 5);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), fifteen.left(10));
    QTest::keySequence(&box, QKeySequence::Undo);
    QCOMPARE(box.text(), fifteen);
}

// Every limited field of the windows: its typing limit, text put in by the
// program kept whole, a paste cut at the limit.
void TstTextLimits::windowFieldsLimitTypingOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QChar>("fill");
    QTest::newRow("line description") << "txtDescription" << 100 << QChar('d');
    QTest::newRow("line amount") << "txtAmount" << 12 << QChar('1');
    QTest::newRow("voucher remarks") << "txtRemarks" << 500 << QChar('r');
    QTest::newRow("cancellation reason") << "txtcanreason" << 500 << QChar('c');
}

void TstTextLimits::windowFieldsLimitTypingOnly()
{
    QFETCH(QString, field);
    QFETCH(int, limit);
    QFETCH(QChar, fill);
    frmJournal entry;
    frmJournalDetails editor(entry.lineEditorInput());
    QString reason;
    frmcancelreason cancel(reason);
    QLineEdit* box = nullptr;
    for (QWidget* w : {static_cast<QWidget*>(&entry), static_cast<QWidget*>(&editor), static_cast<QWidget*>(&cancel)})
        if (!box)
            box = w->findChild<QLineEdit*>(field);
    QVERIFY(box);
    // The windows are not loaded (no database): the keys go to the field
    // itself.
    QCOMPARE(textlimits::typingLimit(box), limit);

    const QString longer(limit + 50, fill);
    box->setText(longer);
    QCOMPARE(box->text(), longer);
    box->clear();
    paste(box, longer);
    QCOMPARE(box->text(), longer.left(limit));
    // Typing at the limit adds nothing.
    QTest::keyClick(box, fill.toLatin1());
    QCOMPARE(box->text(), longer.left(limit));
    if (fill.isDigit())
        return;
    // A character of two units at the limit is kept whole or left out whole.
    box->clear();
    paste(box, QString(limit - 1, fill) + kEmoji + kEmoji);
    QCOMPARE(box->text(), QString(limit - 1, fill) + kEmoji);
}

// The balance box is display only: a balance of 18 characters shows whole.
void TstTextLimits::balanceShowsEveryCharacter()
{
    frmJournal entry;
    entry.addLine({"1", "Rent", "Rent", "199999999999999.98", "0.00", "101", "0"});
    frmJournalDetails editor(entry.lineEditorInput());
    editor.BalanceAmount();
    shot(&editor, "textlimits-editor-balance.png");
    QCOMPARE(editor.txtBalance->text(), QString("199999999999999.98"));
    QCOMPARE(editor.lblBalance->text(), QString("Dr Balance :"));
    QCOMPARE(textlimits::typingLimit(editor.txtBalance), 0);
}

// ---------------------------------------------------------------- store

void TstTextLimits::storeWritesTextsAlikeOrRefusesThem_data()
{
    // `text` goes into the voucher's remarks or its second line's
    // description; `stored` is what both backends then hold, or null when
    // the save is refused with `message`.
    QTest::addColumn<bool>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    const QString tooLong = QStringLiteral(": 501 characters, but at most 500 can be stored. Shorten the text and try again.");
    QTest::newRow("remarks of 500") << false << QString(500, 'r') << QString(500, 'r') << "";
    QTest::newRow("remarks of 500 within blanks") << false << "  " + QString(500, 'r') + "  " << QString(500, 'r') << "";
    QTest::newRow("remarks of 501") << false << QString(501, 'r') << QString() << "Remarks" + tooLong;
    QTest::newRow("remarks of 500 pairs") << false << kEmoji.repeated(500) << kEmoji.repeated(500) << "";
    QTest::newRow("remarks of 501 pairs") << false << kEmoji.repeated(501) << QString() << "Remarks" + tooLong;
    QTest::newRow("line of 150") << true << QString(150, 'l') << QString(150, 'l') << "";
    QTest::newRow("line of 500") << true << QString(500, 'l') << QString(500, 'l') << "";
    QTest::newRow("line of 501") << true << QString(501, 'l') << QString() << "Description of line 2" + tooLong;
    QTest::newRow("remarks with NUL") << false << QString("Re") + QChar(0) + "nt" << QString() << sql::nulRefusal();
    QTest::newRow("remarks with half a pair")
        << false << "Rent " + kEmoji.left(1) << QString()
        << "Remarks: character 6 is half of a character (a broken surrogate pair), which cannot be stored. "
           "Remove it and try again.";
    QTest::newRow("line with half a pair")
        << true << kEmoji.right(1) + "x" << QString()
        << "Description of line 2: character 1 is half of a character (a broken surrogate pair), which cannot be "
           "stored. Remove it and try again.";
    QTest::newRow("remarks after U+FEFF") << false << kBom + "Rent" << "Rent" << "";
    QTest::newRow("remarks after two U+FEFF") << false << kBom + kBom + "Rent" << "Rent" << "";
    QTest::newRow("remarks after blanks and U+FEFF") << false << " " + kBom + " Rent " << "Rent" << "";
    QTest::newRow("line after U+FEFF") << true << kBom + "Rent June" << "Rent June" << "";
    QTest::newRow("U+FEFF inside remarks") << false << "Re" + kBom + "nt" << "Re" + kBom + "nt" << "";
    // The width counts what is stored: 500 characters after a U+FEFF fit.
    QTest::newRow("U+FEFF and 500 more") << false << kBom + QString(500, 'r') << QString(500, 'r') << "";
}

void TstTextLimits::storeWritesTextsAlikeOrRefusesThem()
{
    QFETCH(bool, line);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    store::Voucher v;
    v.companyId = 1;
    v.financialId = 1;
    v.departmentId = 1;
    v.date = kToday;
    v.remarks = line ? QStringLiteral("Rent") : text;
    v.lines = {{101, false, 40000, QStringLiteral("Rent June"), 0}, {103, true, 40000, line ? text : "Sales", 0}};

    QString refused;
    store::Saved saved;
    try {
        saved = store::save(t.db, v);
    } catch (const JournalError& e) {
        refused = e.description;
    }
    QCOMPARE(refused, message);
    if (stored.isNull()) {
        QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), 0);
        QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails"), 0);
        return;
    }
    const QString got = line ? t.value("SELECT Remarks FROM JournalTransDetails WHERE JournalTransID = ? "
                                       "AND JournalTransDetailID = 2", {saved.id}).toString()
                             : t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = ?",
                                       {saved.id}).toString();
    QCOMPARE(got, stored);
    // Counted by the database: a U+FEFF the driver hides on reading counts.
    const QString table = line ? "JournalTransDetails WHERE JournalTransDetailID = 2" : "JournalTransHeader";
    QCOMPARE(count(t, "SELECT length(Remarks) FROM " + table), textlimits::characters(stored));
}

// A stored line longer than the editor's typing limit (written by an import
// or another program), whose 100th unit is the first half of a pair, is
// shown whole, committed unchanged and saved as it was; so are remarks as
// wide as their column.
void TstTextLimits::longStoredLineSurvivesEditUnchanged()
{
    TestDb t;
    testsupport::seedCompany(t, kToday);
    const QString longLine = QString(99, 'd') + kEmoji + QString(50, 'e');
    const QString remarks = QString(499, 'r') + kEmoji;
    addVoucher5(t, remarks, longLine);
    FrmMaster reg;
    reg.adocon = t.db;
    reg.load();
    reg.show();
    QApplication::setActiveWindow(&reg);
    SetModuleRegister(&reg);
    int row = -1;
    for (int r = 1; r < reg.Rows(); ++r)
        if (reg.TextMatrix(r, 0) == "5")
            row = r;
    QVERIFY(row > 0);
    reg.setRow(row);
    reg.EnableOrDisableButtons();
    QVERIFY(reg.CmdEdit->isEnabled());

    testsupport::BoxAnswerer unexpected(QMessageBox::Ok);
    QString remarksShown, lineShown, lineCommitted;
    bool saved = false;
    OnWindow<frmJournal> onEntry([&](frmJournal* entry) {
        remarksShown = entry->txtRemarks->text();
        OnWindow<frmJournalDetails> onEditor([&](frmJournalDetails* dlg) {
            lineShown = dlg->txtDescription->text();
            shot(dlg, "textlimits-editor-long-line.png");
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
            QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        });
        entry->selectLine(1);
        entry->mnuEdit_Click();
        QVERIFY(onEditor.seen);
        lineCommitted = entry->line(1).description;
        QTest::mouseClick(entry->cmdOK, Qt::LeftButton);
        saved = !entry->isVisible();
        if (entry->isVisible())
            static_cast<QDialog*>(entry)->done(QDialog::Rejected);
    });
    QTest::mouseClick(reg.CmdEdit, Qt::LeftButton);
    QVERIFY(onEntry.seen);
    for (const auto& box : unexpected.boxes())
        qWarning() << "message:" << box.text;
    QCOMPARE(unexpected.boxes().size(), 0);
    QCOMPARE(remarksShown, remarks);
    QCOMPARE(lineShown, longLine);
    QCOMPARE(lineCommitted, longLine);
    QVERIFY(saved);
    QCOMPARE(t.value("SELECT Remarks FROM JournalTransDetails WHERE JournalTransID = 5 AND JournalTransDetailID = 1")
                 .toString(),
             longLine);
    QCOMPARE(t.value("SELECT Remarks FROM JournalTransHeader WHERE JournalTransID = 5").toString(), remarks);
}

// Texts the program put into the entry window beyond their column's width
// (remarks of 600 characters an older program left in SQLite, say) are
// refused by the save with a message; nothing is written and the window
// stays open, the same on both backends.
void TstTextLimits::entryWindowRefusesTextsLongerThanTheirColumn_data()
{
    QTest::addColumn<bool>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("remarks") << false
                             << "Remarks: 600 characters, but at most 500 can be stored. Shorten the text and try again.";
    QTest::newRow("line") << true
                          << "Description of line 2: 600 characters, but at most 500 can be stored. Shorten the "
                             "text and try again.";
}

void TstTextLimits::entryWindowRefusesTextsLongerThanTheirColumn()
{
    QFETCH(bool, line);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    FrmMaster reg;
    reg.adocon = t.db;
    reg.load();
    SetModuleRegister(&reg);
    frmJournal frm;
    frm.adocon = t.db;
    frm.load();
    frm.show();
    QApplication::setActiveWindow(&frm);
    const QString over(600, 'x');
    frm.dtpJournalDate->setDate(kToday);
    frm.txtRemarks->setText(line ? QStringLiteral("Rent") : over);
    frm.addLine({"1", "Rent", "Rent June", "400.00", "0.00", "101", "0"});
    frm.addLine({"2", "Sales", line ? over : QStringLiteral("Sales"), "0.00", "400.00", "103", ""});
    QCOMPARE(frm.txtRemarks->text().size(), line ? 4 : 600);

    testsupport::BoxAnswerer boxes(QMessageBox::Ok);
    frm.cmdOK->click();
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().text, message);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Information);
    shot(&frm, line ? "textlimits-entry-refused-line.png" : "textlimits-entry-refused-remarks.png");
    QVERIFY(frm.isVisible());
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransHeader"), 0);
    QCOMPARE(count(t, "SELECT count(*) FROM JournalTransDetails"), 0);
    if (line)
        QCOMPARE(frm.selectedLine(), 2);
    else
        QCOMPARE(frm.focusWidget(), static_cast<QWidget*>(frm.txtRemarks));
}

// The reason for a cancellation is stored as typed on both backends, but
// for a U+FEFF at its start; a reason longer than its column is refused
// and the voucher stays as it was.
void TstTextLimits::cancelReasonIsStoredAlikeOrRefused_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("as typed") << "  Duplicate entry" << "  Duplicate entry" << "";
    QTest::newRow("after U+FEFF") << kBom + "Duplicate entry" << "Duplicate entry" << "";
    QTest::newRow("500 pairs") << kEmoji.repeated(500) << kEmoji.repeated(500) << "";
    QTest::newRow("too long") << QString(600, 'c') << QString()
                              << "Reason for deletion: 600 characters, but at most 500 can be stored. Shorten the "
                                 "text and try again.";
}

void TstTextLimits::cancelReasonIsStoredAlikeOrRefused()
{
    QFETCH(QString, reason);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    TestDb t;
    testsupport::seedCompany(t, kToday);
    addVoucher5(t, QStringLiteral("Rent"), QStringLiteral("Rent June"));
    FrmMaster reg;
    reg.adocon = t.db;
    reg.load();
    reg.show();
    QApplication::setActiveWindow(&reg);
    SetModuleRegister(&reg);
    reg.setRow(reg.Rows() - 1);
    QCOMPARE(reg.TextMatrix(reg.Row(), 0), QString("5"));
    reg.EnableOrDisableButtons();

    // Yes to the question; Ok to any refusal.
    testsupport::BoxAnswerer boxes(QMessageBox::Yes);
    OnWindow<frmcancelreason> onReason([&](frmcancelreason* dlg) {
        // Put in as a whole, past the typing limit, to reach the command's
        // own check.
        dlg->txtcanreason->setText(reason);
        shot(dlg, "textlimits-cancel-reason.png");
        QTest::mouseClick(dlg->cmdok, Qt::LeftButton);
    });
    QTest::mouseClick(reg.CmdDelete, Qt::LeftButton);
    QVERIFY(onReason.seen);
    const auto seen = boxes.boxes();
    QCOMPARE(seen.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty())
        QCOMPARE(seen.last().text, message);
    QCOMPARE(count(t, "SELECT Cancelled FROM JournalTransHeader WHERE JournalTransID = 5"), stored.isNull() ? 0 : 1);
    const QVariant got = t.value("SELECT CancelledRemarks FROM JournalTransHeader WHERE JournalTransID = 5");
    QCOMPARE(got.isNull(), stored.isNull());
    if (stored.isNull())
        return;
    QCOMPARE(got.toString(), stored);
    // Counted by the database: a U+FEFF the driver hides on reading counts.
    QCOMPARE(count(t, "SELECT length(CancelledRemarks) FROM JournalTransHeader WHERE JournalTransID = 5"),
             textlimits::characters(stored));
}

QTEST_MAIN(TstTextLimits)
#include "tst_textlimits.moc"
