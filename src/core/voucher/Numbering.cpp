#include "core/voucher/Numbering.h"

#include "core/JournalError.h"
#include "core/Sql.h"
#include "core/VoucherStore.h"

#include <limits>

namespace kv7jr208::numbering {

namespace {
// Numbering errors report under the store's name: the save is where they
// stop a voucher.
const QString kSource = QStringLiteral("kv7jr208.VoucherStore");

[[noreturn]] void refuse(qint64 number, const QString& text)
{
    throw JournalError(number, kSource, text);
}
} // namespace

QString journalPrefix(const QSqlDatabase& db, int companyId, int financialId, int departmentId)
{
    const auto p = sql::scalar(db, QStringLiteral(
        "SELECT Prefix FROM aPrefix WHERE CompanyID = ? AND InterfaceID = ? AND FinancialId = ? "
        "AND shopid IS NULL AND godownid IS NULL AND COALESCE(departmentid, 0) = ?"),
        {companyId, store::kJournalInterface, financialId, departmentId});
    if (!p)
        return QString();
    if (p->isNull())
        refuse(err::InvalidUse, QStringLiteral("The journal number prefix of financial year %1, department %2 "
                                               "is empty (null). Correct the prefix setting and save again.")
                                    .arg(financialId)
                                    .arg(departmentId));
    return p->toString();
}

std::optional<qint64> numericTail(const QString& number, const QString& prefix)
{
    if (number.size() <= prefix.size() || !number.startsWith(prefix))
        return std::nullopt;
    const QStringView tail = QStringView(number).mid(prefix.size());
    for (QChar c : tail) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    qsizetype first = 0;
    while (first < tail.size() - 1 && tail[first] == QLatin1Char('0'))
        ++first;
    const QStringView digits = tail.mid(first);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {
// The statement of nextJournalNo on one backend, built once per backend
// (a save runs it every time). Its values, in order: the company and the
// prefix's length twice; the company, the prefix with "0", the prefix's
// length, the prefix with ":", the prefix, the prefix's length and the
// tail's first position; the company.
QString numberStatement(bool pg)
{
    // Comparisons in byte order on both backends, so that every number of
    // one length that starts with the prefix and has a digit tail lies
    // between prefix+"0" and prefix+":" (the character after "9"), and the
    // index is read in that order.
    const QString c = pg ? QStringLiteral(" COLLATE \"C\"") : QString();
    const QString digitsOnly = pg ? QStringLiteral("substr(JournalNo, ?) ~ '^[0-9]+$'")
                                  : QStringLiteral("substr(JournalNo, ?) NOT GLOB '*[^0-9]*'");
    // Tails of 19 digits and more are sought only up to the largest 64-bit
    // value written in as many digits (leading zeros before it): whatever
    // lies above is too large to be a number of the series and is passed
    // over inside the same index range, without reading it.
    const QString zeros = pg ? QStringLiteral("repeat('0', lengths.len - ? - 19)")
                             : QStringLiteral("replace(hex(zeroblob(lengths.len - ? - 19)), '00', '0')");
    const QString largestTail = QString::number(std::numeric_limits<qint64>::max());
    // One statement: the company's next voucher id, and for every length of
    // number longer than the prefix (longest first, each found through the
    // numbering index from the one before) the greatest number of that
    // length in the prefix's series. The lengths of other prefixes' numbers
    // (last year's longer series) cost an index seek each, not a round trip.
    return
        QStringLiteral(
            "WITH RECURSIVE lengths(len) AS ("
            "SELECT (SELECT length(JournalNo) FROM JournalTransHeader WHERE CompanyID = ? "
            "AND length(JournalNo) > ? ORDER BY length(JournalNo) DESC LIMIT 1) "
            "UNION ALL SELECT (SELECT length(JournalNo) FROM JournalTransHeader WHERE CompanyID = ? "
            "AND length(JournalNo) > ? AND length(JournalNo) < lengths.len ORDER BY length(JournalNo) DESC LIMIT 1) "
            "FROM lengths WHERE lengths.len IS NOT NULL) "
            "SELECT ids.id, lengths.len, (SELECT JournalNo FROM JournalTransHeader WHERE CompanyID = ? "
            "AND length(JournalNo) = lengths.len AND JournalNo")
        + c + QStringLiteral(" >= ? AND JournalNo") + c
        + QStringLiteral(" <= CASE WHEN lengths.len - ? < 19 THEN ? ELSE ? || ") + zeros + QStringLiteral(" || '")
        + largestTail + QStringLiteral("' END AND ") + digitsOnly + QStringLiteral(" ORDER BY JournalNo") + c
        + QStringLiteral(
            " DESC LIMIT 1) "
            "FROM (SELECT COALESCE(max(JournalTransID), 0) + 1 AS id FROM JournalTransHeader WHERE CompanyID = ?) ids "
            "LEFT JOIN lengths ON lengths.len IS NOT NULL ORDER BY lengths.len DESC");
}
} // namespace

QString nextJournalNo(const QSqlDatabase& db, int companyId, const QString& prefix, qint64* nextVoucherId)
{
    const bool pg = sql::isPostgres(db);
    const int n = int(prefix.size());
    static const QString kStatements[2] = {numberStatement(false), numberStatement(true)};
    const QString& statement = kStatements[pg ? 1 : 0];
    const std::vector<QVariantList> found = sql::rows(
        db, statement,
        {companyId, n, companyId, n, companyId, prefix + QLatin1Char('0'), n, prefix + QLatin1Char(':'), prefix, n,
         n + 1, companyId},
        3);
    if (nextVoucherId)
        *nextVoucherId = found.empty() ? 1 : sql::toInt(found.front().at(0));

    // From the longest numbers down: among tails of one length the greatest
    // text is the greatest number. A tail without a leading zero beats every
    // shorter tail, so the reading stops at the first such tail; tails with
    // leading zeros ("007") make it look at the shorter lengths as well.
    std::optional<qint64> best;
    for (const QVariantList& row : found) {
        if (row.at(2).isNull())
            continue;
        const QString number = row.at(2).toString();
        if (const auto tail = numericTail(number, prefix)) {
            if (!best || *tail > *best)
                best = tail;
            if (number.at(n) != QLatin1Char('0'))
                break;
        }
    }
    const qint64 highest = best.value_or(0);
    if (highest == std::numeric_limits<qint64>::max())
        refuse(err::Overflow, QStringLiteral("The journal numbers of prefix \"%1\" cannot go higher.").arg(prefix));
    return prefix + QString::number(highest + 1);
}

QString nextNumber(const QSqlDatabase& db, int companyId, int financialId, int departmentId)
{
    return nextJournalNo(db, companyId, journalPrefix(db, companyId, financialId, departmentId));
}

} // namespace kv7jr208::numbering
