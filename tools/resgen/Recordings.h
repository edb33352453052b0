#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace resgen
{

/** One embedded recording: its file, its format and how it is made. */
struct Recording
{
    const char* fileName;
    int numChannels;
    int sampleRate;
    int numFrames;
    int paddingChunkBytes;   // one extra chunk before the data (0 for none)
    std::function<void (std::vector<double>&, double sampleRate, int channel)> renderChannel;
};

/** The twelve recordings in the order of the sample-name table. */
const std::vector<Recording>& recordings();

/** The finished channels of a recording: rendered, cleaned, faded and normalised. */
std::vector<std::vector<double>> renderChannels (const Recording&);

/** A 16-bit PCM RIFF/WAVE file: the plain 44-byte header, the optional padding chunk, the data. */
juce::MemoryBlock encodeWav (const Recording&, const std::vector<std::vector<double>>& channels);

} // namespace resgen
