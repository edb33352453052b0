#include "common/DecimalText.h"

namespace zazuro
{

int parseDecimal (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    // Unsigned arithmetic wraps where a signed one would overflow.
    juce::uint32 value = 0;

    for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
        value = value * 10 + (juce::uint32) (c - '0');

    return (int) (negative ? 0u - value : value);
}

} // namespace zazuro
