// The block renderer: MIDI in, the stereo mix of the 20 tracks out.
//
// Real-time rules: in the steady state processBlock allocates nothing and takes no lock that is
// held for long; its MIDI buffers are reserved in prepareToPlay. The one exception is the
// rebuild of a track whose pitch changed, which happens here, on its next note-on, so that the
// note sounds at the new pitch: it decodes the recording and takes the rebuild lock (the
// benchmark measures the worst case, the crash recording).
#include "engine/MultiOutSynth.h"

#include "engine/TrackSettings.h"

namespace
{
/** Room for this many bytes of MIDI events per buffer before one would have to grow. */
constexpr size_t reservedMidiBytes = 8192;

#if JUCE_DEBUG
bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
#endif
} // namespace

void MultiOutSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    for (auto& synth : synths)
        synth.setCurrentPlaybackSampleRate (newSampleRate);

    if (scratchBuffer.getNumChannels() != 2 || scratchBuffer.getNumSamples() != samplesPerBlock)
        scratchBuffer.setSize (2, juce::jmax (0, samplesPerBlock));

    sampleRate = newSampleRate;

    // The reverbs run at the device's rate; changing it clears their state, so only on a change.
    if (newSampleRate > 0.0 && newSampleRate != effectsSampleRate)
    {
        for (auto& reverb : reverbs)
            reverb.setSampleRate (newSampleRate);

        effectsSampleRate = newSampleRate;
    }

    trackMidi.ensureSize (reservedMidiBytes);
    spanMidi.ensureSize (reservedMidiBytes);
}

bool MultiOutSynth::isPrepared() const noexcept
{
    return sampleRate > 0.0 && scratchBuffer.getNumSamples() > 0;
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int numSamples = buffer.getNumSamples();
    buffer.clear();

    // Nothing to render into: the keyboard's queued notes wait for the next real block.
    if (numSamples == 0 || ! isPrepared())
    {
        midiMessages.clear();
        return;
    }

    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);
    routeNotes (midiMessages);

    // A block longer than the prepared size is rendered in spans that fit the scratch buffer.
    const int spanLength = scratchBuffer.getNumSamples();

    if (numSamples <= spanLength)
    {
        renderSpan (buffer, 0, numSamples, midiMessages);
    }
    else
    {
        for (int offset = 0; offset < numSamples; offset += spanLength)
        {
            const int length = juce::jmin (spanLength, numSamples - offset);
            spanMidi.clear();
            spanMidi.addEvents (midiMessages, offset, length, -offset);
            renderSpan (buffer, offset, length, spanMidi);
        }
    }

    buffer.applyGain (zazuro::usableValue (zazuro::Family::level, pluginParameters.level));
    midiMessages.clear();

    jassert (isFinite (buffer));
}

void MultiOutSynth::routeNotes (const juce::MidiBuffer& midi)
{
    auto& params = pluginParameters;

    for (size_t k = 0; k < noteRoutes.size(); ++k)
    {
        auto& route = noteRoutes[k];
        route.heardNote = trackNote[k];
        route.playedNote = route.heardNote;
        route.muted = params.ismu[k];
        route.volume = params.vol[k];
        route.hit = false;

        // A note-on of velocity 0 is a note-off, and passes every track unchanged.
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (message.isNoteOn() && message.getNoteNumber() == route.heardNote)
            {
                route.hit = true;
                break;
            }
        }

        // A pitch change is built on the track's first unmuted note-on, before anything of
        // the block is rendered.
        if (route.hit && ! route.muted && applyPitchChange ((int) k))
            route.playedNote = trackNote[k];
    }
}

const juce::MidiBuffer& MultiOutSynth::trackEvents (int trackIndex, const juce::MidiBuffer& events)
{
    const auto& route = noteRoutes[(size_t) trackIndex];

    if (! route.hit)
        return events;

    // Each track gets its own copy of the block's notes, so tracks that share a note each play
    // it with their own velocity, and a muted one stays silent whatever the others do.
    trackMidi.clear();

    for (const auto metadata : events)
    {
        auto message = metadata.getMessage();

        if (message.isNoteOn() && message.getNoteNumber() == route.heardNote)
        {
            const auto channel = message.getChannel();

            if (route.muted)
                message = juce::MidiMessage::noteOn (channel, route.heardNote, (juce::uint8) 0);
            else if (zazuro::isMidiNote (route.playedNote))   // else the event stays as it came
                message = juce::MidiMessage::noteOn (channel, route.playedNote,
                                                     (juce::uint8) zazuro::scaledVelocity (message.getVelocity(), route.volume));
        }

        trackMidi.addEvent (message, metadata.samplePosition);
    }

    return trackMidi;
}

void MultiOutSynth::renderSpan (juce::AudioBuffer<float>& output, int offset, int numSamples,
                                const juce::MidiBuffer& events)
{
    for (int k = 0; k < zazuro::numTracks; ++k)
    {
        scratchBuffer.clear();
        synths[k].renderNextBlock (scratchBuffer, trackEvents (k, events), 0, numSamples);
        mixTrack (k, output, offset, numSamples);
    }
}

void MultiOutSynth::mixTrack (int trackIndex, juce::AudioBuffer<float>& output, int offset, int numSamples)
{
    const auto k = (size_t) trackIndex;
    const auto effects = zazuro::readEffectSettings (pluginParameters, trackIndex, sampleRate);
    tracks[k].applyEffects (scratchBuffer, numSamples, effects, reverbParameters, sampleRate);

    const float pan = zazuro::usableValue (zazuro::Family::pann, pluginParameters.pann[k]);
    scratchBuffer.applyGain (0, 0, numSamples, 1.0f - pan);
    scratchBuffer.applyGain (1, 0, numSamples, pan);

    // A mono output takes both channels of the track; an output without channels takes none.
    const int outputChannels = output.getNumChannels();

    for (int channel = 0; channel < 2; ++channel)
        if (outputChannels > 0)
            output.addFrom (juce::jmin (channel, outputChannels - 1), offset, scratchBuffer, channel, 0, numSamples);
}
