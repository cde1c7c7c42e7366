// Amounts: whatever text is accepted fits the stored column and reads back
// as the same cents from its own two-decimal and grouped forms.
#include "core/Money.h"

#include <cstdint>
#include <cstdlib>

using namespace kv7jr208;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint64> cents = money::parse(text);
    if (!cents)
        return 0;
    if (*cents > money::kMaxCents || *cents < -money::kMaxCents)
        std::abort();
    const QString plain = money::format(*cents);
    if (money::parse(plain) != cents || money::parse(money::formatGrouped(*cents)) != cents)
        std::abort();
    if (money::fromVariant(money::toBind(*cents)) != *cents)
        std::abort();
    return 0;
}
