// The register's fill read two ways gives one grid: SQLite's rows read
// straight through its C API, and the same list read through QSqlQuery.
// Every text, colour, header, width and the selected row must match, on a
// company of a few thousand vouchers with the awkward values a register
// meets (no number, blanks around a number, letters outside ASCII, long
// numbers, vouchers without a date, every status), for the register's
// lists and for its Search All on a number, a date and a status. On
// PostgreSQL both fills read through QSqlQuery, and the grid must still be
// the same.
#include "Login.h"
#include "TestDb.h"

#include "component/basJournal.h"
#include "core/Schema.h"
#include "core/Sql.h"
#include "core/register/RegisterQuery.h"
#include "register/FrmMaster.h"
#include "register/SqliteRows.h"

#include <QApplication>
#include <QLocale>
#include <QTableView>
#include <QtTest>

using namespace kv7jr208;
using testsupport::TestDb;

namespace {
const QDate kToday(2026, 6, 15);
constexpr int kVouchers = 3000;

// The numbers vouchers get, by id: most plain and distinct, some repeated
// patterns, none at all, blanks to be trimmed, letters outside ASCII and
// long ones (past the texts the grid shares).
QVariant numberOf(int id)
{
    switch (id % 11) {
    case 0: return QVariant(QMetaType::fromType<QString>());  // no number yet
    case 1: return QStringLiteral("  JV %1 ").arg(id);
    case 2: return QStringLiteral("Жур/26-27/%1").arg(id);
    case 3: return QStringLiteral("DXB/26-27/%1-with-a-long-tail").arg(id);
    default: return QStringLiteral("JV/%1").arg(id);
    }
}

// Fills the company with kVouchers vouchers in a few multi-row inserts.
void seedVouchers(const TestDb& t)
{
    const int perInsert = 250;
    for (int first = 1; first <= kVouchers; first += perInsert) {
        QString sql = QStringLiteral("INSERT INTO JournalTransHeader (CompanyID, JournalTransID, FinancialID, "
                                     "DepartmentID, JournalNo, JournalTransDate, Remarks, Posted, Cancelled, "
                                     "Confirmed) VALUES ");
        QVariantList binds;
        for (int id = first; id < first + perInsert && id <= kVouchers; ++id) {
            if (id != first)
                sql += QLatin1Char(',');
            sql += QStringLiteral("(?,?,?,?,?,?,?,?,?,?)");
            // Dates spread over the year (the same day on many vouchers),
            // some vouchers without one.
            const QVariant date = id % 97 == 0 ? QVariant(QMetaType::fromType<QDate>())
                                               : QVariant(QDate(2026, 1, 1).addDays((id * 37) % 330));
            binds << 1 << id << 1 << (id % 3 ? 1 : 2) << numberOf(id) << date << QStringLiteral("test")
                  << int(id % 5 == 0) << int(id % 13 == 0) << int(id % 7 == 0);
        }
        t.exec(sql, binds);
    }
}

// Everything the grid shows after a fill.
struct Shown {
    QStringList headers;
    QList<QStringList> rows;
    QList<QList<QColor>> colours;
    QList<int> widths;
    QList<bool> hidden;
    int row = 0;
};

Shown shown(const FrmMaster& frm)
{
    Shown s;
    for (int c = 0; c < frm.Cols(); ++c) {
        s.headers << frm.TextMatrix(0, c);
        s.widths << frm.GrdMaster->columnWidth(c);
        s.hidden << frm.GrdMaster->isColumnHidden(c);
    }
    for (int r = 1; r < frm.Rows(); ++r) {
        QStringList texts;
        QList<QColor> colours;
        for (int c = 0; c < frm.Cols(); ++c) {
            texts << frm.TextMatrix(r, c);
            colours << frm.gridModel()->textColor(r - 1, c);
        }
        s.rows << texts;
        s.colours << colours;
    }
    s.row = frm.Row();
    return s;
}

// The first difference between two grids, or an empty text.
QString difference(const Shown& a, const Shown& b)
{
    if (a.headers != b.headers)
        return QStringLiteral("headers: %1 / %2").arg(a.headers.join('|'), b.headers.join('|'));
    if (a.rows.size() != b.rows.size())
        return QStringLiteral("rows: %1 / %2").arg(a.rows.size()).arg(b.rows.size());
    for (int r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r] != b.rows[r])
            return QStringLiteral("row %1: [%2] / [%3]").arg(r + 1).arg(a.rows[r].join('|'), b.rows[r].join('|'));
        if (a.colours[r] != b.colours[r])
            return QStringLiteral("colours of row %1").arg(r + 1);
    }
    if (a.widths != b.widths)
        return QStringLiteral("column widths");
    if (a.hidden != b.hidden)
        return QStringLiteral("hidden columns");
    if (a.row != b.row)
        return QStringLiteral("selected row: %1 / %2").arg(a.row).arg(b.row);
    return QString();
}
} // namespace

class TstRegisterFill : public QObject {
    Q_OBJECT
private slots:
    void directReadGivesTheGridOfTheQueryRead();
};

void TstRegisterFill::directReadGivesTheGridOfTheQueryRead()
{
    testsupport::logIn({.processDate = kToday});
    TestDb t;
    testsupport::seedCompany(t, kToday);
    seedVouchers(t);
    FrmMaster frm;
    frm.adocon = t.db;
    frm.load();
    const bool pg = sql::isPostgres(t.db);
    const schema::TextSearch index = schema::textSearch(t.db);

    struct Case {
        const char* name;
        BoundQuery query;
        bool direct;  // read directly where this build and backend can
    };
    const BoundQuery year = registerListQuery(1, 1, 0, QDate(2026, 1, 1));
    BoundQuery withReal = year;  // a real number the direct read leaves to the driver
    withReal.sql.replace(QLatin1String("FROM JournalTransHeader h"), QLatin1String(", 2.5 AS amount FROM JournalTransHeader h"));
    const Case cases[] = {
        {"the date window", registerListQuery(1, 1, 0, registerWindowStart(kToday, 30)), true},
        {"the whole year", year, true},
        {"one department", registerListQuery(1, 1, 2, QDate(2026, 1, 1)), true},
        {"Search All on a number, vouchers without a date too",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::JournalNo, QStringLiteral("2"), pg), true},
        {"nothing found", *registerSearchQuery(1, 1, 0, kToday, SearchColumn::JournalNo, QStringLiteral("none"), pg),
         true},
        // Search All as the register runs it: through the database's text
        // index where it has one.
        {"Search All on a number through the text index",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::JournalNo, QStringLiteral("26-27/1"), pg, index), true},
        {"Search All on a day as the grid writes it",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::Date, QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat),
                              pg, index),
         true},
        {"Search All on a day dd/mm/yyyy",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::Date, QStringLiteral("04/03/2026"), pg, index), true},
        {"Search All on part of a date",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::Date, QStringLiteral("-03"), pg, index), true},
        {"Search All on the posted ones",
         *registerSearchQuery(1, 1, 0, kToday, SearchColumn::Posted, QStringLiteral("y"), pg, index), true},
        {"a real number in the list", withReal, false},
    };
    for (const Case& c : cases) {
        frm.readThroughQuery = true;
        frm.GridPopulate(c.query.sql, c.query.binds, QStringLiteral("JournalTransHeader"));
        QVERIFY2(!frm.lastFillDirect(), c.name);
        const Shown plain = shown(frm);
        QVERIFY2(plain.rows.size() > 0, c.name);

        frm.readThroughQuery = false;
        frm.GridPopulate(c.query.sql, c.query.binds, QStringLiteral("JournalTransHeader"));
        QCOMPARE(frm.lastFillDirect(), c.direct && !pg && SqliteRows::builtIn());
        const QString diff = difference(shown(frm), plain);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), diff)));
    }
    // A window of a few days, found by date and sorted, lists what the
    // same window read in id order lists (the fixture's ids are not in
    // date order), for every department and for one.
    for (const int department : {0, 2}) {
        const QDate from = registerWindowStart(kToday, 30);
        const BoundQuery byId = registerListQuery(1, 1, department, from);
        const BoundQuery byDate = registerListQuery(1, 1, department, from, true);
        QVERIFY(byDate.sql != byId.sql);
        frm.GridPopulate(byId.sql, byId.binds, QStringLiteral("JournalTransHeader"));
        const Shown inIdOrder = shown(frm);
        QVERIFY(inIdOrder.rows.size() > 20);
        frm.GridPopulate(byDate.sql, byDate.binds, QStringLiteral("JournalTransHeader"));
        const QString diff = difference(shown(frm), inIdOrder);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // The fixture holds what the cases are meant to meet.
    frm.GridPopulate(year.sql, year.binds, QStringLiteral("JournalTransHeader"));
    const Shown all = shown(frm);
    QVERIFY(all.rows.size() > 2500);
    QHash<QString, QString> numbers;
    for (const QStringList& r : all.rows)
        numbers.insert(r[0], r[1]);
    QCOMPARE(numbers.value("11", "?"), QString());
    QCOMPARE(numbers.value("12"), QStringLiteral("JV 12"));
    QCOMPARE(numbers.value("13"), QStringLiteral("Жур/26-27/13"));
    QVERIFY(!numbers.contains("97"));  // no date: not in the year's list
    int red = 0, green = 0;
    for (const QList<QColor>& r : all.colours) {
        red += r[1] == QColor(255, 0, 0);
        green += r[1] == QColor(0, 128, 0);
    }
    QVERIFY(red > 0 && green > 0);
}

QTEST_MAIN(TstRegisterFill)
#include "tst_registerfill.moc"
