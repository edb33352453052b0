// Every parameter a host sees, in index order, against a table written out by hand.
#include "support/TestProcessor.h"

#include <vector>

namespace
{
// One row describes 20 parameters, one for each track.
struct ExpectedFamily
{
    const char* id;        // followed by the track number
    const char* name;      // "#" stands for the track number
    // The values are in plain units, and an interval of 0 means a continuous range.
    float start, end, interval, defaultValue;
    bool discrete;
};

// Creation order: level, then each family from track 1 to 20.
const ExpectedFamily expectedFamilies[] {
    { "pitch", "Pitch#",   -6.0f, 6.0f,     1.0f,  0.0f,  true },
    { "pan",   "Pan#",     0.0f,  1.0f,     0.05f, 0.5f,  true },
    { "high",  "HP#Amt",   50.0f, 22000.0f, 0.0f,  50.0f, false },
    { "notch", "LP#Amt",   10.0f, 10000.0f, 0.0f,  10.0f, false },
    { "rev",   "Rev#Amt",  0.0f,  0.3f,     0.0f,  0.0f,  false },
    { "ef",    "T#FxOn",   0.0f,  1.0f,     1.0f,  0.0f,  true },
    { "hpf",   "HPF#On",   0.0f,  1.0f,     1.0f,  0.0f,  true },
    { "lpf",   "LPF#On",   0.0f,  1.0f,     1.0f,  0.0f,  true },
    { "revon", "Rev#On",   0.0f,  1.0f,     1.0f,  0.0f,  true },
    { "vol",   "vol#",     0.0f,  1.0f,     0.01f, 0.8f,  false },
    { "ismu",  "MuteOn#",  0.0f,  1.0f,     1.0f,  0.0f,  true },
};

struct ExpectedParameter
{
    juce::String id, name;
    float start, end, interval, defaultValue;
    bool discrete;
};

// The vector is built in creation order: level first, then each family for tracks 1 to 20, giving
// 1 + 11 × 20 = 221 entries. For example, index 3 is pitch3 and index 21 is pan1.
std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> result { { "level", "MasterVol", 0.0f, 1.5f, 0.0f, 0.75f, false } };

    for (const auto& family : expectedFamilies)
    {
        for (int track = 1; track <= 20; ++track)
        {
            const auto n = juce::String (track);
            // pitch3 alone is expected not to be discrete, while the rest of its family is.
            const bool pitch3 = juce::String (family.id) == "pitch" && track == 3;
            // For track 7, the id becomes "pan7" and "HP#Amt" becomes "HP7Amt".
            result.push_back ({ family.id + n, juce::String (family.name).replace ("#", n),
                                family.start, family.end, family.interval, family.defaultValue,
                                family.discrete && ! pitch3 });
        }
    }

    return result;
}
} // namespace

TEST (ParameterSet, HostSeesAll221ParametersInCreationOrderWithTheirAttributes)
{
    MultiOutSynth processor;
    const auto expected = expectedParameters();
    // This checks the hand-written table itself before it is used against the processor.
    ASSERT_EQ (expected.size(), 221u);
    ASSERT_EQ (processor.getParameters().size(), 221);

    for (int i = 0; i < 221; ++i)
    {
        // Each failure is labelled with the parameter's index.
        SCOPED_TRACE ("parameter " + std::to_string (i));
        const auto& e = expected[(size_t) i];
        auto& p = zazuro::test::parameterAt (processor, i);
        const auto& range = p.getNormalisableRange();

        EXPECT_EQ (p.getParameterID(), e.id);
        // The length limit of 1000 keeps getName from shortening any name.
        EXPECT_EQ (p.getName (1000), e.name);
        EXPECT_EQ (p.getLabel(), juce::String());
        EXPECT_EQ (p.getVersionHint(), 1);
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.interval, e.interval);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        // Defaults are compared in plain units rather than normalised ones.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), e.defaultValue);
        EXPECT_EQ (p.isDiscrete(), e.discrete);
        // The on/off switches are expected to be discrete but not boolean.
        EXPECT_FALSE (p.isBoolean());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Each parameter's host index equals its position in creation order.
        EXPECT_EQ (p.getParameterIndex(), i);

        // PluginParameters' static ID, name and label lookups must agree, index by index, with the
        // live parameters.
        EXPECT_EQ (PluginParameters::parameterId (i), e.id);
        EXPECT_EQ (PluginParameters::parameterName (i), e.name);
        EXPECT_TRUE (PluginParameters::parameterLabel (i).isEmpty());
    }
}

TEST (ParameterSet, StaticTextsCarryTheirOwnFamilyAndTrack)
{
    // Each case holds a reference to one of PluginParameters' static strings and the text it must
    // equal.
    struct Case { const juce::String& text; const char* expected; };
    const Case cases[] {
        { PluginParameters::level_Id, "level" },     { PluginParameters::level_Name, "MasterVol" },
        { PluginParameters::pit9_Id, "pitch9" },     { PluginParameters::pit10_Id, "pitch10" },
        { PluginParameters::eff1_Id, "ef1" },        { PluginParameters::eff1_Name, "T1FxOn" },
        { PluginParameters::vol1_Id, "vol1" },       { PluginParameters::vol1_Name, "vol1" },
        { PluginParameters::rev1_Name, "Rev1Amt" },  { PluginParameters::isRev1_Id, "revon1" },
        { PluginParameters::isRev1_Name, "Rev1On" }, { PluginParameters::isHi13_Name, "HPF13On" },
        { PluginParameters::isNo13_Name, "LPF13On" }, { PluginParameters::isNo20_Id, "lpf20" },
        { PluginParameters::high1_Name, "HP1Amt" },  { PluginParameters::notch1_Name, "LP1Amt" },
        { PluginParameters::pann20_Id, "pan20" },    { PluginParameters::ismu7_Name, "MuteOn7" },
        { PluginParameters::ismu7_Label, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, juce::String (c.expected));
}

TEST (ParameterSet, FreshFieldsHoldTheDefaults)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;

    // apvts points at the processor's own parameter tree.
    EXPECT_EQ (params.apvts, &processor.valueTreeState);
    EXPECT_FLOAT_EQ (params.level, 0.75f);

    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FALSE (params.ismu[i] || params.isHi[i] || params.isNo[i] || params.isRev[i] || params.eff[i]);
        EXPECT_FLOAT_EQ (params.vol[i], 0.8f);
        EXPECT_EQ (params.pit[i], 0);
        EXPECT_FLOAT_EQ (params.pann[i], 0.5f);
        EXPECT_FLOAT_EQ (params.high[i], 50.0f);
        EXPECT_FLOAT_EQ (params.notch[i], 10.0f);
        EXPECT_FLOAT_EQ (params.rev[i], 0.0f);
    }

    // No index reports itself as attached on a freshly built processor.
    for (int i = 0; i < 221; ++i)
        EXPECT_FALSE (params.isAttached (i));

    // The tree's state is of type "Zazuro72".
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), "Zazuro72");
}

// Whatever the fields hold when createAllParameters runs becomes the parameters' defaults.
TEST (ParameterSet, FieldsChangedBeforeCreationBecomeDefaults)
{
    juce::AudioProcessorGraph owner; // any processor can own a parameter tree
    juce::AudioProcessorValueTreeState tree (owner, nullptr);
    PluginParameters params (tree);
    params.isHi[4] = true;
    params.vol[2] = 0.25f;
    params.pit[0] = -3;

    params.createAllParameters();

    // isHi[4] is track 5's "hpf5", so true becomes a normalised default of 1.0.
    EXPECT_FLOAT_EQ (tree.getParameter ("hpf5")->getDefaultValue(), 1.0f);
    // vol[2] becomes vol3's default and pit[0] becomes pitch1's default, both read back in plain
    // units.
    EXPECT_FLOAT_EQ (tree.getParameterRange ("vol3").convertFrom0to1 (tree.getParameter ("vol3")->getDefaultValue()), 0.25f);
    EXPECT_FLOAT_EQ (tree.getParameterRange ("pitch1").convertFrom0to1 (tree.getParameter ("pitch1")->getDefaultValue()), -3.0f);
}

// A second call to createAllParameters must add no parameters and no extra listeners.
TEST (ParameterSet, SecondCreationIsRefusedAndChangesNothing)
{
    juce::AudioProcessorGraph owner;
    juce::AudioProcessorValueTreeState tree (owner, nullptr);
    PluginParameters params (tree);
    params.createAllParameters();
    params.createAllParameters();

    // The tree's owner still holds only the first call's 221 parameters.
    EXPECT_EQ (owner.getParameters().size(), 221);

    // Still one registration per listener: one change, one store.
    zazuro::test::setPlainValue (*tree.getParameter ("vol7"), 0.3f);
    EXPECT_FLOAT_EQ (params.vol[6], 0.3f);
}
