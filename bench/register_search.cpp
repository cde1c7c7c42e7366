// The register's search and sort on a large database: the grid holding the
// whole financial year (about 330,000 vouchers at 1,000,000), re-sorted by a
// column, searched row by row as the user types, and searched in the
// database ("Search All"), each beside a plain equivalent.
//
//   bench_register_search [--db PATH]
// The register writes its opening into the audit table, so the bench runs on
// its own copy of the measuring database (made once from
// /tmp/journal-bench-1m.db, see bench_register).
#include "BenchSupport.h"

#include "core/Session.h"
#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Sql.h"
#include "register/FrmMaster.h"
#include "core/register/RegisterQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <algorithm>
#include <ctime>
#include <vector>

using namespace kv7jr208;

namespace {

// Wall time of fn in milliseconds; with cpu, the thread's CPU time as well
// (steadier on a machine shared with other work; it leaves out any wait).
double ms(const std::function<void()>& fn, double* cpu = nullptr)
{
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    QElapsedTimer t;
    t.start();
    fn();
    const double wall = t.nsecsElapsed() / 1e6;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    if (cpu)
        *cpu = double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) / 1e6;
    return wall;
}

// Plain sort of one column's texts, as the baseline of a grid sort.
double plainSort(const FrmMaster& frm, int col, bool descending)
{
    std::vector<QString> texts;
    texts.reserve(size_t(frm.Rows()));
    for (int r = 1; r < frm.Rows(); ++r)
        texts.push_back(frm.TextMatrix(r, col));
    return ms([&] {
        std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseSensitive);
            return descending ? c > 0 : c < 0;
        });
    });
}

void chooseSort(FrmMaster& frm, bool descending, const QString& header)
{
    (descending ? frm.optDescend : frm.optAscend)->setChecked(true);
    frm.cboColNames->setCurrentIndex(frm.cboColNames->findText(header));
    frm.cboColNames_Click();
}

} // namespace

int main(int argc, char** argv)
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);
    demo::Login login;
    QSqlDatabase db = bench::registerBenchDatabase(app.arguments(), login);
    if (!db.isValid())
        return 1;
    const QString path = db.databaseName();
    const QDate yearStart = sql::date(*sql::scalar(db, QStringLiteral(
        "SELECT sdate FROM afinancialyear WHERE financialid = ?"), {login.financialId}));

    FrmMaster frm;
    frm.adocon = db;
    frm.load();
    // The grid holds the whole financial year.
    const BoundQuery year = registerListQuery(GIntCompanyID, GIntFinancialID, 0, yearStart);
    frm.GridPopulate(year.sql, year.binds, QStringLiteral("JournalTransHeader"));
    const qint64 rows = frm.Rows() - 1;
    std::printf("database %s: grid of %lld vouchers (the whole financial year)\n\n", qPrintable(path),
                static_cast<long long>(rows));

    bench::header();
    // 1. Sorts of the loaded rows through the sort column box; each timed
    //    sort follows another order, so none is skipped as already done.
    {
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            chooseSort(frm, false, QStringLiteral("Confirmed"));
            best = std::min(best, ms([&] { chooseSort(frm, true, QStringLiteral("Cancelled")); }));
        }
        bench::row("sort: text descending (Cancelled)", rows, best, plainSort(frm, 3, true), bench::peakMiB());
        best = 1e300;
        for (int i = 0; i < 3; ++i) {
            chooseSort(frm, false, QStringLiteral("Confirmed"));
            best = std::min(best, ms([&] { chooseSort(frm, true, QStringLiteral("JournalNo")); }));
        }
        bench::row("sort: numeric descending (JournalNo: id)", rows, best, plainSort(frm, 0, true),
                   bench::peakMiB());
    }

    // 2. The search among the rows: the first key sorts by the column, the
    //    keys after it only read the rows. The text is the greatest number,
    //    so the rows are read to the end. The number's text order is worked
    //    out on a thread once per fill (and again when the search column is
    //    chosen after a change); the first key is timed when it comes the
    //    instant the column is chosen, when the order is surely ready, and
    //    the instant a fill ends (it waits for the fill's work).
    {
        frm.chkSearchAll->setChecked(false);
        QString last;
        for (int r = 1; r < frm.Rows(); ++r)
            last = std::max(last, frm.TextMatrix(r, 1));
        const auto firstKey = [&](bool ready, double* cpu) {
            // Another column first, so JournalNo's order is worked out again.
            frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(QStringLiteral("Cancelled")));
            frm.gridModel()->waitForTextOrder();
            chooseSort(frm, true, QStringLiteral("JournalNo"));
            frm.txtsearch->setText(last.left(3));
            frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(QStringLiteral("JournalNo")));
            if (ready)
                frm.gridModel()->waitForTextOrder();
            return ms([&] { frm.SearchTheWordInGrid(); }, cpu);
        };
        for (const bool ready : {false, true}) {
            double best = 1e300, worst = 0, bestCpu = 1e300, worstCpu = 0;
            for (int i = 0; i < 3; ++i) {
                double cpu = 0;
                const double wall = firstKey(ready, &cpu);
                best = std::min(best, wall);
                worst = std::max(worst, wall);
                bestCpu = std::min(bestCpu, cpu);
                worstCpu = std::max(worstCpu, cpu);
            }
            const double plain = plainSort(frm, 1, false);
            bench::row(ready ? "grid search: first key, order ready (best)" : "grid search: first key at once (best)",
                       rows, best, plain, bench::peakMiB());
            bench::row(ready ? "grid search: first key, order ready (worst)"
                             : "grid search: first key at once (worst)",
                       rows, worst, plain, bench::peakMiB());
            bench::row("  the same, CPU time of this thread (best)", rows, bestCpu, 0, bench::peakMiB());
            bench::row("  the same, CPU time of this thread (worst)", rows, worstCpu, 0, bench::peakMiB());
        }
        {
            double best = 1e300, worst = 0;
            for (int i = 0; i < 3; ++i) {
                frm.GridPopulate(year.sql, year.binds, QStringLiteral("JournalTransHeader"));
                frm.txtsearch->setText(last.left(3));
                frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(QStringLiteral("JournalNo")));
                const double wall = ms([&] { frm.SearchTheWordInGrid(); });
                best = std::min(best, wall);
                worst = std::max(worst, wall);
            }
            const double plain = plainSort(frm, 1, false);
            bench::row("grid search: first key the instant a fill ends (best)", rows, best, plain, bench::peakMiB());
            bench::row("grid search: first key the instant a fill ends (worst)", rows, worst, plain,
                       bench::peakMiB());
        }
        frm.txtsearch->setText(last);
        double next = 1e300, nextWorst = 0, nextCpu = 1e300;
        for (int i = 0; i < 3; ++i) {
            double cpu = 0;
            const double wall = ms([&] { frm.SearchTheWordInGrid(); }, &cpu);
            next = std::min(next, wall);
            nextWorst = std::max(nextWorst, wall);
            nextCpu = std::min(nextCpu, cpu);
        }
        bench::row("grid search: next key (best)", rows, next, 0, bench::peakMiB());
        bench::row("grid search: next key (worst)", rows, nextWorst, 0, bench::peakMiB());
        bench::row("grid search: next key, CPU time (best)", rows, nextCpu, 0, bench::peakMiB());
        if (frm.TextMatrix(frm.Row(), 1) != last)
            std::fprintf(stderr, "grid search found %s, not %s\n", qPrintable(frm.TextMatrix(frm.Row(), 1)),
                         qPrintable(last));
    }

    // 3. Search All: the SQL of the whole year with the column's condition,
    //    then the grid filled with what it found.
    struct Case {
        const char* work;
        const char* header;
        QString text;
        SearchColumn column;
    };
    const QString oneNumber = frm.TextMatrix(frm.Rows() / 2, 1);
    const Case cases[] = {
        {"database search: JournalNo, one voucher", "JournalNo", oneNumber, SearchColumn::JournalNo},
        {"database search: JournalNo '26-27/8' (many)", "JournalNo", QStringLiteral("26-27/8"),
         SearchColumn::JournalNo},
        {"database search: Date '15-06'", "Date", QStringLiteral("15-06"), SearchColumn::Date},
        {"database search: Cancelled 'yes'", "Cancelled", QStringLiteral("yes"), SearchColumn::Cancelled},
        {"database search: Posted 'no' (most)", "Posted", QStringLiteral("no"), SearchColumn::Posted},
    };
    frm.chkSearchAll->setChecked(true);
    for (const Case& c : cases) {
        const BoundQuery q = *registerSearchQuery(GIntCompanyID, GIntFinancialID, 0,
                                                  registerWindowStart(ProcessDate(), GIntNoOfPreviousDays),
                                                  c.column, c.text, false);
        qint64 found = 0;
        const double base = bench::bestMs(3, [&] { found = bench::plainRead(db, q.sql, q.binds); });
        frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(QString::fromLatin1(c.header)));
        frm.txtsearch->setText(c.text);
        // Enter in the search text, as the user runs it.
        const double ours = bench::bestMs(3, [&] { frm.txtsearch_KeyUp(Qt::Key_Return); });
        const qint64 shown = frm.TextMatrix(1, 0).isEmpty() ? 0 : frm.Rows() - 1;
        if (shown != found)
            std::fprintf(stderr, "%s: grid %lld rows, query %lld\n", c.work, static_cast<long long>(shown),
                         static_cast<long long>(found));
        bench::row(c.work, found, ours, base, bench::peakMiB());
    }
    return 0;
}
