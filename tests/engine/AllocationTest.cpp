// The steady-state block allocates nothing: this binary replaces the global allocation
// functions and counts the calls made on the audio thread while a block renders.
#include "support/OfflineEngine.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;

    const auto align = juce::jmax ((std::size_t) alignment, sizeof (void*));
    if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
        return memory;

    throw std::bad_alloc();
}

/** Counts the allocations that fn makes on this thread. */
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    allocations = 0;
    counting = true;
    fn();
    counting = false;
    return allocations;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (RealTime, ASteadyStateBlockAllocatesNothingEvenWithEveryTrackHitAndEveryEffectOn)
{
    MultiOutSynth engine;
    engine.prepareToPlay (48000.0, 256);
    auto& params = engine.pluginParameters;

    for (size_t k = 0; k < 20; ++k)
    {
        params.eff[k] = params.isHi[k] = params.isNo[k] = params.isRev[k] = true;
        params.notch[k] = 5000.0f;
        params.rev[k] = 0.2f;
    }

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto block = [&] (bool hitEveryTrack)
    {
        midi.clear();
        if (hitEveryTrack)
            for (size_t k = 0; k < 20; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, engine.trackNote[k], (juce::uint8) 100), (int) k * 10);

        engine.keyboardState.noteOn (1, engine.trackNote[0], 0.8f);   // a pad hit, queued beforehand
        return allocationsDuring ([&] { engine.processBlock (buffer, midi); });
    };

    block (true);   // warm up

    EXPECT_EQ (block (true), 0);
    EXPECT_EQ (block (false), 0);

    // The counter does see allocations: a pitch change rebuilds on the audio thread.
    params.pit[0] = 3;
    EXPECT_GT (block (true), 0);
    EXPECT_EQ (engine.appliedPitch[0], 3);
    EXPECT_EQ (block (true), 0);
}
