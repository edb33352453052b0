#pragma once

// The scenario that the plug-in host test plays through the built bundles and that the
// reference tool plays through the engine in-process: track 1's note, once, then silence.
// Header-only, so that each side compiles it against its own copy of JUCE.
#include <juce_audio_processors/juce_audio_processors.h>

namespace zazuro::hosting
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 16;
constexpr int trackOneNote = 36;
constexpr int velocity = 100;
constexpr int noteOnSample = 10;

/** Prepares the processor and renders numBlocks stereo blocks with one note-on in the first. */
inline juce::AudioBuffer<float> renderScenario (juce::AudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int channels = juce::jmax (2, processor.getTotalNumOutputChannels(), processor.getTotalNumInputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> out (2, blockSize * numBlocks);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        block.clear();
        midi.clear();

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, trackOneNote, (juce::uint8) velocity), noteOnSample);

        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
    }

    processor.releaseResources();
    return out;
}

/** The rendered samples as a file holds them: left channel, then right, 32-bit floats. */
inline juce::MemoryBlock toBytes (const juce::AudioBuffer<float>& audio)
{
    juce::MemoryBlock bytes;
    for (int channel = 0; channel < 2; ++channel)
        bytes.append (audio.getReadPointer (channel), sizeof (float) * (size_t) audio.getNumSamples());
    return bytes;
}

} // namespace zazuro::hosting
