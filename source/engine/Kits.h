#pragma once

#include "parameters/ParameterFamilies.h"

#include <array>

namespace zazuro
{

/** One embedded recording: its bytes and their count. An empty reference (null data, size 0)
    stands for no recording. */
struct SampleRef
{
    const char* data = nullptr;
    int size = 0;

    bool operator== (const SampleRef& other) const noexcept { return data == other.data && size == other.size; }
};

/** A sample key and the embedded WAV file it names. */
struct SampleEntry
{
    const char* key;
    SampleRef (*recording)() noexcept;
};

/** The twelve sample keys a track's sample is chosen by, in lookup order. */
const std::array<SampleEntry, 12>& sampleTable() noexcept;

/** The recording of a sample key: exact, case-sensitive, whole-string match; the first equal
    key wins. A name that is no key (the empty name included) gives an empty reference. */
SampleRef findSample (const juce::String& key) noexcept;

/** The kit every new engine starts with: "Samba Lento". */
extern const char* const defaultKitName;
extern const std::array<const char*, numTracks> defaultKit;

/** The default note of each track: the 20 white keys from 36 upward. */
constexpr std::array<int, numTracks> defaultTrackNotes { 36, 38, 40, 41, 43, 45, 47, 48, 50, 52,
                                                         53, 55, 57, 59, 60, 62, 64, 65, 67, 69 };

} // namespace zazuro
