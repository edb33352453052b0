// The handlers of the engine's per-track buttons: a pad plays its track and brings up its
// panel (building a changed pitch first), a sample button gives its track a recording from the
// sample menu, a note button gives it a note from the note menu. Menus are answered in place
// of a person.
#include "editor/EditorTestSupport.h"
#include "state/StateTestSupport.h"
#include "support/OfflineEngine.h"

using namespace zazuro::test;

namespace
{
/** The note-ons and note-offs the keyboard state has queued for the next block. */
std::vector<juce::MidiMessage> queuedNotes (MultiOutSynth& engine)
{
    juce::MidiBuffer queued;
    engine.keyboardState.processNextMidiBuffer (queued, 0, 512, true);

    std::vector<juce::MidiMessage> notes;
    for (const auto metadata : queued)
        notes.push_back (metadata.getMessage());
    return notes;
}

/** What a track shows and plays, to compare before and after a click. */
struct TrackLook
{
    juce::String sampleName, buttonText, labelText, noteText;
    int kitNote, trackNote;
    juce::SynthesiserSound::Ptr sound;

    static TrackLook of (MultiOutSynth& e, int track)
    {
        const auto i = (size_t) track - 1;
        return { e.sampleNames[i], e.sampleButtons[i].getButtonText(), e.nameLabels[i].getText(),
                 e.noteButtons[i].getButtonText(), e.kitNotes[i], e.trackNote[i], soundOf (e, track) };
    }

    bool operator== (const TrackLook& o) const
    {
        return std::tie (sampleName, buttonText, labelText, noteText, kitNote, trackNote, sound)
            == std::tie (o.sampleName, o.buttonText, o.labelText, o.noteText, o.kitNote, o.trackNote, o.sound);
    }
};

std::vector<TrackLook> everyTrack (MultiOutSynth& engine)
{
    std::vector<TrackLook> looks;
    for (int track = 1; track <= 20; ++track)
        looks.push_back (TrackLook::of (engine, track));
    return looks;
}
} // namespace

//==============================================================================
TEST (PadClicks, QueueOneNoteOnOfTheTracksNoteAtItsVolume)
{
    MultiOutSynth engine;
    Editor editor (engine);
    auto& params = engine.pluginParameters;

    struct Case
    {
        int track;
        float volume;
        int note;            // the track's note when clicked
        int velocity;        // -1: nothing queued
    };

    const Case cases[] {
        { 1,  0.8f, 36,  102 },    // the default volume; the renderer scales it to 81 (engine tests)
        { 12, 0.5f, 55,  64 },
        { 20, 1.0f, 69,  127 },
        { 7,  0.0f, 47,  0 },      // a note-on of velocity 0: silent
        { 9,  0.8f, 127, 102 },
        { 3,  0.8f, 200, -1 },     // from a damaged kit: no MIDI note, nothing plays
        { 4,  0.8f, -1,  -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("track " + std::to_string (c.track) + ", note " + std::to_string (c.note));
        const auto i = (size_t) c.track - 1;
        params.vol[i] = c.volume;
        engine.kitNotes[i] = c.note;
        engine.updateReader ((int) i);

        click (engine.drumPads[i]);
        const auto notes = queuedNotes (engine);

        if (c.velocity < 0)
        {
            EXPECT_TRUE (notes.empty());
        }
        else
        {
            ASSERT_EQ (notes.size(), 1u);
            const auto& m = notes[0];
            EXPECT_EQ (m.getRawData()[0], 0x90);     // a note-on on channel 1
            EXPECT_EQ (m.getNoteNumber(), c.note);
            EXPECT_EQ (m.getVelocity(), c.velocity);
        }

        // The panel follows the click whether or not a note was played.
        EXPECT_EQ (engine.selectedTrack, c.track);
    }
}

TEST (PadClicks, ShowTheClickedTracksPanelAloneAndARepeatedClickChangesNothing)
{
    MultiOutSynth engine;
    Editor editor (engine);

    // Starts on track 1: its first click switches nothing.
    for (const int track : { 1, 2, 2, 12, 3, 12, 3, 20, 20, 1, 10, 9 })
    {
        SCOPED_TRACE ("pad " + std::to_string (track));
        const auto i = (size_t) track - 1;
        const bool shown = editor.volSliders[i].isVisible();

        // A name the button does not show yet: a switch puts it there, a repeated click not.
        engine.sampleNames[i] = "Renamed " + juce::String (track);
        const auto buttonTextBefore = engine.sampleButtons[i].getButtonText();

        click (engine.drumPads[i]);

        EXPECT_EQ (visiblePanelTracks (editor), std::vector<int> (13, track));
        EXPECT_EQ (engine.selectedTrack, track);
        EXPECT_EQ (editor.trackNumberLabel.getText(), juce::String (track));
        EXPECT_EQ (engine.sampleButtons[i].getButtonText(), shown ? buttonTextBefore : engine.sampleNames[i]);
        EXPECT_TRUE (editor.levelSlider.isVisible());
    }
}

TEST (PadClicks, BuildAChangedPitchOnceBeforeTheNoteAndLeaveTheRendererNothingToBuild)
{
    MultiOutSynth engine;
    engine.prepareToPlay (44100.0, 512);
    Editor editor (engine);
    auto& pit = engine.pluginParameters.pit;

    juce::AudioBuffer<float> block (2, 512);
    const auto renderBlock = [&] (juce::MidiBuffer midi = {}) { engine.processBlock (block, midi); };

    pit[4] = 3;
    const auto before = soundOf (engine, 5);
    click (engine.drumPads[4]);
    const auto built = soundOf (engine, 5);

    EXPECT_NE (built, before);
    EXPECT_EQ (engine.appliedPitch[4], 3);
    EXPECT_EQ (engine.synths[4].getNumSounds(), 1);
    EXPECT_TRUE (answersOnlyTo (engine, 5, 43));

    // The pad's own note reaches the renderer, which finds the pitch built.
    renderBlock();
    EXPECT_EQ (soundOf (engine, 5), built);

    click (engine.drumPads[4]);
    renderBlock();
    EXPECT_EQ (soundOf (engine, 5), built);

    // A change the renderer built first (from a MIDI note) leaves the pad nothing to build.
    pit[4] = -2;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 100), 0);
    renderBlock (midi);
    const auto builtByRenderer = soundOf (engine, 5);
    EXPECT_NE (builtByRenderer, built);
    EXPECT_EQ (engine.appliedPitch[4], -2);

    click (engine.drumPads[4]);
    EXPECT_EQ (soundOf (engine, 5), builtByRenderer);
}

TEST (PadClicks, BetweenPitchChangesLeaveTheTrackPlayingAtThePitchItsKnobShows)
{
    // The pad's note is rendered to its end before the next step, so that only the final hit
    // is compared with a new engine's.
    const struct { const char* what; bool playAtPlus6; int clickPitch, lastPitch; } sequences[] {
        { "+6, click, 0", false, 6, 0 },
        { "+6, play, 0, click, +6", true, 0, 6 },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what);
        OfflineEngine offline;
        Editor editor (offline.engine);
        setPitch (offline.engine, 2, 6);

        if (sequence.playAtPlus6)
            offline.render (bdrumHitFrames, { hit (bdrumNote, 100) });

        setPitch (offline.engine, 2, sequence.clickPitch);
        click (offline.engine.drumPads[1]);
        offline.render (bdrumHitFrames);
        setPitch (offline.engine, 2, sequence.lastPitch);

        expectBdrumHitAtShownPitch (offline);
    }
}

//==============================================================================
TEST (SampleButtons, NineItemsGiveTheTrackTheirRecordingAndTheOthersChangeNothing)
{
    MultiOutSynth engine;
    Editor editor (engine);
    MenuAnswers menus (engine);
    click (engine.drumPads[4]);

    // The nine acting items among others, 58 twice; each acting item's key comes from the
    // sample-menu table.
    for (const int itemId : { 57, 11, 0, 12, 31, 71, 33, 51, 13, 52, 77, 53, 78, 58, 81, 58 })
    {
        SCOPED_TRACE ("item " + std::to_string (itemId));
        const char* const key = sampleMenuKey (itemId);     // nullptr: the item does not act
        auto expected = everyTrack (engine);

        menus.pick (itemId);
        click (engine.sampleButtons[4]);

        EXPECT_EQ (engine.fileMenuTrack, 5);
        ASSERT_FALSE (menus.shownItemCounts.empty());
        EXPECT_EQ (menus.shownItemCounts.back(), engine.sampleMenu.getNumItems());

        if (key != nullptr)
        {
            const auto recording = zazuro::findSample (key);
            EXPECT_EQ (engine.sampleData[4], recording.data);
            EXPECT_EQ (engine.sampleSize[4], recording.size);
            EXPECT_EQ (playedFrames (engine, 5), framesOf (key));

            // Rebuilt, also when the track had that recording already.
            EXPECT_NE (soundOf (engine, 5), expected[4].sound);
            expected[4] = { key, key, key, expected[4].noteText, 43, 43, soundOf (engine, 5) };
        }

        EXPECT_EQ (everyTrack (engine), expected);
        EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");
    }
}

//==============================================================================
TEST (NoteButtons, DefaultGivesEachTrackItsDefaultNoteAndEveryNoteItemItsNote)
{
    MultiOutSynth engine;
    Editor editor (engine);
    MenuAnswers menus (engine);

    const auto pickNote = [&] (int track, int itemId, int expectedNote, const juce::String& expectedText)
    {
        const auto i = (size_t) track - 1;
        click (engine.drumPads[i]);
        const auto soundBefore = soundOf (engine, track);
        menus.pick (itemId);
        click (engine.noteButtons[i]);

        EXPECT_EQ (engine.noteMenuTrack, track);
        ASSERT_FALSE (menus.shownItemCounts.empty());
        EXPECT_EQ (menus.shownItemCounts.back(), 49);
        EXPECT_EQ (engine.kitNotes[i], expectedNote);
        EXPECT_EQ (engine.trackNote[i], expectedNote);
        EXPECT_NE (soundOf (engine, track), soundBefore);   // rebuilt even on the same note
        EXPECT_TRUE (answersOnlyTo (engine, track, expectedNote));
        EXPECT_EQ (engine.noteButtons[i].getButtonText(), expectedText);
    };

    // Every item on track 9: the button ends with the very text of the item picked.
    int itemId = 0;
    for (juce::PopupMenu::MenuItemIterator items (engine.noteMenu); items.next();)
    {
        const auto& item = items.getItem();
        SCOPED_TRACE ("item " + std::to_string (item.itemID) + " " + item.text.toStdString());
        EXPECT_EQ (item.itemID, ++itemId);

        if (item.itemID > 1)
            pickNote (9, item.itemID, item.itemID + 34, item.text);
    }
    EXPECT_EQ (itemId, 49);

    // "Default" on every track, each away from its default note first.
    for (int track = 1; track <= 20; ++track)
    {
        SCOPED_TRACE ("track " + std::to_string (track));
        const auto note = engine.defaultNotes[(size_t) track - 1];
        pickNote (track, 49, 83, "B5");
        pickNote (track, 1, note, zazuro::noteName (note));
    }
}

TEST (NoteButtons, ADismissedMenuChangesNothing)
{
    MultiOutSynth engine;
    Editor editor (engine);
    MenuAnswers menus (engine);
    engine.currentNote = 77;
    const auto before = everyTrack (engine);

    click (engine.noteButtons[0]);

    EXPECT_EQ (menus.shownItemCounts, std::vector<int> { 49 });
    EXPECT_EQ (everyTrack (engine), before);
    EXPECT_EQ (engine.currentNote, 77);
    EXPECT_EQ (engine.noteMenuTrack, 1);
}
