#include "core/Demo.h"

#include "core/JournalError.h"
#include "core/Sql.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace kv7jr208::demo {

namespace {

constexpr int kJournalInterface = 5004;
constexpr int kPastYearsInterface = 56;   // right to enter vouchers in an open past year
const QString kSource = QStringLiteral("kv7jr208.Demo");

// ------------------------------------------------------------------ random
// mt19937 is specified bit for bit, and only integer arithmetic is used on
// its output, so a seed gives the same data on every platform.
class Rng {
public:
    explicit Rng(quint32 seed) : m_g(seed) {}
    // Uniform in [lo, hi].
    qint64 between(qint64 lo, qint64 hi)
    {
        if (hi <= lo)
            return lo;
        const quint64 span = quint64(hi - lo) + 1;
        const quint64 r = (quint64(m_g()) << 32) | quint64(m_g());
        return lo + qint64(r % span);
    }
    bool percent(int p) { return between(0, 99) < p; }
    template <typename T> const T& pick(const std::vector<T>& v) { return v[size_t(between(0, qint64(v.size()) - 1))]; }
    // An amount in cents whose size is spread over several magnitudes
    // (tens to hundreds of thousands); larger ones are often round.
    qint64 amount()
    {
        const int magnitude = int(between(3, 7));   // 10.00 .. 999,999.99
        qint64 lo = 1;
        for (int i = 0; i < magnitude; ++i)
            lo *= 10;
        qint64 c = between(lo, lo * 3);
        if (magnitude >= 5 && percent(60))
            c -= c % 10000;   // whole hundreds
        else if (magnitude >= 4 && percent(50))
            c -= c % 100;     // whole units
        return c;
    }

private:
    std::mt19937 m_g;
};

[[noreturn]] void failQuery(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    QString what = e.databaseText().trimmed();
    if (what.isEmpty())
        what = e.text().trimmed();
    throw JournalError(err::Database, kSource, what);
}

// ------------------------------------------------------------------ writing
// Rows of one table written with multi-row INSERT statements: the full-size
// statement is prepared once and re-executed with new values; only the last
// partial group of a flush prepares a statement of its own.
class MultiInsert {
public:
    MultiInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, int rowsPerStatement)
        : m_db(db), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')))),
          m_cols(int(columns.size())), m_per(rowsPerStatement), m_full(db)
    {
        m_full.setForwardOnly(true);
        if (!m_full.prepare(text(m_per)))
            failQuery(m_full);
        m_buf.reserve(size_t(m_cols * m_per * 2));
    }

    void add(std::initializer_list<QVariant> row)
    {
        Q_ASSERT(int(row.size()) == m_cols);
        m_buf.insert(m_buf.end(), row);
    }
    int pendingRows() const { return int(m_buf.size()) / m_cols; }

    // Writes every complete group of rows; keeps the rest buffered.
    void writeFull()
    {
        const size_t group = size_t(m_cols * m_per);
        size_t at = 0;
        while (m_buf.size() - at >= group) {
            run(m_full, at, group);
            at += group;
        }
        if (at > 0)
            m_buf.erase(m_buf.begin(), m_buf.begin() + qsizetype(at));
    }

    // Writes everything buffered.
    void flush()
    {
        writeFull();
        if (m_buf.empty())
            return;
        QSqlQuery tail(m_db);
        tail.setForwardOnly(true);
        if (!tail.prepare(text(pendingRows())))
            failQuery(tail);
        run(tail, 0, m_buf.size());
        m_buf.clear();
    }

private:
    QString text(int rows) const
    {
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

    void run(QSqlQuery& q, size_t from, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            q.bindValue(int(i), m_buf[from + i]);
        if (!q.exec())
            failQuery(q);
    }

    QSqlDatabase m_db;
    QString m_head;
    int m_cols;
    int m_per;
    QSqlQuery m_full;
    std::vector<QVariant> m_buf;
};

struct Line {
    int account = 0;
    bool credit = false;
    qint64 cents = 0;
    QString remarks;
    int payroll = 0;   // payroll link transaction, 0 for none
};

struct Voucher {
    int company = 1;
    int department = 1;
    int financialId = 0;
    QDate date;
    QString remarks;
    bool posted = false;
    bool confirmed = false;
    bool cancelled = false;
    bool postingCancelled = false;   // was posted, the posting was withdrawn
    QString cancelledRemarks;
    int paymentId = 0, receiptId = 0, invoiceId = 0, billId = 0;
    int parent = -1;                 // index of the parent voucher (populate only)
    QDateTime updated;
    std::vector<Line> lines;
    // assigned when written
    int id = 0;
    QString number;
    double exchangeRate = 1;
    QString exchangeRates;
};

QVariant nullableId(int id) { return id > 0 ? QVariant(id) : QVariant(); }

// Headers, lines and posting-journal rows of vouchers. A line is written
// only after its header (the lines refer to the headers).
class VoucherWriter {
public:
    explicit VoucherWriter(const QSqlDatabase& db)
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

    void add(const Voucher& v, int parentId = 0)
    {
        const QVariant date(v.date);
        m_headers.add({v.company, v.id, v.financialId, v.department, v.number, date, v.remarks,
                       v.posted ? 1 : 0, v.cancelled ? 1 : 0,
                       v.cancelled ? QVariant(v.cancelledRemarks) : QVariant(), v.confirmed ? 1 : 0,
                       nullableId(parentId), nullableId(v.paymentId), nullableId(v.receiptId),
                       nullableId(v.invoiceId), nullableId(v.billId), v.exchangeRate, v.exchangeRates, 1.0,
                       v.updated.isValid() ? QVariant(v.updated) : QVariant()});
        int detail = 0;
        for (const Line& l : v.lines)
            m_lines.add({v.company, v.id, ++detail, l.account, l.credit ? 1 : 0, double(l.cents) / 100.0,
                         l.remarks, nullableId(l.payroll)});
        // A posted voucher is in the ledger's posting journal; a withdrawn
        // posting (posting cancelled, or the voucher deleted after posting)
        // leaves its row marked cancelled.
        if (v.posted || v.postingCancelled)
            m_postings.add({v.company, v.number, QStringLiteral("J"), date, v.posted ? 0 : 1});
        if (m_headers.pendingRows() >= 40) {
            m_headers.writeFull();
            m_lines.writeFull();
            m_postings.writeFull();
        }
    }

    void flush()
    {
        m_headers.flush();
        m_lines.flush();
        m_postings.flush();
    }

private:
    MultiInsert m_headers;
    MultiInsert m_lines;
    MultiInsert m_postings;
};

// ------------------------------------------------------------------ rates
// Rates are kept in ten-thousandths so that the texts are exact.
QString rateText(qint64 tenThousandths)
{
    return QString::number(double(tenThousandths) / 10000.0, 'g', QLocale::FloatingPointShortest);
}

// The exchange-rate list text: "1:3:-1:74.5:".
QString rateList(const std::vector<std::pair<int, qint64>>& rates)
{
    QString ids, values;
    for (const auto& [id, rate] : rates) {
        ids += QString::number(id) + QLatin1Char(':');
        values += rateText(rate) + QLatin1Char(':');
    }
    return ids + QLatin1Char('-') + values;
}

// The conversion factor the save stores: the rate of the second currency
// over the rate of the first, 1 when either has none.
double factor(const std::vector<std::pair<int, qint64>>& rates, int first, int second)
{
    qint64 a = 0, b = 0;
    for (const auto& [id, rate] : rates) {
        if (id == first)
            a = rate;
        if (id == second)
            b = rate;
    }
    if (a == 0 || b == 0)
        return 1.0;
    return double(b) / double(a);
}

qint64 convert(qint64 cents, qint64 fromRate, qint64 toRate)
{
    // round half away from zero
    const qint64 num = cents * fromRate;
    return (num + toRate / 2) / toRate;
}

// ------------------------------------------------------------------ demo model
struct CurrencyDef {
    int id;
    const char* name;
    const char* symbol;
    qint64 rate[2];   // SellingRate for company 1 and company 2, ten-thousandths; 0 = not used
};

const CurrencyDef kCurrencies[] = {
    {1, "Indian Rupee", "Rs", {10000, 491}},
    {2, "UAE Dirham", "AED", {203500, 10000}},
    {3, "US Dollar", "$", {745000, 36725}},
    {4, "Euro", "\xe2\x82\xac", {882000, 43300}},
    {5, "Pound Sterling", "\xc2\xa3", {1027500, 50500}},
};

struct CompanyDef {
    int id;
    const char* name;
    int currency;
};
const CompanyDef kCompanies[] = {{1, "Meridian Trading Co.", 1}, {2, "Meridian Gulf Services LLC", 2}};

struct DepartmentDef {
    int company;
    int id;
    const char* name;
    const char* shortName;
    int currency;
    const char* prefixCode;   // nullptr: no prefix row (plain numbers)
    bool prefixCurrentYearOnly;
};
const DepartmentDef kDepartments[] = {
    {1, 1, "Head Office", "HO", 1, "HO", false},
    {1, 2, "Mumbai Branch", "Mumbai", 1, "MUM", false},
    {1, 3, "Dubai Branch", "Dubai", 2, "DXB", false},
    {1, 4, "New York Office", "New York", 3, nullptr, false},
    {2, 1, "Head Office Dubai", "Dubai HO", 2, "GHO", false},
    {2, 2, "Abu Dhabi Branch", "Abu Dhabi", 2, "AUH", false},
    {2, 3, "Frankfurt Office", "Frankfurt", 4, "FRA", true},
};

enum Group {
    FixedAssets = 1, CurrentAssets, Bank, Cash, Debtors, Creditors, Liabilities, Capital, Sales, OtherIncome,
    DirectExpenses, IndirectExpenses, Control, Taxes
};
const std::pair<int, const char*> kGroups[] = {
    {FixedAssets, "Fixed Assets"}, {CurrentAssets, "Current Assets"}, {Bank, "Bank Accounts"},
    {Cash, "Cash-in-Hand"}, {Debtors, "Sundry Debtors"}, {Creditors, "Sundry Creditors"},
    {Liabilities, "Current Liabilities"}, {Capital, "Capital Account"}, {Sales, "Sales Accounts"},
    {OtherIncome, "Other Income"}, {DirectExpenses, "Direct Expenses"}, {IndirectExpenses, "Indirect Expenses"},
    {Control, "Branch / Divisions"}, {Taxes, "Duties & Taxes"},
};

struct AccountDef {
    int id;
    int group;
    const char* name;
    int currency;   // 0: the company's currency
    bool active;
};
const AccountDef kChart[] = {
    {101, FixedAssets, "Land and Buildings", 0, true},
    {102, FixedAssets, "Furniture and Fixtures", 0, true},
    {103, FixedAssets, "Office Equipment", 0, true},
    {104, FixedAssets, "Computers", 0, true},
    {105, FixedAssets, "Motor Vehicles", 0, true},
    {106, FixedAssets, "Accumulated Depreciation", 0, true},
    {201, CurrentAssets, "Prepaid Expenses", 0, true},
    {202, CurrentAssets, "Staff Advances", 0, true},
    {203, CurrentAssets, "Security Deposits", 0, true},
    {206, CurrentAssets, "Old Deposit Account", 0, false},
    {301, Bank, "Main Operating Bank", 0, true},
    {302, Bank, "Payroll Bank", 0, true},
    {303, Bank, "USD Bank Account", 3, true},
    {304, Bank, "Euro Bank Account", 4, true},
    {305, Bank, "Dirham Bank Account", 2, true},
    {306, Bank, "Closed Bank Account", 0, false},
    {401, Cash, "Head Office Cash", 0, true},
    {402, Cash, "Branch Petty Cash", 0, true},
    {403, Cash, "Foreign Currency Cash", 3, true},
    {501, Debtors, "Trade Receivables", 0, true},
    {502, Debtors, "Export Receivables - USD", 3, true},
    {503, Debtors, "Receivables - Euro", 4, true},
    {601, Creditors, "Trade Payables", 0, true},
    {602, Creditors, "Import Payables - USD", 3, true},
    {603, Creditors, "Payables - Sterling", 5, true},
    {701, Liabilities, "Salaries Payable", 0, true},
    {702, Liabilities, "Accrued Expenses", 0, true},
    {703, Liabilities, "Provident Fund Payable", 0, true},
    {704, Liabilities, "Customer Advances", 0, true},
    {705, Liabilities, "Suspense Account", 0, false},
    {801, Capital, "Share Capital", 0, true},
    {802, Capital, "Retained Earnings", 0, true},
    {901, Sales, "Domestic Sales", 0, true},
    {902, Sales, "Export Sales", 3, true},
    {903, Sales, "Service Income", 0, true},
    {1001, OtherIncome, "Interest Received", 0, true},
    {1002, OtherIncome, "Commission Received", 0, true},
    {1003, OtherIncome, "Foreign Exchange Gain", 0, true},
    {1101, DirectExpenses, "Purchases", 0, true},
    {1102, DirectExpenses, "Freight Inward", 0, true},
    {1201, IndirectExpenses, "Salaries and Wages", 0, true},
    {1202, IndirectExpenses, "Staff Welfare", 0, true},
    {1203, IndirectExpenses, "Employer PF Contribution", 0, true},
    {1204, IndirectExpenses, "Rent", 0, true},
    {1205, IndirectExpenses, "Electricity", 0, true},
    {1206, IndirectExpenses, "Telephone and Internet", 0, true},
    {1207, IndirectExpenses, "Travelling Expenses", 0, true},
    {1208, IndirectExpenses, "Printing and Stationery", 0, true},
    {1209, IndirectExpenses, "Repairs and Maintenance", 0, true},
    {1210, IndirectExpenses, "Insurance", 0, true},
    {1211, IndirectExpenses, "Audit Fees", 0, true},
    {1212, IndirectExpenses, "Bank Charges", 0, true},
    {1214, IndirectExpenses, "Advertising", 0, true},
    {1215, IndirectExpenses, "Old Canteen Expenses", 0, false},
    {1401, Taxes, "GST Input Credit", 0, true},
    {1402, Taxes, "GST Output Payable", 0, true},
};

enum Acc {
    AccMainBank = 301, AccUsdBank = 303, AccReceivables = 501, AccPayables = 601, AccAccrued = 702,
    AccServiceIncome = 903, AccPurchases = 1101, AccSalaries = 1201, AccWelfare = 1202, AccPf = 1203,
    AccRent = 1204, AccTravel = 1207, AccStationery = 1208, AccAdvertising = 1214
};

struct PartyDef {
    int id;
    const char* name;
    int currency;   // 0: the company's currency
};
const PartyDef kCustomers[] = {
    {1, "Sunrise Retail Pvt Ltd", 0}, {2, "Atlantic Imports Inc.", 3}, {3, "Rhein Handels GmbH", 4},
    {4, "Gulf Star Trading LLC", 2}, {5, "Thames Consulting Ltd", 5},
};
const PartyDef kVendors[] = {
    {1, "City Stationers", 0}, {2, "Pacific Components Inc.", 3}, {3, "Desert Logistics LLC", 2},
    {4, "Euro Machines AG", 4}, {5, "Metro Power Utilities", 0},
};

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

template <typename T, size_t N> std::vector<QString> texts(const T (&list)[N])
{
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromUtf8(s));
    return out;
}

struct Year {
    int id;
    QDate start, end;
};

// The three years around `today`: the current one starts on the first of
// the month six months back and lasts twelve months; the two before it are
// the twelve-month periods that precede it.
std::vector<Year> yearsAround(const QDate& today)
{
    const QDate current = QDate(today.year(), today.month(), 1).addMonths(-6);
    std::vector<Year> years;
    for (int i = 0; i < 3; ++i) {
        const QDate s = current.addMonths(-12 * (2 - i));
        years.push_back({i + 1, s, s.addMonths(12).addDays(-1)});
    }
    return years;
}

QString yearLabel(const Year& y)
{
    const auto two = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    if (y.start.year() == y.end.year())
        return two(y.start.year());
    return two(y.start.year()) + QLatin1Char('-') + two(y.end.year());
}

// The prefix of a company, year and department; empty when the
// department has no prefix row for that year.
QString prefixOf(const DepartmentDef& d, const Year& y, int currentYearId)
{
    if (!d.prefixCode || (d.prefixCurrentYearOnly && y.id != currentYearId))
        return QString();
    return QString::fromLatin1(d.prefixCode) + QLatin1Char('/') + yearLabel(y) + QLatin1Char('/');
}

// The accounts of ordinary vouchers by the side an accountant puts them on:
// expenses and assets are debited, liabilities and income credited. Bank and
// cash accounts are not typed on journals; capital is left to the year end.
struct SidedAccounts {
    std::vector<int> debit, credit;
};

// The side of an account of the demo chart by its group; nullopt for the
// accounts ordinary vouchers leave alone.
std::optional<bool> creditSide(int group, int account)
{
    if (account == 106 || account == 1402)   // accumulated depreciation, output tax
        return true;
    switch (group) {
    case FixedAssets: case CurrentAssets: case Debtors: case DirectExpenses: case IndirectExpenses: case Taxes:
        return false;
    case Creditors: case Liabilities: case Sales: case OtherIncome:
        return true;
    default:
        return std::nullopt;
    }
}

// Picks an account of `accounts` not yet on lines[0, upto) when there are
// enough of them.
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

// Balanced lines: 1..n-1 debits of random amounts on debit-side accounts,
// the credits share their total (each at least one cent) on credit-side
// accounts; accounts distinct within the voucher.
std::vector<Line> randomLines(Rng& rng, int n, const SidedAccounts& accounts,
                              const std::vector<QString>& narrations)
{
    std::vector<Line> lines(static_cast<size_t>(n));
    const int debits = int(rng.between(1, n - 1));
    const int credits = n - debits;
    for (int i = 0; i < n; ++i) {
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
    const qint64 spread = total - credits;   // one cent each first
    qint64 given = 0;
    for (int k = 0; k < credits; ++k) {
        Line& l = lines[size_t(debits + k)];
        l.credit = true;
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
class Populator {
public:
    Populator(const QSqlDatabase& db, const QDate& today)
        : m_db(db), m_today(today), m_rng(20240601), m_years(yearsAround(today)),
          m_narrations(texts(kNarrations)), m_lineNarrations(texts(kLineNarrations)),
          m_cancelReasons(texts(kCancelReasons))
    {
    }

    void run()
    {
        writeSettings();
        for (const CompanyDef& c : kCompanies)
            writeCompany(c);
        writeUsers();
        writeDocumentsAndVouchers();
        fitBudgets();
        writeCatalogue();
    }

private:
    void exec(const char* sql, const QVariantList& binds) { sql::exec(m_db, QString::fromLatin1(sql), binds); }

    const Year& current() const { return m_years[2]; }
    const Year& openPast() const { return m_years[1]; }
    const Year& closed() const { return m_years[0]; }

    const Year& yearOf(const QDate& d) const
    {
        for (const Year& y : m_years)
            if (d >= y.start && d <= y.end)
                return y;
        throw JournalError(err::BadInput, kSource, QStringLiteral("No financial year holds %1.").arg(d.toString(Qt::ISODate)));
    }

    static int companyIndex(int company) { return company == 1 ? 0 : 1; }
    static int baseCurrency(int company) { return kCompanies[companyIndex(company)].currency; }
    static qint64 baseRate(int company, int currency)
    {
        for (const CurrencyDef& c : kCurrencies)
            if (c.id == currency)
                return c.rate[companyIndex(company)];
        return 0;
    }
    static const DepartmentDef& department(int company, int id)
    {
        for (const DepartmentDef& d : kDepartments)
            if (d.company == company && d.id == id)
                return d;
        Q_UNREACHABLE();
    }
    static int accountCurrency(int company, int account)
    {
        for (const AccountDef& a : kChart)
            if (a.id == account)
                return a.currency ? a.currency : baseCurrency(company);
        return baseCurrency(company);
    }

    // The rates in force at a date: foreign currencies drift a quarter of a
    // percent per month back from today.
    std::vector<std::pair<int, qint64>> ratesAt(int company, const QDate& d) const
    {
        const int months = std::max(0, (m_today.year() - d.year()) * 12 + m_today.month() - d.month());
        std::vector<std::pair<int, qint64>> out;
        for (const CurrencyDef& c : kCurrencies) {
            const qint64 r = c.rate[companyIndex(company)];
            if (r == 0)
                continue;
            out.push_back({c.id, c.id == baseCurrency(company) ? r : (r * (10000 - 25 * months) + 5000) / 10000});
        }
        return out;
    }

    // "base:party:-1:rate:" for a document of a party in `currency`.
    QString documentRates(int company, int currency) const
    {
        std::vector<std::pair<int, qint64>> r{{baseCurrency(company), baseRate(company, baseCurrency(company))}};
        if (currency != baseCurrency(company))
            r.push_back({currency, baseRate(company, currency)});
        return rateList(r);
    }

    // Amount of a document in `from` currency expressed in the currency of
    // the department.
    qint64 inDepartmentCurrency(int company, int dept, int from, qint64 cents) const
    {
        const int to = department(company, dept).currency;
        return from == to ? cents : convert(cents, baseRate(company, from), baseRate(company, to));
    }

    int controlAccount(int company, int mainDep, int otherDep) const
    {
        return m_control.value(QStringLiteral("%1/%2/%3").arg(company).arg(mainDep).arg(otherDep));
    }

    // ---- settings shared by the companies
    void writeSettings()
    {
        for (const Year& y : m_years)
            exec("INSERT INTO afinancialyear (financialid, curfinancialyear, sdate, edate) VALUES (?,?,?,?)",
                 {y.id, y.id == current().id ? 1 : 0, y.start, y.end});
        exec("INSERT INTO apackagesettings (AutoConfirmAccTrans, packagedate) VALUES (?,?)", {0, m_today.addDays(60)});
        // Freezes the first quarter of the open past year.
        exec("INSERT INTO MiscSettings (AccountsFreezeDate) VALUES (?)", {openPast().start.addMonths(3).addDays(-1)});
    }

    // ---- one company's master data
    void writeCompany(const CompanyDef& c)
    {
        const int ci = companyIndex(c.id);
        exec("INSERT INTO acompanymaster (CompanyID, CompanyName, CurrencyID) VALUES (?,?,?)",
             {c.id, QString::fromUtf8(c.name), c.currency});
        for (const CurrencyDef& cur : kCurrencies) {
            if (cur.rate[ci] == 0)
                continue;
            exec("INSERT INTO acurrencymaster (CompanyID, CurrencyID, currencyname, Symbol) VALUES (?,?,?,?)",
                 {c.id, cur.id, QString::fromUtf8(cur.name), QString::fromUtf8(cur.symbol)});
            exec("INSERT INTO ExchangeRateDetail (CompanyID, CurrencyID, SellingRate) VALUES (?,?,?)",
                 {c.id, cur.id, double(cur.rate[ci]) / 10000.0});
        }
        std::vector<const DepartmentDef*> depts;
        for (const DepartmentDef& d : kDepartments) {
            if (d.company != c.id)
                continue;
            depts.push_back(&d);
            exec("INSERT INTO adepartmentmaster (CompanyID, DepartmentID, DepartmentName, depcurrencyid) VALUES (?,?,?,?)",
                 {c.id, d.id, QString::fromUtf8(d.name), d.currency});
            for (const Year& y : m_years) {
                const QString p = prefixOf(d, y, current().id);
                if (!p.isEmpty())
                    exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, shopid, godownid, departmentid, Prefix) "
                         "VALUES (?,?,?,NULL,NULL,?,?)",
                         {c.id, kJournalInterface, y.id, d.id, p});
            }
        }
        for (const auto& [id, name] : kGroups)
            exec("INSERT INTO agroupmaster (companyid, groupid, groupname) VALUES (?,?,?)",
                 {c.id, id, QString::fromUtf8(name)});
        for (const AccountDef& a : kChart)
            exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
                 "VALUES (?,?,?,?,?,?)",
                 {c.id, a.id, QString::fromUtf8(a.name), a.group, a.active ? 1 : 0,
                  a.currency ? a.currency : c.currency});
        // One control account for every ordered pair of departments.
        int next = Control * 100 + 1;
        for (const DepartmentDef* m : depts)
            for (const DepartmentDef* o : depts) {
                if (m == o)
                    continue;
                const int id = next++;
                exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
                     "VALUES (?,?,?,?,1,?)",
                     {c.id, id, QStringLiteral("%1 - %2 Control").arg(QString::fromUtf8(m->shortName), QString::fromUtf8(o->shortName)),
                      int(Control), c.currency});
                exec("INSERT INTO adepcontrolaccounts (companyid, maindepid, otherdepid, controlaccid) VALUES (?,?,?,?)",
                     {c.id, m->id, o->id, id});
                m_control.insert(QStringLiteral("%1/%2/%3").arg(c.id).arg(m->id).arg(o->id), id);
            }
        exec("INSERT INTO asettings (CompanyID, NoOfPreviousDays, CashGroupID, bankgroupID) VALUES (?,?,?,?)",
             {c.id, 30, int(Cash), int(Bank)});
        for (const PartyDef& p : kCustomers)
            exec("INSERT INTO acustomermaster (CompanyID, customerID, customername, currencyid) VALUES (?,?,?,?)",
                 {c.id, p.id, QString::fromUtf8(p.name), p.currency ? p.currency : c.currency});
        for (const PartyDef& p : kVendors)
            exec("INSERT INTO avendormaster (CompanyID, vendorID, vendorname, currencyid) VALUES (?,?,?,?)",
                 {c.id, p.id, QString::fromUtf8(p.name), p.currency ? p.currency : c.currency});
        // Opening balances of the open past year close the year before it.
        for (const AccountDef& a : kChart) {
            if (a.group > Capital || !a.active)
                continue;
            const bool creditSide = a.group == Creditors || a.group == Liabilities || a.group == Capital || a.id == 106;
            const qint64 cents = m_rng.between(50000, 5000000) * 100;
            exec("INSERT INTO aaccountfinyearopening (financialid, companyid, accountid, amount) VALUES (?,?,?,?)",
                 {openPast().id, c.id, a.id, double(creditSide ? -cents : cents) / 100.0});
        }
        // Budgets of the current year; travel, stationery and advertising
        // are kept tight so that ordinary lines exceed them.
        const std::pair<int, qint64> budgets[] = {
            {AccSalaries, 2400000000}, {AccRent, 60000000}, {AccTravel, 200000}, {AccStationery, 150000},
            {AccAdvertising, 1000000}, {1205, 12000000}, {1206, 3000000},
        };
        for (const auto& [account, cents] : budgets)
            exec("INSERT INTO abudget (companyid, financialid, accountid, amount) VALUES (?,?,?,?)",
                 {c.id, current().id, account, double(cents) / 100.0});
        SidedAccounts usable;
        for (const AccountDef& a : kChart)
            if (a.active)
                if (const auto credit = creditSide(a.group, a.id))
                    (*credit ? usable.credit : usable.debit).push_back(a.id);
        m_usable[c.id] = usable;
    }

    void writeUsers()
    {
        exec("INSERT INTO ausers (userid, username, UserGroupID) VALUES (1,'accountant',1), (2,'clerk',2), (3,'viewer',3)", {});
        for (int company : {1, 2}) {
            // Every right of the journal screen, the confirmation ("I") included.
            exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,1,?,'NEDUPI')",
                 {company, kJournalInterface});
            exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,1,?,'NEDUP')",
                 {company, kPastYearsInterface});
            exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,2,?,'NE')",
                 {company, kJournalInterface});
        }
        exec("INSERT INTO AuserGroupDeptDetails (UserGroupID, deptid) VALUES (1,1), (1,2), (1,3), (1,4), (2,1), (2,2), (3,1)", {});
    }

    // ---- vouchers
    Voucher plain(int company, int dept, const QDate& date, int lines = 0)
    {
        Voucher v;
        v.company = company;
        v.department = dept;
        v.date = date;
        v.remarks = m_rng.pick(m_narrations);
        v.lines = randomLines(m_rng, lines ? lines : int(m_rng.between(2, 10)), usable(company), m_lineNarrations);
        return v;
    }

    // The accounts typed on ordinary vouchers: active, neither bank nor
    // cash, no control account (those appear on the inter-department ones).
    const SidedAccounts& usable(int company) const { return m_usable.at(company); }

    // Status by age: old vouchers are mostly posted, recent ones mostly open.
    void setStatus(Voucher& v, int postedPct, int confirmedPct)
    {
        const int r = int(m_rng.between(0, 99));
        if (r < 6) {
            v.cancelled = true;
            v.cancelledRemarks = m_rng.pick(m_cancelReasons);
            v.postingCancelled = m_rng.percent(30);   // was posted before the delete
            return;
        }
        if (m_rng.percent(postedPct)) {
            v.posted = true;
            v.confirmed = m_rng.percent(std::max(confirmedPct, 50));
            return;
        }
        v.confirmed = m_rng.percent(confirmedPct);
        if (!v.confirmed && m_rng.percent(3))
            v.postingCancelled = true;   // posted once, the posting withdrawn
    }

    QDate dayBetween(const QDate& from, const QDate& to) { return from.addDays(m_rng.between(0, from.daysTo(to))); }

    static Line line(int account, bool credit, qint64 cents, const char* remarks, int payroll = 0)
    {
        return Line{account, credit, cents, QString::fromUtf8(remarks), payroll};
    }

    int addVoucher(Voucher v)
    {
        m_vouchers.push_back(std::move(v));
        return int(m_vouchers.size()) - 1;
    }

    // Documents with control-account lines, payroll links, and the
    // vouchers: plain ones of every year and department, and vouchers
    // raised from documents and from other journals.
    void writeDocumentsAndVouchers()
    {
        const Year& cy = current();
        const QDate recentFrom = m_today.addDays(-29);
        const QDate olderTo = m_today.addDays(-31);

        // -- plain vouchers, company 1
        const int recentPerDept[] = {36, 10, 8, 8};
        const int olderPerDept[] = {22, 12, 8, 8};
        for (int d = 1; d <= 4; ++d) {
            for (int i = 0; i < recentPerDept[d - 1]; ++i) {
                Voucher v = plain(1, d, dayBetween(recentFrom, m_today));
                setStatus(v, 8, 15);
                if (d == 1 && i < 4) {   // the register shows every state
                    v.cancelled = i == 0;
                    v.posted = i == 1 || i == 3;
                    v.confirmed = i >= 2;
                    v.postingCancelled = false;
                    v.cancelledRemarks = v.cancelled ? m_cancelReasons[1] : QString();
                }
                if (!v.cancelled && m_rng.percent(15))
                    v.updated = QDateTime(dayBetween(v.date, m_today), QTime(int(m_rng.between(9, 18)), int(m_rng.between(0, 59))));
                addVoucher(std::move(v));
            }
            for (int i = 0; i < olderPerDept[d - 1]; ++i) {
                Voucher v = plain(1, d, dayBetween(cy.start, olderTo));
                setStatus(v, 35, 45);
                addVoucher(std::move(v));
            }
            for (int i = 0; i < 10; ++i) {
                Voucher v = plain(1, d, dayBetween(openPast().start, openPast().end));
                setStatus(v, 65, 75);
                addVoucher(std::move(v));
            }
            for (int i = 0; i < 8; ++i) {
                Voucher v = plain(1, d, dayBetween(closed().start, closed().end));
                setStatus(v, 90, 100);
                addVoucher(std::move(v));
            }
        }
        // -- plain vouchers, company 2
        for (int d = 1; d <= 3; ++d) {
            for (int i = 0; i < 6; ++i) {
                Voucher v = plain(2, d, dayBetween(recentFrom, m_today));
                setStatus(v, 8, 15);
                addVoucher(std::move(v));
            }
            for (const Year* y : {&closed(), &openPast()})
                for (int i = 0; i < 4; ++i) {
                    Voucher v = plain(2, d, dayBetween(y->start, y->end));
                    setStatus(v, 80, 90);
                    addVoucher(std::move(v));
                }
        }

        // -- journals carrying other departments' control accounts, and the
        //    journals raised from them (parent / child)
        const auto interDept = [&](int dept, int ctrl, bool creditCtrl, qint64 cents, int expense, const QDate& date) {
            Voucher v;
            v.company = 1;
            v.department = dept;
            v.date = date;
            v.remarks = QStringLiteral("Expenses borne on behalf of %1").arg(QString::fromUtf8(department(1, 1).name));
            v.lines = {line(expense, !creditCtrl, cents, "Recoverable expense"),
                       line(ctrl, creditCtrl, cents, "Recoverable from Head Office")};
            return addVoucher(std::move(v));
        };
        const int parentA = interDept(2, controlAccount(1, 1, 2), true, 4560000, AccTravel, m_today.addDays(-40));
        const int parentB = interDept(2, controlAccount(1, 1, 2), true, 1275050, AccRent, m_today.addDays(-12));
        const int parentC = interDept(3, controlAccount(1, 1, 3), true, 250000, AccStationery, m_today.addDays(-20));
        m_vouchers[size_t(parentA)].confirmed = true;
        const auto child = [&](int parent, int balancing, int days) {
            const Voucher& p = m_vouchers[size_t(parent)];
            const int ctrl = p.lines[1].account;
            const qint64 cents = inDepartmentCurrency(1, 1, department(1, p.department).currency, p.lines[1].cents);
            Voucher v;
            v.company = 1;
            v.department = 1;
            v.date = std::min(p.date.addDays(days), m_today);
            v.remarks = p.remarks;
            v.parent = parent;
            v.lines = {line(ctrl, false, cents, "Recoverable from Head Office"),
                       line(balancing, true, cents, "Settled through accrued expenses")};
            return addVoucher(std::move(v));
        };
        child(parentA, AccAccrued, 3);
        child(parentC, AccAccrued, 5);
        Q_UNUSED(parentB);   // left open: a reference the user can pick

        // -- payroll links (payroll amounts in the department's currency)
        struct Payroll { int transId; const char* no; int company; int dept; std::vector<std::pair<int, qint64>> lines; };
        const QString label = yearLabel(cy);
        const std::vector<Payroll> payrolls = {
            {1, "PAY/HO/1", 1, 1, {{AccSalaries, 20000000}, {AccWelfare, 3000000}, {AccPf, 2400000}}},
            {2, "PAY/HO/2", 1, 1, {{AccSalaries, 20500000}, {AccWelfare, 2800000}, {AccPf, 2460000}}},
            {3, "PAY/MUM/1", 1, 2, {{AccSalaries, 7000000}, {AccWelfare, 1000000}}},
            {4, "PAY/DXB/1", 1, 3, {{AccSalaries, 1500000}, {AccWelfare, 200000}}},
            {5, "PAY/GHO/1", 2, 1, {{AccSalaries, 9000000}, {AccWelfare, 600000}}},
        };
        for (const Payroll& p : payrolls) {
            exec("INSERT INTO papayacclinkheader (TransId, TransNo, departmentid, companyid) VALUES (?,?,?,?)",
                 {p.transId, QString::fromLatin1(p.no) + QLatin1Char('/') + label, p.dept, p.company});
            for (const auto& [account, cents] : p.lines)
                exec("INSERT INTO papayacclinkdetails (TransId, accountid, DepAmount) VALUES (?,?,?)",
                     {p.transId, account, double(cents) / 100.0});
        }

        // -- documents: payments (debit lines), receipts, invoices (credit
        //    lines), bills (debit lines); each may be picked by a journal of
        //    the department whose control account it carries.
        struct DocLine { int account; qint64 cents; };
        struct Doc {
            int id; int company; QDate date; const char* remarks; int party; int partyCurrency;
            std::vector<DocLine> lines;
        };
        const auto docNo = [&](const char* kind, int id) {
            return QString::fromLatin1(kind) + QLatin1Char('/') + label + QLatin1Char('/') + QString::number(id);
        };
        const auto writeDocLines = [&](const char* sqlText, const Doc& d) {
            for (const DocLine& l : d.lines)
                exec(sqlText, {d.company, d.id, l.account, double(l.cents) / 100.0});
        };
        const std::vector<Doc> payments = {
            {1, 1, m_today.addDays(-25), "Salaries paid for Mumbai branch staff", AccMainBank, 1,
             {{controlAccount(1, 1, 2), 12000000}}},
            {2, 1, m_today.addDays(-18), "Office rent paid from the dollar account", AccUsdBank, 3,
             {{controlAccount(1, 1, 3), 500000}, {AccRent, 120000}}},
            {3, 1, m_today.addDays(-50), "Head office paid Mumbai salaries", AccMainBank, 1,
             {{controlAccount(1, 2, 1), 8000000}}},
            {4, 1, m_today.addDays(-9), "Dubai staff salaries remitted", AccMainBank, 1,
             {{controlAccount(1, 3, 1), 20350000}}},
            {5, 1, m_today.addDays(-6), "Advance for New York office fit-out", AccMainBank, 1,
             {{controlAccount(1, 1, 4), 4500000}, {1212, 35000}}},
            {6, 2, m_today.addDays(-15), "Visa costs paid for head office", 305, 2,
             {{controlAccount(2, 1, 2), 1250000}}},
            // Left free: the whole of payroll link PAY/HO/2 (salaries 205,000,
            // welfare 28,000, PF 24,600), so that a voucher raised from it
            // with "All" on that link balances.
            {7, 1, m_today.addDays(-2), "Head office salaries for the month paid", AccMainBank, 1,
             {{controlAccount(1, 1, 2), 25760000}}},
            // Free documents for the other departments, in their own
            // currency and in others, so that every department's lists
            // offer something to take over.
            {8, 1, m_today.addDays(-19), "Mumbai staff training abroad paid in dollars", AccUsdBank, 3,
             {{controlAccount(1, 2, 1), 120000}}},
            {9, 1, m_today.addDays(-17), "Dubai office rent paid from the dirham account", 305, 2,
             {{controlAccount(1, 3, 1), 4500000}, {1212, 5000}}},
            {10, 1, m_today.addDays(-5), "Dubai trade licence fees paid in dollars", AccUsdBank, 3,
             {{controlAccount(1, 3, 1), 250000}}},
            {11, 1, m_today.addDays(-24), "New York staff salaries paid", AccUsdBank, 3,
             {{controlAccount(1, 4, 1), 1800000}}},
            {12, 1, m_today.addDays(-10), "Software licences paid for New York", AccMainBank, 1,
             {{controlAccount(1, 4, 1), 1490000}, {1212, 25000}}},
            {13, 2, m_today.addDays(-12), "Frankfurt office rent paid from the euro account", 304, 4,
             {{controlAccount(2, 3, 1), 450000}}},
            {14, 2, m_today.addDays(-8), "Abu Dhabi utilities paid by head office", 305, 2,
             {{controlAccount(2, 2, 1), 380000}}},
        };
        for (const Doc& d : payments) {
            exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, phRemarks, "
                 "phbankcashid, phexchangerates) VALUES (?,?,?,?,?,?,?)",
                 {d.company, d.id, docNo("PV", d.id), d.date, QString::fromUtf8(d.remarks), d.party,
                  documentRates(d.company, d.partyCurrency)});
            writeDocLines("INSERT INTO ahqPaymentvoucherDebitdetails (pddCompanyId, pddpaymentid, pddaccountid, pddamount) "
                          "VALUES (?,?,?,?)", d);
        }
        const std::vector<Doc> receipts = {
            {1, 1, m_today.addDays(-22), "Collection received for head office", AccMainBank, 1,
             {{controlAccount(1, 1, 2), 6000000}}},
            {2, 1, m_today.addDays(-16), "Dubai branch collection", AccMainBank, 1,
             {{controlAccount(1, 1, 3), 2500000}}},
            {3, 1, m_today.addDays(-4), "Customer deposit received in Mumbai", AccMainBank, 1,
             {{controlAccount(1, 1, 2), 1550000}}},
            {4, 1, m_today.addDays(-11), "Refund received for Mumbai", AccMainBank, 1,
             {{controlAccount(1, 2, 1), 900000}}},
            {5, 1, m_today.addDays(-15), "Euro collection for a Mumbai export order", 304, 4,
             {{controlAccount(1, 2, 1), 250000}}},
            {6, 1, m_today.addDays(-13), "Dubai customer collection", 305, 2,
             {{controlAccount(1, 3, 1), 3200000}}},
            {7, 1, m_today.addDays(-6), "Dollar receipt for Dubai branch", AccUsdBank, 3,
             {{controlAccount(1, 3, 1), 400000}}},
            {8, 1, m_today.addDays(-20), "New York client payment received", AccUsdBank, 3,
             {{controlAccount(1, 4, 1), 1250000}}},
            {9, 1, m_today.addDays(-3), "Euro receipt for New York", 304, 4,
             {{controlAccount(1, 4, 1), 300000}}},
            {12, 1, m_today.addDays(-8), "Dollar collection received for New York", AccUsdBank, 3,
             {{controlAccount(1, 1, 4), 150000}}},
            {10, 2, m_today.addDays(-9), "Abu Dhabi collection received", 305, 2,
             {{controlAccount(2, 2, 1), 1500000}}},
            {11, 2, m_today.addDays(-4), "Frankfurt customer collection", 304, 4,
             {{controlAccount(2, 3, 1), 220000}}},
        };
        for (const Doc& d : receipts) {
            exec("INSERT INTO ReceiptVoucherHeader (companyid, ReceiptID, receiptno, receiptDate, Remarks, "
                 "BankCashAccountID, exchangerates) VALUES (?,?,?,?,?,?,?)",
                 {d.company, d.id, docNo("RV", d.id), d.date, QString::fromUtf8(d.remarks), d.party,
                  documentRates(d.company, d.partyCurrency)});
            writeDocLines("INSERT INTO ReceiptvoucherCreditDetails (CompanyID, Receiptid, accountid, amount) VALUES (?,?,?,?)", d);
        }
        const std::vector<Doc> invoices = {
            {1, 1, m_today.addDays(-27), "Consulting services billed for New York", 2, 3,
             {{controlAccount(1, 1, 4), 240000}, {1402, 43200}}},
            {2, 1, m_today.addDays(-14), "Maintenance services for Mumbai client", 1, 1,
             {{controlAccount(1, 1, 2), 3200000}}},
            {3, 1, m_today.addDays(-3), "Training services, Dubai", 3, 4,
             {{controlAccount(1, 1, 3), 120000}}},
            {4, 1, m_today.addDays(-8), "Services billed on behalf of Mumbai", 1, 1,
             {{controlAccount(1, 2, 1), 1800000}}},
            {5, 2, m_today.addDays(-10), "Services billed for Abu Dhabi", 4, 2,
             {{controlAccount(2, 2, 1), 2600000}}},
            {6, 1, m_today.addDays(-12), "Services billed for Mumbai to Atlantic Imports", 2, 3,
             {{controlAccount(1, 2, 1), 600000}}},
            {7, 1, m_today.addDays(-18), "Services billed for Dubai to Gulf Star", 4, 2,
             {{controlAccount(1, 3, 1), 1800000}}},
            {8, 1, m_today.addDays(-4), "Consulting for a London client of Dubai", 5, 5,
             {{controlAccount(1, 3, 1), 350000}}},
            {9, 1, m_today.addDays(-16), "Services billed for New York to Atlantic Imports", 2, 3,
             {{controlAccount(1, 4, 1), 950000}}},
            {10, 1, m_today.addDays(-7), "Services billed for New York to Rhein Handels", 3, 4,
             {{controlAccount(1, 4, 1), 420000}}},
            {11, 2, m_today.addDays(-6), "Services billed for Frankfurt", 3, 4,
             {{controlAccount(2, 3, 1), 510000}}},
        };
        for (const Doc& d : invoices) {
            exec("INSERT INTO AccountsInvoiceHeader (companyid, invoiceID, invoiceno, InvoiceDate, customerid, Remarks, "
                 "exchangerates) VALUES (?,?,?,?,?,?,?)",
                 {d.company, d.id, docNo("SI", d.id), d.date, d.party, QString::fromUtf8(d.remarks),
                  documentRates(d.company, d.partyCurrency)});
            writeDocLines("INSERT INTO ServiceInvoiceDetails (CompanyID, Invoiceid, accountid, amount) VALUES (?,?,?,?)", d);
        }
        const std::vector<Doc> bills = {
            {1, 1, m_today.addDays(-21), "Stationery bill for Mumbai", 1, 1, {{controlAccount(1, 1, 2), 1875000}}},
            {2, 1, m_today.addDays(-13), "Components imported for Dubai", 2, 3, {{controlAccount(1, 1, 3), 80000}}},
            {3, 1, m_today.addDays(-2), "Logistics bill, New York shipment", 3, 2, {{controlAccount(1, 1, 4), 150000}}},
            {4, 1, m_today.addDays(-7), "Power bill, Dubai branch", 5, 1, {{controlAccount(1, 3, 1), 420000}}},
            {5, 1, m_today.addDays(-23), "Stationery bill, Mumbai branch", 1, 1, {{controlAccount(1, 2, 1), 640000}}},
            {6, 1, m_today.addDays(-9), "Freight for a Mumbai shipment", 3, 2, {{controlAccount(1, 2, 1), 150000}}},
            {7, 1, m_today.addDays(-14), "Logistics bill, Dubai warehouse", 3, 2, {{controlAccount(1, 3, 1), 960000}}},
            {8, 1, m_today.addDays(-11), "Components for the New York office", 2, 3, {{controlAccount(1, 4, 1), 640000}}},
            {9, 1, m_today.addDays(-5), "Machine service, New York", 4, 4, {{controlAccount(1, 4, 1), 275000}}},
            {10, 2, m_today.addDays(-13), "Logistics bill, Abu Dhabi", 3, 2, {{controlAccount(2, 2, 1), 870000}}},
            {11, 2, m_today.addDays(-3), "Machine service, Frankfurt", 4, 4, {{controlAccount(2, 3, 1), 190000}}},
        };
        for (const Doc& d : bills) {
            exec("INSERT INTO bills (companyid, billsID, billsno, billDate, vendorid, Remarks, exchangerates) "
                 "VALUES (?,?,?,?,?,?,?)",
                 {d.company, d.id, docNo("BL", d.id), d.date, d.party, QString::fromUtf8(d.remarks),
                  documentRates(d.company, d.partyCurrency)});
            writeDocLines("INSERT INTO BillsDebitDetails (CompanyID, billsid, accountid, amount) VALUES (?,?,?,?)", d);
        }

        // -- vouchers raised from documents: the document's control lines
        //    mirrored (its debits become credits and the reverse), converted
        //    into the department's currency, balanced by the user's lines.
        enum Kind { Payment, Receipt, Invoice, Bill };
        const auto raised = [&](Kind kind, const Doc& d, int dept, int days, std::vector<Line> balancing) {
            Voucher v;
            v.company = d.company;
            v.department = dept;
            v.date = std::min(d.date.addDays(days), m_today);
            v.remarks = QString::fromUtf8(d.remarks);
            const bool docCredit = kind == Receipt || kind == Invoice;
            qint64 total = 0;
            for (const DocLine& l : d.lines) {
                if (l.account < Control * 100 || l.account >= (Control + 1) * 100)
                    continue;   // only control-account lines are taken over
                const qint64 cents = inDepartmentCurrency(d.company, dept, d.partyCurrency, l.cents);
                v.lines.push_back(Line{l.account, !docCredit, cents, v.remarks, 0});
                total += cents;
            }
            qint64 given = 0;
            for (Line& b : balancing) {
                b.credit = docCredit;
                given += b.cents;
            }
            if (given == 0 && !balancing.empty())
                balancing.front().cents = total;   // one balancing line takes it all
            else if (given != total)
                throw JournalError(err::BadInput, kSource, QStringLiteral("Demo voucher does not balance."));
            v.lines.insert(v.lines.end(), balancing.begin(), balancing.end());
            switch (kind) {
            case Payment: v.paymentId = d.id; break;
            case Receipt: v.receiptId = d.id; break;
            case Invoice: v.invoiceId = d.id; break;
            case Bill: v.billId = d.id; break;
            }
            v.confirmed = m_rng.percent(40);
            return addVoucher(std::move(v));
        };
        // payroll: transaction 1 partly journalised, 3 fully, 4 partly, 2 and 5 not at all
        raised(Payment, payments[0], 1, 1,
               {line(AccSalaries, false, 10000000, "Salaries for the month", 1),
                line(AccWelfare, false, 1500000, "Staff welfare", 1), line(AccPf, false, 500000, "PF contribution", 1)});
        raised(Payment, payments[1], 1, 2, {line(AccRent, false, 0, "Office rent")});
        raised(Payment, payments[2], 2, 1,
               {line(AccSalaries, false, 7000000, "Salaries for the month", 3),
                line(AccWelfare, false, 1000000, "Staff welfare", 3)});
        raised(Payment, payments[3], 3, 2,
               {line(AccSalaries, false, 900000, "Salaries for the month", 4),
                line(AccWelfare, false, 100000, "Staff welfare", 4)});
        raised(Receipt, receipts[0], 1, 1, {line(AccReceivables, false, 0, "Customer settlement")});
        const int cancelledRaised = raised(Receipt, receipts[1], 1, 2, {line(AccReceivables, false, 0, "Customer settlement")});
        m_vouchers[size_t(cancelledRaised)].cancelled = true;
        m_vouchers[size_t(cancelledRaised)].confirmed = false;
        m_vouchers[size_t(cancelledRaised)].cancelledRemarks = m_cancelReasons[2];
        raised(Invoice, invoices[0], 1, 1, {line(AccServiceIncome, false, 0, "Consulting income")});
        raised(Invoice, invoices[1], 1, 3, {line(AccServiceIncome, false, 0, "Maintenance income")});
        raised(Invoice, invoices[4], 2, 2, {line(AccServiceIncome, false, 0, "Service income")});
        raised(Bill, bills[0], 1, 1, {line(AccStationery, false, 0, "Stationery")});
        raised(Bill, bills[1], 1, 2, {line(AccPurchases, false, 0, "Imported components")});

        // -- head-office journals on the other departments' control
        //    accounts, left open: each of those departments finds a journal
        //    to take over. Dated today and added last, they take the
        //    company's highest ids and the last numbers of the head-office
        //    series, so the vouchers above keep theirs.
        for (int d = 2; d <= 4; ++d) {
            const qint64 cents = d == 2 ? 1850000 : d == 3 ? 4070000 : 2235000;   // INR
            Voucher v;
            v.company = 1;
            v.department = 1;
            v.date = m_today;
            v.remarks = QStringLiteral("Audit fees provided for %1").arg(QString::fromUtf8(department(1, d).name));
            v.lines = {line(controlAccount(1, d, 1), false, cents, "Recoverable from the branch"),
                       line(AccAccrued, true, cents, "Audit fees provided")};
            addVoucher(std::move(v));
        }

        assignAndWrite();

        // Documents point back at the live journal raised from them; a
        // cancelled journal has released its document.
        for (const Voucher& v : m_vouchers) {
            if (v.cancelled)
                continue;
            if (v.paymentId)
                exec("UPDATE aHQPaymentVoucherHeader SET refjournalid = ? WHERE phCompanyID = ? AND phPaymentID = ?",
                     {v.id, v.company, v.paymentId});
            if (v.receiptId)
                exec("UPDATE ReceiptVoucherHeader SET refjournalid = ? WHERE companyid = ? AND ReceiptID = ?",
                     {v.id, v.company, v.receiptId});
            if (v.invoiceId)
                exec("UPDATE AccountsInvoiceHeader SET refjournalid = ? WHERE companyid = ? AND invoiceID = ?",
                     {v.id, v.company, v.invoiceId});
            if (v.billId)
                exec("UPDATE bills SET refjournalid = ? WHERE companyid = ? AND billsID = ?", {v.id, v.company, v.billId});
            if (v.parent >= 0)
                exec("UPDATE JournalTransHeader SET childjournalid = ? WHERE CompanyID = ? AND JournalTransID = ?",
                     {v.id, v.company, m_vouchers[size_t(v.parent)].id});
        }
    }

    // Ids in date order per company, numbers per prefix series in the same
    // order, rates of the day; then the rows.
    // The budget check counts what the year's vouchers already hold on the
    // account, so a budget below that asks about every new line. The running
    // expenses keep room for the rest of the year: at least twice what the
    // demo's vouchers spent, in whole ten thousands. Travel, stationery and
    // advertising stay tight.
    void fitBudgets()
    {
        constexpr qint64 step = 1000000;  // 10,000.00
        for (const CompanyDef& c : kCompanies)
            for (int account : {int(AccSalaries), int(AccRent), 1205, 1206}) {
                const auto used = sql::scalar(m_db, QStringLiteral(
                    "SELECT COALESCE(SUM(CAST(ROUND(d.Amount * 100) AS bigint)), 0) "
                    "FROM JournalTransDetails d JOIN JournalTransHeader h "
                    "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
                    "WHERE h.CompanyID = ? AND h.FinancialID = ? AND h.Cancelled = 0 AND d.AccountID = ?"),
                    {c.id, current().id, account});
                const qint64 room = ((used ? sql::toInt(*used) : 0) * 2 / step + 1) * step;
                exec("UPDATE abudget SET amount = ? WHERE companyid = ? AND financialid = ? AND accountid = ? "
                     "AND amount < ?",
                     {double(room) / 100.0, c.id, current().id, account, double(room) / 100.0});
            }
    }

    void assignAndWrite()
    {
        std::vector<int> order(m_vouchers.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const Voucher& x = m_vouchers[size_t(a)];
            const Voucher& y = m_vouchers[size_t(b)];
            if (x.company != y.company)
                return x.company < y.company;
            return x.date < y.date;
        });
        std::map<int, int> nextId;
        std::map<std::pair<int, QString>, int> nextNo;
        for (int i : order) {
            Voucher& v = m_vouchers[size_t(i)];
            const Year& y = yearOf(v.date);
            const QString prefix = prefixOf(department(v.company, v.department), y, current().id);
            v.financialId = y.id;
            v.id = ++nextId[v.company];
            v.number = prefix + QString::number(++nextNo[{v.company, prefix}]);
            const auto rates = ratesAt(v.company, v.date);
            v.exchangeRates = rateList(rates);
            v.exchangeRate = factor(rates, department(v.company, v.department).currency, baseCurrency(v.company));
        }
        VoucherWriter w(m_db);
        for (int i : order) {
            const Voucher& v = m_vouchers[size_t(i)];
            w.add(v, v.parent >= 0 ? m_vouchers[size_t(v.parent)].id : 0);
        }
        w.flush();
    }

    // The register's searchable columns.
    void writeCatalogue()
    {
        exec("INSERT INTO atables (tableid, tablename) VALUES (1, 'JournalTransHeader')", {});
        const char* const columns[][2] = {{"ID", "JournalTransID"}, {"JournalNo", "JournalNo"},
                                          {"Date", "JournalTransDate"}, {"Cancelled", "cancelled"},
                                          {"Posted", "posted"}, {"Confirmed", "Confirmed"}};
        for (int i = 0; i < 6; ++i)
            exec("INSERT INTO atablecolumns (tableid, columnorder, columnheader, columnname) VALUES (1,?,?,?)",
                 {i, QString::fromLatin1(columns[i][0]), QString::fromLatin1(columns[i][1])});
    }

    QSqlDatabase m_db;
    QDate m_today;
    Rng m_rng;
    std::vector<Year> m_years;
    std::vector<QString> m_narrations, m_lineNarrations, m_cancelReasons;
    QMap<QString, int> m_control;              // "company/main/other" -> account
    std::map<int, SidedAccounts> m_usable;     // company -> typed accounts
    std::vector<Voucher> m_vouchers;
};

} // namespace

void populate(const QSqlDatabase& db, const QDate& today)
{
    if (!today.isValid())
        throw JournalError(err::BadInput, kSource, QStringLiteral("The demo data needs a valid date."));
    sql::WriteTransaction tx(db, 0);
    Populator(db, today).run();
    tx.commit();
}

// ------------------------------------------------------------------ bulk
namespace {

struct BulkSetup {
    struct Dept { int id; QString rates; double exchangeRate; };
    struct YearRange { int id; QDate from, to; };
    std::vector<Dept> depts;
    std::vector<YearRange> years;
    QHash<quint64, QString> prefix;        // (year << 32 | dept) -> prefix
    QHash<QString, qint64> nextNumber;     // prefix -> last number used
    SidedAccounts accounts;
    qint64 lastId = 0;
};

quint64 yearDept(int year, int dept) { return (quint64(quint32(year)) << 32) | quint32(dept); }

BulkSetup loadSetup(const QSqlDatabase& db, int companyId)
{
    BulkSetup s;
    const auto company = sql::scalar(db, QStringLiteral("SELECT CurrencyID FROM acompanymaster WHERE CompanyID = ?"), {companyId});
    if (!company)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has no master data; write the demo data first.").arg(companyId));
    const int baseCurrency = int(sql::toInt(*company));

    std::vector<std::pair<int, qint64>> rates;
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT CurrencyID, SellingRate FROM ExchangeRateDetail "
                                                  "WHERE CompanyID = ? ORDER BY CurrencyID"), {companyId});
        while (q.next())
            rates.push_back({int(sql::toInt(q.value(0))), qRound64(q.value(1).toDouble() * 10000.0)});
    }
    const QString rateText = rateList(rates);
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT DepartmentID, depcurrencyid FROM adepartmentmaster "
                                                  "WHERE CompanyID = ? ORDER BY DepartmentID"), {companyId});
        while (q.next())
            s.depts.push_back({int(sql::toInt(q.value(0))), rateText,
                               factor(rates, int(sql::toInt(q.value(1))), baseCurrency)});
    }

    // Dates run to today, or to the package date when that is earlier.
    QDate last = QDate::currentDate();
    if (auto p = sql::scalar(db, QStringLiteral("SELECT packagedate FROM apackagesettings"))) {
        const QDate pd = sql::date(*p);
        if (pd.isValid() && pd < last)
            last = pd;
    }
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT financialid, sdate, edate FROM afinancialyear ORDER BY sdate"));
        while (q.next()) {
            BulkSetup::YearRange y{int(sql::toInt(q.value(0))), sql::date(q.value(1)), sql::date(q.value(2))};
            if (y.to > last && last >= y.from)
                y.to = last;
            if (y.from.isValid() && y.to >= y.from)
                s.years.push_back(y);
        }
    }
    if (s.depts.empty() || s.years.empty())
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has no departments or financial years; write the demo data first.")
                               .arg(companyId));

    {
        QSqlQuery q = sql::run(db, QStringLiteral(
            "SELECT FinancialId, COALESCE(departmentid, 0), Prefix FROM aPrefix "
            "WHERE CompanyID = ? AND InterfaceID = ? AND shopid IS NULL AND godownid IS NULL"),
            {companyId, kJournalInterface});
        while (q.next()) {
            const quint64 k = yearDept(int(sql::toInt(q.value(0))), int(sql::toInt(q.value(1))));
            if (!s.prefix.contains(k))   // the first row counts, as for a new voucher
                s.prefix.insert(k, q.value(2).toString());
        }
    }
    for (const auto& y : s.years)
        for (const auto& d : s.depts)
            s.nextNumber.insert(s.prefix.value(yearDept(y.id, d.id)), 0);
    // The highest numeric tail of every series in use: one pass over the
    // company's numbers.
    {
        QSqlQuery q = sql::run(db, QStringLiteral("SELECT JournalNo FROM JournalTransHeader "
                                                  "WHERE CompanyID = ? AND JournalNo IS NOT NULL"), {companyId});
        while (q.next()) {
            const QString no = q.value(0).toString();
            for (auto it = s.nextNumber.begin(); it != s.nextNumber.end(); ++it) {
                const QString& p = it.key();
                if (no.size() <= p.size() || !no.startsWith(p))
                    continue;
                bool ok = false;
                const qint64 n = QStringView(no).mid(p.size()).toLongLong(&ok);
                if (ok && n > it.value())
                    it.value() = n;
            }
        }
    }
    std::vector<int> all;
    {
        QSqlQuery q = sql::run(db, QStringLiteral(
            "SELECT a.AccountID, a.groupid FROM AACCOUNTMASTER a WHERE a.CompanyID = ? AND a.active = 1 "
            "AND a.groupid <> COALESCE((SELECT bankgroupID FROM asettings WHERE CompanyID = ?), -1) "
            "AND a.groupid <> COALESCE((SELECT CashGroupID FROM asettings WHERE CompanyID = ?), -1) "
            "AND NOT EXISTS (SELECT 1 FROM adepcontrolaccounts c WHERE c.companyid = a.CompanyID "
            "AND c.controlaccid = a.AccountID) ORDER BY a.AccountID"),
            {companyId, companyId, companyId});
        // Each account on its side; when a side has none (a chart of other
        // groups), every account serves both sides.
        while (q.next()) {
            const int account = int(sql::toInt(q.value(0)));
            all.push_back(account);
            if (const auto credit = creditSide(int(sql::toInt(q.value(1))), account))
                (*credit ? s.accounts.credit : s.accounts.debit).push_back(account);
        }
        if (s.accounts.debit.empty() || s.accounts.credit.empty())
            s.accounts = {all, all};
    }
    if (all.size() < 2)
        throw JournalError(err::BadInput, kSource,
                           QStringLiteral("Company %1 has too few accounts for vouchers.").arg(companyId));
    s.lastId = sql::toInt(sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(MAX(JournalTransID), 0) FROM JournalTransHeader WHERE CompanyID = ?"), {companyId}).value_or(0));
    return s;
}

} // namespace

void addVouchers(const QSqlDatabase& db, qint64 count, int companyId, const Progress& progress, quint32 seed)
{
    if (count <= 0)
        return;
    constexpr qint64 kBatch = 20000;
    Rng rng(seed);
    const std::vector<QString> narrations = texts(kNarrations);
    const std::vector<QString> lineNarrations = texts(kLineNarrations);
    const std::vector<QString> reasons = texts(kCancelReasons);

    // SQLite: a page cache large enough for the indexes being filled keeps
    // dirty pages in memory until the commit instead of spilling them into
    // the log again and again; the connection's own size comes back after.
    std::optional<qint64> savedCache;
    if (sql::backend(db) == sql::Backend::SQLite) {
        savedCache = sql::toInt(sql::scalar(db, QStringLiteral("PRAGMA cache_size")).value_or(-2000));
        sql::exec(db, QStringLiteral("PRAGMA cache_size = -262144"));   // 256 MB
    }
    const auto restoreCache = qScopeGuard([&] {
        if (savedCache)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(*savedCache));
    });

    BulkSetup s;
    std::vector<std::vector<QDate>> dayValues;   // per year: its days
    std::unique_ptr<VoucherWriter> writer;
    qint64 done = 0;
    while (done < count) {
        const qint64 n = std::min(kBatch, count - done);
        sql::WriteTransaction tx(db, companyId);
        if (!writer) {
            // Read under the company's write lock, so ids and numbers go on
            // from what is there.
            s = loadSetup(db, companyId);
            for (const auto& y : s.years) {
                std::vector<QDate> days;
                for (QDate d = y.from; d <= y.to; d = d.addDays(1))
                    days.push_back(d);
                dayValues.push_back(std::move(days));
            }
            writer = std::make_unique<VoucherWriter>(db);
        }
        Voucher v;
        v.company = companyId;
        for (qint64 i = 0; i < n; ++i) {
            const size_t yi = size_t(rng.between(0, qint64(s.years.size()) - 1));
            const auto& dept = s.depts[size_t(rng.between(0, qint64(s.depts.size()) - 1))];
            const auto& days = dayValues[yi];
            v.date = days[size_t(rng.between(0, qint64(days.size()) - 1))];
            v.financialId = s.years[yi].id;
            v.department = dept.id;
            v.id = int(++s.lastId);
            const QString& prefix = s.prefix.value(yearDept(v.financialId, dept.id));
            v.number = prefix + QString::number(++s.nextNumber[prefix]);
            v.remarks = rng.pick(narrations);
            v.exchangeRates = dept.rates;
            v.exchangeRate = dept.exchangeRate;
            // about 10% posted, 3% cancelled, 30% confirmed (half the posted
            // ones among them)
            const int r = int(rng.between(0, 999));
            v.posted = r < 100;
            v.cancelled = r >= 100 && r < 130;
            v.confirmed = r < 50 || (r >= 130 && r < 380);
            v.postingCancelled = v.cancelled && rng.percent(30);
            v.cancelledRemarks = v.cancelled ? rng.pick(reasons) : QString();
            v.lines = randomLines(rng, int(rng.between(2, 10)), s.accounts, lineNarrations);
            writer->add(v);
        }
        writer->flush();
        tx.commit();
        done += n;
        if (progress)
            progress(done, count);
    }
}

Login defaultLogin(const QSqlDatabase& db)
{
    Login l;
    l.companyId = 1;
    l.userId = 1;
    l.departmentId = 1;
    l.processDate = QDate::currentDate();
    if (auto v = sql::scalar(db, QStringLiteral(
            "SELECT financialid FROM afinancialyear WHERE curfinancialyear = 1 ORDER BY financialid")))
        l.financialId = int(sql::toInt(*v));
    return l;
}

} // namespace kv7jr208::demo
