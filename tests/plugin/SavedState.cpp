// Prints the plug-in state that the standalone shell saved in its settings file, as XML: the
// value "filterState" holds the state block in JUCE's own base64 form.
// Usage: zazuro_saved_state <shell settings file>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <settings file>\n", argv[0]);
        return 2;
    }

    const auto settings = juce::XmlDocument::parse (juce::File (argv[1]));

    if (settings == nullptr)
        return 1;

    for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") != "filterState")
            continue;

        juce::MemoryBlock block;

        if (! block.fromBase64Encoding (value->getStringAttribute ("val")))
            return 1;

        const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (state == nullptr)
            return 1;

        std::puts (state->toString().toRawUTF8());
        return 0;
    }

    return 1;
}
