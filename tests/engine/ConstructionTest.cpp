// A freshly constructed engine: default kit, sounds and voices, components, settings file.
#include "engine/Kits.h"
#include "state/StateTestSupport.h"
#include "support/OfflineEngine.h"

#include "BinaryData.h"

#include <atomic>
#include <thread>

using namespace zazuro::test;

TEST (Construction, HoldsTheDefaultKitWithOneSoundAndThreeVoicesPerTrack)
{
    MultiOutSynth engine;

    EXPECT_EQ (engine.selectedTrack, 1);
    EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");
    EXPECT_EQ (engine.valueTreeState.state.getType().toString(), "Zazuro72");

    const std::array<const char*, 20> kit { "Surdo", "Bdrum", "Tamb", "Pand1", "Pand2", "Shaker", "Cuica1",
                                            "Cuica2", "Surdo", "Bdrum", "Agogo1", "HiHat", "Crash", "Shaker",
                                            "Cuica1", "Cuica2", "Pand2", "Agogo2", "Cuica1", "Cuica2" };
    const std::array<int, 20> notes { 36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69 };

    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        EXPECT_EQ (engine.sampleNames[i], kit[i]);
        EXPECT_EQ (engine.nameLabels[i].getText(), kit[i]);
        EXPECT_EQ (engine.sampleButtons[i].getButtonText(), kit[i]);
        EXPECT_EQ (engine.defaultNotes[i], notes[i]);
        EXPECT_EQ (engine.kitNotes[i], notes[i]);
        EXPECT_EQ (engine.trackNote[i], notes[i]);
        EXPECT_EQ (engine.appliedPitch[i], 0);
        EXPECT_EQ (engine.drumPads[i].getName(), "drum" + juce::String (i + 1));

        auto& synth = engine.synths[i];
        ASSERT_EQ (synth.getNumSounds(), 1);
        EXPECT_EQ (synth.getNumVoices(), 3);
        auto* sound = dynamic_cast<juce::SamplerSound*> (synth.getSound (0).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getName(), "Voice");

        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (sound->appliesToNote (note), note == notes[i]) << note;
    }

    EXPECT_EQ (engine.sampleData[0], Images::surdo1_wav);
    EXPECT_EQ (engine.sampleSize[0], Images::surdo1_wavSize);
    EXPECT_EQ (engine.sampleData[12], Images::crash_wav);
    EXPECT_EQ (engine.sampleSize[12], Images::crash_wavSize);
    EXPECT_EQ (engine.lastSound, soundOf (engine, 20));

    for (const auto& row : engine.userKitNotes)
        EXPECT_EQ (row, engine.defaultNotes);
    for (const auto& name : engine.userKitNames)
        EXPECT_TRUE (name.isEmpty());
    EXPECT_EQ (engine.userKitMenu.getNumItems(), 0);
    EXPECT_EQ (engine.scratchBuffer.getNumSamples(), 0);
}

TEST (Construction, KeyboardCoversNotes24To83AndLivesInTheEngineUntilAnEditorTakesIt)
{
    MultiOutSynth engine;
    auto& keyboard = engine.keyboardComponent;

    EXPECT_EQ (keyboard.getRangeStart(), 24);
    EXPECT_EQ (keyboard.getRangeEnd(), 83);
    EXPECT_EQ (keyboard.getWidth(), 850);
    EXPECT_EQ (keyboard.getHeight(), 70);
    EXPECT_EQ (keyboard.getParentComponent(), static_cast<juce::Component*> (&engine));
    EXPECT_TRUE (keyboard.isVisible());
}

TEST (Construction, CreatesAMissingSettingsFileAndLeavesAnExistingOneAlone)
{
    const auto file = settingsFile();
    file.getParentDirectory().deleteRecursively();

    { MultiOutSynth engine; }
    ASSERT_TRUE (file.existsAsFile());

    const juce::String stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                "  <VALUE name=\"popnum\" val=\"1\"/>\n  <VALUE name=\"kitname0\" val=\"Mine\"/>\n"
                                "</PROPERTIES>\n";
    ASSERT_TRUE (file.replaceWithText (stored));
    const auto before = file.loadFileAsString();

    {
        MultiOutSynth engine;
        EXPECT_EQ (engine.userKitMenu.getNumItems(), 0);   // kits are read only when asked for
    }

    EXPECT_EQ (file.loadFileAsString(), before);
}

namespace
{
/** Notes whether the thread that deletes a component holds the message manager's lock as its
    Component base goes, after every member of the engine has gone. */
struct DeletionWatch : juce::ComponentListener
{
    std::atomic<int> deletions { 0 };
    std::atomic<bool> lockedWhileDeleted { false };

    void componentBeingDeleted (juce::Component&) override
    {
        lockedWhileDeleted = juce::MessageManager::existsAndIsLockedByCurrentThread();
        ++deletions;
    }
};

/** The default look while it lives. A text editor asks its look for a caret as it is built:
    notes whether the thread building one held the message manager's lock then (the kit-name
    field is built among the engine's members, before its constructor's body). */
struct CaretBuildWatch : juce::LookAndFeel_V4
{
    CaretBuildWatch() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
    ~CaretBuildWatch() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override
    {
        if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
            ++builtUnlocked;

        ++built;
        return LookAndFeel_V4::createCaretComponent (keyFocusOwner);
    }

    std::atomic<int> built { 0 }, builtUnlocked { 0 };
};
} // namespace

TEST (Construction, AHostThreadCanBuildAndDeleteAnEngineWhileTheMessageThreadRuns)
{
    // Some hosts build and delete plug-ins on a thread of their own. The components post
    // updates to the message thread as they are built and taken down, which must not run on
    // a half-built or half-deleted engine: the host thread holds the message manager's lock
    // while the members are built, and from the start of the destructor until the last base
    // has gone (the sanitizer build judges the rest); the message thread is free again once
    // each is done.
    std::atomic<int> stage { 0 };   // 1: built, 2: looked at, 3: deleted
    std::atomic<bool> lockedWhenBuilt { true }, lockedWhenDeleted { true };
    CaretBuildWatch carets;
    DeletionWatch watch;
    std::unique_ptr<MultiOutSynth> engine;

    std::thread host ([&]
    {
        engine = std::make_unique<MultiOutSynth>();
        lockedWhenBuilt = juce::MessageManager::existsAndIsLockedByCurrentThread();
        stage = 1;

        while (stage != 2)
            std::this_thread::yield();

        engine.reset();
        lockedWhenDeleted = juce::MessageManager::existsAndIsLockedByCurrentThread();
        stage = 3;
    });

    const bool built = pumpMessagesUntil ([&] { return stage == 1; }, 60000);

    if (built)
    {
        EXPECT_EQ (engine->nameLabels[0].getText(), "Surdo");
        EXPECT_EQ (engine->noteButtons[19].getButtonText(), zazuro::noteName (69));
        engine->addComponentListener (&watch);
    }

    stage = 2;
    EXPECT_TRUE (built);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return stage == 3; }, 60000));
    host.join();
    EXPECT_GT (carets.built, 0);
    EXPECT_EQ (carets.builtUnlocked, 0);
    EXPECT_FALSE (lockedWhenBuilt);
    EXPECT_FALSE (lockedWhenDeleted);
    EXPECT_EQ (watch.deletions, 1);
    EXPECT_TRUE (watch.lockedWhileDeleted);
}
