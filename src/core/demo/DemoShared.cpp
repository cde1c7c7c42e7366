/*
 * Holds what the demo parts share for writing rows. MultiInsert buffers bound values for one table
 * and writes them in multi-row INSERT statements. VoucherWriter feeds voucher headers, lines and
 * posting rows through three such writers, while the rate, year, prefix and random-line helpers
 * compute the values the parts write. Rows reach the database only through MultiInsert::run, in
 * full groups through writeFull or with a tail statement through flush, so buffered rows cannot be
 * read back until flushed. Build carries the database, the one seeded Rng, the years, the control
 * accounts and the usable accounts from part to part.
 */
#include "core/demo/DemoShared.h"

#include "core/Sql.h"

#include <QLocale>
#include <QStringList>

namespace kv7jr208::demo::detail {

// ------------------------------------------------------------------ writing
MultiInsert::MultiInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, int rowsPerStatement)
    : m_db(db), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')))),
      m_cols(int(columns.size())), m_per(rowsPerStatement), m_full(db)
{
    m_full.setForwardOnly(true);
    // The full-size statement is prepared once, here; a failed prepare goes to failed, which does
    // not return.
    if (!m_full.prepare(text(m_per)))
        failed(m_full);
    // Room for two full groups of values, so one full group and the start of the next can be
    // buffered without reallocating.
    m_buf.reserve(size_t(m_cols * m_per * 2));
}

void MultiInsert::writeFull()
{
    // group counts values, not rows: 20 columns at 40 rows a statement make 800.
    const size_t group = size_t(m_cols * m_per);
    size_t at = 0;
    // With 5 columns and 40 rows a statement, 450 buffered values give two runs of 200 and leave
    // 50 values, ten rows.
    while (m_buf.size() - at >= group) {
        run(m_full, at, group);
        at += group;
    }
    // Erasing once, after all runs, keeps the offsets valid while running and moves the leftover
    // rows to the front.
    if (at > 0)
        m_buf.erase(m_buf.begin(), m_buf.begin() + qsizetype(at));
}

void MultiInsert::flush()
{
    writeFull();
    // writeFull has left fewer values than one group, possibly none.
    if (m_buf.empty())
        return;
    // The tail statement is built for the exact number of pending rows, then prepared and used
    // once.
    QSqlQuery tail(m_db);
    tail.setForwardOnly(true);
    if (!tail.prepare(text(pendingRows())))
        failed(tail);
    run(tail, 0, m_buf.size());
    m_buf.clear();
}

QString MultiInsert::text(int rows) const
{
    // Three columns and two rows give "INSERT INTO t (a,b,c) VALUES (?,?,?),(?,?,?)".
    QString one = QStringLiteral("(?");
    for (int c = 1; c < m_cols; ++c)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QString s = m_head;
    s.reserve(m_head.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            s += QLatin1Char(',');
        s += one;
    }
    return s;
}

void MultiInsert::run(QSqlQuery& q, size_t from, size_t n)
{
    // Placeholders are bound by position 0..n-1, matching the row-by-row order in which add
    // appended the values.
    for (size_t i = 0; i < n; ++i)
        q.bindValue(int(i), m_buf[from + i]);
    if (!q.exec())
        failed(q);
}

// The statements are prepared here rather than through sql::run (one
// statement re-executed for many rows), so their errors are converted by
// the same function.
void MultiInsert::failed(const QSqlQuery& q) const
{
    sql::fail(m_db, q.lastError(), kSource);
}

namespace {
// Ids of 0 or less are written as NULL, so the default parentId 0 and any unset document id become
// NULL rather than 0.
QVariant nullableId(int id) { return id > 0 ? QVariant(id) : QVariant(); }
} // namespace

// Headers go in groups of 40 rows, and lines and posting rows in groups of 100. The header column
// list has 20 names, which the values in add must match in order.
VoucherWriter::VoucherWriter(const QSqlDatabase& db)
    : m_headers(db, QStringLiteral("JournalTransHeader"),
                {QStringLiteral("CompanyID"), QStringLiteral("JournalTransID"), QStringLiteral("FinancialID"),
                 QStringLiteral("DepartmentID"), QStringLiteral("JournalNo"), QStringLiteral("JournalTransDate"),
                 QStringLiteral("Remarks"), QStringLiteral("Posted"), QStringLiteral("Cancelled"),
                 QStringLiteral("CancelledRemarks"), QStringLiteral("Confirmed"), QStringLiteral("parentjournalid"),
                 QStringLiteral("paymentid"), QStringLiteral("receiptid"), QStringLiteral("invoiceid"),
                 QStringLiteral("billid"), QStringLiteral("exchangerate"), QStringLiteral("exchangerates"),
                 QStringLiteral("depexrates"), QStringLiteral("updatetime")},
                40),
      m_lines(db, QStringLiteral("JournalTransDetails"),
              {QStringLiteral("CompanyID"), QStringLiteral("JournalTransID"), QStringLiteral("JournalTransDetailID"),
               QStringLiteral("AccountID"), QStringLiteral("JournalTransCredit"), QStringLiteral("Amount"),
               QStringLiteral("Remarks"), QStringLiteral("PayrollLinktransId")},
              100),
      m_postings(db, QStringLiteral("moajournalheader"),
                 {QStringLiteral("companyid"), QStringLiteral("referenceno"), QStringLiteral("Type"),
                  QStringLiteral("JournalDate"), QStringLiteral("Cancel")},
                 100)
{
}

void VoucherWriter::add(const Voucher& v, int parentId)
{
    const QVariant date(v.date);
    // depexrates is always 1.0. Cancelled remarks and update time are NULL unless the voucher is
    // cancelled or has a valid time.
    m_headers.add({v.company, v.id, v.financialId, v.department, v.number, date, v.remarks,
                   v.posted ? 1 : 0, v.cancelled ? 1 : 0,
                   v.cancelled ? QVariant(v.cancelledRemarks) : QVariant(), v.confirmed ? 1 : 0,
                   nullableId(parentId), nullableId(v.paymentId), nullableId(v.receiptId),
                   nullableId(v.invoiceId), nullableId(v.billId), v.exchangeRate, v.exchangeRates, 1.0,
                   v.updated.isValid() ? QVariant(v.updated) : QVariant()});
    // Detail ids restart at 1 within each voucher.
    int detail = 0;
    for (const Line& l : v.lines)
        m_lines.add({v.company, v.id, ++detail, l.account, l.credit ? 1 : 0, double(l.cents) / 100.0,
                     l.remarks, nullableId(l.payroll)});
    // A posted voucher is in the ledger's posting journal; a withdrawn
    // posting (posting cancelled, or the voucher deleted after posting)
    // leaves its row marked cancelled.
    if (v.posted || v.postingCancelled)
        m_postings.add({v.company, v.number, QStringLiteral("J"), date, v.posted ? 0 : 1});
    // Every 40 pending headers, full groups of all three tables are written, headers first, then
    // lines, then posting rows; rows short of a full group stay buffered until flush.
    if (m_headers.pendingRows() >= 40) {
        m_headers.writeFull();
        m_lines.writeFull();
        m_postings.writeFull();
    }
}

void VoucherWriter::flush()
{
    // flush keeps the same order, headers before lines and posting rows.
    m_headers.flush();
    m_lines.flush();
    m_postings.flush();
}

// ------------------------------------------------------------------ rates
namespace {
QString rateText(qint64 tenThousandths)
{
    // Shortest text that reads back as the same double, so 745000 becomes "74.5" and 10000 becomes
    // "1".
    return QString::number(double(tenThousandths) / 10000.0, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString rateList(const Rates& rates)
{
    QString ids, values;
    // Ids and values are built in the same pass, so position k in each list belongs to the same
    // currency.
    for (const auto& [id, rate] : rates) {
        ids += QString::number(id) + QLatin1Char(':');
        values += rateText(rate) + QLatin1Char(':');
    }
    // {{1, 10000}, {3, 745000}} gives "1:3:-1:74.5:".
    return ids + QLatin1Char('-') + values;
}

double factor(const Rates& rates, int first, int second)
{
    qint64 a = 0, b = 0;
    // A repeated id keeps its last rate.
    for (const auto& [id, rate] : rates) {
        if (id == first)
            a = rate;
        if (id == second)
            b = rate;
    }
    // A missing or zero rate on either side gives 1.0, no conversion.
    if (a == 0 || b == 0)
        return 1.0;
    // First currency 1 at 10000 and second currency 3 at 745000 give 74.5.
    return double(b) / double(a);
}

qint64 convert(qint64 cents, qint64 fromRate, qint64 toRate)
{
    // round half away from zero
    const qint64 num = cents * fromRate;
    // For a non-negative product, adding half the divisor before the integer division rounds
    // halves up: 1 cent from rate 5000 to 10000 is (5000 + 5000) / 10000 = 1, and 100 cents from
    // 745000 to 10000 give 7450.
    return (num + toRate / 2) / toRate;
}

// ------------------------------------------------------------------ texts
namespace {
const char* const kNarrations[] = {
    "Being rent for the month provided",
    "Salary accrual for the month",
    "Electricity charges for the period",
    "Depreciation on office equipment",
    "Expenses transferred between departments",
    "Bank charges debited by the bank",
    "Rectification of wrong posting",
    "Provision for audit fees",
    "Reversal of accrued expenses",
    "Staff advance adjusted against salary",
    "Insurance premium prepaid",
    "Telephone and internet charges",
    "Commission receivable booked",
    "Foreign exchange difference on settlement",
    "Stationery purchased on credit",
    "Being the director's travel advance settled",
    "Advertising campaign costs allocated",
    "Year-end adjustment of prepaid expenses",
    "GST input credit adjusted",
    "Repairs to office premises",
};
const char* const kLineNarrations[] = {
    "As per invoice", "As per approval", "Monthly provision", "Adjusted", "Allocated as per ratio",
    "Per bank statement", "Reclassified", "Settlement", "Per agreement", "Reimbursement",
};
const char* const kCancelReasons[] = {
    "Entered twice", "Wrong department selected", "Amount keyed incorrectly",
    "Duplicate of an earlier voucher", "Reversed on the auditor's advice",
};

// Copies each UTF-8 literal of the array into a QString; the bound N comes from the array's type.
template <typename T, size_t N> std::vector<QString> texts(const T (&list)[N])
{
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromUtf8(s));
    return out;
}
} // namespace

std::vector<QString> narrations() { return texts(kNarrations); }
std::vector<QString> lineNarrations() { return texts(kLineNarrations); }
std::vector<QString> cancelReasons() { return texts(kCancelReasons); }

// ------------------------------------------------------------------ years
std::vector<Year> yearsAround(const QDate& today)
{
    // Working from the first of the month means addMonths never has to clamp a day; the current
    // year begins six months back.
    const QDate current = QDate(today.year(), today.month(), 1).addMonths(-6);
    std::vector<Year> years;
    for (int i = 0; i < 3; ++i) {
        // i = 0, 1 and 2 start 24, 12 and 0 months before the current start. Ids 1 (closed), 2
        // (open past) and 3 (current) therefore run oldest first, each ending the day before the
        // next begins.
        const QDate s = current.addMonths(-12 * (2 - i));
        years.push_back({i + 1, s, s.addMonths(12).addDays(-1)});
    }
    return years;
}

QString yearLabel(const Year& y)
{
    // Last two digits, zero-padded: a year ending in 5 gives "05".
    const auto two = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    if (y.start.year() == y.end.year())
        return two(y.start.year());
    return two(y.start.year()) + QLatin1Char('-') + two(y.end.year());
}

// The prefix of a company, year and department; empty when the
// department has no prefix row for that year.
QString prefixOf(const DepartmentDef& d, const Year& y, int currentYearId)
{
    // A null code gives no prefix in any year; the current-year-only flag limits the prefix to the
    // year whose id is currentYearId.
    if (!d.prefixCode || (d.prefixCurrentYearOnly && y.id != currentYearId))
        return QString();
    // Code "MUM" gives "MUM/" plus the year label plus "/".
    return QString::fromLatin1(d.prefixCode) + QLatin1Char('/') + yearLabel(y) + QLatin1Char('/');
}


// ------------------------------------------------------------------ lines
std::optional<bool> creditSide(int group, int account)
{
    // Checked before the group, so these two accounts are credited even though their groups
    // (FixedAssets, Taxes) are debited.
    if (account == 106 || account == 1402)   // accumulated depreciation, output tax
        return true;
    switch (group) {
    case FixedAssets: case CurrentAssets: case Debtors: case DirectExpenses: case IndirectExpenses: case Taxes:
        return false;
    case Creditors: case Liabilities: case Sales: case OtherIncome:
        return true;
    default:
        // Bank, Cash, Capital and Control fall here, so writeCompany leaves them out of usable.
        return std::nullopt;
    }
}

// Picks an account of `accounts` not yet on lines[0, upto) when there are

namespace {
// Picks an account not yet on lines[0, upto), with up to 20 random tries. When the list holds
// fewer than upto + 1 accounts, the first pick is accepted even if it repeats one; after 20
// clashes the last pick stands.
int distinctAccount(Rng& rng, const std::vector<int>& accounts, const std::vector<Line>& lines, int upto)
{
    int account = 0;
    for (int tries = 0; tries < 20; ++tries) {
        account = rng.pick(accounts);
        bool dup = false;
        for (int j = 0; j < upto; ++j)
            dup = dup || lines[size_t(j)].account == account;
        if (!dup || int(accounts.size()) < upto + 1)
            break;
    }
    return account;
}

} // namespace

std::vector<Line> randomLines(Rng& rng, int n, const SidedAccounts& accounts,
                              const std::vector<QString>& narrations)
{
    std::vector<Line> lines(static_cast<size_t>(n));
    // debits lies in 1..n-1, which leaves at least one credit line when n is at least 2.
    const int debits = int(rng.between(1, n - 1));
    const int credits = n - debits;
    for (int i = 0; i < n; ++i) {
        // Lines below index debits take debit-side accounts and the rest take credit-side ones.
        lines[size_t(i)].account = distinctAccount(rng, i < debits ? accounts.debit : accounts.credit, lines, i);
        lines[size_t(i)].remarks = rng.pick(narrations);
    }
    qint64 total = 0;
    for (int i = 0; i < debits; ++i) {
        lines[size_t(i)].cents = rng.amount();
        total += lines[size_t(i)].cents;
    }
    std::vector<qint64> weights(static_cast<size_t>(credits));
    qint64 weightSum = 0;
    for (auto& w : weights) {
        w = rng.between(1, 100);
        weightSum += w;
    }
    // Each credit is first given one cent, and the rest of the total is shared by weight.
    const qint64 spread = total - credits;   // one cent each first
    qint64 given = 0;
    for (int k = 0; k < credits; ++k) {
        Line& l = lines[size_t(debits + k)];
        l.credit = true;
        // The last credit takes what the integer division left, so the credits sum exactly to the
        // total: total 1000 with weights 30 and 10 gives spread 998, shares 748 and 250, cents 749
        // and 251.
        const qint64 share = (k == credits - 1) ? spread - given : spread * weights[size_t(k)] / weightSum;
        given += share;
        l.cents = 1 + share;
    }
    // debit and credit lines interleaved as people type them: keep the
    // first debit first, shuffle the rest
    for (int i = n - 1; i > 1; --i)
        std::swap(lines[size_t(i)], lines[size_t(rng.between(1, i))]);
    return lines;
}

// ------------------------------------------------------------------ populate
Build::Build(const QSqlDatabase& db, const QDate& today)
    : db(db), today(today), rng(20240601), years(yearsAround(today))
{
}

void Build::exec(const char* sql, const QVariantList& binds) const
{
    // The SQL text is read as Latin-1.
    sql::exec(db, QString::fromLatin1(sql), binds);
}

int Build::controlAccount(int company, int mainDep, int otherDep) const
{
    // A pair with no control account gives 0, QMap::value's default for int.
    return control.value(QStringLiteral("%1/%2/%3").arg(company).arg(mainDep).arg(otherDep));
}

qint64 Build::inDepartmentCurrency(int company, int dept, int from, qint64 cents) const
{
    // 100 US Dollar cents for company 1's Dubai Branch: convert(100, 745000, 203500) = (74,500,000
    // + 101,750) / 203,500 = 366 after integer division.
    const int to = department(company, dept).currency;
    return from == to ? cents : convert(cents, baseRate(company, from), baseRate(company, to));
}

} // namespace kv7jr208::demo::detail
