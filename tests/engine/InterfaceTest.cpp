// What a host asks the processor, and the track name it hands back.
#include "support/OfflineEngine.h"

#include <atomic>
#include <thread>

// The engine reports one program whose name is always empty, no input buses, one stereo output bus
// named "Output #1", and no tail, MIDI output or double precision.
TEST (ProcessorInterface, AnswersHostsAsDocumented)
{
    MultiOutSynth engine;

    EXPECT_EQ (engine.getName(), "Zuduv Ure Dodoz UduvId");
    EXPECT_EQ (engine.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (engine.acceptsMidi());
    EXPECT_FALSE (engine.producesMidi());
    EXPECT_FALSE (engine.isMidiEffect());
    EXPECT_TRUE (engine.hasEditor());
    EXPECT_FALSE (engine.supportsDoublePrecisionProcessing());
    EXPECT_EQ (engine.getBusCount (true), 0);
    EXPECT_EQ (engine.getBus (false, 0)->getName(), "Output #1");
    EXPECT_EQ (engine.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Switching to a program that does not exist leaves the current program at 0.
    engine.setCurrentProgram (3);
    EXPECT_EQ (engine.getNumPrograms(), 1);
    EXPECT_EQ (engine.getCurrentProgram(), 0);
    // Out-of-range indices, negative or far too large, also give an empty name rather than
    // failing.
    for (int index : { -1, 0, 1, 1000 })
        EXPECT_TRUE (engine.getProgramName (index).isEmpty()) << index;
    engine.changeProgramName (0, "renamed");
    EXPECT_TRUE (engine.getProgramName (0).isEmpty());
}

TEST (ProcessorInterface, OutputBusesGrowToSixteenAndShrinkToOneAndInputsNeverExist)
{
    MultiOutSynth engine;

    // Each case gives a number of output buses and whether one more can be added or removed there;
    // at 1 no removal is allowed, and at 16 no addition.
    const struct { int buses; bool canAdd, canRemove; } cases[] {
        { 1, true, false }, { 2, true, true }, { 15, true, true }, { 16, false, true },
    };

    for (auto c : cases)
    {
        // The cases ascend, so only the growing loop runs; ASSERT stops the test at once if a bus
        // can't be added, rather than looping forever.
        while (engine.getBusCount (false) < c.buses)
            ASSERT_TRUE (engine.addBus (false));
        while (engine.getBusCount (false) > c.buses)
            ASSERT_TRUE (engine.removeBus (false));

        EXPECT_EQ (engine.canAddBus (false), c.canAdd) << c.buses;
        EXPECT_EQ (engine.canRemoveBus (false), c.canRemove) << c.buses;
        EXPECT_FALSE (engine.canAddBus (true));
        EXPECT_FALSE (engine.canRemoveBus (true));
    }

    // At sixteen buses, adding fails; after shrinking back to one, removing fails.
    EXPECT_FALSE (engine.addBus (false));
    while (engine.getBusCount (false) > 1)
        ASSERT_TRUE (engine.removeBus (false));
    EXPECT_FALSE (engine.removeBus (false));
}

namespace
{
/** Notes each change of a label's text, and whether any was made off the message thread. */
struct TextChangeWatch : juce::Label::Listener
{
    // Atomic because the label may call back on whatever thread sets its text, while the test
    // reads these fields on the message thread.
    std::atomic<int> changes { 0 };
    std::atomic<bool> changedOffMessageThread { false };

    void labelTextChanged (juce::Label*) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            changedOffMessageThread = true;

        ++changes;
    }
};
} // namespace

TEST (ProcessorInterface, TrackPropertiesNameTheTrackOnTheMessageThread)
{
    TextChangeWatch watch;   // outlives the engine, whose label holds it
    MultiOutSynth engine;
    juce::AudioProcessor::TrackProperties properties;
    engine.trackNameLabel.addListener (&watch);

    properties.name = "Drums";
    engine.updateTrackProperties (properties);
    // Called on the message thread, the name reaches the label before the call returns.
    EXPECT_EQ (engine.trackNameLabel.getText(), "Drums");

    properties.name = "";
    engine.updateTrackProperties (properties);
    EXPECT_EQ (engine.trackNameLabel.getText(), "");

    // From a host thread the text arrives through the message loop, and the message thread
    // sets it: the watch sees the thread of every change.
    properties.name = "Percussion bus";
    std::thread host ([&] { engine.updateTrackProperties (properties); });
    host.join();
    EXPECT_TRUE (zazuro::test::pumpMessagesUntil ([&] { return engine.trackNameLabel.getText() == "Percussion bus"; }));
    // Three changes: "Drums", the empty name, and the name posted from the host thread.
    EXPECT_EQ (watch.changes, 3);
    EXPECT_FALSE (watch.changedOffMessageThread);
}

TEST (ProcessorInterface, ATrackNameSentJustBeforeTheEngineGoesIsDropped)
{
    juce::AudioProcessor::TrackProperties properties;
    properties.name = "late";

    {
        MultiOutSynth engine;
        // The name is queued for the message thread, and the engine is destroyed before that queue
        // runs.
        std::thread host ([&] { engine.updateTrackProperties (properties); });
        host.join();
    }

    // The queued text finds no label and does nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (ProcessorInterface, KeyboardNotesSoundOnlyOnceABlockHasMergedThem)
{
    zazuro::test::OfflineEngine offline;
    offline.engine.keyboardState.noteOn (1, zazuro::test::bdrumNote, 1.0f);

    // A keyboard note-on leaves the voice idle until a rendered block merges it into the MIDI; 512
    // samples are then enough to hear it.
    EXPECT_EQ (offline.engine.synths[1].getVoice (0)->isVoiceActive(), false);
    EXPECT_GT (zazuro::test::peak (offline.render (512), 0), 0.0f);
}
