#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zazuro
{

constexpr int numTracks = 20;
constexpr int numParameters = 1 + 11 * numTracks;

/** The parameter families, in the order in which the parameters are created (the parameter
    index order a host sees, and the order of the control attachments). */
enum class Family
{
    level, pit, pann, high, notch, rev, eff, isHi, isNo, isRev, vol, ismu
};

enum class ControlKind { slider, button };

using ValueToText = juce::String (*) (float);
using TextToValue = float (*) (const juce::String&);

/** One row per family: everything a parameter of the family is made from. */
struct FamilyInfo
{
    Family family;
    const char* idPrefix;     // the identifier is idPrefix + track number ("pitch7")
    const char* namePrefix;   // the display name is namePrefix + track number + nameSuffix
    const char* nameSuffix;
    int count;                // 1 for the master level, numTracks otherwise
    float start, end, interval;
    bool discrete;
    int nonDiscreteTrack;     // the one track whose parameter reports itself continuous (0: none)
    ValueToText valueToText;
    TextToValue textToValue;
    ControlKind control;
};

/** The twelve families in creation order. */
const std::array<FamilyInfo, 12>& parameterFamilies() noexcept;
const FamilyInfo& familyInfo (Family family) noexcept;

/** Where a parameter index (0 to 220) lies: its family and track (1 to 20; 0 for the level). */
struct ParameterSlot
{
    Family family;
    int track;
};

ParameterSlot parameterAt (int index) noexcept;
int parameterIndex (Family family, int track) noexcept;

juce::String makeParameterId (Family family, int track);
juce::String makeParameterName (Family family, int track);

} // namespace zazuro
