/*
 * Turns the entry window's flag and draft into store values. openedAs maps the flag, and
 * storeRecord builds the store's record, refusing a draft without a department before it builds
 * anything.
 */
#include "core/voucher/Voucher.h"

#include "core/JournalError.h"

namespace kv7jr208::voucher {

Opened openedAs(const QString& newEditFlag)
{
    // The comparison is exact and case-sensitive: "n", "e" or an empty flag all give Other.
    if (newEditFlag == QLatin1String("N"))
        return Opened::New;
    if (newEditFlag == QLatin1String("E"))
        return Opened::Edited;
    return Opened::Other;
}

store::Voucher storeRecord(const Voucher& v)
{
    if (!v.departmentId)
        throw JournalError(err::InvalidUse, QStringLiteral("kv7jr208"), QStringLiteral("No department is chosen."));
    store::Voucher s;
    s.companyId = v.companyId;
    // Only an edited voucher carries its id; New and Other both give 0.
    s.existingId = v.opened == Opened::Edited ? v.id : 0;
    s.financialId = v.financialId;
    s.departmentId = *v.departmentId;
    s.date = v.date;
    s.remarks = v.remarks;
    s.reference = v.reference;
    // The document is dropped for a voucher without a reference kind, even if the draft holds one.
    if (v.reference != Reference::None && v.referenceId)
        s.referenceId = *v.referenceId;
    s.exchangeRate = v.exchangeRate;
    s.exchangeRates = v.exchangeRates;
    s.depExRates = v.depExRates;
    s.confirmed = v.confirmed;
    s.lines.reserve(v.lines.size());
    for (const Line& l : v.lines) {
        store::VoucherLine out;
        out.accountId = l.accountId;
        // The side follows debitCents alone. Debit 0 with credit 250 gives a credit line of 250. A
        // line holding both amounts keeps only its debit.
        out.credit = l.debitCents == 0;
        out.amountCents = l.debitCents != 0 ? l.debitCents : l.creditCents;
        out.remarks = l.description;
        out.payrollLinkId = l.payrollLinkId;
        s.lines.push_back(out);
    }
    return s;
}

} // namespace kv7jr208::voucher
