// The exchange-rate list: any text either is refused with the module's
// error or reads as a list whose text, read again, gives the same list.
#include "core/Currency.h"
#include "core/JournalError.h"

#include <cstdint>
#include <cstdlib>

using namespace kv7jr208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    RateList list;
    try {
        list = parseRateList(text);
    } catch (const JournalError&) {
        return 0;
    }
    if (list.ids.size() != list.rates.size())
        std::abort();
    const QString built = buildRateList(list);
    RateList again;
    try {
        again = parseRateList(built);
    } catch (const JournalError&) {
        std::abort();  // a list we wrote that we cannot read
    }
    if (!(again == list) || buildRateList(again) != built)
        std::abort();
    // Every currency of the list has its rate.
    for (const QString& id : list.ids)
        if (listedRate(list, id.toInt()).isEmpty())
            std::abort();
    return 0;
}
