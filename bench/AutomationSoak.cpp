// Host automation soak: run by hand, never part of the test run.
//
//   ./build/zazuro_automation_soak [seconds]     (default 60)
//
// An "audio thread" moves every one of the 221 parameters in every 64-frame block at 48 kHz,
// in real time, and renders the block, while the main thread runs the message loop as a
// host's would (the parameter tree records the changes there). Prints the resident memory at
// the start and the end, and the undo history's size.
#include "engine/MultiOutSynth.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

/** The resident set size of this process in kB, from /proc; -1 when unknown. */
long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));

    return -1;
}

void report (const char* when, MultiOutSynth& engine)
{
    std::printf ("\n%-6s RSS %8ld kB, undo history %9d units\n", when, residentKilobytes(),
                 engine.undoManager.getNumberOfUnitsTakenUpByStoredCommands());
    std::fflush (stdout);
}

void runSoak (double seconds)
{
    MultiOutSynth engine;
    engine.prepareToPlay (sampleRate, blockSize);

    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (500);   // what construction posted
    report ("start", engine);

    std::atomic<bool> done { false };
    long blocks = 0;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto& parameters = engine.getParameters();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        const auto end = next + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                    std::chrono::duration<double> (seconds));

        for (; next < end; ++blocks)
        {
            // Slow ramps, a different phase per parameter: every parameter moves every block.
            for (int i = 0; i < parameters.size(); ++i)
                parameters[i]->setValueNotifyingHost ((float) std::fmod ((double) blocks * 1.0e-3 + i * 1.0e-2, 1.0));

            engine.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }

        done = true;
    });

    while (! done)
        messages->runDispatchLoopUntil (100);

    audio.join();
    messages->runDispatchLoopUntil (500);   // the last changes recorded
    report ("end", engine);
    std::printf ("%ld blocks of %d frames, every parameter moved in each\n", blocks, blockSize);
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 60.0;

    // The engine creates its settings file under HOME: keep the user's own out of it.
    auto home = juce::File::createTempFile ("zazuro-soak-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        runSoak (seconds > 0.0 ? seconds : 60.0);
    }

    home.deleteRecursively();
    return 0;
}
