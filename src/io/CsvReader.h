// Reading a CSV file row by row: RFC 4180 quoting (quotes, commas and line
// breaks inside quoted fields) through libcsv in strict mode, UTF-8 text
// with an optional byte-order mark, each row with the line of the file it
// starts on. The file is read in blocks, so only the rows of one block are
// held at a time, whatever the file's size.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <deque>
#include <memory>

namespace kv7jr208::io {

struct CsvRow {
    qint64 line = 0;      // the file's line the row starts on (1-based)
    QStringList fields;   // as libcsv gives them: unquoted, blanks around unquoted fields trimmed
};

class CsvReader {
public:
    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens the file; false with a message when it cannot be read (missing,
    // a folder, no permission).
    bool open(const QString& path, QString& error);

    // The next row; false at the end of the file, or on a fault that stops
    // the reading (a quote left open or misplaced, text that is not UTF-8,
    // a NUL character, a read error): then fault() says what and
    // faultLine() where.
    bool next(CsvRow& row);

    const QString& fault() const { return m_fault; }
    qint64 faultLine() const { return m_faultLine; }
    // How far the reading is, for progress: bytes read of the file's size.
    qint64 bytesRead() const { return m_bytesRead; }
    qint64 size() const { return m_size; }

private:
    struct Parser;
    bool fill();
    void feed(const char* data, qsizetype len);
    void finish();
    void fail(const QString& message, qint64 line);

    QFile m_file;
    std::unique_ptr<Parser> m_parser;
    std::deque<CsvRow> m_ready;
    QStringList m_fields;       // the row being read
    qint64 m_line = 1;          // the line being fed
    qint64 m_rowStart = 0;      // 0: between rows
    qint64 m_bytesRead = 0, m_size = 0;
    bool m_atStart = true, m_done = false;
    QString m_fault;
    qint64 m_faultLine = 0;

    friend void csvField(void*, size_t, void*);
    friend void csvRowEnd(int, void*);
};

} // namespace kv7jr208::io
