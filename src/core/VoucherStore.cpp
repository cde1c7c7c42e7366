#include "core/VoucherStore.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "core/TextLimits.h"
#include "core/Sql.h"

#include <QDateTime>
#include <QSqlQuery>
#include <limits>

namespace kv7jr208::store {

namespace {

const QString kSource = QStringLiteral("kv7jr208.VoucherStore");

[[noreturn]] void refuse(qint64 number, const QString& text)
{
    throw JournalError(number, kSource, text);
}

// The header column that records the document of each reference kind.
QString referenceColumn(Reference r)
{
    switch (r) {
    case Reference::Journal: return QStringLiteral("parentjournalid");
    case Reference::Payment: return QStringLiteral("paymentid");
    case Reference::Receipt: return QStringLiteral("receiptid");
    case Reference::Invoice: return QStringLiteral("invoiceid");
    case Reference::Bill: return QStringLiteral("billid");
    case Reference::None: break;
    }
    return QString();
}

// Ids are 32-bit columns; anything beyond is refused with a clear text
// rather than wrapped.
QVariant id32(qint64 v, const QString& what)
{
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        refuse(err::Overflow, QStringLiteral("The %1 %2 is too large to be stored.").arg(what).arg(v));
    return QVariant(qint32(v));
}

// The lines' statement runs outside sql::run (one prepared statement for
// many rows), so its errors are converted by the same function.
[[noreturn]] void statementFailed(const QSqlDatabase& db, const QSqlQuery& q)
{
    sql::fail(db, q.lastError(), QStringLiteral("kv7jr208.Database"),
              QStringLiteral("The voucher's lines could not be written."));
}

void checkLines(const Voucher& v)
{
    if (v.lines.empty())
        refuse(err::BadInput, QStringLiteral("A voucher needs at least one line."));
    int n = 0;
    for (const VoucherLine& l : v.lines) {
        ++n;
        if (l.accountId <= 0)
            refuse(err::BadInput, QStringLiteral("Line %1 has no account.").arg(n));
        if (l.amountCents < 0 || l.amountCents > money::kMaxCents)
            refuse(err::Overflow, QStringLiteral("The amount of line %1 cannot be stored.").arg(n));
    }
}

void insertLines(const QSqlDatabase& db, const Voucher& v, qint64 voucherId)
{
    // One prepared statement for all the lines: a voucher may have many.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, AccountID, "
            "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES (?,?,?,?,?,?,?,?)")))
        statementFailed(db, q);
    const QVariant voucher = id32(voucherId, QStringLiteral("voucher id"));
    const QVariant noPayroll(QMetaType(QMetaType::Int));
    // The voucher has no lines at this point (new, or its lines deleted in
    // this transaction), so its line ids run 1, 2, 3 ... in list order.
    qint64 lineId = 0;
    for (const VoucherLine& l : v.lines) {
        ++lineId;
        q.bindValue(0, id32(lineId, QStringLiteral("line id")));
        q.bindValue(1, v.companyId);
        q.bindValue(2, voucher);
        q.bindValue(3, id32(l.accountId, QStringLiteral("account id")));
        q.bindValue(4, l.credit ? 1 : 0);
        q.bindValue(5, money::toBind(l.amountCents));
        q.bindValue(6, l.remarks.trimmed());
        q.bindValue(7, l.payrollLinkId > 0 ? id32(l.payrollLinkId, QStringLiteral("payroll link")) : noPayroll);
        if (!q.exec())
            statementFailed(db, q);
    }
    q.finish();
}

Saved insertNew(const QSqlDatabase& db, const Voucher& v)
{
    Saved out;
    const QString prefix = journalPrefix(db, v.companyId, v.financialId, v.departmentId);
    out.number = nextJournalNo(db, v.companyId, prefix);
    out.id = sql::toInt(sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(max(JournalTransID), 0) + 1 FROM JournalTransHeader WHERE CompanyID = ?"),
        {v.companyId}).value_or(QVariant(1)));

    QString columns = QStringLiteral(
        "JournalTransID, CompanyID, JournalNo, JournalTransDate, Remarks, Cancelled, CancelledRemarks, Posted, "
        "FinancialID, DepartmentID, exchangerate, exchangerates, depexrates, Confirmed");
    QString marks = QStringLiteral("?,?,?,?,?,0,NULL,0,?,?,?,?,?,?");
    QVariantList binds{id32(out.id, QStringLiteral("voucher id")), v.companyId, out.number, v.date,
                       v.remarks.trimmed(), v.financialId, v.departmentId, v.exchangeRate,
                       v.exchangeRates.trimmed(), v.depExRates, v.confirmed ? 1 : 0};
    const QString refColumn = referenceColumn(v.reference);
    if (!refColumn.isEmpty() && v.referenceId > 0) {
        columns += QStringLiteral(", ") + refColumn;
        marks += QStringLiteral(",?");
        binds << id32(v.referenceId, QStringLiteral("reference id"));
    }
    sql::exec(db, QStringLiteral("INSERT INTO JournalTransHeader (") + columns + QStringLiteral(") VALUES (")
                      + marks + QLatin1Char(')'),
              binds);
    // The source journal points to the journal drawn from it.
    if (v.reference == Reference::Journal && v.referenceId > 0)
        sql::exec(db, QStringLiteral(
            "UPDATE JournalTransHeader SET childjournalid = ? WHERE CompanyID = ? AND JournalTransID = ?"),
            {id32(out.id, QStringLiteral("voucher id")), v.companyId, id32(v.referenceId, QStringLiteral("reference id"))});
    return out;
}

Saved rewrite(const QSqlDatabase& db, const Voucher& v)
{
    Saved out;
    out.id = v.existingId;
    const QVariant id = id32(v.existingId, QStringLiteral("voucher id"));
    // Number, type, reference and year of an existing voucher stay. Its
    // rates are stored with it, as they may have been changed while it was
    // open; a blank list (a voucher stored without one, its rates never
    // opened) leaves the stored rates alone.
    const QString rates = v.exchangeRates.trimmed();
    QString columns = QStringLiteral("JournalTransDate = ?, updatetime = ?, Remarks = ?, DepartmentID = ?, "
                                     "depexrates = ?, Confirmed = ?");
    QVariantList binds{v.date, QDateTime::currentDateTime(), v.remarks.trimmed(), v.departmentId, v.depExRates,
                       v.confirmed ? 1 : 0};
    if (!rates.isEmpty()) {
        columns += QStringLiteral(", exchangerate = ?, exchangerates = ?");
        binds << v.exchangeRate << rates;
    }
    binds << id << v.companyId;
    const int changed = sql::exec(db, QStringLiteral("UPDATE JournalTransHeader SET ") + columns
                                          + QStringLiteral(" WHERE JournalTransID = ? AND CompanyID = ?"),
                                  binds);
    if (changed != 1)
        refuse(err::InvalidUse, QStringLiteral("Voucher %1 no longer exists; it was not saved.").arg(v.existingId));
    out.number = sql::text(sql::scalar(db, QStringLiteral(
        "SELECT JournalNo FROM JournalTransHeader WHERE JournalTransID = ? AND CompanyID = ?"),
        {id, v.companyId}).value_or(QVariant()));
    sql::exec(db, QStringLiteral("DELETE FROM JournalTransDetails WHERE JournalTransID = ? AND CompanyID = ?"),
              {id, v.companyId});
    return out;
}

} // namespace

std::optional<TextRefusal> textRefusal(const Voucher& v)
{
    using namespace textlimits;
    QString why = refusal(stored(v.remarks), kRemarksWidth, QStringLiteral("Remarks"));
    if (!why.isEmpty())
        return TextRefusal{why, 0};
    int n = 0;
    for (const VoucherLine& l : v.lines) {
        ++n;
        why = refusal(stored(l.remarks), kLineRemarksWidth, QStringLiteral("Description of line %1").arg(n));
        if (!why.isEmpty())
            return TextRefusal{why, n};
    }
    why = refusal(stored(v.exchangeRates), kExchangeRatesWidth, QStringLiteral("Exchange rates"));
    if (!why.isEmpty())
        return TextRefusal{why, -1};
    return std::nullopt;
}

Saved save(const QSqlDatabase& db, const Voucher& given, const std::function<void(const Saved&)>& beforeCommit)
{
    checkLines(given);
    if (!given.date.isValid())
        refuse(err::BadInput, QStringLiteral("The voucher has no valid date."));
    if (const auto why = textRefusal(given))
        refuse(err::BadInput, why->message);
    // The texts as they are written, the same on every backend.
    Voucher v = given;
    v.remarks = textlimits::stored(given.remarks);
    v.exchangeRates = textlimits::stored(given.exchangeRates);
    for (VoucherLine& l : v.lines)
        l.remarks = textlimits::stored(l.remarks);

    sql::WriteTransaction tx(db, v.companyId);
    const Saved out = v.existingId > 0 ? rewrite(db, v) : insertNew(db, v);
    insertLines(db, v, out.id);
    if (beforeCommit)
        beforeCommit(out);
    tx.commit();
    return out;
}

QString journalPrefix(const QSqlDatabase& db, int companyId, int financialId, int departmentId)
{
    const auto p = sql::scalar(db, QStringLiteral(
        "SELECT Prefix FROM aPrefix WHERE CompanyID = ? AND InterfaceID = ? AND FinancialId = ? "
        "AND shopid IS NULL AND godownid IS NULL AND COALESCE(departmentid, 0) = ?"),
        {companyId, kJournalInterface, financialId, departmentId});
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

QString nextJournalNo(const QSqlDatabase& db, int companyId, const QString& prefix)
{
    const bool pg = sql::isPostgres(db);
    const int n = int(prefix.size());
    // Comparisons in byte order on both backends, so that every number of
    // one length that starts with the prefix and has a digit tail lies
    // between prefix+"00..0" and prefix+"99..9", and the index is read in
    // that order.
    const QString c = pg ? QStringLiteral(" COLLATE \"C\"") : QString();
    const QString digitsOnly = pg ? QStringLiteral("substr(JournalNo, ?) ~ '^[0-9]+$'")
                                  : QStringLiteral("substr(JournalNo, ?) NOT GLOB '*[^0-9]*'");
    const QString longest = QStringLiteral(
        "SELECT length(JournalNo) FROM JournalTransHeader WHERE CompanyID = ? AND length(JournalNo) > ? "
        "AND length(JournalNo) < ? ORDER BY length(JournalNo) DESC LIMIT 1");
    const QString greatest = QStringLiteral(
        "SELECT JournalNo FROM JournalTransHeader WHERE CompanyID = ? AND length(JournalNo) = ? "
        "AND JournalNo") + c + QStringLiteral(" >= ? AND JournalNo") + c + QStringLiteral(" <= ? AND ")
        + digitsOnly + QStringLiteral(" ORDER BY JournalNo") + c + QStringLiteral(" DESC LIMIT 1");

    // From the longest numbers down: among tails of one length the greatest
    // text is the greatest number. A tail without a leading zero beats every
    // shorter tail, so the search stops at the first such tail; tails with
    // leading zeros ("007") make it look at the shorter lengths as well.
    // Tails of 19 digits and more are sought only up to the largest 64-bit
    // value written in as many digits (leading zeros before it): whatever
    // lies above is too large to be a number of the series and is passed
    // over inside the same index range, without reading it.
    static const QString kLargestTail = QString::number(std::numeric_limits<qint64>::max());
    std::optional<qint64> best;
    qint64 below = std::numeric_limits<qint32>::max();
    for (;;) {
        const auto len = sql::scalar(db, longest, {companyId, n, below});
        if (!len)
            break;
        const qint64 length = sql::toInt(*len);
        const int k = int(length) - n;
        const QString highestTail = k < kLargestTail.size()
                                        ? QString(k, QLatin1Char('9'))
                                        : QString(k - kLargestTail.size(), QLatin1Char('0')) + kLargestTail;
        const auto found = sql::scalar(db, greatest,
                                       {companyId, length, prefix + QString(k, QLatin1Char('0')),
                                        prefix + highestTail, n + 1});
        if (found) {
            const QString number = found->toString();
            if (const auto tail = numericTail(number, prefix)) {
                if (!best || *tail > *best)
                    best = tail;
                if (number.at(n) != QLatin1Char('0'))
                    break;
            }
        }
        below = length;
    }
    const qint64 highest = best.value_or(0);
    if (highest == std::numeric_limits<qint64>::max())
        refuse(err::Overflow, QStringLiteral("The journal numbers of prefix \"%1\" cannot go higher.").arg(prefix));
    return prefix + QString::number(highest + 1);
}

qint64 leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end == 0)
        return 0;
    bool ok = false;
    const qint64 v = QStringView(t).left(end).toLongLong(&ok);
    return ok ? v : std::numeric_limits<qint64>::max();
}

} // namespace kv7jr208::store
