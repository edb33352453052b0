#include "engine/TrackSettings.h"

#include <cmath>

namespace zazuro
{

namespace
{
/** The default of each family, in Family order; switches default to off. */
constexpr float familyDefaults[] { 0.75f, 0.0f, 0.5f, 50.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f, 0.0f };
static_assert (std::size (familyDefaults) == 12);

/** The highest cutoff a filter is designed for: just below the Nyquist frequency, where the
    design's tangent would run off to infinity. */
float cutoffLimit (double sampleRate) noexcept { return (float) (sampleRate * 0.5 * 0.999); }
} // namespace

float usableValue (Family family, float value) noexcept
{
    const auto& info = familyInfo (family);

    if (std::isfinite (value) && value >= info.start && value <= info.end)
        return value;

    return familyDefaults[(size_t) family];
}

int usablePitch (int semitones) noexcept
{
    const auto& info = familyInfo (Family::pit);
    return semitones >= (int) info.start && semitones <= (int) info.end ? semitones : 0;
}

int scaledVelocity (int velocity, float volume) noexcept
{
    const auto hundredths = (int) std::lround (usableValue (Family::vol, volume) * 100.0f);
    return juce::jlimit (0, 127, velocity * hundredths / 100);
}

EffectSettings readEffectSettings (const PluginParameters& params, int trackIndex, double sampleRate) noexcept
{
    const auto i = (size_t) trackIndex;
    EffectSettings settings;

    if (! params.eff[i])
        return settings;

    settings.highPass = params.isHi[i];
    settings.lowPass = params.isNo[i];
    settings.reverb = params.isRev[i];
    settings.highCutoff = juce::jmin (usableValue (Family::high, params.high[i]), cutoffLimit (sampleRate));
    settings.lowCutoff = juce::jmin (usableValue (Family::notch, params.notch[i]), cutoffLimit (sampleRate));
    settings.reverbAmount = usableValue (Family::rev, params.rev[i]);
    return settings;
}

} // namespace zazuro
