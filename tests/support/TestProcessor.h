#pragma once

#include "engine/MultiOutSynth.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zazuro::test
{

/** The parameter of a processor at index i, as a ranged parameter. */
inline juce::RangedAudioParameter& parameterAt (juce::AudioProcessor& processor, int index)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    EXPECT_NE (parameter, nullptr);
    return *parameter;
}

/** Sets a parameter to a plain value, as host automation does. */
inline void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

/** The plain value of a parameter by its ID, exactly as the value tree state holds it. */
inline float parameterValue (MultiOutSynth& engine, const juce::String& id)
{
    auto* value = engine.valueTreeState.getRawParameterValue (id);
    EXPECT_NE (value, nullptr) << id;
    return value != nullptr ? value->load() : 0.0f;
}

/** The normalised values of all of a processor's parameters, in index order. */
inline std::vector<float> normalisedValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The sound a track (1 to 20) plays now. */
inline juce::SynthesiserSound::Ptr soundOf (MultiOutSynth& engine, int track)
{
    return engine.synths[track - 1].getSound (0);
}

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

} // namespace zazuro::test
