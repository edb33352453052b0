#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zazuro
{

/** The engine's settings file: "Zazuro72T.settings" in the folder Zazuro72T of the user
    application-data directory, stored as XML and written 3 s after the last change. */
juce::PropertiesFile::Options userSettingsOptions();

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
