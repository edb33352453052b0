// The value fields follow their own parameters, and only their own.
#include "support/TestProcessor.h"

#include <array>
#include <limits>

namespace
{
std::array<float, 221> allFields (const PluginParameters& params)
{
    std::array<float, 221> values {};
    for (int i = 0; i < 221; ++i)
        values[(size_t) i] = params.fieldValue (i);
    return values;
}

/** A value inside parameter i's range that differs from its default. */
float otherLegalValue (juce::RangedAudioParameter& p)
{
    const auto defaultValue = p.convertFrom0to1 (p.getDefaultValue());
    const auto range = p.getNormalisableRange();
    return defaultValue == range.end ? range.start : range.end;
}
} // namespace

TEST (Listeners, EachParameterChangeWritesOnlyItsOwnField)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;

    for (int i = 0; i < 221; ++i)
    {
        SCOPED_TRACE ("parameter " + std::to_string (i));
        auto& parameter = zazuro::test::parameterAt (processor, i);
        const auto before = allFields (params);
        const auto value = otherLegalValue (parameter);

        zazuro::test::setPlainValue (parameter, value);

        auto after = allFields (params);
        EXPECT_FLOAT_EQ (after[(size_t) i], value);
        after[(size_t) i] = before[(size_t) i];
        EXPECT_EQ (after, before);

        parameter.setValueNotifyingHost (parameter.getDefaultValue());
    }
}

TEST (Listeners, ListenerIgnoresTheIdentifierItIsCalledWith)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;

    for (int i = 0; i < 221; ++i)
    {
        const auto before = allFields (params);
        params.listenerAt (i).parameterChanged ("some-other-id", 1.0f);

        auto after = allFields (params);
        EXPECT_EQ (after[(size_t) i], 1.0f) << i;
        after[(size_t) i] = before[(size_t) i];
        EXPECT_EQ (after, before) << i;
    }
}

TEST (Listeners, StoreRules)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct BoolCase { float in; bool out; };
    for (auto c : { BoolCase { 0.5f, true }, { 0.4999f, false }, { 1.0f, true }, { 0.0f, false }, { nan, false } })
    {
        params.ismuListeners[0].parameterChanged ({}, c.in);
        EXPECT_EQ (params.ismu[0], c.out) << c.in;
    }

    struct IntCase { float in; int out; };
    for (auto c : { IntCase { -6.0f, -6 }, { 6.0f, 6 }, { -0.5f, 0 }, { 2.7f, 2 }, { -2.7f, -2 },
                    { nan, 0 }, { 3.0e9f, std::numeric_limits<int>::max() }, { -3.0e9f, std::numeric_limits<int>::min() } })
    {
        params.pitListeners[0].parameterChanged ({}, c.in);
        EXPECT_EQ (params.pit[0], c.out) << c.in;
    }

    params.volListeners[3].parameterChanged ({}, 0.05f);
    EXPECT_EQ (params.vol[3], 0.05f);
    EXPECT_EQ (params.volListeners[3].scale, 1.0f);
}

TEST (Listeners, HostValuesArriveSnappedToTheParameterStep)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;
    auto& pan = *processor.valueTreeState.getParameter ("pan4");
    auto& high = *processor.valueTreeState.getParameter ("high4");

    pan.setValueNotifyingHost (0.33f);
    EXPECT_FLOAT_EQ (params.pann[3], 0.35f);

    high.setValueNotifyingHost (high.convertTo0to1 (1234.5f));
    EXPECT_NEAR (params.high[3], 1234.5f, 0.01f);
}
