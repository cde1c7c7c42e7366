// The register's "Search All" (Enter in the search text with Search All
// ticked) on a large database, through the trigram index and without it.
//
//   bench_search_all [--db DB]
// DB is an SQLite file (default /tmp/journal-bench-1m-search.db, copied from
// /tmp/journal-bench-1m.db when it is not there; bring it up to date with
// `journal upgrade` first) or a postgresql:// address of a database made by
// `journal init --demo --vouchers 1000000`.
//
// Per search, best of three runs, in milliseconds:
//   ours     the register's Search All: the query and the grid filled;
//   query    the same SQL read with a plain QSqlQuery;
//   limit    the same SQL in the database alone: on SQLite the sqlite3
//            shell stepping it (output to /dev/null, its own timer, 1 ms
//            steps), on PostgreSQL the server's planning and execution
//            time (EXPLAIN ANALYZE);
//   before   the search as it was made without the indexes (the whole
//            year read with the condition), QSqlQuery.
#include "BenchSupport.h"

#include "core/Connection.h"
#include "core/Demo.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Sql.h"
#include "core/register/RegisterQuery.h"
#include "register/FrmMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

using namespace kv7jr208;

namespace {

// The statement with its values written in as SQL literals, for the shell
// and for EXPLAIN.
QString inlined(const BoundQuery& q)
{
    QString out;
    int next = 0;
    for (const QChar ch : q.sql) {
        if (ch != QLatin1Char('?')) {
            out += ch;
            continue;
        }
        const QVariant v = q.binds.value(next++);
        if (v.typeId() == QMetaType::QDate)
            out += QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
        else if (v.typeId() == QMetaType::QString)
            out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        else
            out += QString::number(v.toLongLong());
    }
    return out;
}

// Best "Run Time: real" of three runs of the statement in the sqlite3 shell;
// -1 when the shell is missing or says nothing.
double shellMs(const QString& path, const BoundQuery& q)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    if (!p.waitForStarted())
        return -1;
    const QString statement = inlined(q) + QStringLiteral(";\n");
    p.write(QStringLiteral(".timer on\n.output /dev/null\n%1%1%1").arg(statement).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    double best = -1;
    auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    while (it.hasNext()) {
        const double ms = it.next().captured(1).toDouble() * 1000;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Best of three planning + execution times the server reports.
double serverMs(const QSqlDatabase& db, const BoundQuery& q)
{
    static const QRegularExpression re(QStringLiteral("(Planning|Execution) Time: ([0-9.]+) ms"));
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        // EXPLAIN cannot be prepared: the values go in as literals.
        QSqlQuery r = sql::run(db, QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF) ") + inlined(q));
        double ms = 0;
        while (r.next()) {
            const auto m = re.match(r.value(0).toString());
            if (m.hasMatch())
                ms += m.captured(2).toDouble();
        }
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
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
    const QString spec = db.databaseName();
    const bool pg = sql::isPostgres(db);
    const schema::TextSearch index = schema::textSearch(db);

    FrmMaster frm;
    frm.adocon = db;
    frm.load();
    frm.chkSearchAll->setChecked(true);

    const qint64 year = sql::toInt(*sql::scalar(db, QStringLiteral(
        "SELECT count(*) FROM JournalTransHeader WHERE CompanyID = ? AND FinancialID = ?"),
        {GIntCompanyID, GIntFinancialID}));
    const qint64 all = sql::toInt(*sql::scalar(db, QStringLiteral("SELECT count(*) FROM JournalTransHeader")));
    const QString number = sql::text(*sql::scalar(db, QStringLiteral(
        "SELECT JournalNo FROM JournalTransHeader WHERE CompanyID = ? AND FinancialID = ? "
        "ORDER BY JournalTransID LIMIT 1 OFFSET ?"), {GIntCompanyID, GIntFinancialID, year / 2}));
    const QDate day = login.processDate.addDays(-10);
    std::printf("%s: %lld vouchers, %lld in the financial year searched; text search: %s\n\n", qPrintable(spec),
                static_cast<long long>(all), static_cast<long long>(year),
                index == schema::TextSearch::Trigram ? (pg ? "pg_trgm" : "FTS5 trigram")
                                                     : "none (run journal upgrade)");

    struct Case {
        const char* work;
        const char* header;
        QString text;
        SearchColumn column;
    };
    const Case cases[] = {
        {"JournalNo, one voucher's number", "JournalNo", number, SearchColumn::JournalNo},
        {"JournalNo, its last 5 digits", "JournalNo", number.right(5), SearchColumn::JournalNo},
        {"JournalNo '26-27/8' (many)", "JournalNo", QStringLiteral("26-27/8"), SearchColumn::JournalNo},
        {"JournalNo '/8' (2 characters: no index)", "JournalNo", QStringLiteral("/8"), SearchColumn::JournalNo},
        {"Date, one day dd/mm/yyyy", "Date", day.toString(QStringLiteral("dd/MM/yyyy")), SearchColumn::Date},
        {"Date, one day as the grid writes it", "Date", QLocale().toString(day, QLocale::ShortFormat),
         SearchColumn::Date},
        {"Date '15-06'", "Date", QStringLiteral("15-06"), SearchColumn::Date},
    };
    std::printf("%-42s %7s %9s %9s %9s %13s\n", "Search All (ms)", "rows", "ours", "query", "limit",
                "before:query");
    for (const Case& c : cases) {
        const QDate window = registerWindowStart(ProcessDate(), GIntNoOfPreviousDays);
        const BoundQuery plain = *registerSearchQuery(GIntCompanyID, GIntFinancialID, 0, window, c.column, c.text,
                                                      pg, schema::TextSearch::Plain);
        const BoundQuery fast = *registerSearchQuery(GIntCompanyID, GIntFinancialID, 0, window, c.column, c.text,
                                                     pg, index);
        qint64 before = 0, found = 0;
        const double beforeMs = bench::bestMs(3, [&] { before = bench::plainRead(db, plain.sql, plain.binds); });
        const double queryMs = bench::bestMs(3, [&] { found = bench::plainRead(db, fast.sql, fast.binds); });
        frm.cboSearch->setCurrentIndex(frm.cboSearch->findText(QString::fromLatin1(c.header)));
        frm.txtsearch->setText(c.text);
        const double ours = bench::bestMs(3, [&] { frm.txtsearch_KeyUp(Qt::Key_Return); });
        const qint64 shown = frm.TextMatrix(1, 0).isEmpty() ? 0 : frm.Rows() - 1;
        const double limit = pg ? serverMs(db, fast) : shellMs(spec, fast);
        std::printf("%-42s %7lld %9.1f %9.1f %9.1f %13.1f\n", c.work, static_cast<long long>(found), ours, queryMs,
                    limit, beforeMs);
        std::fflush(stdout);
        if (found != before || shown != found)
            std::fprintf(stderr, "%s: the index finds %lld rows, the plain search %lld, the grid shows %lld\n",
                         c.work, static_cast<long long>(found), static_cast<long long>(before),
                         static_cast<long long>(shown));
    }
    return 0;
}
