// Vouchers as CSV: UTF-8, comma-separated, a header row, CRLF line ends;
// a field is quoted (libcsv's csv_write, quotes doubled) only when it
// needs to be.
#include "io/Export.h"
#include "io/ExportWriters.h"

#include "core/JournalError.h"

#include <QFile>
#include <csv.h>

namespace kv7jr208::io {

namespace {

bool needsQuotes(const QByteArray& f)
{
    if (f.isEmpty())
        return false;
    if (f.front() == ' ' || f.back() == ' ' || f.front() == '\t' || f.back() == '\t')
        return true;
    for (char c : f)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// Writes every row to out; returns an error text, empty when all went.
QString writeCsv(const QSqlDatabase& db, const ExportFilter& filter, QIODevice& out, ExportResult& counts)
{
    QString failed;
    auto put = [&](const QByteArray& bytes) {
        if (failed.isEmpty() && out.write(bytes) != bytes.size())
            failed = out.errorString();
    };
    put(csvRow(exportColumns()));
    detail::Counter count{counts};
    try {
        readLines(db, filter, [&](const ExportLine& l) {
            count(l);
            put(csvRow(csvFields(l)));
        });
    } catch (const JournalError& e) {
        return e.description;
    }
    if (!failed.isEmpty())
        return QStringLiteral("could not write: %1").arg(failed);
    return QString();
}

} // namespace

QByteArray csvRow(const QStringList& fields)
{
    QByteArray row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += ',';
        const QByteArray f = fields[i].toUtf8();
        if (!needsQuotes(f)) {
            row += f;
            continue;
        }
        // Room for every character doubled and the two quotes.
        QByteArray quoted(f.size() * 2 + 2, Qt::Uninitialized);
        const size_t n = csv_write(quoted.data(), size_t(quoted.size()), f.constData(), size_t(f.size()));
        quoted.truncate(qsizetype(n));
        row += quoted;
    }
    row += "\r\n";
    return row;
}

ExportResult exportCsv(const QSqlDatabase& db, const ExportFilter& filter, QIODevice& out)
{
    ExportResult r;
    r.error = writeCsv(db, filter, out, r);
    return r;
}

namespace detail {

QString writeCsvFile(const QSqlDatabase& db, const ExportFilter& filter, const QString& tempPath,
                     ExportResult& counts)
{
    QFile f(tempPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return f.errorString();
    QString error = writeCsv(db, filter, f, counts);
    if (error.isEmpty() && !f.flush())
        error = f.errorString();
    f.close();
    if (error.isEmpty() && f.error() != QFileDevice::NoError)
        error = f.errorString();
    return error;
}

} // namespace detail

} // namespace kv7jr208::io
