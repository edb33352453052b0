// Engine benchmarks: run by hand (./build/zazuro_bench), never part of the test run.
//
// "realtime" is the multiple of real time: seconds of audio rendered per second of work.
#include "engine/MultiOutSynth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;

void reportRealTime (benchmark::State& state, int blockSize)
{
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

void switchEveryEffectOn (PluginParameters& params)
{
    for (size_t k = 0; k < (size_t) zazuro::numTracks; ++k)
    {
        params.eff[k] = params.isHi[k] = params.isNo[k] = params.isRev[k] = true;
        params.high[k] = 80.0f;
        params.notch[k] = 6000.0f;
        params.rev[k] = 0.2f;
    }
}

/** All 20 tracks hit on every eighth note at 120 bpm, every effect on. */
void fullLoad (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    MultiOutSynth engine;
    engine.prepareToPlay (sampleRate, blockSize);
    switchEveryEffectOn (engine.pluginParameters);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto eighthNote = (juce::int64) (sampleRate * 60.0 / 120.0 / 2.0);
    juce::int64 position = 0;

    for (auto _ : state)
    {
        midi.clear();
        const auto next = (position + eighthNote - 1) / eighthNote * eighthNote;

        if (next < position + blockSize)
            for (size_t k = 0; k < (size_t) zazuro::numTracks; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, engine.trackNote[k], (juce::uint8) 100), (int) (next - position));

        engine.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position += blockSize;
    }

    reportRealTime (state, blockSize);
}

/** A block with no notes and no effects: the cost of rendering 20 silent tracks. */
void idleBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    MultiOutSynth engine;
    engine.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        engine.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealTime (state, blockSize);
}

/** The block in which the crash track's pitch change is built: its recording is the longest. */
void lazyRebuildOfTheCrash (benchmark::State& state)
{
    constexpr int blockSize = 256, crashTrack = 12;
    MultiOutSynth engine;
    engine.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double worst = 0.0;
    int pitch = 0;

    for (auto _ : state)
    {
        pitch = pitch == 1 ? 2 : 1;
        engine.pluginParameters.pit[crashTrack] = pitch;
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, engine.trackNote[crashTrack], (juce::uint8) 100), 0);

        const auto start = std::chrono::steady_clock::now();
        engine.processBlock (buffer, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        state.SetIterationTime (elapsed.count());
        worst = std::max (worst, elapsed.count());
    }

    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["block_ms"] = blockSize / sampleRate * 1000.0;
}

void construction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto engine = std::make_unique<MultiOutSynth>();
        benchmark::DoNotOptimize (engine.get());
    }
}
} // namespace

BENCHMARK (fullLoad)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleBlock)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (lazyRebuildOfTheCrash)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (construction)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The engine creates its settings file under HOME: keep the user's own out of it.
    auto home = juce::File::createTempFile ("zazuro-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
