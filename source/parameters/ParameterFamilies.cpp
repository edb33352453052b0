/*
 * Describes the twelve parameter families in one constant table and maps between a flat parameter
 * index and its family and track. Index 0 is the master level, and each later family fills a block
 * of numTracks consecutive indices in Family enum order. Because of that layout, parameterAt and
 * parameterIndex are inverse arithmetic over it. Identifiers and display names are built from each
 * row's prefixes and suffix.
 */
#include "parameters/ParameterFamilies.h"

#include "parameters/ValueTextConverters.h"

namespace zazuro
{

namespace
{
constexpr auto slider = ControlKind::slider;
constexpr auto button = ControlKind::button;

// The exact float nearest to each decimal step and end, as the parameters hold them.
constexpr float panStep = 0.05f, volumeStep = 0.01f, reverbEnd = 0.3f;

// Rows must stay in Family enum order, because familyInfo indexes this array by the enum value. An
// interval of 0 gives a continuous range. The pitch row's nonDiscreteTrack of 3 makes only pitch
// track 3 report itself continuous.
constexpr std::array<FamilyInfo, 12> families { {
    // family          id        name      suffix  count      start   end        interval    discrete non-discrete track
    { Family::level, "level", "MasterVol", "",    1,         0.0f,   1.5f,      0.0f,       false, 0, floatValueToText,  floatTextToValue,  slider },
    { Family::pit,   "pitch", "Pitch",     "",    numTracks, -6.0f,  6.0f,      1.0f,       true,  3, intValueToText,    floatTextToValue,  slider },
    { Family::pann,  "pan",   "Pan",       "",    numTracks, 0.0f,   1.0f,      panStep,    true,  0, floatValueToText,  floatTextToValue,  slider },
    { Family::high,  "high",  "HP",        "Amt", numTracks, 50.0f,  22000.0f,  0.0f,       false, 0, floatValueToText,  floatTextToValue,  slider },
    { Family::notch, "notch", "LP",        "Amt", numTracks, 10.0f,  10000.0f,  0.0f,       false, 0, floatValueToText,  floatTextToValue,  slider },
    { Family::rev,   "rev",   "Rev",       "Amt", numTracks, 0.0f,   reverbEnd, 0.0f,       false, 0, floatValueToText,  floatTextToValue,  slider },
    { Family::eff,   "ef",    "T",         "FxOn", numTracks, 0.0f,  1.0f,      1.0f,       true,  0, switchValueToText, switchTextToValue, button },
    { Family::isHi,  "hpf",   "HPF",       "On",  numTracks, 0.0f,   1.0f,      1.0f,       true,  0, switchValueToText, switchTextToValue, button },
    { Family::isNo,  "lpf",   "LPF",       "On",  numTracks, 0.0f,   1.0f,      1.0f,       true,  0, switchValueToText, switchTextToValue, button },
    { Family::isRev, "revon", "Rev",       "On",  numTracks, 0.0f,   1.0f,      1.0f,       true,  0, switchValueToText, switchTextToValue, button },
    { Family::vol,   "vol",   "vol",       "",    numTracks, 0.0f,   1.0f,      volumeStep, false, 0, floatValueToText,  floatTextToValue,  slider },
    { Family::ismu,  "ismu",  "MuteOn",    "",    numTracks, 0.0f,   1.0f,      1.0f,       true,  0, switchValueToText, switchTextToValue, button },
} };

int firstIndexOf (Family family) noexcept
{
    // Example: pann (enum 2) starts at 1 + 1 × 20 = 21, so its tracks 1 to 20 take indices 21 to
    // 40.
    return family == Family::level ? 0 : 1 + ((int) family - 1) * numTracks;
}
} // namespace

const std::array<FamilyInfo, 12>& parameterFamilies() noexcept
{
    return families;
}

const FamilyInfo& familyInfo (Family family) noexcept
{
    return families[(size_t) family];
}

ParameterSlot parameterAt (int index) noexcept
{
    jassert (index >= 0 && index < numParameters);

    if (index == 0)
        return { Family::level, 0 };

    // Example: index 45 gives 44 / 20 = 2, so family 1 + 2 = 3 (high), with track 1 + 44 % 20 = 5.
    return { (Family) (1 + (index - 1) / numTracks), 1 + (index - 1) % numTracks };
}

int parameterIndex (Family family, int track) noexcept
{
    // Inverse of parameterAt: high track 5 gives 41 + 5 − 1 = 45. The track is expected in 1 to
    // numTracks; the level ignores it.
    return family == Family::level ? 0 : firstIndexOf (family) + track - 1;
}

juce::String makeParameterId (Family family, int track)
{
    const auto& info = familyInfo (family);
    // The level's identifier is its bare prefix; pitch track 7 gives "pitch7".
    return family == Family::level ? juce::String (info.idPrefix)
                                   : info.idPrefix + juce::String (track);
}

juce::String makeParameterName (Family family, int track)
{
    const auto& info = familyInfo (family);
    // High track 3 gives "HP3Amt"; the level gives "MasterVol" with no number or suffix.
    return family == Family::level ? juce::String (info.namePrefix)
                                   : info.namePrefix + juce::String (track) + info.nameSuffix;
}

} // namespace zazuro
