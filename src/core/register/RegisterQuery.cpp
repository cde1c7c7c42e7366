#include "core/register/RegisterQuery.h"

#include "core/Session.h"

#include <QLocale>
#include <limits>

namespace kv7jr208 {

namespace {
#define KV_REGISTER_SELECT                                                                   \
    "SELECT h.JournalTransID, h.JournalNo, h.JournalTransDate, "                            \
    "CASE h.Cancelled WHEN 1 THEN 'Yes' ELSE 'No' END AS cancelled, "                        \
    "CASE h.Posted WHEN 1 THEN 'Yes' ELSE 'No' END AS posted, "                              \
    "CASE h.Confirmed WHEN 1 THEN 'Yes' ELSE 'No' END AS Confirmed "
const char* const kColumns = KV_REGISTER_SELECT "FROM JournalTransHeader h ";
const char* const kSelect = KV_REGISTER_SELECT;
#undef KV_REGISTER_SELECT

// How many of a number search's last characters PostgreSQL's trigram
// index is asked for.
constexpr int kTailChars = 5;
}

BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate,
                             bool fewDays)
{
    BoundQuery q;
    q.sql = QString::fromLatin1(kColumns) + QStringLiteral("WHERE ");
    if (departmentId != 0) {
        q.sql += QStringLiteral("h.DepartmentID = ? AND ");
        q.binds << departmentId;
    }
    // Sorting by +id, which no index holds, leaves the planner the index by
    // date (ix_jth_days): a few days' vouchers are found there and sorted.
    // By plain id, SQLite walks the year's vouchers in id order through
    // ix_jth_register_list and tests each one's date: at a million vouchers
    // a week's window took 36-43 ms that way and 7-11 ms by date, while a
    // whole year by date costs a sort of all of it.
    q.sql += QStringLiteral("h.CompanyID = ? AND h.FinancialID = ? AND h.JournalTransDate >= ? ");
    q.sql += fewDays ? QStringLiteral("ORDER BY +h.JournalTransID") : QStringLiteral("ORDER BY h.JournalTransID");
    q.binds << companyId << financialId << fromDate;
    return q;
}

QDate GridTextDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate d = locale.toDate(t, format);
    if (d.isValid() && !format.contains(QLatin1String("yyyy"))) {
        const int anchor = GDtProcessDate.isValid() ? GDtProcessDate.date().year() : QDate::currentDate().year();
        const int first = anchor - 50;
        int year = first - first % 100 + d.year() % 100;
        if (year < first)
            year += 100;
        d = QDate(year, d.month(), d.day());
    }
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    return d;
}

QDate registerWindowStart(const QDate& processDate, int previousDays)
{
    return processDate.addDays(-qint64(previousDays));
}

BoundQuery singleRowQuery(const BoundQuery& list, const QString& conditionColumn, const QVariant& value)
{
    BoundQuery q = list;
    const int order = q.sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    if (order >= 0)
        q.sql = q.sql.left(order);
    q.sql = q.sql.trimmed();
    q.sql += q.sql.contains(QLatin1String("where"), Qt::CaseInsensitive) ? QStringLiteral(" AND ")
                                                                        : QStringLiteral(" WHERE ");
    q.sql += conditionColumn + QStringLiteral(" = ?");
    q.binds << value;
    return q;
}

SearchColumn searchColumnOfHeader(const QString& header)
{
    if (header == QLatin1String("JournalNo"))
        return SearchColumn::JournalNo;
    if (header == QLatin1String("Date"))
        return SearchColumn::Date;
    if (header == QLatin1String("Cancelled"))
        return SearchColumn::Cancelled;
    if (header == QLatin1String("Posted"))
        return SearchColumn::Posted;
    return SearchColumn::None;
}

QString likeContains(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('%');
    for (const QChar ch : text) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('!'))
            out += QLatin1Char('!');
        out += ch;
    }
    out += QLatin1Char('%');
    return out;
}

QString ftsPhrase(const QString& column, const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return column + QStringLiteral(" : \"") + quoted + QLatin1Char('"');
}

namespace {

// The number search of SQLite through JournalSearch: the keys of the
// company's rows holding the phrase are read first, then each voucher by
// its primary key, and `condition` (the search's own, with its bind)
// decides.
BoundQuery sqliteTrigramSearch(int companyId, int financialId, int departmentId, const QString& phrase,
                               const QString& condition, const QVariant& conditionBind)
{
    const qint64 base = schema::searchKey(companyId, 0);
    BoundQuery q;
    q.sql = QString::fromLatin1(kSelect)
          + QStringLiteral("FROM (SELECT rowid - ? AS id FROM JournalSearch "
                           "WHERE JournalSearch MATCH ? AND rowid BETWEEN ? AND ?) s "
                           // CROSS JOIN keeps the found keys the outer loop:
                           // each voucher is one primary-key look-up.
                           "CROSS JOIN JournalTransHeader h "
                           "WHERE h.CompanyID = ? AND h.JournalTransID = s.id AND h.FinancialID = ?");
    q.binds << base << phrase << base + std::numeric_limits<qint32>::min() << base + std::numeric_limits<qint32>::max()
            << companyId << financialId;
    if (departmentId != 0) {
        q.sql += QStringLiteral(" AND h.DepartmentID = ?");
        q.binds << departmentId;
    }
    q.sql += condition + QStringLiteral(" ORDER BY h.JournalTransID");
    q.binds << conditionBind;
    return q;
}

// The date search's condition on the date `column`: its text
// (dd-mm-yyyy when the typed text holds "-", else dd/mm/yyyy) contains
// the trimmed text, or, when the text is a date as the grid writes dates,
// the date is that day.
QString dateCondition(const QString& column, const QString& text, bool postgres, QVariantList& binds)
{
    const bool dashes = text.contains(QLatin1Char('-'));
    QString c;
    if (postgres)
        c = dashes ? QStringLiteral("(to_char(%1, 'DD-MM-YYYY') LIKE ? ESCAPE '!'")
                   : QStringLiteral("(to_char(%1, 'DD/MM/YYYY') LIKE ? ESCAPE '!'");
    else
        c = dashes ? QStringLiteral("(strftime('%d-%m-%Y', %1) LIKE ? ESCAPE '!'")
                   : QStringLiteral("(strftime('%d/%m/%Y', %1) LIKE ? ESCAPE '!'");
    binds << likeContains(text.trimmed());
    // A date copied from the grid, written as the grid writes dates (the
    // locale's short form, such as "5 Jun 2026" or "6/5/26"), finds the
    // vouchers of that day too.
    const QDate shown = GridTextDate(text);
    if (shown.isValid()) {
        c += QStringLiteral(" OR (%1 >= ? AND %1 < ?)");
        binds << shown << shown.addDays(1);
    }
    c += QLatin1Char(')');
    return c.arg(column);
}

} // namespace

std::optional<BoundQuery> registerSearchQuery(int companyId, int financialId, int departmentId,
                                              const QDate& windowStart, SearchColumn column,
                                              const QString& text, bool postgres, schema::TextSearch search)
{
    BoundQuery q;
    if (!text.isEmpty() && column == SearchColumn::Date && search != schema::TextSearch::Plain) {
        // The year's distinct dates, each found by one seek in the register's
        // index (company, year, date) from the one before, are few (a year
        // has at most 366 days); the condition is tested on them, and only
        // the vouchers of the dates that pass are read, through the same
        // index. A voucher passes exactly when its date does.
        q.sql = QStringLiteral(
            "WITH RECURSIVE d(v) AS ("
            "SELECT min(JournalTransDate) FROM JournalTransHeader WHERE CompanyID = ? AND FinancialID = ? "
            "UNION ALL SELECT (SELECT min(JournalTransDate) FROM JournalTransHeader "
            "WHERE CompanyID = ? AND FinancialID = ? AND JournalTransDate > d.v) FROM d WHERE d.v IS NOT NULL) ")
            + QString::fromLatin1(kSelect)
            + QStringLiteral("FROM d CROSS JOIN JournalTransHeader h WHERE ");
        q.binds << companyId << financialId << companyId << financialId;
        q.sql += dateCondition(QStringLiteral("d.v"), text, postgres, q.binds);
        q.sql += QStringLiteral(" AND h.CompanyID = ? AND h.FinancialID = ? AND h.JournalTransDate = d.v");
        q.binds << companyId << financialId;
        if (departmentId != 0) {
            q.sql += QStringLiteral(" AND h.DepartmentID = ?");
            q.binds << departmentId;
        }
        q.sql += QStringLiteral(" ORDER BY h.JournalTransID");
        return q;
    }
    q.sql = QString::fromLatin1(kColumns) + QStringLiteral("WHERE h.CompanyID = ? AND h.FinancialID = ?");
    q.binds << companyId << financialId;
    if (departmentId != 0) {
        q.sql += QStringLiteral(" AND h.DepartmentID = ?");
        q.binds << departmentId;
    }
    if (text.isEmpty()) {
        q.sql += QStringLiteral(" AND h.JournalTransDate >= ?");
        q.binds << windowStart;
    } else {
        switch (column) {
        case SearchColumn::JournalNo: {
            // Letter case does not matter, as in the search among the rows.
            const QString condition = postgres ? QStringLiteral(" AND h.JournalNo ILIKE ? ESCAPE '!'")
                                               : QStringLiteral(" AND h.JournalNo LIKE ? ESCAPE '!'");
            // A trigram index finds only texts of three characters or more.
            const QList<uint> chars = text.toUcs4();
            if (search == schema::TextSearch::Trigram && !postgres && chars.size() >= 3)
                return sqliteTrigramSearch(companyId, financialId, departmentId,
                                           ftsPhrase(QStringLiteral("JournalNo"), text), condition,
                                           likeContains(text));
            if (search == schema::TextSearch::Trigram && postgres && chars.size() > kTailChars) {
                // The GIN index reads the whole list of every trigram of its
                // pattern, and the trigrams of a number's prefix and year
                // are in most numbers (75 ms for one whole number at a
                // million vouchers). The index is asked for the text's last
                // characters, where numbers differ, and the whole text is
                // tested on the rows it finds; "|| ''" keeps that test out
                // of the index.
                q.sql += QStringLiteral(" AND h.JournalNo ILIKE ? ESCAPE '!' AND (h.JournalNo || '') ILIKE ? ESCAPE '!'");
                q.binds << likeContains(QString::fromUcs4(chars.constData() + chars.size() - kTailChars, kTailChars))
                        << likeContains(text);
                break;
            }
            q.sql += condition;
            q.binds << likeContains(text);
            break;
        }
        case SearchColumn::Date:
            q.sql += QStringLiteral(" AND ") + dateCondition(QStringLiteral("h.JournalTransDate"), text, postgres, q.binds);
            break;
        case SearchColumn::Cancelled:
        case SearchColumn::Posted: {
            const QString u = text.trimmed().toUpper();
            int value;
            if (u.contains(QLatin1Char('Y')))
                value = 1;
            else if (u.contains(QLatin1Char('N')))
                value = 0;
            else
                return std::nullopt;
            q.sql += column == SearchColumn::Cancelled ? QStringLiteral(" AND h.Cancelled = ?")
                                                       : QStringLiteral(" AND h.Posted = ?");
            q.binds << value;
            break;
        }
        case SearchColumn::None:
            break;
        }
    }
    q.sql += QStringLiteral(" ORDER BY h.JournalTransID");
    return q;
}

} // namespace kv7jr208
