// The user-kit store in the settings file: reading the kit list and slots, saving, deleting
// and loading kits, the file's delayed and immediate writes, and two engines sharing it.
#include "engine/SettingsFile.h"
#include "state/StateTestSupport.h"
#include "support/TestProcessor.h"

#include <string>

using namespace zazuro::test;

namespace
{
/** The keys of a file that a save has written: "popnum", then every slot's tracks, then the
    ten names, in the order they were first written. */
std::vector<juce::String> keysInWriteOrder()
{
    // Lists the 411 keys a save writes in document order: "popnum", then 10 slots × 20 tracks × 2
    // keys (400), then the ten names.
    std::vector<juce::String> keys { "popnum" };

    // Each slot's tracks come in pairs: the sample key of a track, then its note.
    for (int k = 0; k < 10; ++k)
        for (int t = 0; t < 20; ++t)
        {
            keys.push_back (juce::String (k) + "tr" + juce::String (t));
            keys.push_back (juce::String (k) + "note" + juce::String (t));
        }

    // The names follow every slot's tracks, so they come after all 400 track keys.
    for (int k = 0; k < 10; ++k)
        keys.push_back ("kitname" + juce::String (k));

    return keys;
}

// Unlike settingsOnDisk, whose map sorts the keys, this keeps the order of the VALUE elements in
// the file. A duplicate key is listed twice.
std::vector<juce::String> keyOrderOnDisk()
{
    std::vector<juce::String> keys;

    // A missing or unparsable file gives an empty list.
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            keys.push_back (e->getStringAttribute ("name"));

    return keys;
}

using UserKits = FreshSettingsTest;
} // namespace

// Constructing an engine creates the settings file with zero bytes. Reading that empty file lists
// no kit and leaves every slot with empty sample names and note 0.
TEST_F (UserKits, FirstStartCreatesAnEmptyFileAndReadsNoKits)
{
    MultiOutSynth engine;
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (settingsFile().getSize(), 0);

    engine.retrievePop();
    engine.retrieveKit();

    EXPECT_EQ (engine.userKitMenu.getNumItems(), 0);

    for (size_t k = 0; k < 10; ++k)
        for (size_t t = 0; t < 20; ++t)
        {
            EXPECT_EQ (engine.userKitSampleNames[k][t], "");
            EXPECT_EQ (engine.userKitNotes[k][t], 0);
        }
}

TEST_F (UserKits, TheKitListShowsAtMostTenStoredNamesInSlotOrder)
{
    const std::vector<juce::String> ten { "Kit 1", "Kit 2", "Kit 3", "Kit 4", "Kit 5",
                                          "Kit 6", "Kit 7", "Kit 8", "Kit 9", "Kit 10" };
    // The rules the listing keeps: "popnum 1" alone lists one kit with an empty name. The key is
    // matched case-sensitively, so "PopNum" lists nothing. A count above ten lists ten. A negative
    // or non-numeric count lists nothing. "2 kits" is read by its leading number, 2.
    const struct { const char* what; Settings file; std::vector<juce::String> listed; } cases[] {
        { "popnum 2, a third name stored", storedKits (3, "2"), { "Kit 1", "Kit 2" } },
        { "popnum 1 alone", { { "popnum", "1" } }, { "" } },
        { "the key in other letters", { { "PopNum", "2" }, { "kitname0", "A" } }, {} },
        { "popnum 12", storedKits (10, "12"), ten },
        { "popnum negative", storedKits (2, "-3"), {} },
        { "popnum not a number", storedKits (2, "two"), {} },
        { "popnum with trailing text", storedKits (2, "2 kits"), { "Kit 1", "Kit 2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.file);
        MultiOutSynth engine;
        // A marker in slot 5 shows which names listing overwrites. With fewer than six kits listed
        // it stays "kept". With ten it becomes "Kit 6".
        engine.userKitNames[5] = "kept";

        EXPECT_EQ (listedKits (engine), c.listed);
        EXPECT_EQ (engine.userKitNames[5], c.listed.size() > 5 ? c.listed[5] : "kept");
    }
}

TEST_F (UserKits, ASaveBeforeAnyListKeepsTheStoredKitsAndAddsTheCurrentOne)
{
    // Two kits, in slots 0 and 1, with "popnum" 2: the save has to land in slot 2.
    writeSettings (storedKits (2));
    const auto before = settingsOnDisk();

    MultiOutSynth engine;
    // Track 2 is changed from its starting sample and note, so the test can tell that the current
    // kit is what gets stored.
    engine.sampleNames[2] = "Crash";
    engine.kitNotes[2] = 77;
    ASSERT_TRUE (saveAs (engine, " Neu "));

    const auto after = settingsOnDisk();   // written at once, not 3 s later
    // 411 keys mean the save rewrote every slot, including the seven empty ones, not only slot 2.
    EXPECT_EQ (after.size(), 411u);
    EXPECT_EQ (after.at ("popnum"), "3");
    EXPECT_EQ (slotOf (after, 0), slotOf (before, 0));
    EXPECT_EQ (slotOf (after, 1), slotOf (before, 1));
    EXPECT_EQ (after.at ("kitname2"), " Neu ");
    EXPECT_EQ (after.at ("2tr2"), "Crash");
    EXPECT_EQ (after.at ("2note2"), "77");
    // Track 19 was left untouched, so it is stored with the sample and note a new engine starts
    // with.
    EXPECT_EQ (after.at ("2tr19"), "Cuica2");
    EXPECT_EQ (after.at ("2note19"), "69");
    // The name is listed with its spaces, untrimmed.
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Kit 2", " Neu " }));
}

TEST_F (UserKits, ASaveIntoAnEmptyStoreWritesEveryKeyInOrderWithEmptySlots)
{
    MultiOutSynth engine;
    // An empty name is accepted and stored as such.
    ASSERT_TRUE (saveAs (engine, ""));

    const auto file = settingsOnDisk();
    EXPECT_EQ (keyOrderOnDisk(), keysInWriteOrder());
    EXPECT_EQ (file.at ("popnum"), "1");
    EXPECT_EQ (file.at ("kitname0"), "");
    // Slot 0 holds the new engine's own kit. An empty slot such as 5 stores "" and note "0".
    EXPECT_EQ (file.at ("0tr0"), "Surdo");
    EXPECT_EQ (file.at ("5tr3"), "");
    EXPECT_EQ (file.at ("5note3"), "0");
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "" }));
}

TEST_F (UserKits, ASaveWithNoFreeSlotFailsWritesNothingAndSaysWhatToDo)
{
    // Ten kits: delete one. A count below zero lists no kit although the file may hold some,
    // which a save into slot 0 would write over: the count is to be mended by hand.
    const struct { const char* what; Settings file; std::vector<const char*> told; } cases[] {
        { "ten kits stored", storedKits (10), { "ten kits", "Delete a kit" } },
        { "popnum 12", storedKits (10, "12"), { "ten kits", "Delete a kit" } },
        { "popnum negative", storedKits (2, "-1"), { "\"popnum\"", "-1", "Set \"popnum\"" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.file);
        // The file is compared as raw text, so a refused save must not even rewrite identical
        // values.
        const auto before = settingsFile().loadFileAsString();
        MultiOutSynth engine;
        Alerts alerts (engine);

        EXPECT_FALSE (saveAs (engine, "One too many"));
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        // Nothing is left pending either, so the delayed write cannot put the refused kit on disk
        // later.
        EXPECT_FALSE (engine.appProperties.getUserSettings()->needsToBeSaved());

        ASSERT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (alerts.shown[0].startsWith ("The kit \"One too many\" was not saved")) << alerts.shown[0];

        for (const auto* words : c.told)
            EXPECT_TRUE (alerts.shown[0].contains (words)) << alerts.shown[0];
    }
}

TEST_F (UserKits, NineKitsStoredTakeATenthInSlotNine)
{
    // Nine kits fill slots 0 to 8, so the tenth save goes into slot 9 and makes "popnum" 10.
    writeSettings (storedKits (9));
    MultiOutSynth engine;
    Alerts alerts (engine);

    ASSERT_TRUE (saveAs (engine, "Zehn"));
    EXPECT_EQ (settingsOnDisk().at ("popnum"), "10");
    EXPECT_EQ (settingsOnDisk().at ("kitname9"), "Zehn");
    EXPECT_TRUE (alerts.shown.empty());
    // The store is now full, so an eleventh save is refused with exactly one message.
    EXPECT_FALSE (saveAs (engine, "Elf"));
    EXPECT_EQ (alerts.shown.size(), 1u);
}

TEST_F (UserKits, DeletingAKitMovesTheLaterOnesDownAndEmptiesTheLastSlot)
{
    // Each case is the number of kits stored and the 1-based menu id deleted, covering the first,
    // middle and last kit and the only one.
    const struct { int stored, deleted; } cases[] { { 3, 1 }, { 3, 2 }, { 10, 1 }, { 10, 10 }, { 1, 1 } };

    for (const auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.deleted) + " of " + juce::String (c.stored));
        writeSettings (storedKits (c.stored));
        const auto before = settingsOnDisk();
        MultiOutSynth engine;

        // The list and slots are read first, as they would be when the user opens the menu before
        // picking.
        engine.retrievePop();
        engine.retrieveKit();
        ASSERT_TRUE (engine.deleteUserKit (c.deleted));

        const auto after = settingsOnDisk();
        EXPECT_EQ (after.at ("popnum"), juce::String (c.stored - 1));

        // Slots before the deleted one stay in place, and later ones move down by one. For
        // example, deleting 1 of 3 makes slots 0 and 1 equal the former slots 1 and 2.
        for (int k = 0; k < c.stored - 1; ++k)
            EXPECT_EQ (slotOf (after, k), slotOf (before, k < c.deleted - 1 ? k : k + 1)) << k;

        // The freed last slot gets an empty name and samples, with notes 36 + t (36 at track 0, 69
        // at track 19). An empty slot from a fresh save holds note 0 instead.
        EXPECT_EQ (after.at ("kitname9"), "");
        EXPECT_EQ (after.at ("9tr0"), "");
        EXPECT_EQ (after.at ("9note0"), "36");
        EXPECT_EQ (after.at ("9note19"), "69");
        EXPECT_EQ (listedKits (engine).size(), (size_t) c.stored - 1);
    }
}

TEST_F (UserKits, ADeleteOfNoStoredKitChangesNothing)
{
    // Ids that name no stored kit: 0 for a dismissed menu, 4 with three kits, 11 past the ten
    // slots, and any id when "popnum" is 0 although names are stored.
    const struct { const char* what; Settings file; int menuId; } cases[] {
        { "no kits", {}, 1 },
        { "dismissed menu", storedKits (3), 0 },
        { "beyond the stored kits", storedKits (3), 4 },
        { "beyond the slots", storedKits (3), 11 },
        { "popnum 0 with names", storedKits (3, "0"), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.file);
        const auto before = settingsFile().loadFileAsString();
        MultiOutSynth engine;
        Alerts alerts (engine);
        engine.retrievePop();
        engine.retrieveKit();

        EXPECT_FALSE (engine.deleteUserKit (c.menuId));
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        // The streamed message is only evaluated when the expectation fails, and that happens only
        // when a message exists to read.
        EXPECT_TRUE (alerts.shown.empty()) << alerts.shown[0];   // nothing was picked, so nothing to explain
    }
}

TEST_F (UserKits, LoadingAKitGivesTheTracksItsSamplesNotesAndName)
{
    // Slot 2 ("Kit 3") gives track t the sample key at index (2 + t) % 12 and the note 42 + t.
    auto file = storedKits (3);
    file["2tr4"] = "Marimba";     // not a sample key
    file.erase ("2note6");        // absent: note 0
    file.erase ("kitname2");      // absent: empty name
    writeSettings (file);

    MultiOutSynth engine;
    // The sound of track 5 is kept so the test can show that loading replaces it even though the
    // sample name is unknown.
    const auto soundBefore = soundOf (engine, 5);
    engine.retrievePop();
    engine.retrieveKit();
    // Menu id 3 is slot 2.
    ASSERT_TRUE (engine.loadUserKit (3));

    // The name was erased from the file, so the label reads empty.
    EXPECT_EQ (engine.kitLabel.getText(), "");
    // Index (2 + 0) % 12 = 2 is "Tamb" in the sample table, and its frame count proves the
    // recording really loaded.
    EXPECT_EQ (engine.sampleNames[0], "Tamb");
    EXPECT_EQ (playedFrames (engine, 1), framesOf ("Tamb"));
    // An unknown key is shown and remembered as the track's name, while the track keeps playing
    // the recording it had.
    EXPECT_EQ (engine.nameLabels[4].getText(), "Marimba");
    EXPECT_EQ (engine.sampleNames[4], "Marimba");
    EXPECT_EQ (playedFrames (engine, 5), framesOf ("Pand2"));   // keeps its recording
    EXPECT_NE (soundOf (engine, 5), soundBefore);

    for (int t = 0; t < 20; ++t)
    {
        // Track 6 lost its note key and so reads as 0. Every other track gets 42 + t.
        const int note = t == 6 ? 0 : 42 + t;
        EXPECT_EQ (engine.kitNotes[(size_t) t], note);
        EXPECT_TRUE (answersOnlyTo (engine, t + 1, note));
        EXPECT_EQ (engine.noteButtons[(size_t) t].getButtonText(), zazuro::noteName (note));
    }

    // Ids outside 1 to 10 load nothing and leave the tracks as the earlier load set them.
    EXPECT_FALSE (engine.loadUserKit (0));
    EXPECT_FALSE (engine.loadUserKit (11));
    EXPECT_EQ (engine.sampleNames[0], "Tamb");
}

TEST_F (UserKits, TheFileIsWrittenThreeSecondsAfterAChangeOrWhenTheEngineGoes)
{
    {
        MultiOutSynth engine;
        // The change is only in memory at first. The next expectations bracket the delayed write
        // between 2 and 4.5 seconds after it.
        engine.appProperties.getUserSettings()->setValue ("popnum", 0);
        EXPECT_EQ (settingsOnDisk().count ("popnum"), 0u);
        EXPECT_FALSE (pumpMessagesUntil ([] { return settingsOnDisk().count ("popnum") > 0; }, 2000));
        EXPECT_TRUE (pumpMessagesUntil ([] { return settingsOnDisk().count ("popnum") > 0; }, 2500));

        // This change is still pending when the engine goes at the end of the scope. Destroying
        // the engine must write it out.
        engine.appProperties.getUserSettings()->setValue ("popnum", 1);
    }

    EXPECT_EQ (settingsOnDisk().at ("popnum"), "1");
}

TEST_F (UserKits, TwoEnginesSavingAndDeletingInTurnLoseNoKit)
{
    MultiOutSynth first, second;

    // Each save reads the other engine's kits before picking a free slot, so the saves alternate
    // between the engines and the three kits fill slots 0 to 2.
    ASSERT_TRUE (saveAs (first, "A"));
    ASSERT_TRUE (saveAs (second, "B"));
    ASSERT_TRUE (saveAs (first, "C"));
    EXPECT_EQ (listedKits (second), (std::vector<juce::String> { "A", "B", "C" }));

    // Deleting id 1 removes "A". The first engine's next save then finds B and C and appends D.
    second.retrieveKit();
    ASSERT_TRUE (second.deleteUserKit (1));
    ASSERT_TRUE (saveAs (first, "D"));
    EXPECT_EQ (listedKits (second), (std::vector<juce::String> { "B", "C", "D" }));

    // The first engine lists the kits while the second deletes one: the kit the first then
    // picks is no longer where its menu showed it, so nothing is deleted, and the first says
    // so with the list as it now is.
    first.retrievePop();
    first.retrieveKit();
    second.retrievePop();
    second.retrieveKit();
    // The second engine deletes "B" after the first has listed the kits, so the first engine's
    // menu is now out of date.
    ASSERT_TRUE (second.deleteUserKit (1));
    Alerts alerts (first);
    EXPECT_FALSE (first.deleteUserKit (1));
    ASSERT_EQ (alerts.shown.size(), 1u);
    // The message lists the kits as the file now holds them, numbered as the menu would show them.
    EXPECT_TRUE (alerts.shown[0].contains ("changed in another window") && alerts.shown[0].contains ("\n1. C\n2. D\n")) << alerts.shown[0];

    // The first engine now lists two kits: there is no third to pick.
    EXPECT_FALSE (first.deleteUserKit (3));
    EXPECT_EQ (listedKits (first), (std::vector<juce::String> { "C", "D" }));
    // The out-of-range pick of id 3 shows no further message.
    EXPECT_EQ (alerts.shown.size(), 1u);

    // A change the first engine has not written yet goes out before it reads the file.
    first.appProperties.getUserSettings()->setValue ("kitname1", "D2");
    // The second engine sees only what is on disk, so the first engine's pending rename is not
    // visible yet.
    EXPECT_EQ (listedKits (second), (std::vector<juce::String> { "C", "D" }));
    // Listing in the first engine writes its pending change before reading. After that the second
    // engine sees "D2".
    EXPECT_EQ (listedKits (first), (std::vector<juce::String> { "C", "D2" }));
    EXPECT_EQ (listedKits (second), (std::vector<juce::String> { "C", "D2" }));
}

TEST_F (UserKits, AFileTheXmlParserWouldFailOnIsSetAsideAndKept)
{
    // The framework's parser loops forever on the first, overflows its stack on the second
    // and the fifth, and reads past the end of the third.
    const std::string kit = "<VALUE name=\"popnum\" val=\"1\"/><VALUE name=\"kitname0\" val=\"A\"/>";
    const struct { const char* what; std::string bytes; } damaged[] {
        { "an instruction followed by text", "<?xml version=\"1.0\"?><PROPERTIES>" + kit + "<?x?>text</PROPERTIES>" },
        { "entities that refer to each other",
          "<!DOCTYPE PROPERTIES [<!ENTITY a \"x&a;x\"> <!ENTITY b \"&a;&a;\">]><PROPERTIES>" + kit + "&b;</PROPERTIES>" },
        { "malformed UTF-8 at the end", "<?xml version=\"1.0\"?><PROPERTIES>" + kit + "</PROPERTIES>\xf6" },
        { "an instruction followed by text, in UTF-16",
          asUtf16 ("<?xml version=\"1.0\"?><PROPERTIES>" + kit + "<?x?>text</PROPERTIES>") },
        { "elements nested 300000 deep behind a quote that stops a start tag",
          "<PROPERTIES>" + kit + "<x '>" + juce::String::repeatedString ("<a>", 300000).toStdString() + "</PROPERTIES>" },
    };

    // The damaged file is set aside beside the settings file under this name.
    const auto aside = settingsFile().getSiblingFile ("Zazuro72T.settings.damaged");

    for (const auto& c : damaged)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder, so only the current case's bytes can be in the
        // set-aside file.
        forgetSettings();
        writeSettingsBytes (c.bytes);

        // Constructing the engine reads the file, moves the bytes aside unchanged and goes on with
        // no kits.
        MultiOutSynth engine;
        juce::MemoryBlock kept;
        aside.loadFileAsData (kept);
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (listedKits (engine).empty());
    }

    // Damaged while an engine runs: it goes on with the kits it knows.
    MultiOutSynth engine;
    ASSERT_TRUE (saveAs (engine, "B"));
    // The file is damaged after the engine has saved "B", so the engine must fall back on the kits
    // it holds in memory.
    writeSettingsBytes (damaged[0].bytes);
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "B" }));
    // The save writes both the remembered kit and the new one into a fresh file.
    ASSERT_TRUE (saveAs (engine, "C"));
    EXPECT_EQ (settingsOnDisk().at ("kitname0"), "B");
    EXPECT_EQ (settingsOnDisk().at ("kitname1"), "C");

    // Two files: the one left by the loop's last case and the one set aside while this engine ran,
    // so the second did not overwrite the first.
    EXPECT_EQ (setAsideFiles().size(), 2u);
}

TEST_F (UserKits, AFileSavedAsUtf16IsReadInPlace)
{
    // UTF-16 text after a byte-order mark is well-formed and must be read as it is, not set aside.
    const auto bytes = asUtf16 ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"popnum\" val=\"1\"/>"
                                "<VALUE name=\"kitname0\" val=\"A\"/></PROPERTIES>");
    writeSettingsBytes (bytes);

    MultiOutSynth engine;
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "A" }));
    EXPECT_FALSE (settingsFile().getSiblingFile ("Zazuro72T.settings.damaged").exists());
}

TEST_F (UserKits, ANameReadsBackAfterARestartAsItWasTyped)
{
    // Names the framework's writer would have stored as elements that read back as something
    // else, or that its writer or reader would have hung or failed on.
    const juce::String names[] {
        "<Samba/> Carnival", "  <b/>", "<a/><b/>", "<b>Funk</b>", "a & b", "Say \"Samba\"", "it's",
        juce::String::fromUTF8 ("Bateria Cuíca"), juce::String::fromUTF8 ("Caixa \xf0\x9f\xa5\x81"),
        "<a><?x?>b</a>", "<!DOCTYPE a>", "<b>R&B</b>", "&#x", "Line\nbreak\ttab",
        "<b>Samba <i><u>Funk</u></i></b>", "<b>x<c p=\"" + juce::String::repeatedString ("p", 60) + "\" q=\"1\"/></b>",
        juce::String::repeatedString ("&", zazuro::settingsLimits::maxNameLength),
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        // Each name starts from no file, so the restart reads only the file that the engine just
        // wrote.
        forgetSettings();

        {
            // The scope ends the first engine, which writes the file before the restart reads it.
            MultiOutSynth engine;
            ASSERT_TRUE (saveAs (engine, name));
        }

        MultiOutSynth restarted;
        EXPECT_EQ (listedKits (restarted), std::vector<juce::String> { name });
        // A save after the restart checks that the restarted engine can also extend a file holding
        // this name.
        ASSERT_TRUE (saveAs (restarted, "Next"));
        EXPECT_EQ (listedKits (restarted), (std::vector<juce::String> { name, "Next" }));
        EXPECT_TRUE (setAsideFiles().empty());   // the engine's own file each time
    }
}

TEST_F (UserKits, ANameLongerThanTheFileKeepsIsRefusedWithAMessage)
{
    MultiOutSynth engine;
    Alerts alerts (engine);
    // The longest name a kit file keeps; the message shows this limit is 100 characters.
    const auto longest = juce::String::repeatedString ("x", zazuro::settingsLimits::maxNameLength);

    // One character over the limit is refused, with one message and nothing stored.
    EXPECT_FALSE (saveAs (engine, longest + "x"));
    ASSERT_EQ (alerts.shown.size(), 1u);
    EXPECT_TRUE (alerts.shown[0].contains ("at most 100 characters")) << alerts.shown[0];
    EXPECT_TRUE (listedKits (engine).empty());

    // Exactly the limit is accepted and lists back unchanged.
    EXPECT_TRUE (saveAs (engine, longest));
    EXPECT_EQ (listedKits (engine), std::vector<juce::String> { longest });
}

TEST_F (UserKits, ASampleNameTheFileCannotKeepIsStoredAsNone)
{
    // A host's state block can bring any sample name: one longer than a kit file keeps is
    // stored as no name (the track keeps its recording when the kit loads), any other as it is.
    MultiOutSynth engine;
    auto xml = xmlOf (stateOf (engine));
    ASSERT_NE (xml, nullptr);
    // Builds depth-nested elements around "x". A depth of 14 is still kept as a sample name.
    const auto nested = [] (int depth) { return juce::String::repeatedString ("<a>", depth) + "x" + juce::String::repeatedString ("</a>", depth); };
    xml->setAttribute ("inst3", "<a><?x?>b</a>");
    xml->setAttribute ("inst7", nested (14));
    // 50000 unclosed start tags are longer than a kit file keeps, so this name is stored as none.
    xml->setAttribute ("inst9", juce::String::repeatedString ("<a>", 50000));
    juce::MemoryBlock block;
    // The block is built by the framework from the edited XML, so the restore takes these names as
    // they stand.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    restore (engine, block);
    // The engine keeps whatever sample name the block brings, including markup.
    ASSERT_EQ (engine.sampleNames[3], "<a><?x?>b</a>");

    ASSERT_TRUE (saveAs (engine, "Fine"));
    MultiOutSynth next;
    next.retrievePop();
    next.retrieveKit();
    // Track 3's markup and the 14-deep nesting read back exactly from slot 0.
    EXPECT_EQ (next.userKitSampleNames[0][3], "<a><?x?>b</a>");
    EXPECT_EQ (next.userKitSampleNames[0][7], nested (14));
    EXPECT_EQ (next.userKitSampleNames[0][9], "");
    // Tracks not edited in the block store their usual names.
    EXPECT_EQ (next.userKitSampleNames[0][0], engine.sampleNames[0]);
    EXPECT_EQ (stateOf (engine), block);   // the restored kit itself is left as it came
    EXPECT_TRUE (setAsideFiles().empty());
}
