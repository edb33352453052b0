// The current kit across threads. The message thread owns sampleNames and the kit label, and
// after every kit change publishes them with the notes into publishedKit. A host thread's
// getStateInformation reads publishedKit; its setStateInformation rebuilds the sounds and
// replaces publishedKit ("stages" it), and the message thread shows the staged kit in its
// fields and components before its next kit operation, or when the posted call arrives.
#include "engine/MultiOutSynth.h"

void MultiOutSynth::publishKit()
{
    const juce::ScopedLock lock (kitLock);

    for (size_t i = 0; i < sampleNames.size(); ++i)
    {
        publishedKit.sampleNames[i] = sampleNames[i];
        publishedKit.notes[i] = kitNotes[i];
    }

    publishedKit.kitName = kitLabel.getText();
    shownGeneration = ++publishedGeneration;
}

void MultiOutSynth::showStagedKit()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const juce::ScopedLock lock (kitLock);

    if (shownGeneration == publishedGeneration)
        return;

    for (size_t i = 0; i < sampleNames.size(); ++i)
        sampleNames[i] = publishedKit.sampleNames[i];

    kitLabel.setText (publishedKit.kitName, juce::dontSendNotification);

    if (stagedUserKitNotesReset)
        for (auto& row : userKitNotes)
            row = defaultNotes;

    // A restore that rebuilt no sound leaves the pads' names as they were.
    if (stagedRebuild)
        showSampleNames();

    showTrackNotes();
    stagedRebuild = stagedUserKitNotesReset = false;
    shownGeneration = publishedGeneration;
}

MultiOutSynth::KitChangeReport::~KitChangeReport()
{
    JUCE_ASSERT_MESSAGE_THREAD
    engine.updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

zazuro::KitState MultiOutSynth::kitForState()
{
    const juce::ScopedLock lock (kitLock);

    // The editor's kit handlers write the names and the label directly, so on the message
    // thread the fields themselves are the current kit.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        showStagedKit();
        publishKit();
    }

    return publishedKit;
}

void MultiOutSynth::applyRestoredKit (const zazuro::KitState& kit, bool resetUserKitNotes)
{
    const juce::ScopedLock lock (kitLock);
    const bool rebuild = kit.sampleNames[0].isNotEmpty();

    for (size_t i = 0; i < kitNotes.size(); ++i)
        kitNotes[i] = kit.notes[i];

    if (rebuild)
    {
        for (int i = 0; i < zazuro::numTracks; ++i)
            if (const auto recording = zazuro::findSample (kit.sampleNames[(size_t) i]); recording.data != nullptr)
                setRecording (i, recording);

        for (int i = 0; i < zazuro::numTracks; ++i)
            updateReader (i);
    }

    publishedKit = kit;
    ++publishedGeneration;
    stagedRebuild = stagedRebuild || rebuild;
    stagedUserKitNotesReset = stagedUserKitNotesReset || resetUserKitNotes;

    if (juce::MessageManager::existsAndIsCurrentThread())
        showStagedKit();
    else
        juce::MessageManager::callAsync ([engine = selfPointer]
                                         {
                                             if (auto* e = engine.getComponent())
                                                 e->showStagedKit();
                                         });
}
