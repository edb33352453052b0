#pragma once

#include "parameters/PluginParameters.h"

namespace zazuro
{

/** The live value of a parameter field as the renderer may use it: a value that is not finite
    or lies outside its family's range counts as the family's default. The fields can hold such
    values only when something outside the parameters wrote them (a malformed state block, a
    direct write), but one NaN in a filter would stay there for good. Any thread. */
float usableValue (Family family, float value) noexcept;
int usablePitch (int semitones) noexcept;

/** True for a MIDI note number, 0 to 127. */
constexpr bool isMidiNote (int note) noexcept { return note >= 0 && note <= 127; }

/** The velocity a track plays an incoming note-on velocity with: velocity times volume,
    truncated toward zero.

    The volume parameter steps by 0.01, so the product is taken in whole hundredths: the
    framework hands the field 0.79999995 for the default 0.8, and a plain float product would
    turn velocity 100 into 79 instead of 80. */
int scaledVelocity (int velocity, float volume) noexcept;

/** What the effects of one track do in the current block. */
struct EffectSettings
{
    bool highPass = false, lowPass = false, reverb = false;
    float highCutoff = 50.0f, lowCutoff = 10.0f, reverbAmount = 0.0f;
};

/** Reads the track's switches and amounts, made usable; cutoffs are kept below the Nyquist
    frequency of sampleRate. All switches read off while the track's effects switch is off. */
EffectSettings readEffectSettings (const PluginParameters& params, int trackIndex, double sampleRate) noexcept;

} // namespace zazuro
