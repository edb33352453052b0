#pragma once

#include "parameters/ParameterFamilies.h"

#include <array>

namespace zazuro
{

/** The current kit as the state block carries it: the sample name and the note of each
    track, and the kit's name. A plain value, copied between threads under the engine's
    kit lock. */
struct KitState
{
    std::array<juce::String, numTracks> sampleNames;
    std::array<int, numTracks> notes {};
    juce::String kitName;
};

} // namespace zazuro
