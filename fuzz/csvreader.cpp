// The import's CSV reader on any bytes: it reads rows or stops with a fault
// naming a line, never crashes, and every row starts on a line of the
// input, in order.
#include "io/CsvReader.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace kv7jr208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader reads files: the input goes to a file in memory.
    static const QString path = QStringLiteral("/dev/shm/fuzz-csvreader-%1.csv").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Line breaks as a reader of text counts them: LF, CR LF, and a CR alone.
    qint64 lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'));

    io::CsvReader reader;
    QString error;
    if (!reader.open(path, error))
        std::abort();
    io::CsvRow row;
    qint64 last = 0;
    while (reader.next(row)) {
        if (row.line < 1 || row.line > lines || row.line < last)
            std::abort();
        last = row.line;
    }
    if (!reader.fault().isEmpty() && (reader.faultLine() < 1 || reader.faultLine() > lines + 1))
        std::abort();
    return 0;
}
