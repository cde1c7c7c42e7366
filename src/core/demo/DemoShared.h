// What the parts of the demo data share: the random source, the row
// writers, the demo's master data (companies, currencies, departments) and
// the state of one populate() run. The parts are ChartAndSettings.cpp,
// Documents.cpp, Vouchers.cpp and BulkVouchers.cpp; DemoShared.cpp holds
// the writers, rates, years and random lines they all use.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace kv7jr208::demo::detail {

constexpr int kJournalInterface = 5004;
constexpr int kPastYearsInterface = 56;   // right to enter vouchers in an open past year
inline const QString kSource = QStringLiteral("kv7jr208.Demo");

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

// ------------------------------------------------------------------ writing
// Rows of one table written with multi-row INSERT statements: the full-size
// statement is prepared once and re-executed with new values; only the last
// partial group of a flush prepares a statement of its own.
class MultiInsert {
public:
    MultiInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, int rowsPerStatement);

    void add(std::initializer_list<QVariant> row)
    {
        Q_ASSERT(int(row.size()) == m_cols);
        m_buf.insert(m_buf.end(), row);
    }
    int pendingRows() const { return int(m_buf.size()) / m_cols; }

    // Writes every complete group of rows; keeps the rest buffered.
    void writeFull();
    // Writes everything buffered.
    void flush();

private:
    QString text(int rows) const;
    void run(QSqlQuery& q, size_t from, size_t n);
    [[noreturn]] void failed(const QSqlQuery& q) const;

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

// Headers, lines and posting-journal rows of vouchers. A line is written
// only after its header (the lines refer to the headers).
class VoucherWriter {
public:
    explicit VoucherWriter(const QSqlDatabase& db);
    void add(const Voucher& v, int parentId = 0);
    void flush();

private:
    MultiInsert m_headers;
    MultiInsert m_lines;
    MultiInsert m_postings;
};

// ------------------------------------------------------------------ rates
// Rates are kept in ten-thousandths so that the texts are exact.
using Rates = std::vector<std::pair<int, qint64>>;   // currency -> rate
// The exchange-rate list text: "1:3:-1:74.5:".
QString rateList(const Rates& rates);
// The conversion factor the save stores: the rate of the second currency
// over the rate of the first, 1 when either has none.
double factor(const Rates& rates, int first, int second);
// cents at fromRate expressed at toRate, half away from zero.
qint64 convert(qint64 cents, qint64 fromRate, qint64 toRate);

// ------------------------------------------------------------------ master data
struct CurrencyDef {
    int id;
    const char* name;
    const char* symbol;
    qint64 rate[2];   // SellingRate for company 1 and company 2, ten-thousandths; 0 = not used
};
struct CompanyDef {
    int id;
    const char* name;
    int currency;
};
struct DepartmentDef {
    int company;
    int id;
    const char* name;
    const char* shortName;
    int currency;
    const char* prefixCode;   // nullptr: no prefix row (plain numbers)
    bool prefixCurrentYearOnly;
};
// The tables, in ChartAndSettings.cpp.
std::span<const CurrencyDef> currencies();
std::span<const CompanyDef> companies();
std::span<const DepartmentDef> departments();

int baseCurrency(int company);
// A currency's selling rate in a company (ten-thousandths), 0 when unused.
qint64 baseRate(int company, int currency);
const DepartmentDef& department(int company, int id);

// Account groups of the demo chart, and the accounts the documents and
// vouchers name.
enum Group {
    FixedAssets = 1, CurrentAssets, Bank, Cash, Debtors, Creditors, Liabilities, Capital, Sales, OtherIncome,
    DirectExpenses, IndirectExpenses, Control, Taxes
};
enum Acc {
    AccMainBank = 301, AccUsdBank = 303, AccReceivables = 501, AccPayables = 601, AccAccrued = 702,
    AccServiceIncome = 903, AccPurchases = 1101, AccSalaries = 1201, AccWelfare = 1202, AccPf = 1203,
    AccRent = 1204, AccTravel = 1207, AccStationery = 1208, AccAdvertising = 1214
};

// Narrations of vouchers and of their lines, and reasons of cancellations.
std::vector<QString> narrations();
std::vector<QString> lineNarrations();
std::vector<QString> cancelReasons();

// ------------------------------------------------------------------ years
struct Year {
    int id;
    QDate start, end;
};

// The three years around `today`: the current one starts on the first of
// the month six months back and lasts twelve months; the two before it are
// the twelve-month periods that precede it.
std::vector<Year> yearsAround(const QDate& today);
// "24-25", or "25" for a year within one calendar year.
QString yearLabel(const Year& y);
// The prefix of a company, year and department; empty when the
// department has no prefix row for that year.
QString prefixOf(const DepartmentDef& d, const Year& y, int currentYearId);

// ------------------------------------------------------------------ lines
// The accounts of ordinary vouchers by the side an accountant puts them on:
// expenses and assets are debited, liabilities and income credited. Bank and
// cash accounts are not typed on journals; capital is left to the year end.
struct SidedAccounts {
    std::vector<int> debit, credit;
};

// The side of an account of the demo chart by its group; nullopt for the
// accounts ordinary vouchers leave alone.
std::optional<bool> creditSide(int group, int account);

// Balanced lines: 1..n-1 debits of random amounts on debit-side accounts,
// the credits share their total (each at least one cent) on credit-side
// accounts; accounts distinct within the voucher.
std::vector<Line> randomLines(Rng& rng, int n, const SidedAccounts& accounts,
                              const std::vector<QString>& narrations);

// ------------------------------------------------------------------ populate
// The state of one populate() run, handed from part to part in the order
// they write: settings and companies, users, documents, vouchers, budgets,
// the catalogue. The one random source keeps the rows the same run after
// run, so the parts draw from it in that order.
struct Build {
    Build(const QSqlDatabase& db, const QDate& today);

    void exec(const char* sql, const QVariantList& binds) const;

    const Year& current() const { return years[2]; }
    const Year& openPast() const { return years[1]; }
    const Year& closed() const { return years[0]; }

    // The control account of mainDep for otherDep.
    int controlAccount(int company, int mainDep, int otherDep) const;
    // Amount of a document in `from` currency expressed in the currency of
    // the department.
    qint64 inDepartmentCurrency(int company, int dept, int from, qint64 cents) const;

    QSqlDatabase db;
    QDate today;
    Rng rng;
    std::vector<Year> years;
    QMap<QString, int> control;              // "company/main/other" -> account
    std::map<int, SidedAccounts> usable;     // company -> accounts typed on ordinary vouchers
};

// Chart and settings (ChartAndSettings.cpp).
void writeSettings(Build& b);
void writeCompany(Build& b, const CompanyDef& c);
void writeUsers(Build& b);
void fitBudgets(Build& b);
void writeCatalogue(Build& b);

// Payroll links and documents (Documents.cpp): the documents' control
// lines, which the vouchers raised from them take over.
struct DocLine {
    int account;
    qint64 cents;
};
struct Doc {
    int id;
    int company;
    QDate date;
    const char* remarks;
    int party;
    int partyCurrency;
    std::vector<DocLine> lines;
};
struct Documents {
    std::vector<Doc> payments, receipts, invoices, bills;
};
Documents writeDocuments(Build& b);

// The demo's vouchers (Vouchers.cpp), some raised from `docs`; the
// documents are pointed back at the live journal raised from them.
void writeVouchers(Build& b, const Documents& docs);

} // namespace kv7jr208::demo::detail
