#pragma once

#include <atomic>

namespace zazuro
{

/** A value shared between the message thread, the audio thread and host threads.

    Every access is one lock-free load or store with relaxed ordering: a reader sees a
    whole old or new value, and no reader relies on an order between different cells.
    Reads and writes look like those of the plain value, so code using the cells stays
    readable (`params.vol[i] = 0.5f; float v = params.vol[i];`).
*/
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "shared fields must be lock-free");

    constexpr RelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic&) = delete;

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        return *this;
    }

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept { return *this = other.load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value;
};

} // namespace zazuro
