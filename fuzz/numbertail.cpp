// The numeric tail of a journal number after its prefix (input: prefix,
// a line break, the number): a value only for an all-digit tail that fits
// 64 bits, and then exactly that tail's value.
#include "core/voucher/Numbering.h"

#include <cstdint>
#include <cstdlib>

using namespace kv7jr208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(QLatin1Char('\n'));
    const QString prefix = cut < 0 ? QString() : input.left(cut);
    const QString number = cut < 0 ? input : input.mid(cut + 1);
    const std::optional<qint64> tail = numbering::numericTail(number, prefix);

    const bool shaped = number.size() > prefix.size() && number.startsWith(prefix);
    const QString digits = shaped ? number.mid(prefix.size()) : QString();
    bool allDigits = shaped;
    for (QChar c : digits)
        allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool fits = false;
    const qint64 value = allDigits ? digits.toLongLong(&fits) : 0;
    if (tail.has_value() != (allDigits && fits))
        std::abort();
    if (tail && (*tail != value || *tail < 0))
        std::abort();
    return 0;
}
