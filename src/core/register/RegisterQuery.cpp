#include "core/register/RegisterQuery.h"

#include "core/Session.h"

#include <QLocale>

namespace kv7jr208 {

namespace {
const char* const kColumns =
    "SELECT h.JournalTransID, h.JournalNo, h.JournalTransDate, "
    "CASE h.Cancelled WHEN 1 THEN 'Yes' ELSE 'No' END AS cancelled, "
    "CASE h.Posted WHEN 1 THEN 'Yes' ELSE 'No' END AS posted, "
    "CASE h.Confirmed WHEN 1 THEN 'Yes' ELSE 'No' END AS Confirmed "
    "FROM JournalTransHeader h ";
}

BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate)
{
    BoundQuery q;
    q.sql = QString::fromLatin1(kColumns) + QStringLiteral("WHERE ");
    if (departmentId != 0) {
        q.sql += QStringLiteral("h.DepartmentID = ? AND ");
        q.binds << departmentId;
    }
    q.sql += QStringLiteral("h.CompanyID = ? AND h.FinancialID = ? AND h.JournalTransDate >= ? "
                            "ORDER BY h.JournalTransID");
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

std::optional<BoundQuery> registerSearchQuery(int companyId, int financialId, int departmentId,
                                              const QDate& windowStart, SearchColumn column,
                                              const QString& text, bool postgres)
{
    BoundQuery q;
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
        case SearchColumn::JournalNo:
            // Letter case does not matter, as in the search among the rows.
            q.sql += postgres ? QStringLiteral(" AND h.JournalNo ILIKE ? ESCAPE '!'")
                              : QStringLiteral(" AND h.JournalNo LIKE ? ESCAPE '!'");
            q.binds << likeContains(text);
            break;
        case SearchColumn::Date: {
            const bool dashes = text.contains(QLatin1Char('-'));
            if (postgres)
                q.sql += dashes ? QStringLiteral(" AND (to_char(h.JournalTransDate, 'DD-MM-YYYY') LIKE ? ESCAPE '!'")
                                : QStringLiteral(" AND (to_char(h.JournalTransDate, 'DD/MM/YYYY') LIKE ? ESCAPE '!'");
            else
                q.sql += dashes ? QStringLiteral(" AND (strftime('%d-%m-%Y', h.JournalTransDate) LIKE ? ESCAPE '!'")
                                : QStringLiteral(" AND (strftime('%d/%m/%Y', h.JournalTransDate) LIKE ? ESCAPE '!'");
            q.binds << likeContains(text.trimmed());
            // A date copied from the grid, written as the grid writes dates
            // (the locale's short form, such as "5 Jun 2026" or "6/5/26"),
            // finds the vouchers of that day too.
            const QDate shown = GridTextDate(text);
            if (shown.isValid()) {
                q.sql += QStringLiteral(" OR (h.JournalTransDate >= ? AND h.JournalTransDate < ?)");
                q.binds << shown << shown.addDays(1);
            }
            q.sql += QLatin1Char(')');
            break;
        }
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
