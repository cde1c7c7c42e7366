// The demo's payroll links and documents: payments, receipts, invoices and
// bills, each carrying lines on the control accounts of other departments,
// so that every department finds documents to raise vouchers from.
#include "core/demo/DemoShared.h"

namespace kv7jr208::demo::detail {

namespace {

// "base:party:-1:rate:" for a document of a party in `currency`.
QString documentRates(int company, int currency)
{
    // The base currency always comes first at its own base rate. For example, a company-1 payment
    // from the dollar account (currency 3) gives two entries when 3 is not the base. A party
    // already in the base currency gives a single entry, so the base is never listed twice.
    Rates r{{baseCurrency(company), baseRate(company, baseCurrency(company))}};
    // A second entry is added only for a foreign party currency; the rate comes from baseRate for
    // that company.
    if (currency != baseCurrency(company))
        r.push_back({currency, baseRate(company, currency)});
    // rateList turns the pairs into the exchangerates text stored on every document header.
    return rateList(r);
}

} // namespace

// Writes the payroll links first, then payments, receipts, invoices and bills, and returns the
// four document lists. The vouchers code picks documents by position, for example docs.payments[0]
// or docs.invoices[4], so reordering or dropping entries in these lists changes which documents
// get a journal raised from them.
Documents writeDocuments(Build& b)
{
    Documents docs;

    // -- payroll links (payroll amounts in the department's currency)
    struct Payroll { int transId; const char* no; int company; int dept; std::vector<std::pair<int, qint64>> lines; };
    // Every payroll and document number embeds the current year's label. For example, the first
    // payroll becomes "PAY/HO/1/" followed by the label, and docNo("PV", 3) gives "PV/" followed
    // by the label and "/3".
    const QString label = yearLabel(b.current());
    // Each entry holds transId, number stem, company, department and (account, cents) lines. The
    // transId keys the detail rows, so it must stay unique. PAY/HO/2 sums to 20500000 + 2800000 +
    // 2460000 = 25760000 cents, the figure payment 7 carries.
    const std::vector<Payroll> payrolls = {
        {1, "PAY/HO/1", 1, 1, {{AccSalaries, 20000000}, {AccWelfare, 3000000}, {AccPf, 2400000}}},
        {2, "PAY/HO/2", 1, 1, {{AccSalaries, 20500000}, {AccWelfare, 2800000}, {AccPf, 2460000}}},
        {3, "PAY/MUM/1", 1, 2, {{AccSalaries, 7000000}, {AccWelfare, 1000000}}},
        {4, "PAY/DXB/1", 1, 3, {{AccSalaries, 1500000}, {AccWelfare, 200000}}},
        {5, "PAY/GHO/1", 2, 1, {{AccSalaries, 9000000}, {AccWelfare, 600000}}},
    };
    // Each header is written before its detail rows, and every detail row reuses the header's
    // transId.
    for (const Payroll& p : payrolls) {
        b.exec("INSERT INTO papayacclinkheader (TransId, TransNo, departmentid, companyid) VALUES (?,?,?,?)",
               {p.transId, QString::fromLatin1(p.no) + QLatin1Char('/') + label, p.dept, p.company});
        // Amounts are stored as cents and written in currency units, so 2400000 cents is bound as
        // 24000.0.
        for (const auto& [account, cents] : p.lines)
            b.exec("INSERT INTO papayacclinkdetails (TransId, accountid, DepAmount) VALUES (?,?,?)",
                   {p.transId, account, double(cents) / 100.0});
    }

    // -- documents: payments (debit lines), receipts, invoices (credit
    //    lines), bills (debit lines); each may be picked by a journal of
    //    the department whose control account it carries.
    const auto docNo = [&](const char* kind, int id) {
        // The number is built as kind, label and id joined by slashes, so two kinds can share an
        // id without clashing.
        return QString::fromLatin1(kind) + QLatin1Char('/') + label + QLatin1Char('/') + QString::number(id);
    };
    // Binds company, document id, account and amount in that order. Each detail INSERT passed in
    // must therefore list its four columns in exactly that order.
    const auto writeDocLines = [&](const char* sqlText, const Doc& d) {
        for (const DocLine& l : d.lines)
            b.exec(sqlText, {d.company, d.id, l.account, double(l.cents) / 100.0});
    };
    // Each Doc is id, company, date, remarks, bank or cash account, that account's currency, and
    // lines. Dates are offsets from b.today, so the documents stay recent whenever the demo is
    // built. A voucher raised from a document takes over only control-account lines, so lines such
    // as 1212 or AccRent are written here but skipped there.
    docs.payments = {
        {1, 1, b.today.addDays(-25), "Salaries paid for Mumbai branch staff", AccMainBank, 1,
         {{b.controlAccount(1, 1, 2), 12000000}}},
        {2, 1, b.today.addDays(-18), "Office rent paid from the dollar account", AccUsdBank, 3,
         {{b.controlAccount(1, 1, 3), 500000}, {AccRent, 120000}}},
        {3, 1, b.today.addDays(-50), "Head office paid Mumbai salaries", AccMainBank, 1,
         {{b.controlAccount(1, 2, 1), 8000000}}},
        {4, 1, b.today.addDays(-9), "Dubai staff salaries remitted", AccMainBank, 1,
         {{b.controlAccount(1, 3, 1), 20350000}}},
        {5, 1, b.today.addDays(-6), "Advance for New York office fit-out", AccMainBank, 1,
         {{b.controlAccount(1, 1, 4), 4500000}, {1212, 35000}}},
        {6, 2, b.today.addDays(-15), "Visa costs paid for head office", 305, 2,
         {{b.controlAccount(2, 1, 2), 1250000}}},
        // Left free: the whole of payroll link PAY/HO/2 (salaries 205,000,
        // welfare 28,000, PF 24,600), so that a voucher raised from it
        // with "All" on that link balances.
        {7, 1, b.today.addDays(-2), "Head office salaries for the month paid", AccMainBank, 1,
         {{b.controlAccount(1, 1, 2), 25760000}}},
        // Free documents for the other departments, in their own
        // currency and in others, so that every department's lists
        // offer something to take over.
        {8, 1, b.today.addDays(-19), "Mumbai staff training abroad paid in dollars", AccUsdBank, 3,
         {{b.controlAccount(1, 2, 1), 120000}}},
        {9, 1, b.today.addDays(-17), "Dubai office rent paid from the dirham account", 305, 2,
         {{b.controlAccount(1, 3, 1), 4500000}, {1212, 5000}}},
        {10, 1, b.today.addDays(-5), "Dubai trade licence fees paid in dollars", AccUsdBank, 3,
         {{b.controlAccount(1, 3, 1), 250000}}},
        {11, 1, b.today.addDays(-24), "New York staff salaries paid", AccUsdBank, 3,
         {{b.controlAccount(1, 4, 1), 1800000}}},
        {12, 1, b.today.addDays(-10), "Software licences paid for New York", AccMainBank, 1,
         {{b.controlAccount(1, 4, 1), 1490000}, {1212, 25000}}},
        {13, 2, b.today.addDays(-12), "Frankfurt office rent paid from the euro account", 304, 4,
         {{b.controlAccount(2, 3, 1), 450000}}},
        {14, 2, b.today.addDays(-8), "Abu Dhabi utilities paid by head office", 305, 2,
         {{b.controlAccount(2, 2, 1), 380000}}},
    };
    // Each payment header gets rates for its company's base currency plus its party currency; the
    // debit lines follow under the same company and id.
    for (const Doc& d : docs.payments) {
        b.exec("INSERT INTO aHQPaymentVoucherHeader (phCompanyID, phPaymentID, phpaymentno, phpaymentDate, phRemarks, "
               "phbankcashid, phexchangerates) VALUES (?,?,?,?,?,?,?)",
               {d.company, d.id, docNo("PV", d.id), d.date, QString::fromUtf8(d.remarks), d.party,
                documentRates(d.company, d.partyCurrency)});
        // Payment lines go to the debit details table; raising a voucher mirrors them onto the
        // credit side.
        writeDocLines("INSERT INTO ahqPaymentvoucherDebitdetails (pddCompanyId, pddpaymentid, pddaccountid, pddamount) "
                      "VALUES (?,?,?,?)", d);
    }
    // Receipt ids need not follow list order: id 12 sits before 10. The vouchers code refers to
    // receipts by position, not by id, and each (company, id) pair is what the later refjournalid
    // update matches.
    docs.receipts = {
        {1, 1, b.today.addDays(-22), "Collection received for head office", AccMainBank, 1,
         {{b.controlAccount(1, 1, 2), 6000000}}},
        {2, 1, b.today.addDays(-16), "Dubai branch collection", AccMainBank, 1,
         {{b.controlAccount(1, 1, 3), 2500000}}},
        {3, 1, b.today.addDays(-4), "Customer deposit received in Mumbai", AccMainBank, 1,
         {{b.controlAccount(1, 1, 2), 1550000}}},
        {4, 1, b.today.addDays(-11), "Refund received for Mumbai", AccMainBank, 1,
         {{b.controlAccount(1, 2, 1), 900000}}},
        {5, 1, b.today.addDays(-15), "Euro collection for a Mumbai export order", 304, 4,
         {{b.controlAccount(1, 2, 1), 250000}}},
        {6, 1, b.today.addDays(-13), "Dubai customer collection", 305, 2,
         {{b.controlAccount(1, 3, 1), 3200000}}},
        {7, 1, b.today.addDays(-6), "Dollar receipt for Dubai branch", AccUsdBank, 3,
         {{b.controlAccount(1, 3, 1), 400000}}},
        {8, 1, b.today.addDays(-20), "New York client payment received", AccUsdBank, 3,
         {{b.controlAccount(1, 4, 1), 1250000}}},
        {9, 1, b.today.addDays(-3), "Euro receipt for New York", 304, 4,
         {{b.controlAccount(1, 4, 1), 300000}}},
        {12, 1, b.today.addDays(-8), "Dollar collection received for New York", AccUsdBank, 3,
         {{b.controlAccount(1, 1, 4), 150000}}},
        {10, 2, b.today.addDays(-9), "Abu Dhabi collection received", 305, 2,
         {{b.controlAccount(2, 2, 1), 1500000}}},
        {11, 2, b.today.addDays(-4), "Frankfurt customer collection", 304, 4,
         {{b.controlAccount(2, 3, 1), 220000}}},
    };
    // Receipts use the same header shape as payments, with the bank or cash account in the party
    // slot.
    for (const Doc& d : docs.receipts) {
        b.exec("INSERT INTO ReceiptVoucherHeader (companyid, ReceiptID, receiptno, receiptDate, Remarks, "
               "BankCashAccountID, exchangerates) VALUES (?,?,?,?,?,?,?)",
               {d.company, d.id, docNo("RV", d.id), d.date, QString::fromUtf8(d.remarks), d.party,
                documentRates(d.company, d.partyCurrency)});
        // Receipt lines are credits, so a voucher raised from one debits the control account.
        writeDocLines("INSERT INTO ReceiptvoucherCreditDetails (CompanyID, Receiptid, accountid, amount) VALUES (?,?,?,?)", d);
    }
    // For invoices the party slot holds a customer id rather than an account. The sixth field is
    // still the currency whose rate goes into the header, as in invoice 1 with customer 2 in
    // currency 3.
    docs.invoices = {
        {1, 1, b.today.addDays(-27), "Consulting services billed for New York", 2, 3,
         {{b.controlAccount(1, 1, 4), 240000}, {1402, 43200}}},
        {2, 1, b.today.addDays(-14), "Maintenance services for Mumbai client", 1, 1,
         {{b.controlAccount(1, 1, 2), 3200000}}},
        {3, 1, b.today.addDays(-3), "Training services, Dubai", 3, 4,
         {{b.controlAccount(1, 1, 3), 120000}}},
        {4, 1, b.today.addDays(-8), "Services billed on behalf of Mumbai", 1, 1,
         {{b.controlAccount(1, 2, 1), 1800000}}},
        {5, 2, b.today.addDays(-10), "Services billed for Abu Dhabi", 4, 2,
         {{b.controlAccount(2, 2, 1), 2600000}}},
        {6, 1, b.today.addDays(-12), "Services billed for Mumbai to Atlantic Imports", 2, 3,
         {{b.controlAccount(1, 2, 1), 600000}}},
        {7, 1, b.today.addDays(-18), "Services billed for Dubai to Gulf Star", 4, 2,
         {{b.controlAccount(1, 3, 1), 1800000}}},
        {8, 1, b.today.addDays(-4), "Consulting for a London client of Dubai", 5, 5,
         {{b.controlAccount(1, 3, 1), 350000}}},
        {9, 1, b.today.addDays(-16), "Services billed for New York to Atlantic Imports", 2, 3,
         {{b.controlAccount(1, 4, 1), 950000}}},
        {10, 1, b.today.addDays(-7), "Services billed for New York to Rhein Handels", 3, 4,
         {{b.controlAccount(1, 4, 1), 420000}}},
        {11, 2, b.today.addDays(-6), "Services billed for Frankfurt", 3, 4,
         {{b.controlAccount(2, 3, 1), 510000}}},
    };
    // Invoice headers bind customerid before Remarks, unlike the payment and receipt headers, so
    // the bind list follows that column order.
    for (const Doc& d : docs.invoices) {
        b.exec("INSERT INTO AccountsInvoiceHeader (companyid, invoiceID, invoiceno, InvoiceDate, customerid, Remarks, "
               "exchangerates) VALUES (?,?,?,?,?,?,?)",
               {d.company, d.id, docNo("SI", d.id), d.date, d.party, QString::fromUtf8(d.remarks),
                documentRates(d.company, d.partyCurrency)});
        // Invoice lines are credits, like receipt lines; a raised voucher debits their control
        // accounts.
        writeDocLines("INSERT INTO ServiceInvoiceDetails (CompanyID, Invoiceid, accountid, amount) VALUES (?,?,?,?)", d);
    }
    // For bills the party slot is a vendor id. Each bill carries a single control line, so a
    // raised voucher needs only one balancing line, which takes the whole converted total.
    docs.bills = {
        {1, 1, b.today.addDays(-21), "Stationery bill for Mumbai", 1, 1, {{b.controlAccount(1, 1, 2), 1875000}}},
        {2, 1, b.today.addDays(-13), "Components imported for Dubai", 2, 3, {{b.controlAccount(1, 1, 3), 80000}}},
        {3, 1, b.today.addDays(-2), "Logistics bill, New York shipment", 3, 2, {{b.controlAccount(1, 1, 4), 150000}}},
        {4, 1, b.today.addDays(-7), "Power bill, Dubai branch", 5, 1, {{b.controlAccount(1, 3, 1), 420000}}},
        {5, 1, b.today.addDays(-23), "Stationery bill, Mumbai branch", 1, 1, {{b.controlAccount(1, 2, 1), 640000}}},
        {6, 1, b.today.addDays(-9), "Freight for a Mumbai shipment", 3, 2, {{b.controlAccount(1, 2, 1), 150000}}},
        {7, 1, b.today.addDays(-14), "Logistics bill, Dubai warehouse", 3, 2, {{b.controlAccount(1, 3, 1), 960000}}},
        {8, 1, b.today.addDays(-11), "Components for the New York office", 2, 3, {{b.controlAccount(1, 4, 1), 640000}}},
        {9, 1, b.today.addDays(-5), "Machine service, New York", 4, 4, {{b.controlAccount(1, 4, 1), 275000}}},
        {10, 2, b.today.addDays(-13), "Logistics bill, Abu Dhabi", 3, 2, {{b.controlAccount(2, 2, 1), 870000}}},
        {11, 2, b.today.addDays(-3), "Machine service, Frankfurt", 4, 4, {{b.controlAccount(2, 3, 1), 190000}}},
    };
    // Bills are written last; document ids only need to be unique within each kind and company,
    // since the vouchers code matches on those columns.
    for (const Doc& d : docs.bills) {
        b.exec("INSERT INTO bills (companyid, billsID, billsno, billDate, vendorid, Remarks, exchangerates) "
               "VALUES (?,?,?,?,?,?,?)",
               {d.company, d.id, docNo("BL", d.id), d.date, d.party, QString::fromUtf8(d.remarks),
                documentRates(d.company, d.partyCurrency)});
        // Bill lines are debits, so a voucher raised from one credits the control account, as with
        // payments.
        writeDocLines("INSERT INTO BillsDebitDetails (CompanyID, billsid, accountid, amount) VALUES (?,?,?,?)", d);
    }
    // The lists go back to the caller so the vouchers code can read each document's company, date,
    // currency and lines without querying the rows just written.
    return docs;
}

} // namespace kv7jr208::demo::detail
