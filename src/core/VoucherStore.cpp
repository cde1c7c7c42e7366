#include "core/VoucherStore.h"

#include "core/JournalError.h"
#include "core/Money.h"
#include "core/TextLimits.h"
#include "core/Sql.h"
#include "core/voucher/Numbering.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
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

// Lines are written up to kLinesAtOnce in one statement (one row of
// values each), so that a voucher of a few lines is one statement.
constexpr int kLinesAtOnce = 16;

QString insertLinesSql(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO JournalTransDetails (JournalTransDetailID, CompanyID, JournalTransID, AccountID, "
        "JournalTransCredit, Amount, Remarks, PayrollLinktransId) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i ? QStringLiteral(",(?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?)");
    return sql;
}
const QString kHeaderColumns = QStringLiteral(
    "JournalTransID, CompanyID, JournalNo, JournalTransDate, Remarks, Cancelled, CancelledRemarks, Posted, "
    "FinancialID, DepartmentID, exchangerate, exchangerates, depexrates, Confirmed");
const QString kHeaderMarks = QStringLiteral("?,?,?,?,?,0,NULL,0,?,?,?,?,?,?");

QString headerInsert(const QString& columns, const QString& marks)
{
    return QStringLiteral("INSERT INTO JournalTransHeader (") + columns + QStringLiteral(") VALUES (") + marks
           + QLatin1Char(')');
}

// The values of a new voucher's header row, in kHeaderColumns' order (the
// marks' ?s), as a save and a batch bind them.
QVariantList headerBinds(const Voucher& v, qint64 id, const QString& number)
{
    return {id32(id, QStringLiteral("voucher id")), v.companyId, number, v.date, v.remarks.trimmed(),
            v.financialId, v.departmentId, v.exchangeRate, v.exchangeRates.trimmed(), v.depExRates,
            v.confirmed ? 1 : 0};
}

// Appends the values of the voucher's line at index (from 0) in the order
// of insertLinesSql's columns. A voucher's line ids run 1, 2, 3 ... in list
// order (it has no lines when they are written: new, or its lines deleted
// in this transaction).
void appendLineBinds(QVariantList& binds, const Voucher& v, const QVariant& voucherId, size_t index)
{
    const VoucherLine& l = v.lines[index];
    binds << id32(qint64(index) + 1, QStringLiteral("line id")) << v.companyId << voucherId
          << id32(l.accountId, QStringLiteral("account id")) << (l.credit ? 1 : 0) << money::toBind(l.amountCents)
          << l.remarks.trimmed()
          << (l.payrollLinkId > 0 ? id32(l.payrollLinkId, QStringLiteral("payroll link"))
                                  : QVariant(QMetaType(QMetaType::Int)));
}

// Writes the voucher's lines from index first on.
void insertLines(const QSqlDatabase& db, const Voucher& v, qint64 voucherId, Batch* batch, int first = 0)
{
    // The lines in chunks of kLinesAtOnce, each chunk one statement; a
    // statement of a chunk size is prepared once per batch, or kept on the
    // connection for the saves one at a time.
    const auto run = [&](int rows, const QVariantList& binds) {
        if (batch)
            batch->lines(rows).exec(binds);
        else
            sql::exec(db, insertLinesSql(rows), binds);
    };
    const QVariant voucher = id32(voucherId, QStringLiteral("voucher id"));
    const int count = int(v.lines.size());
    QVariantList binds;
    for (; first < count; first += kLinesAtOnce) {
        const int rows = std::min(kLinesAtOnce, count - first);
        binds.clear();
        for (int i = first; i < first + rows; ++i)
            appendLineBinds(binds, v, voucher, size_t(i));
        run(rows, binds);
    }
}

qint64 nextVoucherId(const QSqlDatabase& db, int companyId)
{
    return sql::toInt(sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(max(JournalTransID), 0) + 1 FROM JournalTransHeader WHERE CompanyID = ?"),
        {companyId}).value_or(QVariant(1)));
}

// Numbers a new voucher and writes its header and lines. prefix: the
// number prefix of the voucher's year and department, read by the caller
// (a save reads it before taking the write lock).
Saved insertNew(const QSqlDatabase& db, const Voucher& v, Batch* batch, const QString& prefix)
{
    Saved out;
    if (batch) {
        out.number = batch->nextNumber(v.companyId, v.financialId, v.departmentId);
        out.id = batch->nextId(v.companyId);
    } else {
        out.number = numbering::nextJournalNo(db, v.companyId, prefix, &out.id);
    }

    // (A batch holds the new vouchers without a document itself,
    // Batch::add; only those with one come here with a batch.)
    QVariantList binds = headerBinds(v, out.id, out.number);
    const QString refColumn = referenceColumn(v.reference);
    QString header;
    if (!refColumn.isEmpty() && v.referenceId > 0) {
        binds << id32(v.referenceId, QStringLiteral("reference id"));
        header = headerInsert(kHeaderColumns + QStringLiteral(", ") + refColumn, kHeaderMarks + QStringLiteral(",?"));
    } else {
        header = headerInsert(kHeaderColumns, kHeaderMarks);
    }
    // On PostgreSQL the header and the first lines are one statement (the
    // header's insert in a WITH), a round trip less while the company's
    // write lock is held; the lines' foreign key is checked at the end of
    // the statement, when the header is there. SQLite has no such WITH and
    // no round trip to save.
    int joined = 0;
    if (!batch && sql::isPostgres(db)) {
        joined = std::min(kLinesAtOnce, int(v.lines.size()));
        const QVariant voucher = id32(out.id, QStringLiteral("voucher id"));
        for (int i = 0; i < joined; ++i)
            appendLineBinds(binds, v, voucher, size_t(i));
        if (joined > 0)
            header = QStringLiteral("WITH new_header AS (") + header + QStringLiteral(") ") + insertLinesSql(joined);
    }
    sql::exec(db, header, binds);
    insertLines(db, v, out.id, batch, joined);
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

namespace {
// The checks before anything is written, and the texts as they are
// written, the same on every backend.
Voucher checkedRecord(const Voucher& given)
{
    checkLines(given);
    if (!given.date.isValid())
        refuse(err::BadInput, QStringLiteral("The voucher has no valid date."));
    if (const auto why = textRefusal(given))
        refuse(err::BadInput, why->message);
    Voucher v = given;
    v.remarks = textlimits::stored(given.remarks);
    v.exchangeRates = textlimits::stored(given.exchangeRates);
    for (VoucherLine& l : v.lines)
        l.remarks = textlimits::stored(l.remarks);
    return v;
}

Saved writeChecked(const QSqlDatabase& db, const Voucher& v, Batch* batch, const QString& prefix = QString())
{
    if (v.existingId <= 0)
        return insertNew(db, v, batch, prefix);  // header and lines
    const Saved out = rewrite(db, v);
    insertLines(db, v, out.id, batch);
    return out;
}
} // namespace

Saved save(const QSqlDatabase& db, const Voucher& given, const std::function<void(const Saved&)>& beforeCommit)
{
    const Voucher v = checkedRecord(given);
    // The number prefix is a setting, not something other savers change:
    // it is read before the write lock, which is then held only for what
    // they do change (the greatest number and id) and the writing.
    const QString prefix = v.existingId > 0 ? QString()
                                            : numbering::journalPrefix(db, v.companyId, v.financialId, v.departmentId);
    sql::WriteTransaction tx(db, v.companyId);
    const Saved out = writeChecked(db, v, nullptr, prefix);
    if (beforeCommit)
        beforeCommit(out);
    tx.commit();
    return out;
}

Saved write(const QSqlDatabase& db, const Voucher& given, Batch* batch)
{
    const Voucher v = checkedRecord(given);
    if (batch) {
        // A new voucher without a document waits in the batch; any other is
        // written at once, after what the batch holds.
        if (v.existingId == 0 && (v.reference == Reference::None || v.referenceId <= 0))
            return batch->add(v);
        batch->flush();
    }
    return writeChecked(db, v, batch);
}

Batch::Batch(const QSqlDatabase& db) : m_db(db) {}

sql::Statement& Batch::lines(int rows)
{
    return m_lines.try_emplace(rows, m_db, insertLinesSql(rows)).first->second;
}

Batch::~Batch() = default;

sql::Statement& Batch::headers(int rows)
{
    auto it = m_headers.find(rows);
    if (it == m_headers.end()) {
        QString marks;
        for (int i = 0; i < rows; ++i)
            marks += (i ? QStringLiteral("),(") : QString()) + kHeaderMarks;
        it = m_headers.try_emplace(rows, m_db, headerInsert(kHeaderColumns, marks)).first;
    }
    return it->second;
}

Saved Batch::add(const Voucher& v)
{
    Saved out;
    out.number = nextNumber(v.companyId, v.financialId, v.departmentId);
    out.id = nextId(v.companyId);
    // The values insertNew and insertLines bind, through the same helpers.
    const QVariantList header = headerBinds(v, out.id, out.number);
    m_heldHeaders << header;
    const QVariant& voucher = header.front();  // the id as bound
    for (size_t i = 0; i < v.lines.size(); ++i)
        appendLineBinds(m_heldLines, v, voucher, i);
    ++m_heldVouchers;
    m_heldLineRows += int(v.lines.size());
    if (m_heldVouchers >= kVouchersAtOnce || m_heldLineRows >= kRowsAtOnce * 16)
        flush();
    return out;
}

void Batch::flush()
{
    // Taken out first: after a failure nothing is held (the transaction is
    // rolled back).
    const QVariantList heldHeaders = std::move(m_heldHeaders), heldLines = std::move(m_heldLines);
    const int vouchers = m_heldVouchers, lineRows = m_heldLineRows;
    m_heldHeaders.clear();
    m_heldLines.clear();
    m_heldVouchers = m_heldLineRows = 0;
    // Rows of `width` binds each, up to `most` rows a statement.
    auto write = [](const QVariantList& binds, int rows, int width, int most, auto statement) {
        for (int first = 0; first < rows; first += most) {
            const int n = std::min(most, rows - first);
            statement(n).exec(binds.mid(qsizetype(first) * width, qsizetype(n) * width));
        }
    };
    // The headers first: the lines refer to them.
    write(heldHeaders, vouchers, 11, kVouchersAtOnce, [&](int n) -> sql::Statement& { return headers(n); });
    write(heldLines, lineRows, 8, kRowsAtOnce, [&](int n) -> sql::Statement& { return lines(n); });
}

qint64 Batch::nextId(int companyId)
{
    auto it = m_lastId.find(companyId);
    if (it == m_lastId.end()) {
        flush();  // the database read sees the held vouchers
        it = m_lastId.insert(companyId, nextVoucherId(m_db, companyId));
    }
    else
        ++*it;
    return *it;
}

QString Batch::nextNumber(int companyId, int financialId, int departmentId)
{
    const QString where = QString::number(companyId) + QLatin1Char('/') + QString::number(financialId)
                          + QLatin1Char('/') + QString::number(departmentId);
    auto p = m_prefix.find(where);
    if (p == m_prefix.end())
        p = m_prefix.insert(where, numbering::journalPrefix(m_db, companyId, financialId, departmentId));
    const QString prefix = *p;
    QStringList& drawn = m_prefixes[companyId];
    if (!drawn.contains(prefix))
        drawn << prefix;
    // Series that overlap share numbers: the database is asked each time
    // for those. Two series overlap when one prefix is the other followed
    // by digits only ("JV" and "JV1": "JV15" is of both); "" and "HO/" do
    // not, as no number of "HO/" is all digits.
    auto overlap = [](const QString& shorter, const QString& longer) {
        if (!longer.startsWith(shorter))
            return false;
        for (qsizetype i = shorter.size(); i < longer.size(); ++i)
            if (longer[i] < QLatin1Char('0') || longer[i] > QLatin1Char('9'))
                return false;
        return true;
    };
    bool shared = false;
    for (const QString& other : drawn)
        shared = shared || (other != prefix && (overlap(prefix, other) || overlap(other, prefix)));
    const QString key = QString::number(companyId) + QLatin1Char('/') + prefix;
    auto last = m_lastTail.find(key);
    if (shared || last == m_lastTail.end()) {
        flush();  // the database read sees the held vouchers
        const QString number = numbering::nextJournalNo(m_db, companyId, prefix);
        m_lastTail.insert(key, numbering::numericTail(number, prefix).value_or(0));
        return number;
    }
    if (*last == std::numeric_limits<qint64>::max())
        refuse(err::Overflow, QStringLiteral("The journal numbers of prefix \"%1\" cannot go higher.").arg(prefix));
    ++*last;
    return prefix + QString::number(*last);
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
