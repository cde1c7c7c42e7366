// The line editor's commit on a growing voucher: 1,000 lines committed one
// after another into one voucher through the editor (checks, budget
// procedure, duplicate-account test, row, balance, rates, changed mark),
// timed per line and shown per hundred lines; then the payroll "All" bulk
// add of a link with 500 accounts. The per-line cost must stay flat as the
// list grows. The baseline is the list's own share: the same rows appended
// and selected directly.
//
//   bench_lines_commit [--lines N] [--payroll-accounts M]
#include "BenchSupport.h"

#include "component/basJournal.h"
#include "core/Connection.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "lines/frmJournalDetails.h"
#include "register/FrmMaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <vector>

using namespace kv7jr208;

namespace {

// One company, one department, `accounts` postable accounts and a payroll
// link over the first `payrollAccounts` of them.
void seed(const QSqlDatabase& db, int accounts, int payrollAccounts)
{
    const QDate today = QDate::currentDate();
    auto x = [&](const char* s, const QVariantList& b = {}) { sql::exec(db, QString::fromLatin1(s), b); };
    x("INSERT INTO acompanymaster (CompanyID, CompanyName, CurrencyID) VALUES (1, 'Bench Co', 1)");
    x("INSERT INTO acurrencymaster VALUES (1, 1, 'Dollar', '$')");
    x("INSERT INTO ExchangeRateDetail VALUES (1, 1, 1)");
    x("INSERT INTO adepartmentmaster VALUES (1, 1, 'Head office', 1)");
    x("INSERT INTO agroupmaster VALUES (1, 1, 'Expenses'), (1, 10, 'Bank'), (1, 11, 'Cash')");
    x("INSERT INTO asettings VALUES (1, 30, 11, 10)");
    x("INSERT INTO apackagesettings VALUES (0, ?)", {today.addYears(1)});
    x("INSERT INTO MiscSettings VALUES (?)", {today.addYears(-2)});
    x("INSERT INTO afinancialyear VALUES (1, 1, ?, ?)", {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)});
    x("INSERT INTO ausers VALUES (1, 'accountant', 1)");
    x("INSERT INTO auserrights VALUES (1, 1, 5004, 'NEDUP')");
    x("INSERT INTO AuserGroupDeptDetails VALUES (1, 1)");
    x("INSERT INTO papayacclinkheader VALUES (7, 'PR-7', 1, 1)");
    sql::exec(db, QStringLiteral("BEGIN"));
    for (int i = 1; i <= accounts; ++i) {
        x("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
          "VALUES (1, ?, ?, 1, 1, 1)",
          {1000 + i, QStringLiteral("Account %1").arg(i, 5, 10, QLatin1Char('0'))});
        if (i <= payrollAccounts)
            x("INSERT INTO papayacclinkdetails VALUES (7, ?, ?)", {1000 + i, 100 + i});
    }
    sql::exec(db, QStringLiteral("COMMIT"));
}

void login()
{
    GIntCompanyID = 1;
    GIntUserID = 1;
    GIntFinancialID = 1;
    GIntDepartmentID = 1;
    GDtProcessDate = QDateTime::currentDateTime();
    GStrMsgboxCaption = QStringLiteral("Journal bench");
    GStrMasterNewEditFlag = QStringLiteral("N");
    GStrExchangeRates.clear();
    GBlnLineAdd = true;
    GBlnLineEdit = false;
    GBlnEntryEditable = true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lineCount = 1000, payrollAccounts = 500;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines"))
            lineCount = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--payroll-accounts"))
            payrollAccounts = args[i + 1].toInt();
    }
    lineCount = std::max(lineCount, 100);

    QTemporaryDir dir;
    QSqlDatabase db = bench::scratchDatabase(dir, QStringLiteral("lines.db"));
    if (!db.isValid())
        return 1;
    seed(db, std::max(lineCount, payrollAccounts), payrollAccounts);

    clsAuditTrail audit;
    clsFormTheme theme;
    GObjAuditTrail = &audit;
    GObjFormTheme = &theme;
    // The register lends the module routines its connection.
    FrmMaster reg;
    reg.adocon = db;
    SetModuleRegister(&reg);

    // Any message box (none is expected) is answered Yes, so a question
    // cannot stall the run; each one is counted.
    int boxes = 0;
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            if (++boxes <= 3)
                std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
            if (QAbstractButton* b = box->button(QMessageBox::Yes))
                b->click();
            else
                box->done(QMessageBox::Ok);
        }
    });
    answer.start();

    // ---- 1,000 lines one after another
    login();
    // Each series runs three times on a fresh voucher; every line keeps its
    // best time, so that other work on the machine does not show as growth.
    constexpr int kRuns = 3;
    std::vector<double> perLine(size_t(lineCount), 1e300), plainLine(size_t(lineCount), 1e300);
    for (int run = 0; run < kRuns; ++run) {
        login();
        frmJournal entry;
        entry.adocon = db;
        entry.load();
        frmJournalDetails dlg(entry.lineEditorInput());
        dlg.adocon = db;
        dlg.ClearText();
        dlg.show();
        QApplication::processEvents();
        if (boxes || dlg.cboAccountID->count() < lineCount) {
            std::fprintf(stderr, "the editor did not open on the bench data\n");
            return 1;
        }
        for (int i = 0; i < lineCount; ++i) {
            // Pick the i-th account as a user does, type an amount and a side.
            dlg.cboAccountID->setCurrentIndex(i);
            dlg.txtAmount->setText(QStringLiteral("%1.25").arg(10 + i % 90));
            (i % 2 ? dlg.optCredit : dlg.optDebit)->setChecked(true);
            QElapsedTimer t;
            t.start();
            dlg.cmdOK->click();
            perLine[size_t(i)] = std::min(perLine[size_t(i)], t.nsecsElapsed() / 1e3);
        }
        if (entry.lineCount() != lineCount) {
            std::fprintf(stderr, "expected %d lines, the list holds %d\n", lineCount, entry.lineCount());
            return 1;
        }
        if (run == 0)
            std::printf("commit of %d lines into one voucher (per line, by hundreds; base: the "
                    "same rows put into the list directly); balance at the end: %s %s\n\n",
                    lineCount, qPrintable(dlg.lblBalance->text()), qPrintable(dlg.txtBalance->text()));
        dlg.hide();
    }
    // The baseline: the same rows put into the list directly (append,
    // select, fit the columns), the list's own share of each commit.
    for (int run = 0; run < kRuns; ++run) {
        frmJournal entry;
        entry.adocon = db;
        entry.load();
        for (int i = 0; i < lineCount; ++i) {
            const QString amount = QStringLiteral("%1.25").arg(10 + i % 90);
            QElapsedTimer t;
            t.start();
            entry.addLine({QString::number(i + 1), QStringLiteral("Account %1").arg(i + 1), QStringLiteral("x"),
                           i % 2 ? QStringLiteral("0.00") : amount, i % 2 ? amount : QStringLiteral("0.00"),
                           QString::number(1001 + i), QStringLiteral("0")});
            entry.selectLine(i + 1);
            entry.fitDescriptionColumn();
            plainLine[size_t(i)] = std::min(plainLine[size_t(i)], t.nsecsElapsed() / 1e3);
        }
    }
    std::printf("%-44s %10s %12s %12s %7s %10s\n", "work", "size", "ours", "base", "ratio", "peak MiB");
    for (int from = 0; from + 100 <= lineCount; from += 100) {
        double sum = 0, plain = 0;
        for (int i = from; i < from + 100; ++i) {
            sum += perLine[size_t(i)];
            plain += plainLine[size_t(i)];
        }
        const QByteArray work = QStringLiteral("commit, lines %1-%2 (us per line)").arg(from + 1).arg(from + 100).toLatin1();
        bench::row(work.constData(), from + 100, sum / 100, plain / 100, bench::peakMiB());
    }
    double total = 0;
    for (double us : perLine)
        total += us / 1000;
    bench::row("commit, all lines (ms in total, best per line)", lineCount, total, 0, bench::peakMiB());

    // ---- payroll "All" over a link with many accounts
    login();
    {
        frmJournal entry;
        entry.adocon = db;
        entry.load();
        entry.optPayments->click();
        entry.journalLines->clear();
        frmJournalDetails dlg(entry.lineEditorInput());
        dlg.adocon = db;
        dlg.ClearText();
        dlg.show();
        QApplication::processEvents();
        dlg.cbopayrollno->setCurrentIndex(0);
        dlg.ChkAll->setChecked(true);
        QElapsedTimer t;
        t.start();
        dlg.cmdOK->click();
        const double ms = t.nsecsElapsed() / 1e6;
        if (entry.lineCount() != payrollAccounts) {
            std::fprintf(stderr, "expected %d payroll lines, the list holds %d\n", payrollAccounts,
                         entry.lineCount());
            return 1;
        }
        bench::row("payroll All bulk add (ms in total)", payrollAccounts, ms, 0, bench::peakMiB());
        bench::row("payroll All bulk add (us per account)", payrollAccounts, ms * 1000 / payrollAccounts, 0,
                   bench::peakMiB());
    }
    if (boxes)
        std::printf("message boxes answered: %d\n", boxes);
    reg.adocon = QSqlDatabase();
    SetModuleRegister(nullptr);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
