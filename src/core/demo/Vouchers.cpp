// The demo's vouchers: plain ones of every year and department in every
// state, journals carrying other departments' control accounts and those
// raised from them, vouchers raised from the documents (some with payroll
// lines), and open head-office journals for the other departments to take
// over. Ids, numbers and rates are given in date order before the rows are
// written.
#include "core/demo/DemoShared.h"

#include "core/JournalError.h"

#include <algorithm>

namespace kv7jr208::demo::detail {

namespace {

class DemoVouchers {
public:
    explicit DemoVouchers(Build& b)
        : m_build(b), m_today(b.today), m_rng(b.rng), m_years(b.years), m_narrations(narrations()),
          m_lineNarrations(lineNarrations()), m_cancelReasons(cancelReasons())
    {
    }

    // The vouchers, some raised from `docs`, written; then the documents
    // and parent journals pointed at the vouchers raised from them.
    void write(const Documents& docs)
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
        raised(Payment, docs.payments[0], 1, 1,
               {line(AccSalaries, false, 10000000, "Salaries for the month", 1),
                line(AccWelfare, false, 1500000, "Staff welfare", 1), line(AccPf, false, 500000, "PF contribution", 1)});
        raised(Payment, docs.payments[1], 1, 2, {line(AccRent, false, 0, "Office rent")});
        raised(Payment, docs.payments[2], 2, 1,
               {line(AccSalaries, false, 7000000, "Salaries for the month", 3),
                line(AccWelfare, false, 1000000, "Staff welfare", 3)});
        raised(Payment, docs.payments[3], 3, 2,
               {line(AccSalaries, false, 900000, "Salaries for the month", 4),
                line(AccWelfare, false, 100000, "Staff welfare", 4)});
        raised(Receipt, docs.receipts[0], 1, 1, {line(AccReceivables, false, 0, "Customer settlement")});
        const int cancelledRaised = raised(Receipt, docs.receipts[1], 1, 2, {line(AccReceivables, false, 0, "Customer settlement")});
        m_vouchers[size_t(cancelledRaised)].cancelled = true;
        m_vouchers[size_t(cancelledRaised)].confirmed = false;
        m_vouchers[size_t(cancelledRaised)].cancelledRemarks = m_cancelReasons[2];
        raised(Invoice, docs.invoices[0], 1, 1, {line(AccServiceIncome, false, 0, "Consulting income")});
        raised(Invoice, docs.invoices[1], 1, 3, {line(AccServiceIncome, false, 0, "Maintenance income")});
        raised(Invoice, docs.invoices[4], 2, 2, {line(AccServiceIncome, false, 0, "Service income")});
        raised(Bill, docs.bills[0], 1, 1, {line(AccStationery, false, 0, "Stationery")});
        raised(Bill, docs.bills[1], 1, 2, {line(AccPurchases, false, 0, "Imported components")});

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

private:
    void exec(const char* sql, const QVariantList& binds) { m_build.exec(sql, binds); }
    const Year& current() const { return m_build.current(); }
    const Year& openPast() const { return m_build.openPast(); }
    const Year& closed() const { return m_build.closed(); }
    int controlAccount(int company, int mainDep, int otherDep) const
    {
        return m_build.controlAccount(company, mainDep, otherDep);
    }
    qint64 inDepartmentCurrency(int company, int dept, int from, qint64 cents) const
    {
        return m_build.inDepartmentCurrency(company, dept, from, cents);
    }

    const Year& yearOf(const QDate& d) const
    {
        for (const Year& y : m_years)
            if (d >= y.start && d <= y.end)
                return y;
        throw JournalError(err::BadInput, kSource, QStringLiteral("No financial year holds %1.").arg(d.toString(Qt::ISODate)));
    }

    // The rates in force at a date: foreign currencies drift a quarter of a
    // percent per month back from today.
    Rates ratesAt(int company, const QDate& d) const
    {
        const int months = std::max(0, (m_today.year() - d.year()) * 12 + m_today.month() - d.month());
        Rates out;
        for (const CurrencyDef& c : currencies()) {
            const qint64 r = baseRate(company, c.id);
            if (r == 0)
                continue;
            out.push_back({c.id, c.id == baseCurrency(company) ? r : (r * (10000 - 25 * months) + 5000) / 10000});
        }
        return out;
    }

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
    const SidedAccounts& usable(int company) const { return m_build.usable.at(company); }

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

    // Ids in date order per company, numbers per prefix series in the same
    // order, rates of the day; then the rows.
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
        VoucherWriter w(m_build.db);
        for (int i : order) {
            const Voucher& v = m_vouchers[size_t(i)];
            w.add(v, v.parent >= 0 ? m_vouchers[size_t(v.parent)].id : 0);
        }
        w.flush();
    }

    Build& m_build;
    const QDate m_today;
    Rng& m_rng;
    const std::vector<Year>& m_years;
    const std::vector<QString> m_narrations, m_lineNarrations, m_cancelReasons;
    std::vector<Voucher> m_vouchers;
};

} // namespace

void writeVouchers(Build& b, const Documents& docs)
{
    DemoVouchers(b).write(docs);
}

} // namespace kv7jr208::demo::detail
