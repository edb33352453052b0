#pragma once

#include "engine/MultiOutSynth.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zazuro::test
{

/** A note event at an absolute sample position of an offline render. */
struct Event
{
    int sample;
    juce::MidiMessage message;
};

inline Event hit (int note, int velocity, int sample = 0, int channel = 1)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

/** An engine rendered offline, the way a host drives it: prepared once, then fed blocks of
    the prepared size with the events that fall into each. */
class OfflineEngine
{
public:
    explicit OfflineEngine (double rate = 44100.0, int block = 512) : sampleRate (rate), blockSize (block)
    {
        engine.prepareToPlay (sampleRate, blockSize);
    }

    /** Renders numSamples frames of stereo output. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<Event>& events = {})
    {
        juce::AudioBuffer<float> out (2, numSamples);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, numSamples - start);
            block.setSize (2, length, false, false, true);
            midi.clear();

            for (const auto& event : events)
                if (event.sample >= start && event.sample < start + length)
                    midi.addEvent (event.message, event.sample - start);

            engine.processBlock (block, midi);
            EXPECT_TRUE (midi.isEmpty());

            for (int channel = 0; channel < 2; ++channel)
                out.copyFrom (channel, start, block, channel, 0, length);
        }

        return out;
    }

    /** Makes track (1 to 20) answer to note and rebuilds its sound. */
    void setTrackNote (int track, int note)
    {
        engine.kitNotes[(size_t) track - 1] = note;
        engine.updateReader (track - 1);
    }

    /** One track heard alone in the left channel, full level, no other track on its note. */
    void isolateLeft (int track)
    {
        engine.pluginParameters.pann[(size_t) track - 1] = 0.0f;
        engine.pluginParameters.level = 1.0f;
    }

    MultiOutSynth engine;
    const double sampleRate;
    const int blockSize;
};

inline std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

inline float peak (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

/** The index of the last sample of any channel louder than the threshold, or -1. */
inline int lastAudibleSample (const juce::AudioBuffer<float>& buffer, float threshold = 0.0f)
{
    for (int i = buffer.getNumSamples() - 1; i >= 0; --i)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (std::abs (buffer.getSample (channel, i)) > threshold)
                return i;

    return -1;
}

/** The largest difference between two equally long signals. */
inline float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    EXPECT_EQ (a.size(), b.size());
    float worst = 0.0f;

    for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
        worst = juce::jmax (worst, std::abs (a[i] - b[i]));

    return worst;
}

// Default notes of the tracks used in the tests.
constexpr int surdoNote = 36;    // track 1, stereo recording
constexpr int bdrumNote = 38;    // track 2, mono recording
constexpr int crashNote = 57;    // track 13, mono, 48 kHz

/** Sets a track's (1 to 20) pitch through its parameter, as the pitch knob or a host does. */
inline void setPitch (MultiOutSynth& engine, int track, int pitch)
{
    setPlainValue (parameterAt (engine, zazuro::parameterIndex (zazuro::Family::pit, track)), (float) pitch);
}

/** The pitch a track's (1 to 20) parameter, and so its knob, shows. */
inline int shownPitch (MultiOutSynth& engine, int track)
{
    auto& parameter = parameterAt (engine, zazuro::parameterIndex (zazuro::Family::pit, track));
    return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
}

/** Long enough for a hit of track 2 (the bass drum) at pitch 0 or above to end. */
constexpr int bdrumHitFrames = 24000;

/** Renders a hit of track 2 (on its default note) and expects it to be, sample by sample,
    the hit a new engine renders with the track at the pitch its knob shows now. */
inline void expectBdrumHitAtShownPitch (OfflineEngine& offline)
{
    const int pitch = shownPitch (offline.engine, 2);
    OfflineEngine fresh;
    setPitch (fresh.engine, 2, pitch);

    const auto expected = fresh.render (bdrumHitFrames, { hit (bdrumNote, 100, 100) });
    const auto played = offline.render (bdrumHitFrames, { hit (bdrumNote, 100, 100) });

    ASSERT_GT (peak (expected, 0), 0.0f);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (maxDifference (channelOf (played, channel), channelOf (expected, channel)), 0.0f)
            << "channel " << channel << ", shown pitch " << pitch;
}

} // namespace zazuro::test
