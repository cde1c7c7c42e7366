// A voucher of 20,000 lines opened from the register with Edit and saved
// unchanged (OK pressed at once): the opening (the entry window with its
// lines list filled), the save (checks, the lines written again, the audit
// record) and both together, which should stay under a second. Beside it,
// the limit: the same voucher's lines read and written back (deleted and
// inserted again through one prepared statement, in one transaction)
// through the SQLite C API on the same connection.
//
//   bench_edit_save [--lines N] [--runs N]
// Runs offscreen on a demo database made in a temporary folder.
#include "BenchSupport.h"
#include "WindowBench.h"

#include "component/basJournal.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "register/FrmMaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#ifdef JOURNAL_SQLITE_C_API
#include <sqlite3.h>
#endif

using namespace kv7jr208;

namespace {

// Once the entry window is up (modal), marks the time, presses OK and
// answers Yes to any question the save asks; other message boxes are
// closed with their default button and counted, so that a run that did not
// save shows.
struct Driver {
    QElapsedTimer* clock = nullptr;
    double openedAt = -1;
    int otherBoxes = 0;

    void arm()
    {
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    yes->click();
                } else {
                    ++otherBoxes;
                    std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
                    box->defaultButton() ? box->defaultButton()->click() : box->reject();
                }
                return;
            }
            auto* entry = qobject_cast<frmJournal*>(modal);
            if (!entry || openedAt >= 0)
                return;
            openedAt = clock->nsecsElapsed() / 1e6;
            entry->cmdOK->click();
        });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, timer, &QObject::deleteLater);
        timer->start();
        m_timer = timer;
    }
    void disarm()
    {
        delete m_timer;
        m_timer = nullptr;
    }

private:
    QTimer* m_timer = nullptr;
};

#ifdef JOURNAL_SQLITE_C_API
// The limit: read the voucher's lines, then delete them and insert them
// again with one prepared statement, in one write transaction.
double cApiRewrite(const QSqlDatabase& db, int company, qint64 voucher)
{
    sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    QElapsedTimer t;
    t.start();
    struct Line {
        qint64 id, account, credit;
        std::string amount, remarks;
    };
    std::vector<Line> lines;
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT JournalTransDetailID, AccountID, JournalTransCredit, Amount, Remarks FROM "
                       "JournalTransDetails WHERE CompanyID = ? AND JournalTransID = ? ORDER BY JournalTransDetailID",
                       -1, &read, nullptr);
    sqlite3_bind_int(read, 1, company);
    sqlite3_bind_int64(read, 2, voucher);
    while (sqlite3_step(read) == SQLITE_ROW) {
        auto text = [&](int c) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
            return std::string(p ? p : "");
        };
        lines.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 1), sqlite3_column_int64(read, 2),
                         text(3), text(4)});
    }
    sqlite3_finalize(read);
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(h, "DELETE FROM JournalTransDetails WHERE JournalTransID = ? AND CompanyID = ?", -1, &del,
                       nullptr);
    sqlite3_bind_int64(del, 1, voucher);
    sqlite3_bind_int(del, 2, company);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, AccountID, "
                       "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES (?,?,?,?,?,?,?,NULL)",
                       -1, &ins, nullptr);
    for (const Line& l : lines) {
        sqlite3_bind_int64(ins, 1, l.id);
        sqlite3_bind_int(ins, 2, company);
        sqlite3_bind_int64(ins, 3, voucher);
        sqlite3_bind_int64(ins, 4, l.account);
        sqlite3_bind_int64(ins, 5, l.credit);
        sqlite3_bind_text(ins, 6, l.amount.c_str(), int(l.amount.size()), SQLITE_STATIC);
        sqlite3_bind_text(ins, 7, l.remarks.c_str(), int(l.remarks.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lines = 20000, runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines"))
            lines = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    bench::DemoWindows session;
    if (!session.open(dir, QStringLiteral("edit.db")))
        return 1;
    const QSqlDatabase& db = session.db;
    const demo::Login& login = session.login;

    // The voucher: debits and credits in pairs over the demo's accounts.
    store::Voucher v;
    v.companyId = login.companyId;
    v.financialId = login.financialId;
    v.departmentId = login.departmentId;
    v.date = login.processDate;
    v.remarks = QStringLiteral("bench: a voucher of %1 lines").arg(lines);
    const qint64 accounts[] = {1001, 1002, 1003, 1004};
    for (int i = 0; i < lines; ++i)
        v.lines.push_back({accounts[i % 4], i % 2 == 1, 100 + (i / 2) % 997, QStringLiteral("line %1").arg(i + 1), 0});
    const store::Saved saved = store::save(db, v);

    FrmMaster reg;
    reg.adocon = db;
    SetModuleRegister(&reg);
    reg.load();
    int row = -1;
    for (int r = 1; r < reg.Rows(); ++r)
        if (reg.TextMatrix(r, 0) == QString::number(saved.id))
            row = r;
    if (row < 0) {
        std::fprintf(stderr, "the voucher %lld is not in the register\n", static_cast<long long>(saved.id));
        return 1;
    }

    std::printf("voucher of %d lines, opened with Edit and saved unchanged (offscreen, SQLite)\n\n", lines);
    std::printf("%-8s %12s %12s %12s %14s\n", "run", "open (ms)", "save (ms)", "total (ms)", "limit (ms)");
    double bestTotal = 1e300, bestLimit = 1e300;
    for (int run = 1; run <= runs; ++run) {
        reg.setRow(row);
        QElapsedTimer clock;
        Driver d;
        d.clock = &clock;
        d.arm();
        clock.start();
        reg.CmdEdit_Click();
        const double total = clock.nsecsElapsed() / 1e6;
        d.disarm();
        const qint64 stored = sql::toInt(*sql::scalar(
            db, QStringLiteral("SELECT count(*) FROM JournalTransDetails WHERE CompanyID = ? AND JournalTransID = ?"),
            {login.companyId, saved.id}));
        if (d.openedAt < 0 || d.otherBoxes > 0 || stored != lines) {
            std::fprintf(stderr, "run %d did not save the voucher whole (%lld lines stored)\n", run,
                         static_cast<long long>(stored));
            return 1;
        }
        double limit = 0;
#ifdef JOURNAL_SQLITE_C_API
        limit = cApiRewrite(db, login.companyId, saved.id);
        bestLimit = std::min(bestLimit, limit);
#endif
        bestTotal = std::min(bestTotal, total);
        std::printf("%-8d %12.1f %12.1f %12.1f %14.1f\n", run, d.openedAt, total - d.openedAt, total, limit);
    }
#ifdef JOURNAL_SQLITE_C_API
    std::printf("\nbest total %.1f ms beside the C API's read and rewrite %.1f ms (%.2fx); peak memory %.0f MiB\n",
                bestTotal, bestLimit, bestTotal / bestLimit, bench::peakMiB());
#else
    std::printf("\nbest total %.1f ms (the SQLite C API is not linked here: no limit); peak memory %.0f MiB\n",
                bestTotal, bench::peakMiB());
#endif
    return 0;
}
