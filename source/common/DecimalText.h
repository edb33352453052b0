#pragma once

#include <juce_core/juce_core.h>

namespace zazuro
{

/** An integer written as text, read the way the settings file and the state block are read:
    leading white space is skipped, an optional minus taken, then decimal digits up to the
    first other character; text without leading digits reads 0. Numbers beyond 32 bits wrap
    as juce::String::getIntValue's do, but without its signed overflow on "-2147483648".
    Any thread. */
int parseDecimal (const juce::String& text) noexcept;

} // namespace zazuro
