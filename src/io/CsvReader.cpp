#include "io/CsvReader.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>
#include <csv.h>

namespace kv7jr208::io {

namespace {
constexpr qint64 kBlock = 64 * 1024;

bool blank(const char* data, qsizetype len)
{
    for (qsizetype i = 0; i < len; ++i) {
        const char c = data[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}
} // namespace

struct CsvReader::Parser {
    csv_parser p;
};

// libcsv's field callback: one field of the row being read, checked as
// UTF-8 text here so that a wrong encoding is named at its line.
void csvField(void* s, size_t len, void* data)
{
    auto* r = static_cast<CsvReader*>(data);
    if (!r->m_fault.isEmpty())
        return;
    // A carriage return alone ends a row inside a physical line: the row
    // after it starts on that line.
    if (r->m_rowStart == 0)
        r->m_rowStart = r->m_line;
    const QByteArrayView bytes(static_cast<const char*>(s), qsizetype(s ? len : 0));
    // One pass for the NUL character and for bytes beyond ASCII: a field of
    // ASCII only (most are) is valid UTF-8 as it stands.
    bool ascii = true;
    for (const char c : bytes) {
        if (c == '\0') {
            r->fail(QStringLiteral("a field holds the NUL character; this is no text file"), r->m_rowStart);
            return;
        }
        ascii = ascii && uchar(c) < 0x80;
    }
    if (ascii) {
        r->m_fields << QString::fromLatin1(bytes);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        r->fail(QStringLiteral("the file is not UTF-8 text (save it as CSV UTF-8)"), r->m_rowStart);
        return;
    }
    r->m_fields << text;
}

// libcsv's end-of-row callback: the row is complete.
void csvRowEnd(int, void* data)
{
    auto* r = static_cast<CsvReader*>(data);
    if (r->m_fault.isEmpty())
        r->m_ready.push_back(CsvRow{r->m_rowStart, r->m_fields});
    r->m_fields.clear();
    r->m_rowStart = 0;
}

CsvReader::CsvReader() : m_parser(std::make_unique<Parser>())
{
    csv_init(&m_parser->p, CSV_STRICT | CSV_STRICT_FINI);
}

CsvReader::~CsvReader() { csv_free(&m_parser->p); }

bool CsvReader::open(const QString& path, QString& error)
{
    m_file.setFileName(path);
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("is a folder, not a file");
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot be read: %1").arg(m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    return true;
}

void CsvReader::fail(const QString& message, qint64 line)
{
    if (!m_fault.isEmpty())
        return;
    m_fault = message;
    m_faultLine = line > 0 ? line : m_line;
    m_done = true;
}

// Feeds libcsv one physical line at a time (or the part of it in this
// block), so that the line a row starts on is known: a row starts on the
// first line holding more than blanks after the previous row ended.
void CsvReader::feed(const char* data, qsizetype len)
{
    qsizetype at = 0;
    while (at < len && m_fault.isEmpty()) {
        const char* nl = static_cast<const char*>(memchr(data + at, '\n', size_t(len - at)));
        const qsizetype end = nl ? (nl - data) + 1 : len;
        if (m_rowStart == 0 && !blank(data + at, end - at))
            m_rowStart = m_line;
        const size_t n = size_t(end - at);
        if (csv_parse(&m_parser->p, data + at, n, csvField, csvRowEnd, this) != n) {
            fail(QStringLiteral("a quote in the wrong place (a quoted field must be quoted whole, "
                                "and a quote inside it doubled)"),
                 m_rowStart);
            return;
        }
        if (nl)
            ++m_line;
        at = end;
    }
}

void CsvReader::finish()
{
    if (!m_fault.isEmpty())
        return;
    if (csv_fini(&m_parser->p, csvField, csvRowEnd, this) != 0)
        fail(QStringLiteral("a quote is left open; the quoted field runs to the end of the file"), m_rowStart);
    m_done = true;
}

bool CsvReader::fill()
{
    QByteArray block(kBlock, Qt::Uninitialized);
    while (m_ready.empty() && !m_done) {
        const qint64 got = m_file.read(block.data(), kBlock);
        if (got < 0) {
            fail(QStringLiteral("read error: %1").arg(m_file.errorString()), m_line);
            break;
        }
        if (got == 0) {
            finish();
            break;
        }
        m_bytesRead += got;
        const char* data = block.constData();
        qsizetype len = qsizetype(got);
        if (m_atStart) {
            m_atStart = false;
            // A byte-order mark is no part of the first column's name.
            if (len >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF) {
                data += 3;
                len -= 3;
            }
        }
        feed(data, len);
    }
    return !m_ready.empty();
}

bool CsvReader::next(CsvRow& row)
{
    if (m_ready.empty() && !fill())
        return false;
    row = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

} // namespace kv7jr208::io
