#pragma once

#include "engine/Kits.h"
#include "engine/TrackSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace zazuro
{

/** A track's synthesiser: the framework's, with a voice steal that allocates nothing when the
    track's voices all sound the note asked for, as they do in play (a track answers to one
    note). The framework's own choice rebuilds its list of candidates on every steal, freeing
    and allocating on the audio thread; it is kept for the rare steal from voices still
    sounding another note (a note change while they ring), and makes the same choice. */
class TrackSynth : public juce::Synthesiser
{
protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;
};

/** A track's sound: the framework's sampler sound, which also keeps its recording's rate and
    its envelope in seconds. The framework's voice runs a sound's envelope at the recording's
    rate while it steps it once per output sample, so the times given are seconds of the
    recording's rate, not of the output's; envelopeAt gives the times that last the envelope's
    seconds at an output rate. */
class TrackSound : public juce::SamplerSound
{
public:
    TrackSound (const juce::String& soundName, juce::AudioFormatReader& source, const juce::BigInteger& notes,
                int rootNote, double attackSeconds, double releaseSeconds, double maxLengthSeconds);

    /** The envelope to hand the framework's voice so that, stepped once per sample at
        outputRate, it lasts its seconds: every time scaled by the output rate over the
        recording's rate. The envelope in seconds as it is while no output rate is known. */
    juce::ADSR::Parameters envelopeAt (double outputRate) const noexcept;

private:
    const double recordingRate;
    const juce::ADSR::Parameters envelopeSeconds;
};

/** A track's voice: the framework's sampler voice, which before each note gives a track sound
    the envelope for the voice's output rate (see TrackSound), so a hit's attack and release
    last their seconds at every output rate, whatever the recording's own rate. The sound is
    changed only here, on the thread that renders its synthesiser, under that synthesiser's
    lock: a sound belongs to one synthesiser. Allocates nothing. */
class TrackVoice : public juce::SamplerVoice
{
public:
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
};

/** The sound-making parts of one track: its synthesiser and its effect chain. The filters
    and the reverb keep their state from block to block while they run; an effect that starts
    running again after blocks without it starts from silence.
    Rendered on the audio thread; the synthesiser's sound is swapped under its own lock. */
struct Track
{
    juce::IIRFilter highPassLeft, highPassRight, lowPassLeft, lowPassRight;
    juce::Reverb reverb;
    TrackSynth synth;

    /** Runs the switched-on effects over the first numSamples frames of the stereo scratch
        buffer, in place: high-pass, then low-pass, then reverb. The reverb takes the shared
        reverb settings with the track's amount as their wet level. An effect that did not
        run in the previous call is cleared first (no allocation). */
    void applyEffects (juce::AudioBuffer<float>& scratch, int numSamples, const EffectSettings& settings,
                       juce::Reverb::Parameters& reverbParameters, double sampleRate);

private:
    // Which effects ran in the previous call; audio thread only.
    bool highPassRan = false, lowPassRan = false, reverbRan = false;
};

using Tracks = std::array<Track, numTracks>;

/** One member of every track, indexed like an array: `synths[k]` is `tracks[k].synth`. */
template <typename Member>
class TrackMembers
{
public:
    TrackMembers (Tracks& t, Member Track::* m) noexcept : tracks (t), member (m) {}

    template <typename Index>
    Member& operator[] (Index index) const noexcept { return tracks[(size_t) index].*member; }

    static constexpr size_t size() noexcept { return numTracks; }

    class Iterator
    {
    public:
        Iterator (const TrackMembers& o, size_t i) noexcept : owner (o), index (i) {}
        Member& operator*() const noexcept { return owner[index]; }
        Iterator& operator++() noexcept { ++index; return *this; }
        bool operator!= (const Iterator& other) const noexcept { return index != other.index; }

    private:
        const TrackMembers& owner;
        size_t index;
    };

    Iterator begin() const noexcept { return { *this, 0 }; }
    Iterator end() const noexcept { return { *this, numTracks }; }

private:
    Tracks& tracks;
    Member Track::* const member;
};

/** The note a sound is built on for a track note and a pitch offset: note minus pitch,
    computed without overflow whatever the note holds. */
int rootNoteFor (int note, int pitch) noexcept;

/** Builds a track's sound from an embedded recording: a track sound named "Voice" that
    answers to `note` alone (no note at all when it is not a MIDI note) with its root note
    `pitch` semitones below it, an attack of 10 ms and a release of 100 ms (seconds of the
    output when a TrackVoice plays it). Returns null when the recording cannot be decoded: no
    data, no format accepts it, or it decodes to no frames or no sample rate. Allocates and
    decodes the whole recording. */
juce::SynthesiserSound::Ptr makeTrackSound (juce::AudioFormatManager& formats, SampleRef recording,
                                            int note, int pitch);

} // namespace zazuro
