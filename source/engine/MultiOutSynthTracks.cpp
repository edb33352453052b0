// Track sounds: from a kit's sample names to the sounds the 20 synthesisers play.
#include "engine/MultiOutSynth.h"

void MultiOutSynth::trackPlay()
{
    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    for (size_t i = 0; i < sampleNames.size(); ++i)
        if (const auto recording = zazuro::findSample (sampleNames[i]); recording.data != nullptr)
            setRecording ((int) i, recording);   // a name that is no key keeps the recording

    loadKitArray();
    publishKit();
}

void MultiOutSynth::loadFactoryKit (const std::array<const char*, zazuro::numTracks>& kitSampleNames,
                                    const juce::String& kitName)
{
    const KitChangeReport report (*this);
    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    for (size_t i = 0; i < sampleNames.size(); ++i)
        sampleNames[i] = kitSampleNames[i];

    kitLabel.setText (kitName, juce::sendNotification);
    trackPlay();
}

void MultiOutSynth::loadKitArray()
{
    showSampleNames();

    for (int i = 0; i < zazuro::numTracks; ++i)
        updateReader (i);

    showTrackNotes();
}

void MultiOutSynth::showSampleNames()
{
    for (size_t i = 0; i < sampleNames.size(); ++i)
        nameLabels[i].setText (sampleNames[i], juce::sendNotification);

    for (size_t i = 0; i < sampleNames.size(); ++i)
        sampleButtons[i].setButtonText (sampleNames[i]);
}

void MultiOutSynth::showTrackNotes()
{
    for (size_t i = 0; i < noteButtons.size(); ++i)
        noteButtons[i].setButtonText (zazuro::noteName (trackNote[i]));
}

void MultiOutSynth::setRecording (int trackIndex, zazuro::SampleRef recording)
{
    const juce::ScopedLock lock (rebuildLock);
    sampleData[(size_t) trackIndex] = recording.data;
    sampleSize[(size_t) trackIndex] = recording.size;
}

void MultiOutSynth::updateReader (int trackIndex)
{
    buildTrackSound (trackIndex, pluginParameters.pit[(size_t) trackIndex]);
}

bool MultiOutSynth::applyPitchChange (int trackIndex)
{
    const auto i = (size_t) trackIndex;

    if (pluginParameters.pit[i] == appliedPitch[i])
        return false;

    const juce::ScopedLock lock (rebuildLock);

    // Read again under the lock: the other thread may have rebuilt this track meanwhile.
    const int pitch = pluginParameters.pit[i];

    if (pitch == appliedPitch[i])
        return false;

    buildTrackSound (trackIndex, pitch);
    return true;
}

void MultiOutSynth::buildTrackSound (int trackIndex, int pitch)
{
    const auto i = (size_t) trackIndex;

    // Taken before the synthesiser's own lock (inside removeSound and addSound), never while
    // holding one; the audio thread may wait here for one message-thread rebuild.
    const juce::ScopedLock lock (rebuildLock);

    trackNote[i] = kitNotes[i].load();

    // Every rebuild, whatever path asked for it, records the pitch it builds with, under the
    // lock that guards the sound, so applyPitchChange rebuilds exactly when the control shows
    // another pitch than the held sound's. A recording that cannot be decoded records it too:
    // trying it again on every note-on would only decode it again for nothing.
    appliedPitch[i] = pitch;

    auto sound = zazuro::makeTrackSound (formatManager, { sampleData[i], sampleSize[i] },
                                         trackNote[i], zazuro::usablePitch (pitch));

    if (sound == nullptr)
        return;   // undecodable: the track keeps its sound

    synths[i].removeSound (0);
    lastSound = sound;
    synths[i].addSound (lastSound);
}

#define ZAZURO_UPDATE_READER(track) \
    void MultiOutSynth::updateReader##track() { updateReader (track - 1); }

ZAZURO_UPDATE_READER (1)  ZAZURO_UPDATE_READER (2)  ZAZURO_UPDATE_READER (3)  ZAZURO_UPDATE_READER (4)
ZAZURO_UPDATE_READER (5)  ZAZURO_UPDATE_READER (6)  ZAZURO_UPDATE_READER (7)  ZAZURO_UPDATE_READER (8)
ZAZURO_UPDATE_READER (9)  ZAZURO_UPDATE_READER (10) ZAZURO_UPDATE_READER (11) ZAZURO_UPDATE_READER (12)
ZAZURO_UPDATE_READER (13) ZAZURO_UPDATE_READER (14) ZAZURO_UPDATE_READER (15) ZAZURO_UPDATE_READER (16)
ZAZURO_UPDATE_READER (17) ZAZURO_UPDATE_READER (18) ZAZURO_UPDATE_READER (19) ZAZURO_UPDATE_READER (20)

#undef ZAZURO_UPDATE_READER
