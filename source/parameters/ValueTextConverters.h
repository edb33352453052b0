#pragma once

#include <juce_core/juce_core.h>

namespace zazuro
{

/** The five text conversions that the parameters use for host displays, text entry and
    slider text boxes. Pure functions, safe on any thread. */

/** The value as JUCE's float text (six significant digits, trailing zeros dropped). */
juce::String floatValueToText (float value);

/** The number at the start of the text, or 0 when there is none. Text that reads as
    not-a-number gives 0 too, so a host can never put NaN into a parameter this way. */
float floatTextToValue (const juce::String& text);

/** The value truncated toward zero, in decimal. Non-finite values give "0". */
juce::String intValueToText (float value);

/** "on" for values of at least 0.5, else "off". */
juce::String switchValueToText (float value);

/** 1 for exactly "on", else 0. */
float switchTextToValue (const juce::String& text);

/** Truncation toward zero that is defined for every float: non-finite values give 0 and
    values beyond the int range are clamped first. */
int truncateToInt (float value) noexcept;

} // namespace zazuro
