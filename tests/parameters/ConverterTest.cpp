// The five value-text conversions, alone and as a host reaches them through a parameter.
#include "parameters/ValueTextConverters.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <limits>

using namespace zazuro;

// Each case pairs one of the three value-to-text converters with an input and the exact text
// expected. floatValueToText drops trailing zeros, rounds 1234.5678 to "1234.57" and writes
// 0.00005 in exponent form. intValueToText truncates toward zero, so -0.5 gives "0" and not "-0".
// NaN and infinity give "0", while finite values past the int range give the int limits.
// switchValueToText turns on at 0.5 inclusive, and NaN reads as off.
TEST (Converters, ValueToTextTable)
{
    // convert holds any function of type ValueToText, so all three converters share one table.
    struct Case { ValueToText convert; float value; const char* expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const Case cases[] {
        { floatValueToText, 0.0f, "0" },       { floatValueToText, 1.5f, "1.5" },
        { floatValueToText, 0.75f, "0.75" },   { floatValueToText, 22000.0f, "22000" },
        { floatValueToText, 0.05f, "0.05" },   { floatValueToText, 0.3f, "0.3" },
        { floatValueToText, 0.15f, "0.15" },   { floatValueToText, 0.35f, "0.35" },
        { floatValueToText, 0.57f, "0.57" },   { floatValueToText, 0.99f, "0.99" },
        { floatValueToText, 1234.5678f, "1234.57" }, { floatValueToText, 0.00005f, "5e-05" },
        { intValueToText, 2.7f, "2" },         { intValueToText, -2.7f, "-2" },
        { intValueToText, -0.5f, "0" },        { intValueToText, 6.0f, "6" },
        { intValueToText, -6.0f, "-6" },       { intValueToText, nan, "0" },
        { intValueToText, inf, "0" },          { intValueToText, 1.0e20f, "2147483647" },
        { intValueToText, -1.0e20f, "-2147483648" },
        { switchValueToText, 0.0f, "off" },    { switchValueToText, 0.49f, "off" },
        { switchValueToText, 0.5f, "on" },     { switchValueToText, 1.0f, "on" },
        { switchValueToText, nan, "off" },
    };

    // The input value is streamed into the failure message, so a failing row can be told apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ (c.convert (c.value), juce::String (c.expected)) << "value " << c.value;
}

TEST (Converters, TextToValueTable)
{
    // Each case pairs a text-to-value converter with a text and the exact float expected.
    struct Case { TextToValue convert; const char* text; float expected; };

    // floatTextToValue skips leading spaces and ignores anything after the number, so "1,5" stops
    // at the comma and gives 1. Text that does not start with a number gives 0. switchTextToValue
    // gives 1 only for exactly "on"; any other casing, padding, "1" or empty text gives 0.
    const Case cases[] {
        { floatTextToValue, "0.5", 0.5f },     { floatTextToValue, "   0.5", 0.5f },
        { floatTextToValue, "0.5 Hz", 0.5f },  { floatTextToValue, "+3", 3.0f },
        { floatTextToValue, "-6", -6.0f },     { floatTextToValue, ".5", 0.5f },
        { floatTextToValue, "1e3", 1000.0f },  { floatTextToValue, "1,5", 1.0f },
        { floatTextToValue, "", 0.0f },        { floatTextToValue, "abc", 0.0f },
        { floatTextToValue, "x12", 0.0f },
        // Not-a-number text would otherwise pass the framework's clamping unchanged.
        { floatTextToValue, "nan", 0.0f },     { floatTextToValue, "-NaN", 0.0f },
        { switchTextToValue, "on", 1.0f },     { switchTextToValue, "off", 0.0f },
        { switchTextToValue, "ON", 0.0f },     { switchTextToValue, "On", 0.0f },
        { switchTextToValue, " on", 0.0f },    { switchTextToValue, "on ", 0.0f },
        { switchTextToValue, "1", 0.0f },      { switchTextToValue, "", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.convert (c.text), c.expected) << "text \"" << c.text << "\"";

    // Infinity text, unlike NaN text, comes through as infinity, so bringing it into range is left
    // to the parameter; the level entry below shows it reaching 1.0.
    EXPECT_EQ (floatTextToValue ("inf"), std::numeric_limits<float>::infinity());
}

TEST (Converters, HostTextEntryAndDisplayGoThroughSnappingAndClamping)
{
    MultiOutSynth processor;
    auto& pitch = *processor.valueTreeState.getParameter ("pitch1");
    auto& pan = *processor.valueTreeState.getParameter ("pan1");
    auto& level = *processor.valueTreeState.getParameter ("level");
    auto& fx = *processor.valueTreeState.getParameter ("ef1");

    struct Case { juce::RangedAudioParameter& parameter; const char* text; float normalised; };
    // For pitch (-6 to 6, step 1), "2.6" snaps to 3, which gives (3+6)/12 = 0.75. "2.5" also
    // rounds up to 3. "-2.5" becomes -2, which gives 4/12. "9" clamps to 6, which gives 1, and
    // "nan" becomes 0, which gives 0.5. For pan, "0.33" snaps to the 0.05 step 0.35. For level (0
    // to 1.5), "inf" clamps to 1.5, which gives 1.0.
    const Case entries[] {
        { pitch, "2.6", 0.75f }, { pitch, "2.5", 0.75f }, { pitch, "-2.5", 1.0f / 3.0f },
        { pitch, "9", 1.0f },    { pitch, "nan", 0.5f },   { pan, "0.33", 0.35f },
        { level, "NaN", 0.0f },  { level, "inf", 1.0f },   { fx, "on", 1.0f },
    };

    // The normalised results are compared within 1e-6, which allows for float rounding in the
    // range conversion.
    for (const auto& c : entries)
        EXPECT_NEAR (c.parameter.getValueForText (c.text), c.normalised, 1.0e-6f) << c.text;

    EXPECT_EQ (fx.getText (0.49f, 100), "off");
    EXPECT_EQ (fx.getText (0.5f, 100), "on");
    EXPECT_EQ (pitch.getText (0.5f, 100), "0");
    // The length limit of 2 still fits "-6" whole.
    EXPECT_EQ (pitch.getText (0.0f, 2), "-6");
    // A normalised 0.5 on level's 0 to 1.5 range is 0.75.
    EXPECT_EQ (level.getText (0.5f, 100), "0.75");
}
