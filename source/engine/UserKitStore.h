#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "engine/SettingsFileTurn.h"

#include <functional>

namespace zazuro
{

/** The engine's settings file: "Zazuro72T.settings" in the folder Zazuro72T of the user
    application-data directory, stored as XML. The framework never writes it on its own
    initiative (see DelayedSettingsWrite). */
juce::PropertiesFile::Options userSettingsOptions();

/** Writes the settings file 3 s after its last change, through the engine's own write, which
    keeps a file on disk that did not load aside first; the framework's delayed save would
    write over it. Follows the settings object's change messages, on the message thread. */
class DelayedSettingsWrite : private juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int delayMs = 3000;

    explicit DelayedSettingsWrite (std::function<void()> writeFunction) : write (std::move (writeFunction)) {}

    ~DelayedSettingsWrite() override
    {
        if (settings != nullptr)
            settings->removeChangeListener (this);
    }

    void follow (juce::PropertiesFile& settingsToFollow)
    {
        settings = &settingsToFollow;
        settings->addChangeListener (this);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { startTimer (delayMs); }

    void timerCallback() override
    {
        stopTimer();
        write();
    }

    std::function<void()> write;
    juce::PropertiesFile* settings = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DelayedSettingsWrite)
};

/** The keys of the user-kit store in the settings file. Slot k (0 to 9) and track index t
    (0 to 19) are written in decimal: slot 3, track 12 gives "3tr11" and "3note11". */
namespace storeKeys
{
    constexpr const char* kitCount = "popnum";
    juce::String kitName (int slot);
    juce::String sample (int slot, int trackIndex);
    juce::String note (int slot, int trackIndex);
} // namespace storeKeys

/** An integer setting (parsed by parseDecimal), or fallback when neither the set nor its
    fallback sets hold the key. */
int storedInt (const juce::PropertySet& settings, const juce::String& key, int fallback);

} // namespace zazuro
