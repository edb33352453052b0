#include "engine/Track.h"

#include <limits>

namespace zazuro
{

namespace
{
void runFilterPair (juce::IIRFilter& left, juce::IIRFilter& right, const juce::IIRCoefficients& coefficients,
                    juce::AudioBuffer<float>& scratch, int numSamples)
{
    left.setCoefficients (coefficients);
    right.setCoefficients (coefficients);
    left.processSamples (scratch.getWritePointer (0), numSamples);
    right.processSamples (scratch.getWritePointer (1), numSamples);
}

/** Records whether an effect runs now, and tells whether it starts again after not running.
    A switched-off effect is not run and keeps the state it stopped with: the ringing of a hit
    long gone, which it would play out of silence once switched on again. */
bool restarts (bool& ranBefore, bool runsNow) noexcept
{
    const bool restarting = runsNow && ! ranBefore;
    ranBefore = runsNow;
    return restarting;
}
} // namespace

void Track::applyEffects (juce::AudioBuffer<float>& scratch, int numSamples, const EffectSettings& settings,
                          juce::Reverb::Parameters& reverbParameters, double sampleRate)
{
    constexpr double q = 1.0;

    if (restarts (highPassRan, settings.highPass))
    {
        highPassLeft.reset();
        highPassRight.reset();
    }

    if (restarts (lowPassRan, settings.lowPass))
    {
        lowPassLeft.reset();
        lowPassRight.reset();
    }

    if (restarts (reverbRan, settings.reverb))
        reverb.reset();

    if (settings.highPass)
        runFilterPair (highPassLeft, highPassRight,
                       juce::IIRCoefficients::makeHighPass (sampleRate, settings.highCutoff, q), scratch, numSamples);

    if (settings.lowPass)
        runFilterPair (lowPassLeft, lowPassRight,
                       juce::IIRCoefficients::makeLowPass (sampleRate, settings.lowCutoff, q), scratch, numSamples);

    if (settings.reverb)
    {
        reverbParameters.wetLevel = settings.reverbAmount;
        reverb.setParameters (reverbParameters);
        reverb.processStereo (scratch.getWritePointer (0), scratch.getWritePointer (1), numSamples);
    }
}

int rootNoteFor (int note, int pitch) noexcept
{
    constexpr auto lowest = (long long) std::numeric_limits<int>::min();
    constexpr auto highest = (long long) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, (long long) note - pitch);
}

juce::SynthesiserVoice* TrackSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                      int midiNoteNumber) const
{
    // The framework's first choice: the oldest voice that sounds the note asked for.
    juce::SynthesiserVoice* oldest = nullptr;

    for (auto* voice : voices)
        if (voice->canPlaySound (soundToPlay) && voice->getCurrentlyPlayingNote() == midiNoteNumber
            && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
            oldest = voice;

    return oldest != nullptr ? oldest : juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);
}

namespace
{
juce::ADSR::Parameters envelopeOf (double attackSeconds, double releaseSeconds) noexcept
{
    // As the framework's sampler sound sets it: the attack and release given, its default
    // decay and sustain.
    juce::ADSR::Parameters envelope;
    envelope.attack = (float) attackSeconds;
    envelope.release = (float) releaseSeconds;
    return envelope;
}
} // namespace

TrackSound::TrackSound (const juce::String& soundName, juce::AudioFormatReader& source, const juce::BigInteger& notes,
                        int rootNote, double attackSeconds, double releaseSeconds, double maxLengthSeconds)
    : juce::SamplerSound (soundName, source, notes, rootNote, attackSeconds, releaseSeconds, maxLengthSeconds),
      recordingRate (source.sampleRate),
      envelopeSeconds (envelopeOf (attackSeconds, releaseSeconds))
{
}

juce::ADSR::Parameters TrackSound::envelopeAt (double outputRate) const noexcept
{
    if (! (outputRate > 0.0 && recordingRate > 0.0))
        return envelopeSeconds;

    const auto scale = (float) (outputRate / recordingRate);
    auto envelope = envelopeSeconds;
    envelope.attack *= scale;
    envelope.decay *= scale;
    envelope.release *= scale;
    return envelope;
}

void TrackVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    // The framework's voice reads the sound's envelope as it starts the note.
    if (auto* trackSound = dynamic_cast<TrackSound*> (sound))
        trackSound->setEnvelopeParameters (trackSound->envelopeAt (getSampleRate()));

    juce::SamplerVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);
}

juce::SynthesiserSound::Ptr makeTrackSound (juce::AudioFormatManager& formats, SampleRef recording,
                                            int note, int pitch)
{
    if (recording.data == nullptr || recording.size <= 0)
        return {};

    // The recordings are embedded and never freed, so the stream reads them in place.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (recording.data, (size_t) recording.size, false)));

    // JUCE's sampler voice reads through a null buffer for a sound without frames or rate.
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        return {};

    // Only a MIDI note gets a bit: the note set grows with the bit number.
    juce::BigInteger notes;
    if (isMidiNote (note))
        notes.setBit (note);

    constexpr double attackSeconds = 0.01, releaseSeconds = 0.1, maxLengthSeconds = 10.0;
    return new TrackSound ("Voice", *reader, notes, rootNoteFor (note, pitch),
                           attackSeconds, releaseSeconds, maxLengthSeconds);
}

} // namespace zazuro
