// The register's list query: the company's vouchers of a financial year (and
// department) dated on or after the start of the date window, oldest id first.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv7jr208 {

struct BoundQuery {
    QString sql;
    QVariantList binds;
};

// departmentId 0 lists every department of the company.
BoundQuery registerListQuery(int companyId, int financialId, int departmentId, const QDate& fromDate);

// First day of the register's window: previousDays before the process date.
QDate registerWindowStart(const QDate& processDate, int previousDays);

// A list query cut before its ORDER BY with one more condition
// ("<column> = ?") appended, for re-reading one voucher's row.
BoundQuery singleRowQuery(const BoundQuery& list, const QString& conditionColumn, const QVariant& value);

} // namespace kv7jr208
