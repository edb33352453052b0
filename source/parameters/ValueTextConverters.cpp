/*
 * Converts parameter values to and from the text shown in host displays, text entry and slider
 * text boxes. Floats use juce::String's own formatting, integer text truncates through
 * truncateToInt, and switch values map to the words on and off. Each function keeps no state.
 */
#include "parameters/ValueTextConverters.h"

#include <cmath>
#include <limits>

namespace zazuro
{

juce::String floatValueToText (float value)
{
    return juce::String (value);
}

float floatTextToValue (const juce::String& text)
{
    const auto value = text.getFloatValue();
    return std::isnan (value) ? 0.0f : value;
}

int truncateToInt (float value) noexcept
{
    // NaN and infinities give 0, since casting them to int is undefined behaviour.
    if (! std::isfinite (value))
        return 0;

    // The float nearest INT_MAX is 2^31, one beyond the range: clamp in double.
    const auto clamped = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                       (double) std::numeric_limits<int>::max(),
                                       (double) value);
    return static_cast<int> (clamped);
}

juce::String intValueToText (float value)
{
    return juce::String (truncateToInt (value));
}

juce::String switchValueToText (float value)
{
    // 0.5 itself reads as on.
    return value >= 0.5f ? "on" : "off";
}

float switchTextToValue (const juce::String& text)
{
    return text == "on" ? 1.0f : 0.0f;
}

} // namespace zazuro
