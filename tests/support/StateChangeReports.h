#pragma once

// Header-only, so that the in-process tests and the plug-in host test each compile it against
// their own copy of JUCE.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zazuro::test
{

/** Listens to a processor as a host does, and keeps, for each change of its state other than
    a parameter's that it reports, the state block the processor gives at that moment, as a
    host that saves at once would get it. */
class StateChangeReports : private juce::AudioProcessorListener
{
public:
    explicit StateChangeReports (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~StateChangeReports() override { processor.removeListener (this); }

    /** The state block at each report, in order. */
    std::vector<juce::MemoryBlock> blocks;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            processor.getStateInformation (blocks.emplace_back());
    }

    juce::AudioProcessor& processor;
};

} // namespace zazuro::test
