// The built VST3 and LV2 bundles, loaded through JUCE's own plug-in hosting classes, play
// track 1's note exactly as the engine does in-process, and alike when a host sets a
// parameter from its text.
#include "plugin/HostScenario.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace
{
/** The in-process engine's rendering of the scenario, from the reference tool. */
juce::AudioBuffer<float> referenceRendering()
{
    const auto file = juce::File::createTempFile ("reference.raw");
    juce::ChildProcess tool;

    EXPECT_TRUE (tool.start (juce::StringArray { ZAZURO_RENDER_REFERENCE, file.getFullPathName() }, 0));
    EXPECT_TRUE (tool.waitForProcessToFinish (60000));
    EXPECT_EQ (tool.getExitCode(), 0u);

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();

    const int numSamples = zazuro::hosting::blockSize * zazuro::hosting::numBlocks;
    juce::AudioBuffer<float> audio (2, numSamples);
    audio.clear();

    if (bytes.getSize() == sizeof (float) * 2 * (size_t) numSamples)
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, 0, static_cast<const float*> (bytes.getData()) + channel * numSamples, numSamples);
    else
        ADD_FAILURE() << "the reference tool wrote " << bytes.getSize() << " bytes";

    return audio;
}

/** The one plug-in that the format finds in fileOrIdentifier. */
std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found in " << fileOrIdentifier;
        return {};
    }

    EXPECT_EQ (found[0]->name, "Zazuro72");
    EXPECT_TRUE (found[0]->isInstrument);
    return std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0));
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, zazuro::hosting::sampleRate,
                                                          zazuro::hosting::blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    const auto description = describe (format, fileOrIdentifier);
    return description != nullptr ? instantiate (format, *description) : nullptr;
}

/** The folder that holds the VST3 bundle's binary is two folders inside the bundle. */
juce::String vst3Bundle()
{
    return juce::File (ZAZURO_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory().getFullPathName();
}

/** Whether LV2's core vocabulary lies in one of the folders the format searches. Without it
    the LV2 library cannot tell that an instrument plug-in is a generator, and the host sees
    no instrument. */
bool hasLv2CoreVocabulary (const juce::FileSearchPath& folders)
{
    for (int i = 0; i < folders.getNumPaths(); ++i)
        if (folders[i].getChildFile ("core.lv2").getChildFile ("lv2core.ttl").existsAsFile())
            return true;

    return false;
}

/** Where two renders of one length first differ by more than a rounding error: channel and
    sample, or nothing. */
std::optional<std::pair<int, int>> firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (channel, i) - b.getSample (channel, i)) > 1.0e-6f)
                return std::pair { channel, i };

    return std::nullopt;
}

void expectSameAudio (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    if (const auto at = firstDifference (actual, expected))
        ADD_FAILURE() << "channel " << at->first << ", sample " << at->second << ": "
                      << actual.getSample (at->first, at->second) << " instead of "
                      << expected.getSample (at->first, at->second);
}

void expectMatchesReference (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    expectSameAudio (zazuro::hosting::renderScenario (plugin), referenceRendering());
}

/** JUCE's LV2 format, made once the LV2 bundle is linked into ~/.lv2 (HOME is the test's own):
    the format reads its places once, when it is made, and a second format would make the
    bundled LV2 library lose track of the first, so one format serves a whole test. */
std::unique_ptr<juce::LV2PluginFormat> makeLv2Format()
{
    const auto userFolder = juce::File ("~/.lv2");

    if (! userFolder.createDirectory()
        || ! juce::File (ZAZURO_LV2_BUNDLE).createSymbolicLink (userFolder.getChildFile ("Zazuro72.lv2"), true))
    {
        ADD_FAILURE() << "cannot link the bundle into " << userFolder.getFullPathName();
        return {};
    }

    auto format = std::make_unique<juce::LV2PluginFormat>();
    const auto folders = format->getDefaultLocationsToSearch();

    if (! hasLv2CoreVocabulary (folders))
    {
        ADD_FAILURE() << "LV2's core vocabulary (core.lv2, Debian package lv2-dev) is missing from "
                      << folders.toString() << ": run scripts/install-deps.sh";
        return {};
    }

    return format;
}

/** The scenario played by a new instance whose "Pitch1" is set from the text, as a host's
    text entry or parameter menu sets it. */
juce::AudioBuffer<float> renderWithPitchText (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                                              const juce::String& text)
{
    auto plugin = instantiate (format, description);

    if (plugin == nullptr)
        return {};

    const auto& parameters = plugin->getParameters();
    const auto pitch = std::find_if (parameters.begin(), parameters.end(),
                                     [] (auto* parameter) { return parameter->getName (100) == "Pitch1"; });

    if (pitch == parameters.end())
    {
        ADD_FAILURE() << "no parameter named Pitch1";
        return {};
    }

    (*pitch)->setValue ((*pitch)->getValueForText (text));
    return zazuro::hosting::renderScenario (*plugin);
}
} // namespace

TEST (PluginHost, TheVst3BundlePlaysTrackOneLikeTheEngine)
{
    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}

TEST (PluginHost, TheLv2BundlePlaysTrackOneLikeTheEngine)
{
    const auto format = makeLv2Format();
    ASSERT_NE (format, nullptr);

    auto plugin = load (*format, ZAZURO_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}

// An LV2 host turns a discrete parameter's text into a value through the description's scale
// points, a VST3 host through the plug-in's own text-to-value conversion.
TEST (PluginHost, EachPitchSetByItsTextPlaysTheSameInTheLv2AsInTheVst3)
{
    juce::VST3PluginFormat vst3;
    const auto lv2 = makeLv2Format();
    ASSERT_NE (lv2, nullptr);
    const auto vst3Description = describe (vst3, vst3Bundle());
    const auto lv2Description = describe (*lv2, ZAZURO_LV2_URI);
    ASSERT_TRUE (vst3Description != nullptr && lv2Description != nullptr);

    juce::AudioBuffer<float> previous;

    for (int semitones = -6; semitones <= 6; ++semitones)
    {
        const juce::String text (semitones);
        SCOPED_TRACE ("Pitch1 set to \"" + text + "\"");
        const auto expected = renderWithPitchText (vst3, *vst3Description, text);

        // Each pitch sounds different, so equal renders mean equal pitches.
        if (semitones > -6)
            EXPECT_TRUE (firstDifference (expected, previous).has_value());

        expectSameAudio (renderWithPitchText (*lv2, *lv2Description, text), expected);
        previous = expected;
    }
}
