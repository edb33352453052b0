// The block renderer, checked by rendering blocks offline: velocities, mute, pan and level,
// filters and reverb against references written here, shared notes, and the buffer guards.
#include "engine/TrackSettings.h"
#include "support/OfflineEngine.h"

#include <limits>
#include <map>

using namespace zazuro::test;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr int bdrum = 2;   // the track of the tests: a mono recording on note 38

/** Track 2 hit once at velocity 100, heard alone in the left channel, full level. */
std::vector<float> renderBdrum (OfflineEngine& offline, int numSamples = 8192, int velocity = 100)
{
    offline.isolateLeft (bdrum);
    return channelOf (offline.render (numSamples, { hit (bdrumNote, velocity) }), 0);
}

/** A second-order section designed by the bilinear transform, run in double precision. */
std::vector<float> biquad (const std::vector<float>& in, bool highPass, double rate, double cutoff, double q = 1.0)
{
    const double w0 = juce::MathConstants<double>::twoPi * cutoff / rate;
    const double alpha = std::sin (w0) / (2.0 * q), cosW0 = std::cos (w0);
    const double b0 = highPass ? (1.0 + cosW0) / 2.0 : (1.0 - cosW0) / 2.0;
    const double b1 = highPass ? -(1.0 + cosW0) : 1.0 - cosW0;
    const double a0 = 1.0 + alpha, a1 = -2.0 * cosW0, a2 = 1.0 - alpha;

    std::vector<float> out (in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        const double x = in[i];
        const double y = (b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        out[i] = (float) y;
    }

    return out;
}

std::vector<float> scaled (std::vector<float> signal, float gain)
{
    for (auto& sample : signal)
        sample *= gain;
    return signal;
}

double energy (const std::vector<float>& signal, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];
    return sum;
}

/** The time in seconds a decay takes to fall by 60 dB, from the line fitted to its backward-
    integrated energy (Schroeder) curve between -5 and -35 dB, the signal taken from `from` on. */
double decayTime (const std::vector<float>& signal, size_t from, double rate)
{
    std::vector<double> remaining (signal.size() - from + 1, 0.0);
    for (size_t i = signal.size(); i-- > from;)
        remaining[i - from] = remaining[i - from + 1] + (double) signal[i] * signal[i];

    double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
    for (size_t i = 0; i + 1 < remaining.size(); ++i)
    {
        const double level = 10.0 * std::log10 (remaining[i] / remaining[0]);
        if (level < -35.0)
            break;
        if (level > -5.0)
            continue;
        const double t = (double) i / rate;
        n += 1; st += t; sl += level; stt += t * t; stl += t * level;
    }

    const double slope = (n * stl - st * sl) / (n * stt - st * st);   // dB per second
    return -60.0 / slope;
}
} // namespace

TEST (Velocity, ANoteOnPlaysAtItsVelocityTimesTheTrackVolumeTruncated)
{
    const struct { int velocity; float volume; int expected; } cases[] {
        { 100, 0.8f, 80 }, { 100, 0.79999995f, 80 }, { 100, 0.5f, 50 }, { 1, 0.8f, 0 }, { 127, 1.0f, 127 },
        { 127, 0.0f, 0 }, { 102, 0.79999995f, 81 }, { 64, 0.33f, 21 }, { 99, 0.01f, 0 },
        { 100, notANumber, 80 }, { 100, 1.5f, 80 }, { 100, -0.1f, 80 },   // unusable volumes count as 0.8
    };

    for (auto c : cases)
        EXPECT_EQ (zazuro::scaledVelocity (c.velocity, c.volume), c.expected) << c.velocity << " x " << c.volume;
}

TEST (Velocity, RenderedLevelFollowsTheRewrittenVelocity)
{
    OfflineEngine reference;
    reference.engine.pluginParameters.vol[1] = 1.0f;
    const auto full = renderBdrum (reference, 8192, 127);   // velocity 127 at volume 1

    enum class Source { midi, pad };
    const struct { const char* what; Source source; int velocity; float volume; bool muted; int heard; } cases[] {
        { "default volume", Source::midi, 100, 0.8f, false, 80 },
        { "volume as the framework delivers it", Source::midi, 100, 0.79999995f, false, 80 },
        { "half volume", Source::midi, 100, 0.5f, false, 50 },
        { "velocity 1 truncates to 0", Source::midi, 1, 0.8f, false, 0 },
        { "volume 0", Source::midi, 100, 0.0f, false, 0 },
        { "muted", Source::midi, 100, 0.8f, true, 0 },
        { "velocity 0 from outside", Source::midi, 0, 0.8f, false, 0 },
        { "a pad sends 102 and plays 81", Source::pad, 0, 0.8f, false, 81 },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        OfflineEngine offline;
        auto& engine = offline.engine;
        engine.pluginParameters.vol[1] = c.volume;
        engine.pluginParameters.ismu[1] = c.muted;

        std::vector<float> out;

        if (c.source == Source::pad)
        {
            engine.keyboardState.noteOn (1, bdrumNote, c.volume);
            offline.isolateLeft (bdrum);
            out = channelOf (offline.render (8192), 0);
        }
        else
        {
            out = renderBdrum (offline, 8192, c.velocity);
        }

        EXPECT_LT (maxDifference (out, scaled (full, (float) c.heard / 127.0f)), 1.0e-6f);
    }
}

TEST (Mute, ANoteOnForAMutedTrackReleasesItsRingingHit)
{
    for (bool muteBeforeSecondHit : { false, true })
    {
        OfflineEngine offline;
        auto& engine = offline.engine;
        offline.render (2048, { hit (surdoNote, 100) });

        engine.pluginParameters.ismu[0] = muteBeforeSecondHit;
        const auto out = offline.render (30000, { hit (surdoNote, 100) });

        // The release takes 0.1 s; unmuted, the new hit of the one-second surdo rings on.
        const int releaseSamples = 4410 + engine.scratchBuffer.getNumSamples();
        if (muteBeforeSecondHit)
            EXPECT_LT (lastAudibleSample (out), releaseSamples);
        else
            EXPECT_GT (lastAudibleSample (out), 20000);
    }
}

TEST (PanAndLevel, TheTrackIsPannedLinearlyAndTheSumScaledByTheLevel)
{
    OfflineEngine reference;
    const auto dry = renderBdrum (reference);

    const struct { float pan, level, usedPan, usedLevel; } cases[] {
        { 0.5f, 0.75f, 0.5f, 0.75f }, { 0.0f, 1.0f, 0.0f, 1.0f }, { 1.0f, 1.5f, 1.0f, 1.5f }, { 0.25f, 0.0f, 0.25f, 0.0f },
        // values no parameter can hold count as the defaults
        { notANumber, 1.0f, 0.5f, 1.0f }, { 2.0f, 1.0f, 0.5f, 1.0f }, { 0.3f, -1.0f, 0.3f, 0.75f }, { 0.3f, notANumber, 0.3f, 0.75f },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (std::to_string (c.pan) + " " + std::to_string (c.level));
        OfflineEngine offline;
        auto& params = offline.engine.pluginParameters;
        params.pann[1] = c.pan;
        params.level = c.level;

        const auto out = offline.render (8192, { hit (bdrumNote, 100) });
        EXPECT_LT (maxDifference (channelOf (out, 0), scaled (dry, (1.0f - c.usedPan) * c.usedLevel)), 1.0e-6f);
        EXPECT_LT (maxDifference (channelOf (out, 1), scaled (dry, c.usedPan * c.usedLevel)), 1.0e-6f);
    }
}

TEST (PanAndLevel, TheReverbRunsBeforeThePanSoAHardPanLeavesTheOtherChannelSilent)
{
    // Track 2 with its effects and reverb on: the reverb works on the track's own signal, and the
    // linear pan then weighs the reverb's two outputs, tail included. The reverb's outputs come
    // from the framework's reverb with the engine's settings (room size 0.8, damping 1.0, dry
    // level 0.7, width 1.0, the track's amount as wet level) run over the dry hit.
    constexpr int frames = 44100;   // the 0.46 s hit and half a second of its tail
    constexpr float amount = 0.3f;

    OfflineEngine reference;
    auto reverbLeft = renderBdrum (reference, frames);   // the dry hit; the recording is mono
    auto reverbRight = reverbLeft;

    juce::Reverb reverb;
    juce::Reverb::Parameters settings;
    settings.roomSize = 0.8f;
    settings.damping = 1.0f;
    settings.dryLevel = 0.7f;
    settings.width = 1.0f;
    settings.wetLevel = amount;
    reverb.setParameters (settings);
    reverb.processStereo (reverbLeft.data(), reverbRight.data(), frames);

    // Each output differs from the other, so a channel fed by the wrong one shows.
    ASSERT_GT (maxDifference (reverbLeft, reverbRight), 0.01f);

    // The reverb takes the sum of its two inputs, so only a pan off the centre tells whether it
    // ran before the pan or after it.
    for (const float pan : { 0.0f, 1.0f, 0.5f, 0.25f })
    {
        SCOPED_TRACE ("pan " + std::to_string (pan));
        OfflineEngine offline;
        auto& params = offline.engine.pluginParameters;
        params.level = 1.0f;
        params.pann[1] = pan;
        params.eff[1] = params.isRev[1] = true;
        params.rev[1] = amount;

        const auto out = offline.render (frames, { hit (bdrumNote, 100) });
        EXPECT_LT (maxDifference (channelOf (out, 0), scaled (reverbLeft, 1.0f - pan)), 1.0e-6f) << "peak " << peak (out, 0);
        EXPECT_LT (maxDifference (channelOf (out, 1), scaled (reverbRight, pan)), 1.0e-6f) << "peak " << peak (out, 1);
    }
}

TEST (Effects, FiltersMatchAnIndependentBiquadAtTheDeviceRate)
{
    const struct { bool highPass; double rate; float setting; double cutoff; } cases[] {
        { true, 44100.0, 1000.0f, 1000.0 }, { false, 44100.0, 2000.0f, 2000.0 },
        { true, 48000.0, 1000.0f, 1000.0 }, { false, 48000.0, 1000.0f, 1000.0 }, { false, 88200.0, 500.0f, 500.0 },
        { true, 44100.0, 50.0f, 50.0 },
        { true, 44100.0, notANumber, 50.0 },                               // unusable: the default
        { false, 44100.0, 20000.0f, 10.0 },                         // outside the low-pass range: the default
        { true, 32000.0, 22000.0f, 32000.0 * 0.5 * 0.999 },         // above Nyquist: kept just below it
    };

    for (auto c : cases)
    {
        SCOPED_TRACE ((c.highPass ? "high-pass " : "low-pass ") + std::to_string (c.setting) + " Hz at " + std::to_string (c.rate));

        OfflineEngine dryEngine (c.rate);
        const auto dry = renderBdrum (dryEngine);

        OfflineEngine offline (c.rate);
        auto& params = offline.engine.pluginParameters;
        params.eff[1] = true;
        (c.highPass ? params.isHi : params.isNo)[1] = true;
        (c.highPass ? params.high : params.notch)[1] = c.setting;

        const auto filtered = renderBdrum (offline);
        EXPECT_LT (maxDifference (filtered, biquad (dry, c.highPass, c.rate, c.cutoff)), 2.0e-4f);
    }
}

TEST (Effects, EffectsSwitchOffOrNoEffectOnLeavesTheTrackDry)
{
    OfflineEngine reference;
    const auto dry = renderBdrum (reference);

    for (bool effectsOn : { false, true })
    {
        OfflineEngine offline;
        auto& params = offline.engine.pluginParameters;
        params.eff[1] = effectsOn;
        params.isHi[1] = params.isNo[1] = params.isRev[1] = ! effectsOn;   // gated, or all off

        EXPECT_EQ (renderBdrum (offline), dry);
    }
}

TEST (Effects, ReverbAtAmountZeroPassesTheDrySignalAtOnePointFourTimes)
{
    OfflineEngine reference;
    const auto dry = renderBdrum (reference);

    for (float amount : { 0.0f, notANumber, 0.5f })   // the last two are unusable and count as 0
    {
        OfflineEngine offline;
        auto& params = offline.engine.pluginParameters;
        params.eff[1] = params.isRev[1] = true;
        params.rev[1] = amount;

        auto wet = renderBdrum (offline);
        const auto expected = scaled (dry, 1.4f);

        // The reverb's gains glide to their settings over its first 10 ms.
        const size_t settled = 441;
        EXPECT_LT (maxDifference ({ wet.begin() + settled, wet.end() }, { expected.begin() + settled, expected.end() }), 1.0e-5f);
    }
}

TEST (Effects, ReverbTailGrowsWithTheAmountAndLastsAsLongAtEveryDeviceRate)
{
    // Once the dry hit has ended, only the reverb's wet output is heard, and the reverb's state
    // does not depend on the wet level: the tail's energy goes with the amount squared. At low
    // frequencies each comb loop loses 20 log10 (0.7 + 0.28 x room size 0.8) dB per pass; with
    // loops of 1116 to 1640 samples at 44.1 kHz, scaled with the rate, the decay time lies between
    // those of the shortest and the longest loop, the same in seconds at any rate.
    const double feedback = 0.7 + 0.28 * 0.8;
    const double loopsPer60dB = 60.0 / (-20.0 * std::log10 (feedback));
    const double shortestDecay = loopsPer60dB * 1116.0 / 44100.0, longestDecay = loopsPer60dB * 1640.0 / 44100.0;

    constexpr double tailStart = 0.6, length = 4.5;   // seconds; the 0.464 s hit is over by the tail's start
    const struct { double rate; float position; double energyShare; } cases[] {
        // the amount's normalised position, and the tail energy as a share of that at full amount
        { 44100.0, 1.0f, 1.0 }, { 44100.0, 0.5f, 0.25 }, { 44100.0, 0.0f, 0.0 },
        { 48000.0, 1.0f, 1.0 }, { 48000.0, 0.5f, 0.25 }, { 48000.0, 0.0f, 0.0 },
    };

    std::map<double, double> fullTail, decayTimes;   // by rate, at full amount

    for (auto c : cases)
    {
        SCOPED_TRACE ("amount at " + std::to_string (c.position) + ", " + std::to_string (c.rate) + " Hz");
        OfflineEngine offline (c.rate);
        auto& tree = offline.engine.valueTreeState;
        tree.getParameter ("ef2")->setValueNotifyingHost (1.0f);
        tree.getParameter ("revon2")->setValueNotifyingHost (1.0f);
        tree.getParameter ("rev2")->setValueNotifyingHost (c.position);
        EXPECT_FLOAT_EQ (offline.engine.pluginParameters.rev[1], 0.3f * c.position);

        const auto out = renderBdrum (offline, (int) (length * c.rate));
        const auto from = (size_t) (tailStart * c.rate);
        const double tail = energy (out, from);

        if (c.position == 1.0f)
        {
            fullTail[c.rate] = tail;
            decayTimes[c.rate] = decayTime (out, from, c.rate);
            EXPECT_GT (tail, 0.0);
            EXPECT_GT (decayTimes[c.rate], shortestDecay);
            EXPECT_LT (decayTimes[c.rate], longestDecay);
        }

        // Silent at amount 0: the wet gain has glided to exactly 0 long before the tail.
        EXPECT_NEAR (tail, c.energyShare * fullTail[c.rate], 1.0e-3 * c.energyShare * fullTail[c.rate]);
    }

    // Delay lines left at their 44.1 kHz lengths would make the tail about 8 % shorter at 48 kHz.
    EXPECT_NEAR (decayTimes[48000.0] / decayTimes[44100.0], 1.0, 0.02);
}

TEST (Effects, AnEffectSwitchedOnAgainStartsFromSilence)
{
    // Track 2 is hit with the effect running; the effect is switched off while the hit rings
    // and on again long after the hit is over. Whatever the effect held when it stopped must
    // not be heard: silence until the next note, and that note sounds as on a new engine.
    struct Setting { const char* id; float value; };
    const struct { const char* what; std::vector<Setting> settings; const char* toggled; } cases[] {
        { "reverb", { { "revon2", 1.0f }, { "rev2", 0.3f } }, "revon2" },
        { "low-pass", { { "lpf2", 1.0f }, { "notch2", 2000.0f } }, "lpf2" },
        { "high-pass", { { "hpf2", 1.0f }, { "high2", 1000.0f } }, "hpf2" },
        { "effects switch", { { "revon2", 1.0f }, { "rev2", 0.3f }, { "lpf2", 1.0f }, { "notch2", 2000.0f },
                              { "hpf2", 1.0f }, { "high2", 1000.0f } }, "ef2" },
    };

    constexpr int onFrames = 8820, offFrames = 79380, silenceFrames = 66150;   // 0.2 s, 1.8 s, 1.5 s

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto setUp = [&c] (OfflineEngine& offline)
        {
            auto& tree = offline.engine.valueTreeState;
            setPlainValue (*tree.getParameter ("ef2"), 1.0f);
            for (const auto& setting : c.settings)
                setPlainValue (*tree.getParameter (setting.id), setting.value);
        };

        OfflineEngine offline;
        setUp (offline);
        auto& toggled = *offline.engine.valueTreeState.getParameter (c.toggled);

        ASSERT_GT (peak (offline.render (onFrames, { hit (bdrumNote, 100) }), 0), 0.01f);
        setPlainValue (toggled, 0.0f);
        offline.render (offFrames);
        setPlainValue (toggled, 1.0f);

        const auto afterSwitchOn = offline.render (silenceFrames);
        EXPECT_EQ (lastAudibleSample (afterSwitchOn), -1) << "peak " << peak (afterSwitchOn, 0);

        OfflineEngine fresh;
        setUp (fresh);
        fresh.render (silenceFrames);

        const auto expected = fresh.render (bdrumHitFrames, { hit (bdrumNote, 100) });
        const auto played = offline.render (bdrumHitFrames, { hit (bdrumNote, 100) });

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (maxDifference (channelOf (played, channel), channelOf (expected, channel)), 0.0f)
                << "channel " << channel;
    }
}

TEST (SharedNotes, EachTrackOnANotePlaysWithItsOwnVolumeAndAMutedOneStaysSilent)
{
    // Tracks 1 and 2 both answer to note 38; track 1 at volume 0.5, track 2 at 1.0.
    auto render = [] (bool firstOn, bool secondOn, bool share, bool muteFirst, bool muteSecond)
    {
        OfflineEngine offline;
        auto& engine = offline.engine;
        engine.pluginParameters.vol[0] = 0.5f;
        engine.pluginParameters.vol[1] = 1.0f;
        engine.pluginParameters.ismu[0] = muteFirst;
        engine.pluginParameters.ismu[1] = muteSecond;
        if (share)
            offline.setTrackNote (1, bdrumNote);

        std::vector<Event> events;
        if (firstOn)
            events.push_back (hit (share ? bdrumNote : surdoNote, 100));
        if (secondOn && ! share)
            events.push_back (hit (bdrumNote, 100));
        return offline.render (8192, events);
    };

    const auto firstAlone = render (true, false, false, false, false);
    const auto secondAlone = render (false, true, false, false, false);

    auto sum = firstAlone;
    for (int channel = 0; channel < 2; ++channel)
        sum.addFrom (channel, 0, secondAlone, channel, 0, sum.getNumSamples());

    const struct { const char* what; bool muteFirst, muteSecond; const juce::AudioBuffer<float>& expected; } cases[] {
        { "both play", false, false, sum },
        { "first muted", true, false, secondAlone },
        { "second muted", false, true, firstAlone },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto out = render (true, true, true, c.muteFirst, c.muteSecond);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT (maxDifference (channelOf (out, channel), channelOf (c.expected, channel)), 1.0e-6f);
    }
}

TEST (Guards, TheRendererStaysInsideItsBuffersWhateverTheHostHandsIt)
{
    constexpr int prepared = 256;
    auto setUp = [] (PluginParameters& params)
    {
        params.pann[1] = 0.3f;
        params.eff[1] = params.isHi[1] = params.isRev[1] = true;
        params.high[1] = 300.0f;
        params.rev[1] = 0.2f;
    };

    OfflineEngine reference (44100.0, prepared);
    setUp (reference.engine.pluginParameters);
    const auto stereo = reference.render (4 * prepared, { hit (bdrumNote, 100, 300) });

    auto processOnce = [&] (int channels, int samples, bool prepare)
    {
        MultiOutSynth engine;
        if (prepare)
            engine.prepareToPlay (44100.0, prepared);
        setUp (engine.pluginParameters);

        juce::AudioBuffer<float> buffer (channels, samples);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, bdrumNote, (juce::uint8) 100), 300);
        engine.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
        return buffer;
    };

    {
        SCOPED_TRACE ("a block four times the prepared size renders as four prepared blocks");
        const auto out = processOnce (2, 4 * prepared, true);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (channelOf (out, channel), channelOf (stereo, channel));
    }
    {
        SCOPED_TRACE ("a mono output takes both channels of every track");
        const auto out = processOnce (1, 4 * prepared, true);
        auto folded = stereo;
        folded.addFrom (0, 0, stereo, 1, 0, stereo.getNumSamples());
        EXPECT_LT (maxDifference (channelOf (out, 0), channelOf (folded, 0)), 1.0e-6f);
    }
    {
        SCOPED_TRACE ("further buses stay silent");
        const auto out = processOnce (6, 4 * prepared, true);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (channelOf (out, channel), channelOf (stereo, channel));
        for (int channel = 2; channel < 6; ++channel)
            EXPECT_EQ (peak (out, channel), 0.0f);
    }
    {
        SCOPED_TRACE ("no output channels, and a block before any prepare");
        processOnce (0, prepared, true);
        EXPECT_EQ (peak (processOnce (2, prepared, false), 0), 0.0f);
    }
}

TEST (Guards, AnEmptyBlockLeavesThePadNotesForTheNextBlock)
{
    OfflineEngine offline;
    auto& engine = offline.engine;
    engine.keyboardState.noteOn (1, bdrumNote, 1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    engine.processBlock (empty, midi);

    EXPECT_GT (peak (offline.render (512), 1), 0.0f);
}
