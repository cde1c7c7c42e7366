// Report files: any bytes are either refused with the module's error or read
// as a report whose template fills from a small set of rows without a
// database.
#include "core/JournalError.h"
#include "report/ReportFile.h"

#include <QDate>
#include <cstdint>
#include <cstdlib>

using namespace kv7jr208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    report::ReportFile r;
    try {
        r = report::ReportFile::parse(bytes, QStringLiteral("fuzz.rpt"));
    } catch (const JournalError&) {
        return 0;
    }
    // Every query gets the same two rows; every parameter a value.
    QHash<QString, report::QueryRows> rows;
    QHash<QString, QHash<QString, QString>> formats;
    for (const report::ReportQuery& q : r.queries) {
        report::QueryRows qr;
        qr.columns = {QStringLiteral("journalno"), QStringLiteral("debit"), QStringLiteral("journaldate")};
        qr.rows = {{QStringLiteral("JV/1"), QStringLiteral("12.50"), QDate(2026, 6, 15)},
                   {QStringLiteral("<b>&"), QVariant(), QVariant()}};
        rows.insert(q.name, qr);
        formats.insert(q.name, q.formats);
    }
    QHash<QString, QVariant> params;
    for (const report::ReportParameter& p : r.parameters)
        params.insert(p.name, 1);
    try {
        report::fillTemplate(r.templ, rows, formats, params, QStringLiteral("fuzz.rpt"));
    } catch (const JournalError&) {
    }
    return 0;
}
