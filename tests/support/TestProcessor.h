#pragma once

#include "engine/MultiOutSynth.h"

#include <gtest/gtest.h>

#include <functional>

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
