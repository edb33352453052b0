// The click handlers of the engine's per-track buttons: the drum pads, which play a track and
// bring up its panel, and the sample and note buttons, which re-assign a track. The
// constructor installs them (DrumPads.cpp, KitButtons.cpp); each runs on the message thread
// after the button's listeners. The kit column's handlers are in KitHandlers.cpp.
#include "editor/PluginEditor.h"

#include "engine/Menus.h"
#include "engine/TrackSettings.h"

#include <optional>

namespace
{
constexpr int padMidiChannel = 1;

/** The note a note-menu result gives a track (index 0 to 19): its default note for "Default",
    the item's own note for a note item, nothing for a dismissed menu or any other id. */
std::optional<int> noteForNoteMenuResult (const MultiOutSynth& engine, int result, size_t trackIndex)
{
    if (result == zazuro::defaultNoteItem.id)
        return engine.defaultNotes[trackIndex];

    const auto lastNoteItem = zazuro::noteMenuFirstNoteItem + zazuro::numNamedNotes - 1;

    if (result >= zazuro::noteMenuFirstNoteItem && result <= lastNoteItem)
        return zazuro::noteForNoteMenuItem (result);

    return std::nullopt;
}
} // namespace

void NewProject2AudioProcessorEditor::padClicked (int track)
{
    const auto i = (size_t) track - 1;

    // A pitch that changed since the track's sound was built is built now, before the note is
    // queued, so the note sounds at the new pitch and the renderer finds nothing left to do.
    audioProcessor.applyPitchChange ((int) i);

    // The volume goes in as the velocity; the renderer scales the note by it once more.
    // A note that is no MIDI note (from a damaged kit) plays nothing.
    const int note = audioProcessor.trackNote[i];

    if (zazuro::isMidiNote (note))
        audioProcessor.keyboardState.noteOn (padMidiChannel, note, params->vol[i]);

    // The panel already shows this track: nothing to switch.
    if (volSliders[i].isVisible())
        return;

    audioProcessor.selectedTrack = track;
    trackNumberLabel.setText (juce::String (track), juce::dontSendNotification);
    setInvi();
    showTrackPanel (track);
}

void NewProject2AudioProcessorEditor::sampleButtonClicked (int track)
{
    audioProcessor.fileMenuTrack = track;
    audioProcessor.openFileMenu();
}

void NewProject2AudioProcessorEditor::noteButtonClicked (int track)
{
    auto& engine = audioProcessor;
    engine.noteMenuTrack = track;

    const auto note = noteForNoteMenuResult (engine, engine.showMenu (engine.noteMenu), (size_t) track - 1);

    if (! note.has_value())
        return;   // dismissed: the track keeps its note

    engine.currentNote = *note;
    engine.changenote();
}
