// The two per-track edits of the current kit: a recording picked from the sample menu, and a
// note picked from the note menu. Each rebuilds only its own track's sound.
#include "engine/MultiOutSynth.h"

namespace
{
/** The sample-menu items that give a track a recording, with the sample key each stores (the
    key, not the item's text: "Tamborim" stores "Tamb"). The menu's other items do nothing,
    "Shaker", "Agogo1" and "Load Custom" among them. */
struct ActingSampleItem
{
    int id;
    const char* key;
};

constexpr ActingSampleItem actingSampleItems[] {
    { 11, "Bdrum" }, { 12, "Surdo" }, { 31, "HiHat" }, { 33, "Crash" }, { 51, "Tamb" },
    { 52, "Pand1" }, { 53, "Pand2" }, { 57, "Cuica1" }, { 58, "Cuica2" },
};

const ActingSampleItem* findActingItem (int itemId)
{
    for (const auto& item : actingSampleItems)
        if (item.id == itemId)
            return &item;

    return nullptr;
}

bool isTrackNumber (int track) { return track >= 1 && track <= zazuro::numTracks; }
} // namespace

void MultiOutSynth::openFileMenu()
{
    const auto* item = findActingItem (showMenu (sampleMenu));

    if (item == nullptr)
        return;   // dismissed, or an item that does nothing

    const auto recording = zazuro::findSample (item->key);
    chosenSampleName = item->key;
    chosenSampleData = recording.data;
    chosenSampleSize = recording.size;

    if (! isTrackNumber (fileMenuTrack))
        return;

    const KitChangeReport report (*this);
    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    const auto i = fileMenuTrack - 1;
    sampleButtons[(size_t) i].setButtonText (chosenSampleName);
    nameLabels[(size_t) i].setText (chosenSampleName, juce::sendNotification);
    sampleNames[(size_t) i] = chosenSampleName;
    setRecording (i, { chosenSampleData, chosenSampleSize });
    updateReader (i);
    publishKit();
}

void MultiOutSynth::changenote()
{
    if (! isTrackNumber (noteMenuTrack))
        return;

    const KitChangeReport report (*this);
    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    const auto i = noteMenuTrack - 1;
    trackNote[(size_t) i] = currentNote;
    kitNotes[(size_t) i] = currentNote;
    updateReader (i);
    noteButtons[(size_t) i].setButtonText (zazuro::noteName (trackNote[(size_t) i]));
    publishKit();
}
