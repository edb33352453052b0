// Renders the hosting scenario through the engine in-process and writes the samples to the
// file named on the command line: the reference the plug-in host test compares the bundles with.
#include "engine/MultiOutSynth.h"
#include "plugin/HostScenario.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    MultiOutSynth engine;
    const auto bytes = zazuro::hosting::toBytes (zazuro::hosting::renderScenario (engine));
    return juce::File (argv[1]).replaceWithData (bytes.getData(), bytes.getSize()) ? 0 : 1;
}
