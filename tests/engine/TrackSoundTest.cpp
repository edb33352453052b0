// Track sounds: what a rebuild leaves behind, recordings that cannot be decoded, the pitch a
// sound plays at, checked by rendering, whichever rebuilds ran between pitch changes, and how
// long a hit's attack and release last at each output rate.
#include "engine/Kits.h"
#include "engine/Track.h"
#include "state/StateTestSupport.h"
#include "support/OfflineEngine.h"

#include "BinaryData.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace zazuro::test;

namespace
{
constexpr int freeNote = 51;   // no track's default note
constexpr int intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();

/** A mono 16-bit WAV file with the given header rate and frames of a constant value. */
juce::MemoryBlock makeWav (juce::uint32 sampleRate, juce::uint32 frames)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = frames * 2;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);                        // PCM
    out.writeShort (1);                        // channels
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * 2));     // bytes per second
    out.writeShort (2);                        // block align
    out.writeShort (16);                       // bits
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    for (juce::uint32 i = 0; i < frames; ++i)
        out.writeShort (8000);
    return out.getMemoryBlock();
}
/** A mono or multichannel 16-bit PCM WAV file read byte by byte, apart from the framework's
    reader: its rate, its largest magnitude, and its last frame that is not silent. */
struct DecodedWav
{
    juce::uint32 sampleRate = 0;
    float peak = 0.0f;
    int lastAudibleFrame = -1;
    std::vector<float> firstChannel;   // every frame's first sample
};

DecodedWav decodePcm16Wav (const void* data, int size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto u16 = [&] (int at) { return (juce::uint32) (bytes[at] | bytes[at + 1] << 8); };
    const auto u32 = [&] (int at) { return u16 (at) | u16 (at + 2) << 16; };

    DecodedWav wav;
    juce::uint32 channels = 0, bits = 0;
    EXPECT_EQ (std::string ((const char*) bytes, 4), "RIFF");
    EXPECT_EQ (std::string ((const char*) bytes + 8, 4), "WAVE");

    for (int at = 12; at + 8 <= size; at += 8 + (int) ((u32 (at + 4) + 1) & ~1u))
    {
        const std::string id ((const char*) bytes + at, 4);
        const auto length = (int) u32 (at + 4);

        if (id == "fmt ")
        {
            EXPECT_EQ (u16 (at + 8), 1u);   // PCM
            channels = u16 (at + 10);
            wav.sampleRate = u32 (at + 12);
            bits = u16 (at + 22);
        }
        else if (id == "data")
        {
            EXPECT_EQ (bits, 16u);
            const auto frameBytes = 2 * (int) channels;

            for (int frame = 0; frameBytes > 0 && (frame + 1) * frameBytes <= juce::jmin (length, size - at - 8); ++frame)
                for (int c = 0; c < (int) channels; ++c)
                {
                    const auto value = (float) (juce::int16) u16 (at + 8 + frame * frameBytes + 2 * c) / 32768.0f;
                    wav.peak = juce::jmax (wav.peak, std::abs (value));
                    if (value != 0.0f)
                        wav.lastAudibleFrame = frame;
                    if (c == 0)
                        wav.firstChannel.push_back (value);
                }
        }
    }

    return wav;
}

/** A recording's first channel at a fractional frame position, read between its two frames
    along a straight line; silence past its end. */
double recordingAt (const DecodedWav& wav, double position)
{
    const auto frame = (size_t) position;
    const auto sampleAt = [&] (size_t f) { return f < wav.firstChannel.size() ? (double) wav.firstChannel[f] : 0.0; };
    const double fraction = position - (double) frame;
    return sampleAt (frame) * (1.0 - fraction) + sampleAt (frame + 1) * fraction;
}

/** The seconds a hit takes, measured on the output of a track heard alone in the left channel at
    full level and gain against the recording it plays: the envelope at an output sample is the
    output over the recording at the position the voice reads. */
struct HitTimes
{
    double lastRamp = -1.0;       // the last time before the note-off at which the envelope is below full
    double firstFull = -1.0;      // the first time at which it is full (-1: none found)
    double loudestEnvelope = 0.0;
    double end = -1.0;            // the last time at which anything sounds
};

HitTimes measureHit (const juce::AudioBuffer<float>& out, const DecodedWav& recording, double outputRate,
                     double speed, int onset, int noteOff)
{
    HitTimes times;
    const auto* left = out.getReadPointer (0);

    for (int i = onset; i < noteOff; ++i)
    {
        const double expected = recordingAt (recording, (i - onset) * speed);

        // Where the recording is near silence the quotient says little.
        if (std::abs (expected) < 0.002)
            continue;

        const double envelope = left[i] / expected;
        const double time = (i - onset) / outputRate;
        times.loudestEnvelope = juce::jmax (times.loudestEnvelope, envelope);

        if (envelope < 0.999)
            times.lastRamp = time;
        else if (times.firstFull < 0.0)
            times.firstFull = time;
    }

    times.end = (lastAudibleSample (out) - onset) / outputRate;
    return times;
}
} // namespace

TEST (TrackSounds, RootNoteIsTheNoteMinusThePitchWithoutOverflow)
{
    const struct { int note, pitch, root; } cases[] {
        { 40, 2, 38 }, { 40, -6, 46 }, { 0, 6, -6 }, { 127, -6, 133 },
        { intMin, 6, intMin }, { intMax, -6, intMax }, { intMin + 3, 6, intMin },
    };

    for (auto c : cases)
        EXPECT_EQ (zazuro::rootNoteFor (c.note, c.pitch), c.root) << c.note << " " << c.pitch;
}

TEST (TrackSounds, ARebuildLeavesOneSoundForTheKitNoteOnlyAndPassesItThroughLastSound)
{
    MultiOutSynth engine;
    const int kitNotes[] { 40, 0, 127, -5, 128, intMax, intMin };

    for (int note : kitNotes)
    {
        SCOPED_TRACE (note);
        engine.kitNotes[2] = note;
        engine.pluginParameters.pit[2] = 6;
        engine.updateReader3();

        EXPECT_EQ (engine.trackNote[2], note);
        ASSERT_EQ (engine.synths[2].getNumSounds(), 1);
        EXPECT_EQ (engine.lastSound, soundOf (engine, 3));

        for (int n = 0; n < 128; ++n)
            EXPECT_EQ (soundOf (engine, 3)->appliesToNote (n), n == note) << n;
    }

    const auto first = soundOf (engine, 3);
    engine.updateReader3();
    EXPECT_NE (soundOf (engine, 3), first);
    EXPECT_EQ (engine.synths[2].getNumSounds(), 1);
    EXPECT_EQ (engine.lastSound, soundOf (engine, 3));
}

TEST (TrackSounds, ANameThatIsNoKeyKeepsTheRecordingButShowsTheName)
{
    MultiOutSynth engine;

    for (const char* name : { "surdo", "", "Tamborim" })
    {
        engine.sampleNames[0] = name;
        engine.trackPlay();

        EXPECT_EQ (engine.sampleData[0], zazuro::findSample ("Surdo").data);
        EXPECT_EQ (engine.sampleSize[0], zazuro::findSample ("Surdo").size);
        EXPECT_EQ (engine.nameLabels[0].getText(), name);
        EXPECT_EQ (engine.sampleButtons[0].getButtonText(), name);
        EXPECT_EQ (engine.synths[0].getNumSounds(), 1);
    }
}

TEST (TrackSounds, AnUndecodableRecordingKeepsThePreviousSoundButTakesTheNewNoteAndPitch)
{
    const auto noFrames = makeWav (44100, 0);
    const auto noRate = makeWav (0, 1000);
    const auto valid = makeWav (44100, 1000);
    const char garbage[] = "not a recording at all";

    const struct { const char* what; const void* data; int size; bool decodable; } cases[] {
        { "null data", nullptr, 0, false },
        { "null data with a size", nullptr, 1000, false },
        { "no format accepts it", garbage, (int) sizeof (garbage), false },
        { "no frames", noFrames.getData(), (int) noFrames.getSize(), false },
        { "no sample rate", noRate.getData(), (int) noRate.getSize(), false },
        { "a valid file", valid.getData(), (int) valid.getSize(), true },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        OfflineEngine offline;
        auto& engine = offline.engine;
        const auto before = soundOf (engine, 2);

        engine.sampleData[1] = static_cast<const char*> (c.data);
        engine.sampleSize[1] = c.size;
        engine.kitNotes[1] = freeNote;
        engine.pluginParameters.pit[1] = 3;
        engine.updateReader2();

        // The pitch counts as built either way, so a note-on does not decode it again.
        EXPECT_EQ (engine.appliedPitch[1], 3);
        EXPECT_FALSE (engine.applyPitchChange (1));
        EXPECT_EQ (engine.trackNote[1], freeNote);
        ASSERT_EQ (engine.synths[1].getNumSounds(), 1);
        EXPECT_EQ (soundOf (engine, 2) == before, ! c.decodable);

        // The old sound stays on the old note, so the new note plays only a new sound.
        const auto out = offline.render (4096, { hit (freeNote, 100) });
        EXPECT_EQ (peak (out, 0) > 0.0f, c.decodable);
    }
}

TEST (TrackSounds, APitchChangeIsBuiltOnTheNextUnmutedNoteOnAndShortensTheHitBySemitones)
{
    // Long enough for the bass drum's hit at the lowest pitch, about 1.41 times its recording.
    const int frames = 40000;
    auto lengthAt = [&] (int pitch, bool muted)
    {
        OfflineEngine offline;
        auto& engine = offline.engine;
        setPlainValue (parameterAt (engine, zazuro::parameterIndex (zazuro::Family::pit, 2)), (float) pitch);
        engine.pluginParameters.ismu[1] = muted;
        const auto soundBefore = soundOf (engine, 2);

        const auto out = offline.render (frames, { hit (bdrumNote, 100, 100) });

        EXPECT_EQ (engine.appliedPitch[1], muted ? 0 : pitch);
        EXPECT_EQ (soundOf (engine, 2) == soundBefore, muted || pitch == 0);
        return lastAudibleSample (out) - 100;
    };

    // The recording's own length, read from its file: at a 44.1 kHz device a hit p semitones
    // up plays it 2^(p / 12) times as fast, from the lowest pitch to the highest.
    const auto recording = decodePcm16Wav (Images::bdrum_wav, Images::bdrum_wavSize);
    ASSERT_EQ (recording.sampleRate, 44100u);
    ASSERT_GT (recording.lastAudibleFrame, 10000);

    for (int pitch : { -6, -3, 0, 2, 6 })
        EXPECT_NEAR (lengthAt (pitch, false), recording.lastAudibleFrame / std::pow (2.0, pitch / 12.0), 3.0) << pitch;

    EXPECT_LT (lengthAt (2, true), 0);   // muted: nothing plays and nothing is rebuilt
}

TEST (TrackSounds, TheCrashRecordingPlaysAtItsOwnPitchOnA44100HzDevice)
{
    // The recording as its own file gives it: 48 kHz, and where it peaks and falls silent.
    const auto recording = decodePcm16Wav (Images::crash_wav, Images::crash_wavSize);
    ASSERT_EQ (recording.sampleRate, 48000u);
    ASSERT_GT (recording.peak, 0.1f);

    // Track 13 alone in the left channel at full volume and level: a full-velocity hit plays
    // the recording as it is, apart from the first 10 ms that the voice fades in.
    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (std::to_string ((int) rate) + " Hz");
        OfflineEngine offline (rate, 512);
        offline.isolateLeft (13);
        offline.engine.pluginParameters.vol[12] = 1.0f;
        const auto out = offline.render ((int) (3.5 * rate), { hit (crashNote, 127) });

        // Played at a 44.1 kHz device it must take the same time, not longer.
        const double expectedEnd = recording.lastAudibleFrame * rate / recording.sampleRate;
        EXPECT_NEAR (lastAudibleSample (out), expectedEnd, 3.0);
        EXPECT_NEAR (peak (out, 0), recording.peak, 0.05f * recording.peak);
    }
}

TEST (TrackSounds, AHitOnATrackWhoseThreeVoicesAllSoundTakesOverTheOldest)
{
    // Hits of the crash, 512 frames apart, each far shorter than the recording: the first
    // three take the three voices in turn, and each later one the voice that started first.
    OfflineEngine offline;
    auto& synth = offline.engine.synths[12];
    ASSERT_EQ (synth.getNumVoices(), 3);
    const auto voice = [&] (int v) { return synth.getVoice (v); };

    for (const int restarted : { 0, 1, 2, 0, 1 })
    {
        offline.render (512, { hit (crashNote, 100) });
        SCOPED_TRACE ("voice " + std::to_string (restarted));

        for (int v = 0; v < 3; ++v)
            if (v != restarted && voice (v)->isVoiceActive())
                EXPECT_TRUE (voice (v)->wasStartedBefore (*voice (restarted))) << v;

        EXPECT_EQ (voice (restarted)->getCurrentlyPlayingNote(), crashNote);
    }
}

TEST (TrackSounds, ANoteOnWhoseTrackMovesOffTheMidiNotesInItsRebuildStaysAsItCame)
{
    // Track 2's kit note became 200 (200 & 127 is 72, track 5's note here) and its pitch
    // changed: the note-on for 38 rebuilds it onto a note no event can name, and nothing plays.
    OfflineEngine offline;
    auto& engine = offline.engine;
    offline.setTrackNote (5, 72);
    engine.kitNotes[1] = 200;
    engine.pluginParameters.pit[1] = 2;

    const auto out = offline.render (4096, { hit (bdrumNote, 100) });

    EXPECT_EQ (engine.trackNote[1], 200);
    EXPECT_EQ (engine.appliedPitch[1], 2);
    EXPECT_EQ (peak (out, 0), 0.0f);
    EXPECT_EQ (peak (out, 1), 0.0f);
}

TEST (TrackSounds, ATrackPlaysAtThePitchItsKnobShowsWhateverRebuiltItBetweenPitchChanges)
{
    using Step = std::function<void (OfflineEngine&)>;

    const auto pitchTo = [] (int pitch) -> Step { return [pitch] (OfflineEngine& o) { setPitch (o.engine, 2, pitch); }; };
    const Step play = [] (OfflineEngine& o) { o.render (bdrumHitFrames, { hit (bdrumNote, 100) }); };

    // Rebuilds of track 2 that leave its recording and note as they were.
    const struct { const char* what; Step rebuild; } rebuilds[] {
        { "kit load", [] (OfflineEngine& o) { o.engine.loadFactoryKit (zazuro::defaultKit, zazuro::defaultKitName); } },
        { "sample pick", [] (OfflineEngine& o)
          {
              MenuAnswers menus (o.engine);
              menus.pick (11);   // Bdrum
              o.engine.fileMenuTrack = 2;
              o.engine.openFileMenu();
          } },
        { "note pick", [] (OfflineEngine& o)
          {
              o.engine.noteMenuTrack = 2;
              o.engine.currentNote = bdrumNote;
              o.engine.changenote();
          } },
        { "state restore", [] (OfflineEngine& o) { restore (o.engine, stateOf (o.engine)); } },
    };

    struct Sequence { std::string what; std::vector<Step> steps; };

    OfflineEngine donor;
    setPitch (donor.engine, 2, 6);
    const auto blockAtPlus6 = stateOf (donor.engine);

    std::vector<Sequence> sequences {
        { "state restored at +6, then 0", { [&] (OfflineEngine& o) { restore (o.engine, blockAtPlus6); }, pitchTo (0) } },
    };

    for (const auto& r : rebuilds)
    {
        sequences.push_back ({ std::string (r.what) + " between 0, +6 and 0", { pitchTo (6), r.rebuild, pitchTo (0) } });
        sequences.push_back ({ std::string (r.what) + " between +6, 0 and +6",
                               { pitchTo (6), play, pitchTo (0), r.rebuild, pitchTo (6) } });
    }

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what);
        OfflineEngine offline;

        for (const auto& step : sequence.steps)
            step (offline);

        expectBdrumHitAtShownPitch (offline);
    }
}

TEST (TrackSounds, AHitsAttackAndReleaseLastTheirSecondsAtEveryOutputRateForEveryRecording)
{
    // A full-velocity hit of track 1, alone in the left channel, with its note-off 20 ms after
    // its note-on: its attack reaches full level at 10 ms, and the 100 ms release after the
    // note-off ends it at 120 ms, or the recording ends it first.
    constexpr double attack = 0.010, noteOffAfter = 0.020, release = 0.100;
    constexpr int onset = 100, block = 512;

    struct Row
    {
        std::string recording;
        std::vector<double> rates;   // a hit at each in turn, prepareToPlay in between
        int pitch = 0;               // built lazily by the hit's note-on
    };

    std::vector<Row> rows;

    for (const auto& entry : zazuro::sampleTable())
        for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
            rows.push_back ({ entry.key, { rate } });

    rows.push_back ({ "Crash", { 44100.0, 96000.0, 44100.0 } });
    rows.push_back ({ "Bdrum", { 96000.0 }, -3 });

    for (const auto& row : rows)
    {
        const auto source = zazuro::findSample (row.recording);
        const auto recording = decodePcm16Wav (source.data, source.size);
        ASSERT_GT (recording.peak, 0.1f) << row.recording;

        OfflineEngine offline (row.rates.front(), block);
        auto& engine = offline.engine;
        offline.isolateLeft (1);
        engine.pluginParameters.vol[0] = 1.0f;
        engine.sampleData[0] = source.data;
        engine.sampleSize[0] = source.size;
        engine.updateReader1();
        setPitch (engine, 1, row.pitch);

        for (size_t turn = 0; turn < row.rates.size(); ++turn)
        {
            const double rate = row.rates[turn];
            SCOPED_TRACE (row.recording + " at " + std::to_string ((int) rate) + " Hz, pitch " + std::to_string (row.pitch)
                          + ", hit " + std::to_string (turn + 1) + " of " + std::to_string (row.rates.size()));
            engine.prepareToPlay (rate, block);

            const int noteOff = onset + juce::roundToInt (noteOffAfter * rate);
            const auto out = offline.render (noteOff + (int) (0.2 * rate),
                                             { hit (surdoNote, 127, onset),
                                               { noteOff, juce::MidiMessage::noteOff (1, surdoNote) } });
            EXPECT_EQ (engine.appliedPitch[0], row.pitch);

            // The recording's frames advance by its rate over the output's, times the pitch.
            const double speed = std::pow (2.0, row.pitch / 12.0) * recording.sampleRate / rate;
            const auto times = measureHit (out, recording, rate, speed, onset, noteOff);

            EXPECT_NEAR (times.lastRamp, attack, 0.0005);
            EXPECT_NEAR (times.firstFull, attack, 0.0005);
            EXPECT_LT (times.loudestEnvelope, 1.001);

            // The last frame the recording sounds before the release ends, in output seconds.
            const double releaseEnd = (noteOff - onset) / rate + release;
            int lastFrame = -1;
            for (int f = 0; f < (int) recording.firstChannel.size() && f / (speed * rate) <= releaseEnd; ++f)
                if (recording.firstChannel[(size_t) f] != 0.0f)
                    lastFrame = f;

            EXPECT_NEAR (times.end, juce::jmin (releaseEnd, lastFrame / (speed * rate)), 0.001);
        }
    }
}
