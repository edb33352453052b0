// The sample menu and the note change of one track, and the menu function they share.
#include "state/StateTestSupport.h"

using namespace zazuro::test;

TEST (SampleMenu, NineItemsGiveTheTrackTheirRecordingUnderItsKey)
{
    MultiOutSynth engine;
    MenuAnswers menus (engine);
    // Track 5 is index 4: its kit note 60 is what the rebuilt sound must answer to alone.
    engine.kitNotes[4] = 60;
    engine.pluginParameters.pit[4] = 2;

    // Each item is picked for track 5 in turn, so each pick replaces the previous item's recording
    // on that track.
    for (const auto& c : sampleMenuItems)
    {
        SCOPED_TRACE (c.key);
        // A copy of all 20 names, so a pick that touched any other track is caught below.
        const auto others = engine.sampleNames;
        const auto soundBefore = soundOf (engine, 5);
        engine.fileMenuTrack = 5;
        // The pick is set before the menu opens; openFileMenu then acts on that answer.
        menus.pick (c.id);
        engine.openFileMenu();

        EXPECT_EQ (engine.sampleNames[4], c.key);
        EXPECT_EQ (engine.nameLabels[4].getText(), c.key);
        EXPECT_EQ (engine.sampleButtons[4].getButtonText(), c.key);
        EXPECT_EQ (engine.chosenSampleName, c.key);
        EXPECT_EQ (engine.chosenSampleData, zazuro::findSample (c.key).data);
        EXPECT_EQ (engine.chosenSampleSize, zazuro::findSample (c.key).size);
        EXPECT_NE (soundOf (engine, 5), soundBefore);
        EXPECT_EQ (playedFrames (engine, 5), framesOf (c.key));
        EXPECT_TRUE (answersOnlyTo (engine, 5, 60));

        for (size_t i = 0; i < 20; ++i)
            if (i != 4)
                EXPECT_EQ (engine.sampleNames[i], others[i]);
    }

    // Picking a sample leaves the kit's name at the default kit's name.
    EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");
    // Nine picks, each made from a menu that showed 7 items.
    EXPECT_EQ (menus.shownItemCounts, std::vector<int> (9, 7));
}

TEST (SampleMenu, OtherItemsADismissalAndAnAnswerTheMenuLacksChangeNothing)
{
    MultiOutSynth engine;
    MenuAnswers menus (engine);
    engine.fileMenuTrack = 5;
    // Id 57 puts "Cuica1" on track 5 as the baseline that every later answer must leave alone.
    menus.pick (57);
    engine.openFileMenu();
    const auto sound = soundOf (engine, 5);

    // Ids that belong to no sample item, with 0 among them.
    for (int id : { 0, 71, 77, 78, 81, 13, 211, 788, 1, 999 })
    {
        SCOPED_TRACE (id);
        menus.pick (id);
        engine.openFileMenu();

        EXPECT_EQ (engine.sampleNames[4], "Cuica1");
        EXPECT_EQ (engine.chosenSampleName, "Cuica1");
        EXPECT_EQ (soundOf (engine, 5), sound);
    }

    // A pick for no track keeps only the choice.
    for (int track : { 0, 21, -1 })
    {
        // Tracks 0, 21 and -1 lie outside 1 to 20.
        engine.fileMenuTrack = track;
        menus.pick (33);
        engine.openFileMenu();
        EXPECT_EQ (engine.chosenSampleName, "Crash");
        EXPECT_EQ (engine.sampleNames[4], "Cuica1");
        // Resetting the choice lets each round show that the pick set it again.
        engine.chosenSampleName = "Cuica1";
    }
}

TEST (NoteChange, GivesTheTrackTheNoteRebuildsItAndNamesIt)
{
    // Notes 12, 200 and -4 are named by their number, while the others get note names, such as 69
    // as "A4".
    const struct { int track, note; const char* name; } cases[] {
        { 1, 36, "C1" }, { 5, 45, "A2" }, { 20, 83, "B5" }, { 4, 41, "F1" }, { 6, 48, "C2" },
        { 20, 69, "A4" }, { 7, 12, "12" }, { 7, 200, "200" }, { 3, -4, "-4" },
    };

    MultiOutSynth engine;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + juce::String (c.note));
        // Tracks count from 1, so track 20 is index 19.
        const auto i = (size_t) c.track - 1;
        engine.pluginParameters.pit[i] = -3;
        const auto soundBefore = soundOf (engine, c.track);
        engine.noteMenuTrack = c.track;
        engine.currentNote = c.note;
        engine.changenote();

        EXPECT_EQ (engine.trackNote[i], c.note);
        EXPECT_EQ (engine.kitNotes[i], c.note);
        EXPECT_EQ (engine.noteButtons[i].getButtonText(), c.name);
        EXPECT_NE (soundOf (engine, c.track), soundBefore);
        EXPECT_TRUE (answersOnlyTo (engine, c.track, c.note));
    }

    // Note 51 chosen for track 0 or 21 must reach none of the 20 tracks.
    for (int track : { 0, 21 })
    {
        engine.noteMenuTrack = track;
        engine.currentNote = 51;
        engine.changenote();

        for (size_t i = 0; i < 20; ++i)
            EXPECT_NE (engine.kitNotes[i], 51) << i;
    }
}
