// The two file writers behind exportToFile (not for other callers). Each
// writes the selection to the file at tempPath (already created, empty) and
// returns an error text, empty when the file is complete.
#pragma once

#include "io/Export.h"

namespace kv7jr208::io::detail {

QString writeCsvFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& tempPath,
                     ExportResult& counts);
QString writeXlsxFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& tempPath,
                      ExportResult& counts);

// Counts the vouchers and lines of a result as they pass.
struct Counter {
    ExportResult& r;
    qint64 last = -1;
    void operator()(const ExportLine& l)
    {
        ++r.lines;
        if (l.voucherId != last) {
            ++r.vouchers;
            last = l.voucherId;
        }
    }
};

} // namespace kv7jr208::io::detail
