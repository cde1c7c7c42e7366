/*
 * Maps a journal type option's control name to the view and columns that list its reference
 * documents, and holds small helpers of the voucher window that work on plain values. These cover
 * amount column captions, the sort kind of a lines-list column, serial renumbering after a row is
 * removed, and a grouped tool tip for amount cells. renumberAfterDelete reads each serial through
 * serialValue, so an unreadable serial counts as 0 and keeps its text.
 */
#include "core/voucher/JournalRules.h"

#include <QRegularExpression>
#include <cmath>

namespace kv7jr208::entry {

std::optional<ReferenceList> referenceListFor(const QString& optionName)
{
    // Each view lists one row per control-account line of a document;
    // maindepid is the department whose control account the line is on.
    struct Row {
        const char* option;
        const char* view;
        const char* id;
        const char* number;
        const char* companyColumn;
    };
    static const Row rows[] = {
        {"optBill", "vwbillswithcontrolaccs", "billsid", "billsno", "companyid"},
        {"optinvoice", "vwinvoiceswithcontrolaccs", "Invoiceid", "Invoiceno", "companyid"},
        {"optPayments", "vwpaymentswithcontrolaccs", "phpaymentid", "phpaymentno", "phcompanyid"},
        {"optReceipts", "vwreceiptswithcontrolaccs", "receiptid", "receiptno", "companyid"},
        {"optJournal", "vwjournalswithcontrolaccs", "journaltransid", "journalno", "CompanyID"},
    };
    for (const Row& r : rows) {
        // Names are compared exactly and case-sensitively, so "optinvoice" matches but
        // "optInvoice" does not.
        if (optionName != QLatin1String(r.option))
            continue;
        const QString number = QString::fromLatin1(r.number);
        // The condition is built from the row, e.g. optPayments gives "phcompanyid = ? AND
        // maindepid = ? ORDER BY phpaymentno".
        return ReferenceList{QString::fromLatin1(r.view), QString::fromLatin1(r.id), number,
                             QString::fromLatin1(r.companyColumn)
                                 + QStringLiteral(" = ? AND maindepid = ? ORDER BY ") + number.toLower()};
    }
    return std::nullopt;
}

QString amountHeader(const QString& caption, const QString& symbol)
{
    return caption + QLatin1Char('(') + symbol + QLatin1Char(')');
}

int sortKindOfColumn(int column1)
{
    return (column1 == 1 || column1 == 4 || column1 == 5) ? 1 : 0;
}

int serialValue(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Infinite or unparsable text yields 0, the same value an emptied serial has.
    if (!ok || !std::isfinite(v))
        return 0;
    // lround rounds halves away from zero, so "3.5" gives 4.
    return int(std::lround(v));
}

QStringList renumberAfterDelete(const QStringList& serials, int removed)
{
    QStringList out;
    out.reserve(serials.size());
    for (const QString& s : serials) {
        const int v = serialValue(s);
        // Only values above the removed one shift: ["1","3","4"] with removed 2 gives
        // ["1","2","3"]; the others keep their original text, blanks included.
        out << (v > removed ? QString::number(v - 1) : s);
    }
    return out;
}

QString amountToolTip(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return t;
    // Eight decimals, then the zeros beyond the second one dropped.
    QString plain = QString::number(std::fabs(v), 'f', 8);
    // Trace "2500.5": 'f' with 8 gives "2500.50000000"; zeros are chopped while more than two
    // digits follow the point, leaving "2500.50".
    while (plain.endsWith(QLatin1Char('0')) && plain.size() - plain.indexOf(QLatin1Char('.')) > 3)
        plain.chop(1);
    const int point = int(plain.indexOf(QLatin1Char('.')));
    QString whole = plain.left(point);
    // Commas go in from the right every three digits, working leftwards so earlier inserts do not
    // shift later positions: "1234567" becomes "1,234,567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    // The minus is kept only if a nonzero digit survives, so -0.000000001 shows as "0.00" without
    // a sign.
    const bool negative = v < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + whole + plain.mid(point);
}

} // namespace kv7jr208::entry
