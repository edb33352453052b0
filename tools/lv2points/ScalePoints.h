#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zazuro::lv2
{

/** The parameter a description names by its ID, or null when the plug-in has none. */
using ParameterLookup = std::function<const juce::RangedAudioParameter* (const juce::String& id)>;

struct ScalePointRewrite
{
    juce::String ttl;       // the description, every scale point's value in its parameter's units
    int points = 0;         // scale points read
    int rewritten = 0;      // of those, the ones whose value changed
    juce::String error;     // empty when every scale point could be read and checked
};

/** Gives every scale point of an LV2 description (the dsp.ttl that JUCE's LV2 helper writes)
    the plain value that its label names.

    JUCE 7.0.5 writes a discrete parameter's scale points with normalised values (0 to 1),
    while it states the parameter's range, and reads every value a host sends, in the
    parameter's own units; so a host that picks "3" from the pitch menu sends 0.75. The value
    of each point is read back from its label through the parameter's own text-to-value
    conversion, and the parameter must show that value as the label again.

    A point's old value must be either the normalised form of that plain value, as JUCE
    writes it, or the plain value itself, as this function writes it; so running it twice
    changes nothing, and a description in any other form is refused rather than guessed at.
    Pure function; the caller writes the file. */
ScalePointRewrite withPlainScalePointValues (const juce::String& ttl, const ParameterLookup& parameterFor);

} // namespace zazuro::lv2
