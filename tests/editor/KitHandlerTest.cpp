// The kit column: its three button sets and the clicks between them, factory kits, and the
// user kits that "Save", "User Kit" and "Delete" keep in the settings file. Menus are answered
// in place of a person; every test starts without a settings file.
#include "editor/EditorTestSupport.h"
#include "state/StateTestSupport.h"
#include "support/StateChangeReports.h"

#include <functional>
#include <thread>

using namespace zazuro::test;

namespace
{
using Set = Editor::KitButtonSet;

/** The eight components of the kit column, and in which sets each shows (normal, kit-name
    entry, delete acknowledgement). */
struct ColumnEntry
{
    const char* name;
    juce::Component& (*of) (Editor&);
    std::array<bool, 3> shownIn;
};

#define ZAZURO_COLUMN_ENTRY(name, expression, normal, entry, acknowledgement) \
    ColumnEntry { name, [] (Editor& e) -> juce::Component& { return expression; }, { normal, entry, acknowledgement } }

const ColumnEntry column[] {
    ZAZURO_COLUMN_ENTRY ("Factory Kit", e.factoryKitButton,             true,  true,  true),
    ZAZURO_COLUMN_ENTRY ("User Kit",    e.userKitButton,                true,  true,  true),
    ZAZURO_COLUMN_ENTRY ("Save Kit",    e.saveKitButton,                true,  false, false),
    ZAZURO_COLUMN_ENTRY ("Save",        e.saveButton,                   false, true,  false),
    ZAZURO_COLUMN_ENTRY ("Delete?",     e.confirmDeleteButton,          false, false, true),
    ZAZURO_COLUMN_ENTRY ("Delete",      e.deleteButton,                 true,  false, false),
    ZAZURO_COLUMN_ENTRY ("Cancel",      e.cancelButton,                 false, true,  true),
    ZAZURO_COLUMN_ENTRY ("name field",  e.audioProcessor.kitNameEditor, false, true,  false),
};

#undef ZAZURO_COLUMN_ENTRY

/** The names of the column's visible components, and those that the set should show. */
std::vector<std::string> visibleInColumn (Editor& editor)
{
    std::vector<std::string> names;
    for (const auto& entry : column)
        if (entry.of (editor).isVisible())
            names.push_back (entry.name);
    return names;
}

std::vector<std::string> shownBy (Set set)
{
    std::vector<std::string> names;
    for (const auto& entry : column)
        if (entry.shownIn[(size_t) set])
            names.push_back (entry.name);
    return names;
}

/** A click on a kit button by its text, as the button gives it: only a visible one. */
void click (Editor& editor, const std::string& name)
{
    for (const auto& entry : column)
    {
        if (entry.name != name)
            continue;

        zazuro::test::click (dynamic_cast<juce::Button&> (entry.of (editor)));
        return;
    }

    FAIL() << "no kit button " << name;
}

/** The names of the kits on disk, slots 0 to "popnum" - 1. */
std::vector<juce::String> storedNames()
{
    auto file = settingsOnDisk();
    std::vector<juce::String> names;
    for (int k = 0; k < file["popnum"].getIntValue(); ++k)
        names.push_back (file["kitname" + juce::String (k)]);
    return names;
}

using KitColumn = FreshSettingsTest;
} // namespace

//==============================================================================
TEST_F (KitColumn, ClicksMoveBetweenTheThreeButtonSets)
{
    writeSettings (storedKits (3));
    MultiOutSynth engine;
    auto editor = std::make_unique<Editor> (engine);
    MenuAnswers menus (engine);   // every menu dismissed
    auto& field = engine.kitNameEditor;

    struct Step
    {
        const char* click;
        Set after;
    };

    // Every transition of the column, menus dismissed; a save stores a kit (3 kits, room left).
    const Step walk[] {
        { "Factory Kit", Set::normal },    { "User Kit", Set::normal },
        { "Save Kit", Set::nameEntry },    { "Factory Kit", Set::nameEntry }, { "User Kit", Set::nameEntry },
        { "Cancel", Set::normal },         { "Save Kit", Set::nameEntry },    { "Save", Set::normal },
        { "Delete", Set::deleteAcknowledgement }, { "Factory Kit", Set::deleteAcknowledgement },
        { "User Kit", Set::deleteAcknowledgement }, { "Delete?", Set::normal },
        { "Delete", Set::deleteAcknowledgement }, { "Cancel", Set::normal },
    };

    EXPECT_EQ (visibleInColumn (*editor), shownBy (Set::normal));

    for (const auto& step : walk)
    {
        SCOPED_TRACE (step.click);
        field.setText ("typed", false);
        click (*editor, step.click);
        EXPECT_EQ (visibleInColumn (*editor), shownBy (step.after));

        // "Save Kit" opens an empty field; nothing else touches its text.
        EXPECT_EQ (field.getText(), juce::String (step.click) == "Save Kit" ? "" : "typed");
    }

    EXPECT_EQ (storedNames(), (std::vector<juce::String> { "Kit 1", "Kit 2", "Kit 3", "typed" }));

    // A new editor opens on the normal set, the engine's field keeping its text.
    click (*editor, "Save Kit");
    field.setText ("half a name", false);
    editor = std::make_unique<Editor> (engine);
    EXPECT_EQ (visibleInColumn (*editor), shownBy (Set::normal));
    EXPECT_EQ (field.getText(), "half a name");
}

TEST_F (KitColumn, DeleteWithNoKitStoredShowsNoMenuAndKeepsTheSet)
{
    // A count below zero lists no kit although the file holds some: the click is refused, and
    // told, with advice for a Delete. An empty list is no refusal, and shows nothing.
    const struct { const char* what; Settings file; std::vector<const char*> told; } cases[] {
        { "no file", {}, {} },
        { "popnum 0 with names", storedKits (3, "0"), {} },
        { "popnum negative", storedKits (2, "-1"), { "No kit was deleted", "\"popnum\"", "-1", "click \"Delete\" again" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();

        if (! c.file.empty())
            writeSettings (c.file);

        const auto before = settingsFile().loadFileAsString();
        MultiOutSynth engine;
        Editor editor (engine);
        MenuAnswers menus (engine);
        Alerts alerts (engine);

        click (editor, "Delete");

        EXPECT_TRUE (menus.shownItemCounts.empty());
        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::normal));
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        ASSERT_EQ (alerts.shown.size(), c.told.empty() ? 0u : 1u);

        for (const auto* words : c.told)
            EXPECT_TRUE (alerts.shown[0].contains (words)) << alerts.shown[0];
    }
}

//==============================================================================
TEST_F (KitColumn, FactoryKitOneLoadsItsNamesAndAnyOtherChoiceOnlyRebuilds)
{
    struct Case
    {
        int answer;
        bool loadsKitOne;
    };

    for (const auto& c : { Case { 1, true }, Case { 0, false }, Case { 7, false } })
    {
        SCOPED_TRACE ("answer " + std::to_string (c.answer));
        MultiOutSynth engine;
        Editor editor (engine);
        MenuAnswers menus (engine);

        // A kit of the user's: track 3 on the crash, track 2 on note 60, a name of its own.
        menus.pick (33);
        click (engine.drumPads[2]);
        click (engine.sampleButtons[2]);
        menus.pick (16);
        click (engine.noteButtons[2]);     // note 50 for track 3
        engine.kitLabel.setText ("Mine", juce::dontSendNotification);
        const auto namesBefore = engine.sampleNames;
        std::vector<juce::SynthesiserSound::Ptr> soundsBefore;
        for (int track = 1; track <= 20; ++track)
            soundsBefore.push_back (soundOf (engine, track));

        menus.pick (c.answer);
        click (editor, "Factory Kit");

        ASSERT_FALSE (menus.shownItemCounts.empty());
        EXPECT_EQ (menus.shownItemCounts.back(), 17);
        EXPECT_EQ (engine.factoryKitChoice, c.answer);
        EXPECT_EQ (engine.kitLabel.getText(), c.loadsKitOne ? "Slow Samba" : "Mine");
        EXPECT_EQ (engine.sampleNames[2], c.loadsKitOne ? "Tamb" : "Crash");

        for (size_t i = 0; i < 20; ++i)
        {
            SCOPED_TRACE ("track " + std::to_string (i + 1));
            const juce::String name = c.loadsKitOne ? juce::String (zazuro::defaultKit[i]) : namesBefore[i];
            EXPECT_EQ (engine.sampleNames[i], name);
            EXPECT_EQ (engine.nameLabels[i].getText(), name);
            EXPECT_EQ (engine.sampleButtons[i].getButtonText(), name);
            EXPECT_EQ (playedFrames (engine, (int) i + 1), framesOf (name));
            EXPECT_NE (soundOf (engine, (int) i + 1), soundsBefore[i]);   // every sound rebuilt

            // Notes are no part of a factory kit.
            const int note = i == 2 ? 50 : engine.defaultNotes[i];
            EXPECT_EQ (engine.kitNotes[i], note);
            EXPECT_EQ (engine.trackNote[i], note);
        }

        EXPECT_EQ (engine.noteButtons[2].getButtonText(), "D2");
        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::normal));
    }
}

TEST_F (KitColumn, AFactoryKitPickHoldsOverAKitAHostRestoredWhileItsMenuWasOpen)
{
    // Another kit, as a host project holds it: track 2 on the crash, a name of its own.
    juce::MemoryBlock hostState;
    {
        MultiOutSynth other;
        other.sampleNames[1] = "Crash";
        other.kitLabel.setText ("Ensaio", juce::dontSendNotification);
        other.trackPlay();
        hostState = stateOf (other);
    }

    MultiOutSynth engine;
    Editor editor (engine);

    // The host restores its kit on its own thread while the user is in the menu; the restore
    // is staged for the message thread. Then the user picks "Slow Samba".
    engine.setMenuAnswerer ([&] (juce::PopupMenu&)
    {
        std::thread host ([&] { restore (engine, hostState); });
        host.join();
        return 1;
    });
    click (editor, "Factory Kit");
    engine.setMenuAnswerer ({});
    pumpMessages();   // the restore's own call to show its kit arrives, and finds nothing new

    EXPECT_EQ (engine.kitLabel.getText(), "Slow Samba");

    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        EXPECT_EQ (engine.sampleNames[i], zazuro::defaultKit[i]);
        EXPECT_EQ (engine.nameLabels[i].getText(), zazuro::defaultKit[i]);
        EXPECT_EQ (playedFrames (engine, (int) i + 1), framesOf (zazuro::defaultKit[i]));
    }

    const auto written = xmlOf (stateOf (engine));
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("disKit"), "Slow Samba");
    EXPECT_EQ (written->getStringAttribute ("inst1"), "Bdrum");
}

TEST_F (KitColumn, EachKitChangeTellsTheHostOnceAndNothingElseDoes)
{
    writeSettings (storedKits (2));

    // Every click that can change the kit, with a menu answer that changes it and one that
    // does not (track 1's panel is shown when the editor opens).
    const struct
    {
        const char* what;
        std::function<void (Editor&)> clicks;
        int changingAnswer, otherAnswer;
    } cases[] {
        { "sample button", [] (Editor& e) { zazuro::test::click (e.audioProcessor.sampleButtons[0]); }, 11, 71 },
        { "note button", [] (Editor& e) { zazuro::test::click (e.audioProcessor.noteButtons[0]); }, 20, 0 },
        { "Factory Kit", [] (Editor& e) { click (e, "Factory Kit"); }, 1, 7 },
        { "User Kit", [] (Editor& e) { click (e, "User Kit"); }, 2, 0 },
    };

    for (const auto& c : cases)
        for (const auto answer : { c.changingAnswer, c.otherAnswer })
        {
            SCOPED_TRACE (c.what + (" answered " + std::to_string (answer)));
            MultiOutSynth engine;
            Editor editor (engine);
            MenuAnswers menus (engine);
            const auto before = stateOf (engine);
            StateChangeReports reports (engine);

            menus.pick (answer);
            c.clicks (editor);

            if (answer != c.changingAnswer)
            {
                EXPECT_TRUE (reports.blocks.empty());
                EXPECT_EQ (stateOf (engine), before);
                continue;
            }

            // Once the change is in: a host that saves at once keeps the new kit.
            ASSERT_EQ (reports.blocks.size(), 1u);
            EXPECT_NE (reports.blocks[0], before);
            EXPECT_EQ (reports.blocks[0], stateOf (engine));

            // A host knows the state it restores, on whichever thread.
            const auto changed = reports.blocks[0];
            reports.blocks.clear();
            restore (engine, before);
            std::thread host ([&] { restore (engine, changed); });
            host.join();
            pumpMessages();
            EXPECT_TRUE (reports.blocks.empty());
            EXPECT_EQ (stateOf (engine), changed);
        }
}

//==============================================================================
TEST_F (KitColumn, SaveStoresTheCurrentKitInTheNextSlotUnlessTenAreStored)
{
    for (const int stored : { 0, 2, 9, 10 })
    {
        SCOPED_TRACE (std::to_string (stored) + " kits stored by an earlier run");
        forgetSettings();

        if (stored > 0)
            writeSettings (storedKits (stored));

        const auto earlier = settingsOnDisk();
        MultiOutSynth engine;
        Editor editor (engine);
        MenuAnswers menus (engine);
        Alerts alerts (engine);

        // The kit as the user changed it: track 3 on the bass drum, track 4 on note 36.
        click (engine.drumPads[2]);
        menus.pick (11);
        click (engine.sampleButtons[2]);
        click (engine.drumPads[3]);
        menus.pick (2);
        click (engine.noteButtons[3]);

        click (editor, "Save Kit");
        engine.kitNameEditor.setText (" My kit ", false);
        click (editor, "Save");
        auto file = settingsOnDisk();

        if (stored == 10)
        {
            // Nothing written, and the user told what to do; the entry stays open with the
            // name, to try again after a delete.
            EXPECT_EQ (file, earlier);
            ASSERT_EQ (alerts.shown.size(), 1u);
            EXPECT_TRUE (alerts.shown[0].contains ("Delete a kit")) << alerts.shown[0];
            EXPECT_EQ (visibleInColumn (editor), shownBy (Set::nameEntry));
            EXPECT_EQ (engine.kitNameEditor.getText(), " My kit ");
            continue;
        }

        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::normal));
        EXPECT_TRUE (alerts.shown.empty());
        EXPECT_EQ (file.size(), 411u);
        EXPECT_EQ (file["popnum"], juce::String (stored + 1));

        // The earlier kits stay as they were; the new one follows them, name as typed.
        for (const auto& [key, value] : earlier)
            if (key != "popnum")
                EXPECT_EQ (file[key], value) << key;

        const auto slot = juce::String (stored);
        EXPECT_EQ (file["kitname" + slot], " My kit ");

        for (int t = 0; t < 20; ++t)
        {
            const auto i = (size_t) t;
            EXPECT_EQ (file[slot + "tr" + juce::String (t)], engine.sampleNames[i]);
            EXPECT_EQ (file[slot + "note" + juce::String (t)], juce::String (engine.kitNotes[i]));
        }

        EXPECT_EQ (file[slot + "tr2"], "Bdrum");
        EXPECT_EQ (file[slot + "note3"], "36");
        EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");
    }
}

//==============================================================================
// The kit file keeps names of up to 100 characters: a longer paste is cut there as it goes in,
// so Save never meets a name it has to refuse.
TEST_F (KitColumn, ANamePastedLongerThanAHundredCharactersIsCutToItsFirstHundredAndSaved)
{
    MultiOutSynth engine;
    Editor editor (engine);
    Alerts alerts (engine);
    const auto pasted = juce::String::repeatedString ("0123456789abcde", 10);   // 150 characters

    click (editor, "Save Kit");
    engine.kitNameEditor.insertTextAtCaret (pasted);   // what a paste does with the clipboard's text
    EXPECT_EQ (engine.kitNameEditor.getText(), pasted.substring (0, 100));

    click (editor, "Save");
    EXPECT_TRUE (alerts.shown.empty()) << alerts.shown.front();
    EXPECT_EQ (storedNames(), (std::vector<juce::String> { pasted.substring (0, 100) }));
}

TEST_F (KitColumn, UserKitMakesTheChosenKitCurrentWithItsNotesOnTheNoteButtons)
{
    auto settings = storedKits (3);
    settings["2tr0"] = "Gong";     // no sample of ours: the track keeps its recording
    settings.erase ("2note5");     // absent: note 0
    settings["kitname2"] = "Third";
    writeSettings (settings);

    MultiOutSynth engine;
    Editor editor (engine);
    MenuAnswers menus (engine);

    click (editor, "User Kit");     // dismissed
    EXPECT_EQ (menus.shownItemCounts, std::vector<int> { 3 });
    EXPECT_EQ (engine.userKitChoice, 0);
    EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");

    for (int round = 0; round < 2; ++round)     // a second load leaves the same state
    {
        menus.pick (3);
        click (editor, "User Kit");
        EXPECT_EQ (engine.userKitChoice, 3);
        EXPECT_EQ (engine.kitLabel.getText(), "Third");

        for (int t = 0; t < 20; ++t)
        {
            SCOPED_TRACE ("track " + std::to_string (t + 1));
            const auto i = (size_t) t;
            const auto name = settings[juce::String ("2tr") + juce::String (t)];
            const int note = t == 5 ? 0 : 42 + t;

            EXPECT_EQ (engine.sampleNames[i], name);
            EXPECT_EQ (engine.nameLabels[i].getText(), name);
            EXPECT_EQ (engine.sampleButtons[i].getButtonText(), name);
            EXPECT_EQ (engine.kitNotes[i], note);
            EXPECT_EQ (engine.trackNote[i], note);
            EXPECT_EQ (engine.noteButtons[i].getButtonText(), zazuro::noteName (note));
            EXPECT_EQ (playedFrames (engine, t + 1), framesOf (t == 0 ? "Surdo" : name));
        }
    }

    EXPECT_EQ (visibleInColumn (editor), shownBy (Set::normal));
}

//==============================================================================
TEST_F (KitColumn, DeleteRemovesTheChosenKitAtOnceAndAcknowledges)
{
    struct Case
    {
        int answer;
        std::vector<int> kitsLeft;    // the numbers of the kits "Kit <n>" still stored, in order
    };

    const Case cases[] {
        { 1,  { 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { 2,  { 1, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { 10, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { 0,  { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("answer " + std::to_string (c.answer));
        forgetSettings();
        const auto full = storedKits (10);
        writeSettings (full);

        MultiOutSynth engine;
        Editor editor (engine);
        MenuAnswers menus (engine);
        const auto kitBefore = engine.sampleNames;

        menus.pick (c.answer);
        click (editor, "Delete");

        EXPECT_EQ (menus.shownItemCounts, std::vector<int> { 10 });
        EXPECT_EQ (engine.userKitChoice, c.answer);
        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::deleteAcknowledgement));
        EXPECT_EQ (engine.sampleNames, kitBefore);

        auto file = settingsOnDisk();

        if (c.answer == 0)
        {
            EXPECT_EQ (file, full);
            continue;
        }

        // Each kit left moved whole into its new slot; slot 9 is empty with the default notes.
        std::vector<juce::String> expectedNames;
        for (size_t k = 0; k < c.kitsLeft.size(); ++k)
        {
            const auto from = juce::String (c.kitsLeft[k] - 1), to = juce::String ((int) k);
            expectedNames.push_back ("Kit " + juce::String (c.kitsLeft[k]));

            for (int t = 0; t < 20; ++t)
                for (const auto* word : { "tr", "note" })
                    EXPECT_EQ (file[to + word + juce::String (t)], full.at (from + word + juce::String (t)));
        }

        EXPECT_EQ (storedNames(), expectedNames);
        EXPECT_EQ (file["kitname9"], "");

        for (int t = 0; t < 20; ++t)
        {
            EXPECT_EQ (file["9tr" + juce::String (t)], "");
            EXPECT_EQ (file["9note" + juce::String (t)], juce::String (engine.defaultNotes[(size_t) t]));
        }

        // "Delete?" only acknowledges: the store stays as the delete left it.
        click (editor, "Delete?");
        EXPECT_EQ (settingsOnDisk(), file);
    }
}

TEST_F (KitColumn, ASaveOrDeleteTheDiskCannotTakeLeavesTheKitsAsTheyWereAndSaysWhy)
{
    writeSettings (storedKits (3));
    MultiOutSynth engine;
    Editor editor (engine);
    MenuAnswers menus (engine);
    Alerts alerts (engine);
    const std::vector<juce::String> three { "Kit 1", "Kit 2", "Kit 3" };

    {
        const FileSizeLimit fullDisk (1000);

        // The name field stays open with the typed name, to try again.
        click (editor, "Save Kit");
        engine.kitNameEditor.setText ("Baque", false);
        click (editor, "Save");
        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::nameEntry));
        EXPECT_EQ (engine.kitNameEditor.getText(), "Baque");
        EXPECT_EQ (storedNames(), three);
        ASSERT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (alerts.shown[0].startsWith ("The kit \"Baque\" was not saved")) << alerts.shown[0];

        // The kit picked for deletion stays listed.
        click (editor, "Cancel");
        menus.pick (2);
        click (editor, "Delete");
        EXPECT_EQ (storedNames(), three);
        EXPECT_EQ (listedKits (engine), three);
        ASSERT_EQ (alerts.shown.size(), 2u);
        EXPECT_TRUE (alerts.shown[1].startsWith ("The kit \"Kit 2\" was not deleted")) << alerts.shown[1];
        click (editor, "Delete?");
    }

    click (editor, "Save Kit");
    engine.kitNameEditor.setText ("Baque", false);
    click (editor, "Save");
    EXPECT_EQ (visibleInColumn (editor), shownBy (Set::normal));
    EXPECT_EQ (storedNames(), (std::vector<juce::String> { "Kit 1", "Kit 2", "Kit 3", "Baque" }));
    EXPECT_EQ (alerts.shown.size(), 2u);
}

TEST_F (KitColumn, ADeleteOfAKitAnotherWindowMovedDeletesNothingAndSaysSoWithTheListAsItIs)
{
    // Names may repeat: two kits "X" differ only in their samples and notes.
    auto twoOfOneName = storedKits (2);
    twoOfOneName["kitname0"] = twoOfOneName["kitname1"] = "X";

    // This window lists the stored kits; while its menu is open another deletes kit 1, and then
    // the user picks a kit where this menu shows it, which another kit now stands in.
    const struct { const char* what; Settings file; int picked; std::vector<juce::String> left; const char* alertStart, *list; } cases[] {
        { "kits of different names", storedKits (3), 2, { "Kit 2", "Kit 3" }, "The kit \"Kit 2\" was not deleted", "\n1. Kit 2\n2. Kit 3\n" },
        { "two kits of one name", twoOfOneName, 1, { "X" }, "The kit \"X\" was not deleted", "\n1. X\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.file);
        MultiOutSynth engine, other;
        Editor editor (engine);
        Alerts alerts (engine);

        engine.setMenuAnswerer ([&] (juce::PopupMenu&)
        {
            other.retrievePop();
            other.retrieveKit();
            EXPECT_TRUE (other.deleteUserKit (1));
            return c.picked;
        });
        click (editor, "Delete");
        engine.setMenuAnswerer ({});

        EXPECT_EQ (storedNames(), c.left);
        EXPECT_EQ (listedKits (engine), c.left);
        ASSERT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (alerts.shown[0].startsWith (c.alertStart)) << alerts.shown[0];
        EXPECT_TRUE (alerts.shown[0].contains ("changed in another window")) << alerts.shown[0];
        EXPECT_TRUE (alerts.shown[0].contains (c.list)) << alerts.shown[0];

        // The acknowledgement keeps its place, as after any Delete.
        EXPECT_EQ (visibleInColumn (editor), shownBy (Set::deleteAcknowledgement));
    }
}

TEST_F (KitColumn, AWindowClosedWhileTheDeleteMenuIsOpenStillDeletesThePickedKit)
{
    writeSettings (storedKits (3));
    MultiOutSynth engine;
    auto editor = std::make_unique<Editor> (engine);

    // The host closes the window while the menu runs its loop; then the user's pick arrives.
    engine.setMenuAnswerer ([&] (juce::PopupMenu&)
    {
        editor.reset();
        return 2;
    });
    auto* const closing = editor.get();
    closing->deleteClicked();
    engine.setMenuAnswerer ({});

    EXPECT_EQ (storedNames(), (std::vector<juce::String> { "Kit 1", "Kit 3" }));
}
