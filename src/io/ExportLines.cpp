// Reading the lines to export: one statement per selection (or per chunk
// of the register's voucher ids), every value bound.
#include "io/Export.h"

#include "core/Money.h"
#include "core/Sql.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSet>

namespace kv7jr208::io {

namespace {

// The lines with their voucher's header; the department and the account by
// name, as the import takes them.
const QString kSelect = QStringLiteral(
    "SELECT h.JournalTransID, h.JournalNo, h.JournalTransDate, d.DepartmentName, h.Remarks, a.AccountDesc, "
    "l.Remarks, l.JournalTransCredit, l.Amount, h.Posted, h.Confirmed, h.Cancelled, h.exchangerates "
    "FROM JournalTransHeader h "
    "JOIN JournalTransDetails l ON l.CompanyID = h.CompanyID AND l.JournalTransID = h.JournalTransID "
    "LEFT JOIN adepartmentmaster d ON d.CompanyID = h.CompanyID AND d.DepartmentID = h.DepartmentID "
    "LEFT JOIN AACCOUNTMASTER a ON a.CompanyID = l.CompanyID AND a.AccountID = l.AccountID "
    "WHERE h.CompanyID = ?");

// The register's ids are read this many at a time.
constexpr int kIdChunk = 500;

// A text column as stored (null: empty), not trimmed.
QString asText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

ExportLine lineOf(const QSqlQuery& q)
{
    ExportLine l;
    l.voucherId = sql::toInt(q.value(0));
    l.number = asText(q.value(1));
    // A voucher stored without a number (a failed numbering of an old
    // version) still needs a key that keeps its lines together.
    l.voucher = l.number.isEmpty() ? QStringLiteral("id %1").arg(l.voucherId) : l.number;
    l.date = sql::date(q.value(2));
    l.department = asText(q.value(3));
    l.remarks = asText(q.value(4));
    l.account = asText(q.value(5));
    l.description = asText(q.value(6));
    l.credit = sql::flag(q.value(7));
    l.amountCents = money::fromVariant(q.value(8));
    l.posted = sql::flag(q.value(9));
    l.confirmed = sql::flag(q.value(10));
    l.cancelled = sql::flag(q.value(11));
    l.rates = asText(q.value(12));
    return l;
}

void readByIds(const QSqlDatabase& db, const ExportFilter& f, const std::function<void(const ExportLine&)>& take)
{
    // Each voucher once, in the order given.
    std::vector<qint64> ids;
    QSet<qint64> seen;
    for (qint64 id : *f.voucherIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    for (size_t start = 0; start < ids.size(); start += kIdChunk) {
        const size_t end = std::min(ids.size(), start + size_t(kIdChunk));
        QString marks;
        QVariantList binds{f.companyId};
        for (size_t i = start; i < end; ++i) {
            marks += i == start ? QStringLiteral("?") : QStringLiteral(",?");
            binds << ids[i];
        }
        QSqlQuery q = sql::run(db, kSelect + QStringLiteral(" AND h.JournalTransID IN (") + marks
                                       + QStringLiteral(") ORDER BY h.JournalTransID, l.JournalTransDetailID"),
                               binds);
        QHash<qint64, std::vector<ExportLine>> byVoucher;
        while (q.next()) {
            ExportLine l = lineOf(q);
            byVoucher[l.voucherId].push_back(std::move(l));
        }
        q.finish();
        for (size_t i = start; i < end; ++i) {
            const auto it = byVoucher.constFind(ids[i]);
            if (it == byVoucher.constEnd())
                continue;
            for (const ExportLine& l : *it)
                take(l);
        }
    }
}

} // namespace

const QStringList& exportColumns()
{
    static const QStringList columns{
        QStringLiteral("voucher"), QStringLiteral("date"),      QStringLiteral("department"),
        QStringLiteral("remarks"), QStringLiteral("account"),   QStringLiteral("description"),
        QStringLiteral("debit"),   QStringLiteral("credit"),    QStringLiteral("number"),
        QStringLiteral("posted"),  QStringLiteral("confirmed"), QStringLiteral("cancelled"),
        QStringLiteral("rates")};
    return columns;
}

void readLines(const QSqlDatabase& db, const ExportFilter& f, const std::function<void(const ExportLine&)>& take)
{
    if (f.voucherIds) {
        readByIds(db, f, take);
        return;
    }
    QString where;
    QVariantList binds{f.companyId};
    if (f.financialId) {
        where += QStringLiteral(" AND h.FinancialID = ?");
        binds << *f.financialId;
    }
    if (f.from) {
        where += QStringLiteral(" AND h.JournalTransDate >= ?");
        binds << *f.from;
    }
    if (f.to) {
        where += QStringLiteral(" AND h.JournalTransDate <= ?");
        binds << *f.to;
    }
    if (f.departmentId) {
        where += QStringLiteral(" AND h.DepartmentID = ?");
        binds << *f.departmentId;
    }
    if (!f.cancelled)
        where += QStringLiteral(" AND h.Cancelled = 0");
    // By date, then in the order the vouchers were made, so a re-imported
    // file exports again in the same order.
    QSqlQuery q = sql::run(db, kSelect + where
                                   + QStringLiteral(" ORDER BY h.JournalTransDate, h.JournalTransID, "
                                                    "l.JournalTransDetailID"),
                           binds);
    while (q.next())
        take(lineOf(q));
    q.finish();
}

Format formatFor(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? Format::Xlsx
                                                                                              : Format::Csv;
}

QStringList csvFields(const ExportLine& l)
{
    const QString amount = money::format(l.amountCents);
    auto yesNo = [](bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); };
    return {l.voucher,
            l.date.toString(Qt::ISODate),
            l.department,
            l.remarks,
            l.account,
            l.description,
            l.credit ? QString() : amount,
            l.credit ? amount : QString(),
            l.number,
            yesNo(l.posted),
            yesNo(l.confirmed),
            yesNo(l.cancelled),
            l.rates};
}

} // namespace kv7jr208::io
