// The entry window's lines list at a size no real voucher reaches: 5,000
// lines. Each step a user waits on is timed: the fill, a numeric sort by
// the Debit column (header click), the deletion of a middle row with the
// renumbering of the serials, and the line editor's balance over the list.
//
//   bench_lines [--rows N]
// Runs offscreen on a small demo database made in a temporary folder.
#include "BenchSupport.h"
#include "WindowBench.h"

#include "component/basJournal.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "entry/frmJournal.h"
#include "host/clsAuditTrail.h"
#include "host/clsFormTheme.h"
#include "lines/frmJournalDetails.h"
#include "register/FrmMaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace kv7jr208;

namespace {

// Presses `button` on the next message box that opens.
void answerNextBox(QMessageBox::StandardButton button)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            box->button(button)->click();
        }
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 5000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();

    QTemporaryDir dir;
    bench::DemoWindows session;
    if (!session.open(dir, QStringLiteral("lines.db")))
        return 1;
    const QSqlDatabase& db = session.db;

    FrmMaster reg;
    reg.adocon = db;
    SetModuleRegister(&reg);
    GStrMasterNewEditFlag = QStringLiteral("N");
    frmJournal frm;
    frm.adocon = db;
    frm.load();
    frm.show();

    std::printf("lines list of %d rows (offscreen)\n\n", rows);
    std::printf("%-52s %10s\n", "work", "ms");

    // Fill: rows with varied amounts, debits and credits alternating.
    QElapsedTimer t;
    t.start();
    frm.lvwJournal->setUpdatesEnabled(false);
    for (int i = 1; i <= rows; ++i) {
        const QString amount = QString::number((i * 7919) % 100000) + QStringLiteral(".") +
                               QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
        const bool debit = i % 2 == 1;
        frm.addLine({QString::number(i), QStringLiteral("Account %1").arg(i % 60),
                     QStringLiteral("Line %1").arg(i), debit ? amount : QStringLiteral("0.00"),
                     debit ? QStringLiteral("0.00") : amount, QString::number(1000 + i % 60), QString()});
    }
    frm.lvwJournal->setUpdatesEnabled(true);
    frm.fitDescriptionColumn();
    QApplication::processEvents();
    std::printf("%-52s %10.1f\n", "fill (addLine per row, then one repaint)", t.nsecsElapsed() / 1e6);

    // Numeric sort by the Debit column: the header click, ascending then
    // descending, each with its repaint.
    QHeaderView* header = frm.lvwJournal->header();
    for (const bool descending : {false, true}) {
        t.restart();
        emit header->sectionClicked(3);
        QApplication::processEvents();
        std::printf("%-52s %10.1f\n",
                    descending ? "sort by Debit as numbers (header click, descending)"
                               : "sort by Debit as numbers (header click, ascending)",
                    t.nsecsElapsed() / 1e6);
        // The order must be numeric, or the figure means nothing.
        for (int i = 2; i <= frm.lineCount(); ++i) {
            const double a = frm.line(i - 1).debit.toDouble(), b = frm.line(i).debit.toDouble();
            if (descending ? a < b : a > b) {
                std::fprintf(stderr, "rows %d and %d out of order: %.2f %.2f\n", i - 1, i, a, b);
                return 1;
            }
        }
    }

    // Delete a middle row: the command with its question answered Yes, and
    // the renumbering of every serial above it.
    frm.selectLine(rows / 2);
    const QString removedSerial = frm.line(rows / 2).serial;
    answerNextBox(QMessageBox::Yes);
    t.restart();
    frm.mnuDelete_Click();
    QApplication::processEvents();
    const double deleteMs = t.nsecsElapsed() / 1e6;
    std::printf("%-52s %10.1f\n", "delete a middle row, renumber (question answered)", deleteMs);
    if (frm.lineCount() != rows - 1)
        std::fprintf(stderr, "delete did not remove the row (serial %s)\n", qPrintable(removedSerial));

    // The line editor's balance over the whole list.
    GBlnLineAdd = true;
    GBlnLineEdit = false;
    frmJournalDetails details(frm.lineEditorInput());
    details.adocon = db;
    details.load();
    const double balanceMs = bench::bestMs(5, [&] { details.BalanceAmount(); });
    std::printf("%-52s %10.1f\n", "balance of the list (line editor)", balanceMs);
    std::printf("\nbalance shown: %s %s; peak memory %.0f MiB\n", qPrintable(details.lblBalance->text()),
                qPrintable(details.txtBalance->text()), bench::peakMiB());
    return 0;
}
