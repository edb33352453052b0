// The engine driven from three threads at once, as a host drives it: an audio thread renders
// notes the whole time, the message thread changes kits, samples and notes through the menus
// and the user-kit store, and host threads restore and write state blocks. Every block carries
// one whole kit, the kit change that comes last is the one that stays, and the audio stays
// finite.
#include "state/StateTestSupport.h"
#include "support/TestProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace zazuro::test;

namespace
{
/** A kit as the state block carries it. */
struct Kit
{
    std::array<juce::String, zazuro::numTracks> names;
    juce::String kitName;
    std::array<int, zazuro::numTracks> notes {};

    /** Every kit change replaces all of it: a block that mixes two kits differs here. */
    bool operator== (const Kit& other) const
    {
        return names == other.names && kitName == other.kitName && notes == other.notes;
    }
};

void PrintTo (const Kit& kit, std::ostream* out)
{
    *out << '"' << kit.kitName << '"';

    for (size_t i = 0; i < kit.names.size(); ++i)
        *out << ' ' << kit.names[i] << '/' << kit.notes[i];
}

Kit kitOf (const juce::MemoryBlock& block)
{
    Kit kit;
    const auto xml = xmlOf (block);

    if (xml == nullptr)
    {
        ADD_FAILURE() << "a block the framework cannot read";
        return kit;
    }

    for (int t = 0; t < zazuro::numTracks; ++t)
    {
        kit.names[(size_t) t] = xml->getStringAttribute ("inst" + juce::String (t));
        kit.notes[(size_t) t] = xml->getIntAttribute ("note" + juce::String (t));
    }

    kit.kitName = xml->getStringAttribute ("disKit");
    return kit;
}

/** The kit the engine's fields hold. Message thread. */
Kit kitOfFields (MultiOutSynth& engine)
{
    Kit kit;
    kit.names = engine.sampleNames;
    kit.kitName = engine.kitLabel.getText();

    for (size_t i = 0; i < kit.notes.size(); ++i)
        kit.notes[i] = engine.kitNotes[i];

    return kit;
}

/** The note a note button's text names: the inverse of zazuro::noteName. */
int noteNamedBy (const juce::String& text)
{
    for (int note = zazuro::firstNamedNote; note < zazuro::firstNamedNote + zazuro::numNamedNotes; ++note)
        if (zazuro::noteName (note) == text)
            return note;

    return text.getIntValue();
}

/** The kit the engine shows: the names and the label, which only the message thread changes,
    and the notes as the note buttons show them. A host thread's restore writes the engine's
    notes at once but is shown only on the message thread, so while restores run this, not
    kitOfFields, is the kit the message thread last published. Message thread. */
Kit kitShown (MultiOutSynth& engine)
{
    auto kit = kitOfFields (engine);

    for (size_t i = 0; i < kit.notes.size(); ++i)
        kit.notes[i] = noteNamedBy (engine.noteButtons[i].getButtonText());

    return kit;
}

/** A kit as a host project holds it: track t on sample key (t + shift) % 12 and note
    40 + (t + shift) % 30, a name of its own, and tracks 1 to 4 transposed by `pitch`, so that
    the audio thread rebuilds their sounds at the next note it plays on each after a restore. */
juce::MemoryBlock hostProject (const juce::String& name, int shift, int pitch)
{
    MultiOutSynth source;
    const auto& keys = zazuro::sampleTable();

    for (int t = 0; t < zazuro::numTracks; ++t)
    {
        source.sampleNames[(size_t) t] = keys[(size_t) (t + shift) % keys.size()].key;
        source.kitNotes[(size_t) t] = 40 + (t + shift) % 30;
    }

    for (int track = 1; track <= 4; ++track)
        setPlainValue (*source.valueTreeState.getParameter ("pitch" + juce::String (track)), (float) pitch);

    source.kitLabel.setText (name, juce::dontSendNotification);
    source.trackPlay();
    return stateOf (source);
}

/** Renders 256-sample blocks on a thread of its own until stopped, as a host's audio thread
    does, with four note-ons in each block, so that every named note comes round every 12
    blocks; keeps what it heard. */
class AudioThread
{
public:
    explicit AudioThread (MultiOutSynth& e) : engine (e) {}
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };
    int nonFiniteSamples = 0;   // read after stop()
    float peak = 0.0f;

private:
    void run()
    {
        constexpr int blockSize = 256;
        engine.prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; running; ++b)
        {
            midi.clear();

            for (int j = 0; j < 4; ++j)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (4 * b + j) % 48, (juce::uint8) 100), 64 * j);

            engine.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    nonFiniteSamples += std::isfinite (sample) ? 0 : 1;
                    peak = std::isfinite (sample) ? juce::jmax (peak, std::abs (sample)) : peak;
                }
            }

            ++blocks;
        }
    }

    MultiOutSynth& engine;
    std::atomic<bool> running { true };
    std::thread thread { [this] { run(); } };   // last: starts once the members above exist
};

/** Where a call began and ended in the order of the calls the threads make, from a counter
    they all step. */
struct Span
{
    int begin = 0, end = 0;
};

/** Runs the message loop until everything posted before this call has run. */
void drainMessages()
{
    const auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    ASSERT_TRUE (pumpMessagesUntil ([reached] { return *reached; }, 20000));
}

/** With the message loop drained and no restore running: the fields, the pads' name labels,
    sample and note buttons, and the blocks a host thread and the message thread write next
    all hold one kit, and it is one of the kits allowed. */
void expectSettledOnOneOf (MultiOutSynth& engine, const std::vector<Kit>& allowed)
{
    const auto fields = kitOfFields (engine);
    EXPECT_TRUE (std::find (allowed.begin(), allowed.end(), fields) != allowed.end())
        << "fields  " << testing::PrintToString (fields) << "\nallowed " << testing::PrintToString (allowed);

    juce::MemoryBlock writtenOnHostThread;
    std::thread ([&] { engine.getStateInformation (writtenOnHostThread); }).join();
    EXPECT_EQ (kitOf (writtenOnHostThread), fields);
    EXPECT_EQ (kitOf (stateOf (engine)), fields);

    for (size_t i = 0; i < fields.names.size(); ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        EXPECT_EQ (engine.nameLabels[i].getText(), fields.names[i]);
        EXPECT_EQ (engine.sampleButtons[i].getButtonText(), fields.names[i]);
        EXPECT_EQ (engine.trackNote[i], fields.notes[i]);
        EXPECT_EQ (engine.noteButtons[i].getButtonText(), zazuro::noteName (fields.notes[i]));
    }
}

/** Every block holds one of the kits made current, whole. */
void expectEachHoldsOneOf (const std::vector<juce::MemoryBlock>& blocks, const std::vector<Kit>& madeCurrent)
{
    for (const auto& block : blocks)
    {
        const auto kit = kitOf (block);
        EXPECT_TRUE (std::find (madeCurrent.begin(), madeCurrent.end(), kit) != madeCurrent.end())
            << "a block mixes kits: " << testing::PrintToString (kit);
    }
}

/** The kits a restore of `restored` may leave when it races a sample pick followed by a note
    pick on the message thread. Each call changes the kit under the engine's kit lock, so the
    restore's change falls before both picks (both go over the restored kit: a pick first shows
    a restore staged for the message thread), between them (the note pick goes over it), or
    after both (the restored kit, whole). A place is possible unless the calls' spans rule it
    out; a pick that goes under the restore, or is undone by the restore's posted call, leaves
    a kit outside the list. */
std::vector<Kit> outcomesOfRace (const Kit& restored, Span restore,
                                 int sampleTrack, const juce::String& key, Span samplePick,
                                 int noteTrack, int note, Span notePick)
{
    auto withNote = restored;
    withNote.notes[(size_t) noteTrack - 1] = note;
    auto withBoth = withNote;
    withBoth.names[(size_t) sampleTrack - 1] = key;

    std::vector<Kit> kits;

    if (restore.begin < samplePick.end)
        kits.push_back (withBoth);

    if (restore.end > samplePick.begin && restore.begin < notePick.end)
        kits.push_back (withNote);

    if (restore.end > notePick.begin)
        kits.push_back (restored);

    return kits;
}
} // namespace

TEST (CrossThread, BlocksAHostThreadWritesWhileTheMessageThreadLoadsKitsHoldWholeKits)
{
    // Two stored kits that differ on every track in both name and note, loaded in turn while
    // a host thread writes blocks as fast as it can: a block that took its names and its
    // notes at two moments holds a kit that was never current.
    forgetSettings();
    writeSettings (storedKits (2));

    MultiOutSynth engine;
    engine.retrievePop();
    engine.retrieveKit();
    std::vector<Kit> madeCurrent { kitOfFields (engine) };

    std::atomic<bool> loadsDone { false };
    std::vector<juce::MemoryBlock> written;
    std::thread host ([&]
    {
        while (! loadsDone)
            written.push_back (stateOf (engine));
    });

    for (int i = 0; i < 40; ++i)
    {
        EXPECT_TRUE (engine.loadUserKit (1 + i % 2));
        madeCurrent.push_back (kitOfFields (engine));
    }

    loadsDone = true;
    host.join();

    expectEachHoldsOneOf (written, madeCurrent);

    forgetSettings();
}

TEST (CrossThread, KitChangesFromMessageAndHostThreadsStayWholeAndTheLastOneHoldsWhileAudioPlays)
{
    forgetSettings();
    const std::array<juce::MemoryBlock, 3> projects { hostProject ("Host A", 1, 3), hostProject ("Host B", 5, -2),
                                                      hostProject ("Host C", 9, 0) };
    writeSettings (storedKits (3));

    MultiOutSynth engine;
    MenuAnswers menus (engine);
    std::atomic<int> clock { 0 };

    // Every kit made current: the first, the host's projects, and the kit after each change
    // on the message thread (what the engine shows changes only there, so it is that change's
    // kit, notes included).
    std::vector<Kit> madeCurrent { kitOfFields (engine) };
    for (const auto& project : projects)
        madeCurrent.push_back (kitOf (project));

    AudioThread audio (engine);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return audio.blocks > 0; }, 20000));

    //==============================================================================
    // The host restores its projects, every other time the block it has just written, and
    // writes a block after each restore, while the message thread works the kit column:
    // factory kit, sample menu, note menu, save, user kit.
    {
        constexpr int messageOps = 30, minRestores = 24;   // 6 saves: the store never fills
        std::atomic<bool> messageDone { false };
        std::vector<juce::MemoryBlock> writtenOnHostThread;

        std::thread host ([&]
        {
            for (int h = 0; h < minRestores || ! messageDone; ++h)
            {
                const bool ownBlock = h % 2 == 1;
                restore (engine, ownBlock ? writtenOnHostThread.back() : projects[(size_t) (h / 2) % projects.size()]);
                writtenOnHostThread.push_back (stateOf (engine));
            }
        });

        for (int i = 0; i < messageOps; ++i)
        {
            SCOPED_TRACE ("message-thread step " + std::to_string (i));

            switch (i % 5)
            {
                case 0:
                    engine.loadFactoryKit (zazuro::defaultKit, "Slow Samba");
                    break;
                case 1:
                    engine.fileMenuTrack = 1 + (i * 7) % 20;
                    menus.pick (sampleMenuItems[(size_t) i % sampleMenuItems.size()].id);
                    engine.openFileMenu();
                    break;
                case 2:
                    engine.noteMenuTrack = 1 + (i * 3) % 20;
                    engine.currentNote = 36 + (i * 5) % 48;
                    engine.changenote();
                    break;
                case 3:
                    engine.kitNameEditor.setText ("Saved " + juce::String (i), false);
                    EXPECT_TRUE (engine.saveUserKit());
                    break;
                default:
                    engine.retrievePop();
                    engine.retrieveKit();
                    menus.pick (1 + i % engine.userKitMenu.getNumItems());
                    engine.userKitChoice = engine.showMenu (engine.userKitMenu);
                    EXPECT_TRUE (engine.loadUserKit (engine.userKitChoice));
                    break;
            }

            madeCurrent.push_back (kitShown (engine));

            // On the message thread a block holds what the engine shows, a staged restore
            // shown first.
            const auto written = kitOf (stateOf (engine));
            EXPECT_EQ (written, kitShown (engine));

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        messageDone = true;
        host.join();

        expectEachHoldsOneOf (writtenOnHostThread, madeCurrent);
    }

    //==============================================================================
    // A sample pick and a note pick race one restore of host project A or B, in turn: the
    // picks after the restore returned (its kit staged, its posted call not yet run), before
    // it began, and both at once with the picks a little later each round.
    enum class Start { picksAfterRestore, picksBeforeRestore, together };

    const struct { Start start; int delayMicroseconds; } rounds[] {
        { Start::picksAfterRestore, 0 }, { Start::picksBeforeRestore, 0 }, { Start::together, 0 },
        { Start::together, 300 },        { Start::together, 1000 },        { Start::together, 3000 },
    };

    for (size_t r = 0; r < std::size (rounds); ++r)
    {
        SCOPED_TRACE ("race " + std::to_string (r));
        const auto& project = projects[r % 2];
        const int sampleTrack = 5 + (int) r, noteTrack = 12 + (int) r, note = 76 + (int) r;

        // A sample-menu item whose key neither project has on the picked track.
        const auto onTrack = [&] (size_t p) { return kitOf (projects[p]).names[(size_t) sampleTrack - 1]; };
        const auto item = *std::find_if (sampleMenuItems.begin(), sampleMenuItems.end(), [&] (const auto& candidate)
        {
            return onTrack (0) != candidate.key && onTrack (1) != candidate.key;
        });

        Span restoreSpan, sampleSpan, noteSpan;
        std::atomic<bool> go { rounds[r].start != Start::together };

        const auto restoreOnHostThread = [&]
        {
            while (! go)
                std::this_thread::yield();

            restoreSpan.begin = ++clock;
            restore (engine, project);
            restoreSpan.end = ++clock;
        };

        const auto pick = [&]
        {
            sampleSpan.begin = ++clock;
            engine.fileMenuTrack = sampleTrack;
            menus.pick (item.id);
            engine.openFileMenu();
            sampleSpan.end = ++clock;

            noteSpan.begin = ++clock;
            engine.noteMenuTrack = noteTrack;
            engine.currentNote = note;
            engine.changenote();
            noteSpan.end = ++clock;
        };

        switch (rounds[r].start)
        {
            case Start::picksAfterRestore:
                std::thread (restoreOnHostThread).join();
                pick();
                break;
            case Start::picksBeforeRestore:
                pick();
                std::thread (restoreOnHostThread).join();
                break;
            case Start::together:
            {
                std::thread host (restoreOnHostThread);
                go = true;
                std::this_thread::sleep_for (std::chrono::microseconds (rounds[r].delayMicroseconds));
                pick();
                host.join();
                break;
            }
        }

        drainMessages();
        expectSettledOnOneOf (engine, outcomesOfRace (kitOf (project), restoreSpan, sampleTrack, item.key, sampleSpan,
                                                      noteTrack, note, noteSpan));
    }

    //==============================================================================
    // With the audio thread stopped too, each track's sound is built from its recording for
    // its note; the audio thread heard notes throughout, and nothing but finite samples.
    audio.stop();
    const auto last = kitOfFields (engine);

    for (int t = 1; t <= zazuro::numTracks; ++t)
    {
        SCOPED_TRACE ("track " + std::to_string (t));
        EXPECT_EQ (playedFrames (engine, t), framesOf (last.names[(size_t) t - 1]));
        EXPECT_TRUE (answersOnlyTo (engine, t, last.notes[(size_t) t - 1]));
    }

    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_GT (audio.peak, 0.0f);
    EXPECT_EQ (audio.nonFiniteSamples, 0);

    forgetSettings();
}
