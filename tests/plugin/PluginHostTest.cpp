// The built VST3 and LV2 bundles, loaded through JUCE's own plug-in hosting classes, play
// track 1's note exactly as the engine does in-process.
#include "plugin/HostScenario.h"

#include <gtest/gtest.h>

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

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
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

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], zazuro::hosting::sampleRate,
                                                          zazuro::hosting::blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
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

void expectMatchesReference (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    const auto hosted = zazuro::hosting::renderScenario (plugin);
    const auto reference = referenceRendering();
    ASSERT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.01f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
            ASSERT_NEAR (hosted.getSample (channel, i), reference.getSample (channel, i), 1.0e-6f)
                << "channel " << channel << ", sample " << i;
}
} // namespace

TEST (PluginHost, TheVst3BundlePlaysTrackOneLikeTheEngine)
{
    juce::VST3PluginFormat format;
    // The bundle is two folders above the one that holds its binary.
    const auto bundle = juce::File (ZAZURO_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory();
    auto plugin = load (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}

TEST (PluginHost, TheLv2BundlePlaysTrackOneLikeTheEngine)
{
    // The format reads its default places once, ~/.lv2 among them (HOME is the test's own);
    // a second search would make the bundled LV2 library lose track of the first.
    const auto bundle = juce::File (ZAZURO_LV2_BUNDLE);
    const auto userFolder = juce::File ("~/.lv2");
    ASSERT_TRUE (userFolder.createDirectory());
    ASSERT_TRUE (bundle.createSymbolicLink (userFolder.getChildFile ("Zazuro72.lv2"), true));

    juce::LV2PluginFormat format;
    const auto folders = format.getDefaultLocationsToSearch();
    ASSERT_TRUE (hasLv2CoreVocabulary (folders))
        << "LV2's core vocabulary (core.lv2, Debian package lv2-dev) is missing from "
        << folders.toString() << ": run scripts/install-deps.sh";

    auto plugin = load (format, ZAZURO_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}
