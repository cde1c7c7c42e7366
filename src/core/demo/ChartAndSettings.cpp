// The demo's chart and settings: financial years, package and freeze
// settings, the companies with their currencies, rates, departments,
// prefixes, account groups and accounts, control accounts, parties, opening
// balances and budgets; the users and their rights; the register's
// searchable columns.
#include "core/demo/DemoShared.h"

#include "core/Sql.h"

namespace kv7jr208::demo::detail {

namespace {

// Selling rates per currency, in ten-thousandths: index 0 is company 1 and index 1 is company 2.
// writeCompany divides by 10000, so US Dollar is stored as 74.5 in company 1 and 3.6725 in company
// 2, and each company's own currency has 10000, a rate of 1. A 0 would leave the currency out of
// that company; no entry here has one.
const CurrencyDef kCurrencies[] = {
    {1, "Indian Rupee", "Rs", {10000, 491}},
    {2, "UAE Dirham", "AED", {203500, 10000}},
    {3, "US Dollar", "$", {745000, 36725}},
    {4, "Euro", "\xe2\x82\xac", {882000, 43300}},
    {5, "Pound Sterling", "\xc2\xa3", {1027500, 50500}},
};

// The third field is the company's own currency id, used for accounts and parties whose currency
// is 0 and for every control account.
const CompanyDef kCompanies[] = {{1, "Meridian Trading Co.", 1}, {2, "Meridian Gulf Services LLC", 2}};

// Company 1 gets four departments and company 2 three. The short names build the control account
// names, and a null prefix code or the last flag limits which years prefixOf gives a prefix.
const DepartmentDef kDepartments[] = {
    {1, 1, "Head Office", "HO", 1, "HO", false},
    {1, 2, "Mumbai Branch", "Mumbai", 1, "MUM", false},
    {1, 3, "Dubai Branch", "Dubai", 2, "DXB", false},
    {1, 4, "New York Office", "New York", 3, nullptr, false},
    {2, 1, "Head Office Dubai", "Dubai HO", 2, "GHO", false},
    {2, 2, "Abu Dhabi Branch", "Abu Dhabi", 2, "AUH", false},
    {2, 3, "Frankfurt Office", "Frankfurt", 4, "FRA", true},
};

// Group ids come from the Group enum; the same groups are written for both companies.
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
    // Inactive accounts are still written, with active 0, but they get no opening balance and are
    // never offered to random voucher lines.
    bool active;
};
// An account id divided by 100 gives its group number (1204 is in group 12, IndirectExpenses).
// This leaves the 13xx range to the control accounts, which writeCompany numbers from Control *
// 100 + 1. Both companies get this same chart.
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

struct PartyDef {
    int id;
    const char* name;
    int currency;   // 0: the company's currency
};
// Customer and vendor ids repeat in both companies; a currency of 0 becomes the company's currency
// when written.
const PartyDef kCustomers[] = {
    {1, "Sunrise Retail Pvt Ltd", 0}, {2, "Atlantic Imports Inc.", 3}, {3, "Rhein Handels GmbH", 4},
    {4, "Gulf Star Trading LLC", 2}, {5, "Thames Consulting Ltd", 5},
};
const PartyDef kVendors[] = {
    {1, "City Stationers", 0}, {2, "Pacific Components Inc.", 3}, {3, "Desert Logistics LLC", 2},
    {4, "Euro Machines AG", 4}, {5, "Metro Power Utilities", 0},
};

// Company 1 maps to index 0 of the rate pairs and of kCompanies; every other id maps to index 1.
int companyIndex(int company) { return company == 1 ? 0 : 1; }

} // namespace

// The spans view arrays of static storage, so they stay valid for the whole program.
std::span<const CurrencyDef> currencies() { return kCurrencies; }
std::span<const CompanyDef> companies() { return kCompanies; }
std::span<const DepartmentDef> departments() { return kDepartments; }

int baseCurrency(int company) { return kCompanies[companyIndex(company)].currency; }

// Linear search by currency id; an id absent from kCurrencies gives 0, the same value as a
// currency the company does not use.
qint64 baseRate(int company, int currency)
{
    for (const CurrencyDef& c : kCurrencies)
        if (c.id == currency)
            return c.rate[companyIndex(company)];
    return 0;
}

// The caller must pass a (company, id) pair present in kDepartments; there is no fallback return
// after the loop.
const DepartmentDef& department(int company, int id)
{
    for (const DepartmentDef& d : kDepartments)
        if (d.company == company && d.id == id)
            return d;
    Q_UNREACHABLE();
}

// ---- settings shared by the companies
void writeSettings(Build& b)
{
    // One row per year, with curfinancialyear 1 only for years[2], the current year, and 0 for the
    // closed and open past years.
    for (const Year& y : b.years)
        b.exec("INSERT INTO afinancialyear (financialid, curfinancialyear, sdate, edate) VALUES (?,?,?,?)",
               {y.id, y.id == b.current().id ? 1 : 0, y.start, y.end});
    // The package date lies 60 days after the build's today.
    b.exec("INSERT INTO apackagesettings (AutoConfirmAccTrans, packagedate) VALUES (?,?)", {0, b.today.addDays(60)});
    // Freezes the first quarter of the open past year.
    b.exec("INSERT INTO MiscSettings (AccountsFreezeDate) VALUES (?)", {b.openPast().start.addMonths(3).addDays(-1)});
}

// ---- one company's master data
void writeCompany(Build& b, const CompanyDef& c)
{
    // ci selects this company's half of each currency's rate pair.
    const int ci = companyIndex(c.id);
    b.exec("INSERT INTO acompanymaster (CompanyID, CompanyName, CurrencyID) VALUES (?,?,?)",
           {c.id, QString::fromUtf8(c.name), c.currency});
    for (const CurrencyDef& cur : kCurrencies) {
        // Skipping a 0 rate keeps an unused currency out of both the currency master and the rate
        // table for this company.
        if (cur.rate[ci] == 0)
            continue;
        b.exec("INSERT INTO acurrencymaster (CompanyID, CurrencyID, currencyname, Symbol) VALUES (?,?,?,?)",
               {c.id, cur.id, QString::fromUtf8(cur.name), QString::fromUtf8(cur.symbol)});
        b.exec("INSERT INTO ExchangeRateDetail (CompanyID, CurrencyID, SellingRate) VALUES (?,?,?)",
               {c.id, cur.id, double(cur.rate[ci]) / 10000.0});
    }
    // Pointers into the static table, kept in table order for the control-account pairs below.
    std::vector<const DepartmentDef*> depts;
    for (const DepartmentDef& d : kDepartments) {
        if (d.company != c.id)
            continue;
        depts.push_back(&d);
        b.exec("INSERT INTO adepartmentmaster (CompanyID, DepartmentID, DepartmentName, depcurrencyid) VALUES (?,?,?,?)",
               {c.id, d.id, QString::fromUtf8(d.name), d.currency});
        // Prefixes are considered for each of the three years. prefixOf returns empty for the New
        // York office (no code) and, outside the current year, for the Frankfurt office, so those
        // get no aPrefix row.
        for (const Year& y : b.years) {
            const QString p = prefixOf(d, y, b.current().id);
            if (!p.isEmpty())
                b.exec("INSERT INTO aPrefix (CompanyID, InterfaceID, FinancialId, shopid, godownid, departmentid, Prefix) "
                       "VALUES (?,?,?,NULL,NULL,?,?)",
                       {c.id, kJournalInterface, y.id, d.id, p});
        }
    }
    for (const auto& [id, name] : kGroups)
        b.exec("INSERT INTO agroupmaster (companyid, groupid, groupname) VALUES (?,?,?)",
               {c.id, id, QString::fromUtf8(name)});
    // Accounts with currency 0 take the company's currency, so the same chart yields accounts in
    // each company's own currency apart from the foreign ones.
    for (const AccountDef& a : kChart)
        b.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
               "VALUES (?,?,?,?,?,?)",
               {c.id, a.id, QString::fromUtf8(a.name), a.group, a.active ? 1 : 0,
                a.currency ? a.currency : c.currency});
    // One control account for every ordered pair of departments.
    int next = Control * 100 + 1;
    // next is local, so numbering restarts at 1301 for each company. Company 1's four departments
    // give 12 ordered pairs, 1301 to 1312, and company 2's three give 6, 1301 to 1306. The two
    // directions of a pair get separate accounts.
    for (const DepartmentDef* m : depts)
        for (const DepartmentDef* o : depts) {
            if (m == o)
                continue;
            const int id = next++;
            // The account is named from both short names, e.g. "HO - Mumbai Control" for main
            // department 1 and other department 2 of company 1, and is held in the company's
            // currency.
            b.exec("INSERT INTO AACCOUNTMASTER (CompanyID, AccountID, AccountDesc, groupid, active, currencyid) "
                   "VALUES (?,?,?,?,1,?)",
                   {c.id, id, QStringLiteral("%1 - %2 Control").arg(QString::fromUtf8(m->shortName), QString::fromUtf8(o->shortName)),
                    int(Control), c.currency});
            b.exec("INSERT INTO adepcontrolaccounts (companyid, maindepid, otherdepid, controlaccid) VALUES (?,?,?,?)",
                   {c.id, m->id, o->id, id});
            // The key "company/main/other", e.g. "1/1/2", is the one Build::controlAccount
            // rebuilds to find the account when vouchers are written.
            b.control.insert(QStringLiteral("%1/%2/%3").arg(c.id).arg(m->id).arg(o->id), id);
        }
    // asettings points the cash and bank groups at the Cash and Bank group ids.
    b.exec("INSERT INTO asettings (CompanyID, NoOfPreviousDays, CashGroupID, bankgroupID) VALUES (?,?,?,?)",
           {c.id, 30, int(Cash), int(Bank)});
    for (const PartyDef& p : kCustomers)
        b.exec("INSERT INTO acustomermaster (CompanyID, customerID, customername, currencyid) VALUES (?,?,?,?)",
               {c.id, p.id, QString::fromUtf8(p.name), p.currency ? p.currency : c.currency});
    for (const PartyDef& p : kVendors)
        b.exec("INSERT INTO avendormaster (CompanyID, vendorID, vendorname, currencyid) VALUES (?,?,?,?)",
               {c.id, p.id, QString::fromUtf8(p.name), p.currency ? p.currency : c.currency});
    // Opening balances of the open past year close the year before it.
    for (const AccountDef& a : kChart) {
        // Groups numbered above Capital (sales, income, expenses, control, taxes) get no opening
        // row, so only balance-sheet groups are given one; inactive accounts are skipped too.
        if (a.group > Capital || !a.active)
            continue;
        // A local flag for the opening's sign, separate from the creditSide() function used below.
        // Creditors, liabilities, capital and account 106 open on the credit side and are stored
        // negative.
        const bool creditSide = a.group == Creditors || a.group == Liabilities || a.group == Capital || a.id == 106;
        // Whole units from 50,000 to 5,000,000: between gives 50000..5000000 and the factor 100
        // turns units into cents. There is one draw per account per company, so the chart's order
        // fixes the random sequence later parts see.
        const qint64 cents = b.rng.between(50000, 5000000) * 100;
        // Rows go to the open past year. Credit balances are negative, e.g. 5,000,000 cents on a
        // creditor is written as -50000.0.
        b.exec("INSERT INTO aaccountfinyearopening (financialid, companyid, accountid, amount) VALUES (?,?,?,?)",
               {b.openPast().id, c.id, a.id, double(creditSide ? -cents : cents) / 100.0});
    }
    // Budgets of the current year; travel, stationery and advertising
    // are kept tight so that ordinary lines exceed them.
    const std::pair<int, qint64> budgets[] = {
        {AccSalaries, 2400000000}, {AccRent, 60000000}, {AccTravel, 200000}, {AccStationery, 150000},
        {AccAdvertising, 1000000}, {1205, 12000000}, {1206, 3000000},
    };
    // Budget amounts are in cents, so salaries' 2400000000 becomes 24,000,000.00; fitBudgets later
    // raises the running-expense ones.
    for (const auto& [account, cents] : budgets)
        b.exec("INSERT INTO abudget (companyid, financialid, accountid, amount) VALUES (?,?,?,?)",
               {c.id, b.current().id, account, double(cents) / 100.0});
    // Only active accounts that have a side go into usable, split by side; bank, cash, capital and
    // control accounts get nullopt and are left out.
    SidedAccounts usable;
    for (const AccountDef& a : kChart)
        if (a.active)
            if (const auto credit = creditSide(a.group, a.id))
                (*credit ? usable.credit : usable.debit).push_back(a.id);
    // Replaces any earlier entry for the company; randomLines draws ordinary voucher lines from
    // these lists.
    b.usable[c.id] = usable;
}

void writeUsers(Build& b)
{
    // The three users belong to user groups 1, 2 and 3 in that order.
    b.exec("INSERT INTO ausers (userid, username, UserGroupID) VALUES (1,'accountant',1), (2,'clerk',2), (3,'viewer',3)", {});
    // The same rights are written for companies 1 and 2.
    for (int company : {1, 2}) {
        // Every right of the journal screen, the confirmation ("I") included.
        b.exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,1,?,'NEDUPI')",
               {company, kJournalInterface});
        b.exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,1,?,'NEDUP')",
               {company, kPastYearsInterface});
        // User 2 gets a narrower right string on the journal screen only, and user 3 gets no
        // rights rows at all.
        b.exec("INSERT INTO auserrights (CompanyID, UserID, InterfaceID, FunctionRights) VALUES (?,2,?,'NE')",
               {company, kJournalInterface});
    }
    // Group 1 sees department ids 1 to 4, group 2 ids 1 and 2, and group 3 only id 1. The rows
    // hold no company, so the same ids serve both companies.
    b.exec("INSERT INTO AuserGroupDeptDetails (UserGroupID, deptid) VALUES (1,1), (1,2), (1,3), (1,4), (2,1), (2,2), (3,1)", {});
}

// The budget check counts what the year's vouchers already hold on the
// account, so a budget below that asks about every new line. The running
// expenses keep room for the rest of the year: at least twice what the
// demo's vouchers spent, in whole ten thousands. Travel, stationery and
// advertising stay tight.
void fitBudgets(Build& b)
{
    constexpr qint64 step = 1000000;  // 10,000.00
    for (const CompanyDef& c : kCompanies)
        for (int account : {int(AccSalaries), int(AccRent), 1205, 1206}) {
            // Sums both debit and credit lines of the account over non-cancelled vouchers of the
            // current year. Each amount is rounded to whole cents in SQL before adding, so the
            // total is exact, and COALESCE makes an account without lines give 0.
            const auto used = sql::scalar(b.db, QStringLiteral(
                "SELECT COALESCE(SUM(CAST(ROUND(d.Amount * 100) AS bigint)), 0) "
                "FROM JournalTransDetails d JOIN JournalTransHeader h "
                "ON h.CompanyID = d.CompanyID AND h.JournalTransID = d.JournalTransID "
                "WHERE h.CompanyID = ? AND h.FinancialID = ? AND h.Cancelled = 0 AND d.AccountID = ?"),
                {c.id, b.current().id, account});
            // Twice the use, rounded down to a multiple of step, plus one step. Used 1,234,567
            // cents gives 2,469,134, which is 2 steps, so room is 3,000,000 cents (30,000.00);
            // used 0 gives one step, and an exact 500,000 gives 2,000,000, so room is always above
            // twice the use.
            const qint64 room = ((used ? sql::toInt(*used) : 0) * 2 / step + 1) * step;
            // The amount < room test makes this only raise a budget written by writeCompany, never
            // lower it.
            b.exec("UPDATE abudget SET amount = ? WHERE companyid = ? AND financialid = ? AND accountid = ? "
                   "AND amount < ?",
                   {double(room) / 100.0, c.id, b.current().id, account, double(room) / 100.0});
        }
}

// The register's searchable columns.
void writeCatalogue(Build& b)
{
    // One catalogue table, id 1, for the voucher headers.
    b.exec("INSERT INTO atables (tableid, tablename) VALUES (1, 'JournalTransHeader')", {});
    // Pairs of column header and database column name.
    const char* const columns[][2] = {{"ID", "JournalTransID"}, {"JournalNo", "JournalNo"},
                                      {"Date", "JournalTransDate"}, {"Cancelled", "cancelled"},
                                      {"Posted", "posted"}, {"Confirmed", "Confirmed"}};
    // columnorder counts from 0; the bound 6 matches the number of pairs.
    for (int i = 0; i < 6; ++i)
        b.exec("INSERT INTO atablecolumns (tableid, columnorder, columnheader, columnname) VALUES (1,?,?,?)",
               {i, QString::fromLatin1(columns[i][0]), QString::fromLatin1(columns[i][1])});
}

} // namespace kv7jr208::demo::detail
