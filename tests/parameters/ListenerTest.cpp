// The value fields follow their own parameters, and only their own.
#include "support/TestProcessor.h"

#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
// fieldValue reads each field by its index, with one field for each of the 221 parameters.
std::array<float, 221> allFields (const PluginParameters& params)
{
    std::array<float, 221> values {};
    for (int i = 0; i < 221; ++i)
        values[(size_t) i] = params.fieldValue (i);
    return values;
}

/** Every value field by the ID of the parameter that owns it ("hpf5": track 5's high-pass
    switch), read straight from the fields rather than through the parameters' listener table,
    so that a listener bound to the wrong field shows up as a change under the wrong name. */
std::map<std::string, float> fieldsById (const PluginParameters& params)
{
    std::map<std::string, float> values { { "level", params.level.load() } };

    // The keys are the prefix plus the 1-based track number, so fields[0] becomes "pitch1". Each
    // value is cast to float, so the bool and int fields can sit in the same map as the float
    // fields.
    const auto addFamily = [&values] (const char* idPrefix, const auto& fields)
    {
        for (size_t i = 0; i < fields.size(); ++i)
            values[idPrefix + std::to_string (i + 1)] = (float) fields[i].load();
    };

    // The field names do not match the ID prefixes, so this pairing is the mapping that the test
    // checks.
    addFamily ("pitch", params.pit);
    addFamily ("pan", params.pann);
    addFamily ("high", params.high);
    addFamily ("notch", params.notch);
    addFamily ("rev", params.rev);
    addFamily ("ef", params.eff);
    addFamily ("hpf", params.isHi);
    addFamily ("lpf", params.isNo);
    addFamily ("revon", params.isRev);
    addFamily ("vol", params.vol);
    addFamily ("ismu", params.ismu);
    return values;
}

/** The IDs whose fields differ between two readings. */
std::vector<std::string> changedFields (const std::map<std::string, float>& before, const std::map<std::string, float>& after)
{
    std::vector<std::string> changed;

    // before.at throws if after holds an ID that before lacks; both readings come from fieldsById,
    // so their keys match.
    for (const auto& [id, value] : after)
        if (before.at (id) != value)
            changed.push_back (id);

    return changed;
}

/** A value inside parameter i's range that differs from its default. */
float otherLegalValue (juce::RangedAudioParameter& p)
{
    // The default is converted to plain units. The range end is chosen unless the default already
    // sits there, in which case the start is used. For example, pitch's default 0 gives 6, and a
    // switch's default 0 gives 1.
    const auto defaultValue = p.convertFrom0to1 (p.getDefaultValue());
    const auto range = p.getNormalisableRange();
    return defaultValue == range.end ? range.start : range.end;
}
} // namespace

TEST (Listeners, EachParameterChangeWritesOnlyItsOwnField)
{
    MultiOutSynth processor;
    const auto& params = processor.pluginParameters;
    // This check fails unless the fields map has as many IDs as the processor has parameters;
    // together with the per-ID check below, each parameter then owns exactly one field.
    ASSERT_EQ (fieldsById (params).size(), (size_t) processor.getParameters().size());

    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        auto& parameter = zazuro::test::parameterAt (processor, i);
        const auto id = parameter.getParameterID().toStdString();
        const auto before = fieldsById (params);
        ASSERT_EQ (before.count (id), 1u) << id;
        const auto value = otherLegalValue (parameter);

        zazuro::test::setPlainValue (parameter, value);

        const auto after = fieldsById (params);
        // Exactly one field, the parameter's own, may change.
        EXPECT_EQ (changedFields (before, after), std::vector<std::string> { id });
        EXPECT_FLOAT_EQ (after.at (id), value) << id;

        // Resetting to the default makes the next parameter's before-reading start from defaults
        // again.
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
        // The listener is called directly with an unrelated identifier; it must still write field
        // i and no other field.
        params.listenerAt (i).parameterChanged ("some-other-id", 1.0f);

        auto after = allFields (params);
        EXPECT_EQ (after[(size_t) i], 1.0f) << i;
        // The one expected change is masked out, so the whole arrays can be compared.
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
    // The bool store is true from 0.5 upward, and NaN gives false.
    for (auto c : { BoolCase { 0.5f, true }, { 0.4999f, false }, { 1.0f, true }, { 0.0f, false }, { nan, false } })
    {
        params.ismuListeners[0].parameterChanged ({}, c.in);
        EXPECT_EQ (params.ismu[0], c.out) << c.in;
    }

    struct IntCase { float in; int out; };
    // The int store truncates toward zero, turns NaN into 0 and saturates at the int limits.
    for (auto c : { IntCase { -6.0f, -6 }, { 6.0f, 6 }, { -0.5f, 0 }, { 2.7f, 2 }, { -2.7f, -2 },
                    { nan, 0 }, { 3.0e9f, std::numeric_limits<int>::max() }, { -3.0e9f, std::numeric_limits<int>::min() } })
    {
        params.pitListeners[0].parameterChanged ({}, c.in);
        EXPECT_EQ (params.pit[0], c.out) << c.in;
    }

    params.volListeners[3].parameterChanged ({}, 0.05f);
    EXPECT_EQ (params.vol[3], 0.05f);
    // The volume is stored as given, and the listener's scale stays at 1.
    EXPECT_EQ (params.volListeners[3].scale, 1.0f);
}

TEST (Listeners, HostValuesArriveSnappedToTheParameterStep)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;
    auto& pan = *processor.valueTreeState.getParameter ("pan4");
    auto& high = *processor.valueTreeState.getParameter ("high4");

    // pan has a 0.05 step, so a normalised 0.33 arrives in the field as 0.35.
    pan.setValueNotifyingHost (0.33f);
    EXPECT_FLOAT_EQ (params.pann[3], 0.35f);

    // high is continuous (interval 0), so 1234.5 comes back within the float round trip through
    // the normalised value.
    high.setValueNotifyingHost (high.convertTo0to1 (1234.5f));
    EXPECT_NEAR (params.high[3], 1234.5f, 0.01f);
}
