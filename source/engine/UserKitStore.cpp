// The user-kit store: up to ten kits, each a name and a sample name and note per track, kept
// in slots 0 to "popnum" - 1 of the engine's settings file. Everything here runs on the
// message thread.
#include "engine/UserKitStore.h"

#include "common/DecimalText.h"
#include "common/XmlText.h"
#include "engine/MultiOutSynth.h"

#include <algorithm>
#include <cstring>

namespace zazuro
{

juce::PropertiesFile::Options userSettingsOptions()
{
    static constexpr const char* name = "Zazuro72T";

    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = ".settings";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (name)
                             .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

namespace storeKeys
{
juce::String kitName (int slot) { return "kitname" + juce::String (slot); }
juce::String sample (int slot, int trackIndex) { return juce::String (slot) + "tr" + juce::String (trackIndex); }
juce::String note (int slot, int trackIndex) { return juce::String (slot) + "note" + juce::String (trackIndex); }
} // namespace storeKeys

int storedInt (const juce::PropertySet& settings, const juce::String& key, int fallback)
{
    for (auto* set = &settings; set != nullptr; set = set->getFallbackPropertySet())
        if (set->containsKey (key))
            return parseDecimal (set->getValue (key));

    return fallback;
}

} // namespace zazuro

namespace
{
constexpr int numSlots = MultiOutSynth::numUserKits;

template <typename T>
using Slots = std::array<MultiOutSynth::PerTrack<T>, numSlots>;

/** The tracks of every slot: for k = 0 to 9, for t = 0 to 19, the sample name, then the note. */
void writeSlots (juce::PropertySet& settings, const Slots<juce::String>& samples, const Slots<int>& notes)
{
    for (int k = 0; k < numSlots; ++k)
    {
        for (int t = 0; t < zazuro::numTracks; ++t)
        {
            settings.setValue (zazuro::storeKeys::sample (k, t), samples[(size_t) k][(size_t) t]);
            settings.setValue (zazuro::storeKeys::note (k, t), notes[(size_t) k][(size_t) t]);
        }
    }
}

void writeKitNames (juce::PropertySet& settings, const std::array<juce::String, numSlots>& names)
{
    for (int k = 0; k < numSlots; ++k)
        settings.setValue (zazuro::storeKeys::kitName (k), names[(size_t) k]);
}

int storedKitCount (const juce::PropertySet& settings)
{
    return zazuro::storedInt (settings, zazuro::storeKeys::kitCount, 0);
}

/** True when the framework reads the settings file without harm. It reads a binary file
    ("PROP" or "CPRP" first) as binary, UTF-16 text converted to UTF-8, and any other text
    (after a UTF-8 byte-order mark) as raw bytes, straight into its XML parser. */
bool fileParsesSafely (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();

    if (size >= 4 && (std::memcmp (text, "PROP", 4) == 0 || std::memcmp (text, "CPRP", 4) == 0))
        return true;

    if (size > 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text)
                     || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text)))
        return zazuro::parsesSafely (juce::String::createStringFromData (text, size));

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    return zazuro::parsesSafely (text, size);
}

/** Moves a settings file that the framework's parser cannot read without harm to a sibling
    named ".damaged", where the user's data stays, and says whether it did. */
bool setAsideIfDamaged (const juce::File& file)
{
    if (! file.existsAsFile() || fileParsesSafely (file))
        return false;

    file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling());
    return true;
}

/** Forgets values that the framework would hang or crash on when it writes the file, which
    parses every value as XML. The file keeps them until the next write. */
void dropDamagedValues (juce::PropertySet* settings)
{
    if (settings == nullptr)
        return;

    auto& values = settings->getAllProperties();

    for (int i = values.size(); --i >= 0;)
        if (! zazuro::parsesSafely (values.getAllValues()[i]))
            values.remove (i);
}
} // namespace

void MultiOutSynth::setUpSettingsFile()
{
    const auto options = zazuro::userSettingsOptions();
    setAsideIfDamaged (options.getDefaultFile());
    appProperties.setStorageParameters (options);

    // The file is only created here; its user kits are read when the editor asks for them.
    if (auto* settings = appProperties.getUserSettings())
    {
        dropDamagedValues (settings);
        dropDamagedValues (appProperties.getCommonSettings (false));

        if (const auto file = settings->getFile(); ! file.existsAsFile())
            file.create();
    }
}

juce::PropertiesFile& MultiOutSynth::userSettings()
{
    return *appProperties.getUserSettings();
}

void MultiOutSynth::reloadUserSettings()
{
    auto& settings = userSettings();

    // This instance's pending changes go out first. When they cannot be written, the store
    // goes on from memory rather than dropping them.
    if (! settings.saveIfNeeded())
        return;

    // A damaged file is replaced by what this instance knows, and one that cannot be read
    // just now (mid-way through an edit by hand) leaves it; a missing one means no kits.
    if (setAsideIfDamaged (settings.getFile()))
    {
        settings.save();
        return;
    }

    juce::PropertiesFile onDisk (settings.getFile(), zazuro::userSettingsOptions());

    if (! onDisk.isValidFile() && onDisk.getFile().exists())
        return;

    dropDamagedValues (&onDisk);

    // The framework opens the same file a second time as the "common" settings and looks
    // there for keys the user settings lack; that copy must not be older either.
    for (auto* set : { &settings, appProperties.getCommonSettings (false) })
        if (set != nullptr && set->getFile() == settings.getFile())
            set->getAllProperties() = onDisk.getAllProperties();
}

bool MultiOutSynth::writeUserSettingsNow()
{
    return userSettings().saveIfNeeded();
}

void MultiOutSynth::retrievePop()
{
    reloadUserSettings();
    const auto& settings = userSettings();

    // A count beyond the ten slots lists ten kits; a negative one none.
    const auto count = juce::jmin (storedKitCount (settings), numUserKits);
    userKitMenu.clear();

    for (int k = 0; k < count; ++k)
    {
        userKitNames[(size_t) k] = settings.getValue (zazuro::storeKeys::kitName (k));
        userKitMenu.addItem (k + 1, userKitNames[(size_t) k]);
    }
}

void MultiOutSynth::retrieveKit()
{
    const auto& settings = userSettings();

    for (int k = 0; k < numSlots; ++k)
    {
        for (int t = 0; t < zazuro::numTracks; ++t)
        {
            userKitSampleNames[(size_t) k][(size_t) t] = settings.getValue (zazuro::storeKeys::sample (k, t));
            userKitNotes[(size_t) k][(size_t) t] = zazuro::storedInt (settings, zazuro::storeKeys::note (k, t), 0);
        }
    }
}

bool MultiOutSynth::saveUserKit()
{
    // The stored names and slots are written back whole, so they are read first.
    retrievePop();
    retrieveKit();

    auto& settings = userSettings();
    const auto slot = storedKitCount (settings);

    if (slot < 0 || slot >= numSlots)
        return false;

    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    // The file could not be written with such a name: the framework would hang on it.
    const auto name = kitNameEditor.getText();

    if (! zazuro::parsesSafely (name)
        || ! std::all_of (sampleNames.begin(), sampleNames.end(), [] (const auto& n) { return zazuro::parsesSafely (n); }))
        return false;

    const auto k = (size_t) slot;
    userKitNames[k] = name;
    settings.setValue (zazuro::storeKeys::kitCount, slot + 1);

    for (size_t t = 0; t < sampleNames.size(); ++t)
    {
        userKitSampleNames[k][t] = sampleNames[t];
        userKitNotes[k][t] = kitNotes[t];
    }

    writeSlots (settings, userKitSampleNames, userKitNotes);
    writeKitNames (settings, userKitNames);
    writeUserSettingsNow();
    return true;
}

bool MultiOutSynth::deleteUserKit (int menuId)
{
    if (menuId < 1 || menuId > numSlots)
        return false;

    // The kit as the menu showed it; another instance may have changed the file since.
    const auto d = (size_t) menuId - 1;
    const auto pickedName = userKitNames[d];
    const auto pickedSamples = userKitSampleNames[d];
    const auto pickedNotes = userKitNotes[d];

    retrievePop();
    retrieveKit();

    auto& settings = userSettings();
    const auto count = storedKitCount (settings);

    if (menuId > juce::jmin (count, numSlots)
        || userKitNames[d] != pickedName || userKitSampleNames[d] != pickedSamples || userKitNotes[d] != pickedNotes)
        return false;

    for (auto k = d; k + 1 < (size_t) numSlots; ++k)
    {
        userKitNames[k] = userKitNames[k + 1];
        userKitSampleNames[k] = userKitSampleNames[k + 1];
        userKitNotes[k] = userKitNotes[k + 1];
    }

    const auto last = (size_t) numSlots - 1;
    userKitNames[last] = {};
    userKitSampleNames[last] = {};
    userKitNotes[last] = defaultNotes;

    writeKitNames (settings, userKitNames);
    writeSlots (settings, userKitSampleNames, userKitNotes);
    settings.setValue (zazuro::storeKeys::kitCount, count - 1);
    writeUserSettingsNow();
    return true;
}

bool MultiOutSynth::loadUserKit (int menuId)
{
    if (menuId < 1 || menuId > numSlots)
        return false;

    const auto k = menuId - 1;
    const auto& settings = userSettings();
    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    // Read from the settings as they stand, with the tables retrieveKit filled as defaults.
    for (int t = 0; t < zazuro::numTracks; ++t)
    {
        const auto i = (size_t) t;
        sampleNames[i] = settings.getValue (zazuro::storeKeys::sample (k, t), userKitSampleNames[(size_t) k][i]);
        kitNotes[i] = zazuro::storedInt (settings, zazuro::storeKeys::note (k, t), userKitNotes[(size_t) k][i]);
    }

    kitLabel.setText (userKitNames[(size_t) k], juce::sendNotification);
    trackPlay();
    return true;
}
