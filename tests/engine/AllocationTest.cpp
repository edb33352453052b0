// The steady-state block allocates nothing: this binary counts every heap allocation made on
// the audio thread while a block renders, at the level of the C allocator, so that the
// framework's buffers (HeapBlock, AudioBuffer, MidiBuffer: malloc, calloc, realloc) are seen
// as well as operator new, which allocates through malloc.
//
// In the plain build the binary defines the malloc family itself and forwards each call to
// the C library's own allocator (its __libc_ entry points), counting on the way. Under
// AddressSanitizer and ThreadSanitizer the sanitizer owns malloc, and a second definition
// would take the heap from under it; there the binary counts through the sanitizer's
// allocation hook instead, which sees every allocation its allocator makes (malloc family
// and operator new alike).
#include "support/OfflineEngine.h"

#include <cerrno>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZAZURO_SANITIZER_HEAP 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define ZAZURO_SANITIZER_HEAP 1
 #endif
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void countAllocation() noexcept
{
    if (counting)
        ++allocations;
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

#if ZAZURO_SANITIZER_HEAP

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks ([] (const volatile void*, std::size_t) { countAllocation(); },
                                                                       [] (const volatile void*) {}) != 0;
} // namespace

#else

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) { countAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t count, std::size_t size) { countAllocation(); return __libc_calloc (count, size); }
void* realloc (void* p, std::size_t size) { countAllocation(); return __libc_realloc (p, size); }
void* memalign (std::size_t alignment, std::size_t size) { countAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (std::size_t alignment, std::size_t size) { countAllocation(); return __libc_memalign (alignment, size); }
void* valloc (std::size_t size) { countAllocation(); return __libc_valloc (size); }
void* pvalloc (std::size_t size) { countAllocation(); return __libc_pvalloc (size); }
void free (void* p) { __libc_free (p); }

void* reallocarray (void* p, std::size_t count, std::size_t size)
{
    std::size_t bytes = 0;

    if (__builtin_mul_overflow (count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }

    return realloc (p, bytes);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    countAllocation();

    if (auto* memory = __libc_memalign (alignment, size))
    {
        *result = memory;
        return 0;
    }

    return ENOMEM;
}
}

namespace
{
constexpr bool hooksInstalled = true;
} // namespace

#endif

TEST (RealTime, TheCounterSeesTheFrameworksBuffersGrow)
{
    ASSERT_TRUE (hooksInstalled);

    // The framework's buffers grow through malloc, calloc and realloc, outside operator new.
    // Each grown buffer is handed to the optimiser as used, so that no allocation is elided.
    const auto used = [] (const void* p) { asm volatile ("" : : "g" (p) : "memory"); };
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::HeapBlock<char> block;

    EXPECT_GT (allocationsDuring ([&] { audio.setSize (2, 256); used (audio.getReadPointer (0)); }), 0);
    EXPECT_GT (allocationsDuring ([&] { midi.ensureSize (4096); used (midi.data.data()); }), 0);
    EXPECT_GT (allocationsDuring ([&] { block.calloc (100); used (block.get()); }), 0);
    EXPECT_GT (allocationsDuring ([&] { block.realloc (100000); used (block.get()); }), 0);
}

TEST (RealTime, ASteadyStateBlockAllocatesNothingEvenWithEveryTrackHitAndEveryEffectOn)
{
    ASSERT_TRUE (hooksInstalled);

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

    // Counted from the first block after prepareToPlay on: a host's first block after a start
    // is played live too.
    EXPECT_EQ (block (true), 0);
    EXPECT_EQ (block (true), 0);
    EXPECT_EQ (block (false), 0);

    // The counter does see allocations: a pitch change rebuilds on the audio thread.
    params.pit[0] = 3;
    EXPECT_GT (block (true), 0);
    EXPECT_EQ (engine.appliedPitch[0], 3);
    EXPECT_EQ (block (true), 0);
}
