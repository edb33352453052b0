// libFuzzer target: the framework's own readers on whatever the product lets through to them.
// An input is a settings file or a state block; the first byte chooses, as in state_fuzzer,
// so one seed corpus serves both. A settings file is read as the engine reads it, whose check
// hands only safe text to the framework's XML parser (and only safe values to its writer); a
// state block the product judges safe is read by juce::AudioProcessor::getXmlFromBinary: any
// crash, overflow or hang there is a fault of the product's check. The reader runs on a thread
// with a small stack, as a host's thread may have, so that nesting too deep for one crashes
// here.
#include "engine/SettingsFile.h"
#include "engine/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
enum Mode : juce::uint8 { stateBlock = 0, settingsFile = 1 };

constexpr size_t readerStackBytes = 512 * 1024;

/** Runs the function to its end on a new thread with a stack of readerStackBytes. */
void runOnSmallStack (std::function<void()> function)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, readerStackBytes);
    pthread_t thread;

    const auto body = [] (void* f) -> void*
    {
        (*static_cast<std::function<void()>*> (f))();
        return nullptr;
    };

    if (pthread_create (&thread, &attributes, body, &function) != 0)
    {
        std::fprintf (stderr, "cannot start the reader's thread\n");
        std::abort();
    }

    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}

void readSettingsFile (const juce::uint8* data, size_t size)
{
    juce::MemoryBlock bytes (data, size);
    runOnSmallStack ([&] { zazuro::readSettingsBytes (std::move (bytes)); });
}

void readStateBlock (const juce::uint8* data, size_t size)
{
    if (zazuro::stateBlockIsSafe (data, (int) size))
        runOnSmallStack ([&] { juce::AudioProcessor::getXmlFromBinary (data, (int) size); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size == 0)
        return 0;

    if (data[0] % 2 == stateBlock)
        readStateBlock (data + 1, size - 1);
    else
        readSettingsFile (data + 1, size - 1);

    return 0;
}
