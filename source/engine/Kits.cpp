/*
 * Maps sample keys to recordings embedded in the binary, and names the kit every track starts
 * with. Each table entry pairs a key with a small function that returns the recording's pointer
 * and size only when called. findSample scans the table in order, and the first equal key wins.
 * Every key in defaultKit is a table key.
 */
#include "engine/Kits.h"

#include "BinaryData.h"

namespace zazuro
{

namespace
{
// The resource pointers are read when asked for, never copied during static initialisation.
#define ZAZURO_SAMPLE(key, resource) \
    { key, []() noexcept { return SampleRef { Images::resource, Images::resource##Size }; } }

const std::array<SampleEntry, 12> samples { {
    ZAZURO_SAMPLE ("Surdo",  surdo1_wav),
    ZAZURO_SAMPLE ("Bdrum",  bdrum_wav),
    ZAZURO_SAMPLE ("Tamb",   tamborim_wav),
    ZAZURO_SAMPLE ("Pand1",  pandeiro1_wav),
    ZAZURO_SAMPLE ("Pand2",  pandeiro2_wav),
    ZAZURO_SAMPLE ("Shaker", shaker_wav),
    ZAZURO_SAMPLE ("Cuica1", cuica1_wav),
    ZAZURO_SAMPLE ("Cuica2", cuica2_wav),
    ZAZURO_SAMPLE ("Crash",  crash_wav),
    ZAZURO_SAMPLE ("HiHat",  hh_wav),
    ZAZURO_SAMPLE ("Agogo1", agogo1_wav),
    ZAZURO_SAMPLE ("Agogo2", agogo2_wav),
} };

#undef ZAZURO_SAMPLE
} // namespace

const std::array<SampleEntry, 12>& sampleTable() noexcept { return samples; }

// The key is compared with each entry's text as a whole, case-sensitively. For example, "surdo"
// matches no entry.
SampleRef findSample (const juce::String& key) noexcept
{
    for (const auto& entry : samples)
        if (key == entry.key)
            return entry.recording();

    // No key matched, so an empty reference (null, 0) is returned.
    return {};
}

const char* const defaultKitName = "Samba Lento";

// One key per track. Keys repeat across tracks: tracks 1 and 9 are both "Surdo".
const std::array<const char*, numTracks> defaultKit {
    "Surdo", "Bdrum", "Tamb", "Pand1", "Pand2", "Shaker", "Cuica1", "Cuica2", "Surdo", "Bdrum",
    "Agogo1", "HiHat", "Crash", "Shaker", "Cuica1", "Cuica2", "Pand2", "Agogo2", "Cuica1", "Cuica2"
};

} // namespace zazuro
