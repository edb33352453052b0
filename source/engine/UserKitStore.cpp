// The user-kit store: up to ten kits, each a name and a sample name and note per track, kept
// in slots 0 to "popnum" - 1 of the engine's settings file. Everything here runs on the
// message thread.
#include "engine/UserKitStore.h"

#include "common/DecimalText.h"
#include "common/XmlText.h"
#include "engine/MultiOutSynth.h"
#include "engine/SettingsFileSystem.h"

#include <cerrno>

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
    options.millisecondsBeforeSaving = -1;   // DelayedSettingsWrite writes it instead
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

/** The kits a kit menu lists, for a message: "no kits.", or one numbered line per kit. */
juce::String describeKitList (const juce::PopupMenu& menu)
{
    juce::String list;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        list << "\n" << items.getItem().itemID << ". " << items.getItem().text;

    return list.isEmpty() ? juce::String ("no kits.") : "these kits:" + list;
}

int storedKitCount (const juce::PropertySet& settings)
{
    return zazuro::storedInt (settings, zazuro::storeKeys::kitCount, 0);
}

/** Gives both of the framework's copies of the file (it opens it a second time as the
    "common" settings, and looks there for keys the user settings lack) these values. */
void adoptValues (juce::ApplicationProperties& properties, const juce::StringPairArray& values)
{
    const auto file = properties.getUserSettings()->getFile();

    for (auto* set : { properties.getUserSettings(), properties.getCommonSettings (false) })
        if (set != nullptr && set->getFile() == file)
            set->getAllProperties() = values;
}
} // namespace

void MultiOutSynth::setUpSettingsFile()
{
    using State = zazuro::SettingsOnDisk::State;
    auto options = zazuro::userSettingsOptions();
    settingsPath = options.getDefaultFile();
    settingsLock = std::make_unique<zazuro::SettingsFileLock> (settingsPath);
    const zazuro::SettingsFileTurn turn (*settingsLock);
    auto onDisk = zazuro::readSettingsFile (settingsPath);

    // A file beyond the limits, or one the XML parser would hang or crash on, goes aside at
    // once (for a link, the file it leads to, in its own folder). Where it cannot go (a folder
    // this user cannot write, a file this user may not write), this session starts with no
    // kits, and its writes fail until the file can be set aside. Anything but a regular file
    // (a pipe, a folder, a device) is neither read nor moved: no kits either. The empty file
    // that takes the place of one moved aside has its permissions and group, where it was.
    // Without the turn (no settings folder yet, or another instance busy with the file) nothing
    // is moved: the file is read (another instance replaces it whole), and the first write sets
    // it aside.
    if (onDisk.state == State::unsafe && turn.isHeld())
        if (const auto target = zazuro::writeTargetOf (settingsPath); target.problem == zazuro::WriteTarget::Problem::none)
            if (const auto access = zazuro::accessOf (target.path); zazuro::moveAside (target.path, onDisk.bytes) == 0)
            {
                zazuro::createIfNothingThere (target.path, access);
                onDisk = {};
            }

    // The store reads and writes the file itself, once, from its bytes: the framework's
    // properties object holds the values in memory, and is pointed at a place where no file
    // can be ("/dev/null" is no folder), so that it neither reads the file a second time, its
    // own way, nor writes it.
    options.folderName = "/dev/null";
    options.doNotSave = true;
    appProperties.setStorageParameters (options);

    // The file is only created here; its user kits are read when the editor asks for them.
    if (appProperties.getUserSettings() != nullptr)
    {
        // What the framework read is replaced by a reading of the whole file.
        adoptValues (appProperties, onDisk.values);
        delayedSettingsWrite.follow (userSettings());

        zazuro::createIfNothingThere (settingsPath);
    }
}

juce::PropertiesFile& MultiOutSynth::userSettings()
{
    return *appProperties.getUserSettings();
}

void MultiOutSynth::reloadUserSettings (const zazuro::SettingsFileTurn& turn)
{
    using State = zazuro::SettingsOnDisk::State;

    // This instance's pending changes go out first, in the turn. When they cannot be written,
    // or the turn was not taken, the store goes on from memory rather than dropping them.
    if (userSettings().needsToBeSaved() && (! turn.isHeld() || writeUserSettings().failed()))
        return;

    // Read whether or not the turn was taken (another instance busy with the file, or a lock
    // this user cannot use at a file it may read but not replace): another instance replaces
    // the file whole, so this is one whole version of it, old or new.
    const auto onDisk = zazuro::readSettingsFile (settingsPath);

    switch (onDisk.state)
    {
        case State::missing:
        case State::loaded:
        case State::partial:   // kept aside before the next write
            adoptValues (appProperties, onDisk.values);
            break;

        case State::unsafe:
            // Moved aside and replaced by what this instance knows, in the turn only. When what
            // it knows would not itself read back in full, nothing is moved or written: the
            // file stays as it is, unread, and no further copy of it is made.
            if (turn.isHeld())
                writeUserSettings();

            break;

        case State::empty:
        case State::unloadable:
        case State::unreadable:
        case State::notAFile:
            // One that cannot be read just now (mid-way through an edit by hand) is left as it
            // is, and reads as no change: this instance goes on with what it knows.
            break;
    }
}

namespace
{
/** A failure to write the kit file, in words for the user: what failed, that nothing changed,
    and what to do. */
juce::Result writeFailure (const juce::String& what, const juce::String& advice)
{
    return juce::Result::fail (what + "\n\nNothing was changed. " + advice);
}

const juce::String fixTheDisk = "Free some space on the disk, or make the folder writable, and try again.";

/** What the user can do about a failure the system gave this error number for. */
juce::String adviceFor (int error)
{
    switch (error)
    {
        case ENOTDIR:
            return "A file is where a folder of its path should be: move that file out of the way, and try again.";
        case EACCES:
        case EPERM:
            return "Give your user permission to read and write the kit file and to write its folder, and try again.";
        case EROFS:
            return "It is on a file system that is mounted read-only: make that writable, or keep the kit file on another one, and try again.";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "Free some space on the disk, and try again.";
        case ENOENT:
        case ELOOP:
            return "Make the kit file's link lead to a file in a folder that is there, and try again.";
        default:
            return fixTheDisk;
    }
}

/** Why the kit file cannot be written where it is (see writeTargetOf), for the user. */
juce::Result targetFailure (const juce::String& fileName, const zazuro::WriteTarget& target)
{
    using Problem = zazuro::WriteTarget::Problem;
    const auto targetName = zazuro::pathForUser (target.path);
    const auto shown = targetName == fileName ? fileName : fileName + " (a link to " + targetName + ")";

    if (target.problem == Problem::notAFile)
        return writeFailure ("The kit file " + shown + " is " + target.reason + ", not a file, so Zazuro72 neither reads nor writes it.",
                             "Move it out of the way (or make the link lead to a file), and try again.");

    return writeFailure ("The kit file " + shown + " could not be written (" + target.reason + ").", adviceFor (target.error));
}

/** Why the turn at the kit file was not taken, for the user: another instance kept it, or its
    lock file could not be used. */
juce::Result turnFailure (const juce::File& settingsPath, const zazuro::SettingsFileTurn& turn)
{
    const auto fileName = settingsPath.getFullPathName();
    const auto& attempt = turn.attempt();

    if (attempt.outcome == zazuro::SettingsFileLock::Outcome::busy)
        return writeFailure ("Another copy of Zazuro72 kept the kit file " + fileName + " busy for too long.", "Try again.");

    // A lock file that cannot be made often has the cause a write of the kit file itself would
    // meet (a file this user may not write, a file where its folder should be): that is told.
    if (const auto target = zazuro::writeTargetOf (settingsPath); target.problem != zazuro::WriteTarget::Problem::none)
        return targetFailure (fileName, target);

    using Cause = zazuro::SettingsFileLock::Cause;
    const auto lockFile = zazuro::pathForUser (attempt.lockFile);
    const auto folder = lockFile.upToLastOccurrenceOf ("/", false, false);

    // Who may replace the kit file is who may take its turn: the folder decides.
    if (attempt.cause == Cause::notReplacer)
        return writeFailure ("The kit file " + fileName + " could not be written: the folder it is in, " + folder
                                 + ", does not let your user replace files in it (" + attempt.reason + ").",
                             adviceFor (attempt.error));

    if (attempt.cause == Cause::onlyItsOwner)
        return writeFailure ("The kit file " + fileName + " could not be written: the folder it is in, " + folder
                                 + ", lets only a file's owner replace it, and the kit file is " + attempt.who + "'s.",
                             "Keep your kits in a file of your own (make your kit file's link lead to a file of yours, or remove the link), "
                             "and try again.");

    const auto advice = [&attempt]() -> juce::String
    {
        // Another user's file at the lock's name: named, and moved away by whoever may.
        if (attempt.cause == Cause::notAFile || attempt.cause == Cause::othersFile)
        {
            const auto owner = attempt.who.isNotEmpty() ? attempt.who : juce::String ("its owner");

            if (! attempt.movable)
                return "Ask " + owner + " (or the owner of the folder it is in) to move it out of the way, and try again.";

            return attempt.who.isEmpty() ? "Move it out of the way, and try again."
                                         : "Move it out of the way, or ask " + owner + " to, and try again.";
        }

        switch (attempt.error)
        {
            case EACCES:
            case EPERM:
                return "Give your user write permission on the folder it is in, and try again.";
            case EROFS:
            case ENOSPC:
            case EDQUOT:
            case ENOTDIR:
                return adviceFor (attempt.error);
            case ENOLCK:
            case EOPNOTSUPP:
                return "The disk it is on does not let programs take turns at a file: keep the kit file on another disk "
                       "(a link to it from its usual place will do), and try again.";
            case EAGAIN:
                return "Try again.";
            default:
                return "Make sure the folder it is in is there and writable, and try again.";
        }
    };

    return writeFailure ("The kit file " + fileName + " could not be kept from other copies of Zazuro72 while this one writes it: its lock file "
                             + lockFile + " could not be used (" + attempt.reason + ").",
                         advice());
}
} // namespace

juce::Result MultiOutSynth::writeUserSettings (StoreWrite change)
{
    const auto fileName = settingsPath.getFullPathName();
    const zazuro::SettingsFileTurn turn (*settingsLock);

    if (! turn.isHeld())
        return turnFailure (settingsPath, turn);

    auto& settings = userSettings();
    const auto& values = settings.getAllProperties();
    const auto document = zazuro::settingsDocument (values);

    // The document is judged by the reader that reads it at the next start, before anything on
    // disk is touched: one that would not read back in full, as these values, would be set
    // aside then, and with it every kit. It is never written, and the file stays as it is.
    if (! zazuro::readsBackAs (document, values))
        return writeFailure ("The kit file " + fileName + " was not written: with this change it would hold more than Zazuro72 reads back "
                             "(at most " + juce::String (zazuro::settingsLimits::maxKeys) + " entries, and no more names and text than "
                             "ten kits of the longest names take), so it would be set aside at the next start.",
                             change == StoreWrite::save ? "Delete a kit, or remove the entries of the file that are not kits, and try again."
                                                        : "Remove the entries of the file that are not kits, and try again.");

    // Where the write lands, resolved once: a link is written through, to the file it leads
    // to. Nothing is touched when that is no regular file, or one this user may not write.
    const auto target = zazuro::writeTargetOf (settingsPath);

    if (target.problem != zazuro::WriteTarget::Problem::none)
        return targetFailure (fileName, target);

    const auto onDisk = zazuro::readSettingsFile (target.path);

    if (onDisk.state == zazuro::SettingsOnDisk::State::notAFile)   // put there meanwhile
        return targetFailure (fileName, { target.path, zazuro::WriteTarget::Problem::notAFile, 0, onDisk.kind });

    // The file written in its place, and a copy set aside, take its permissions and group,
    // looked at before it may be moved aside.
    const auto access = zazuro::accessOf (target.path);

    // A file that did not load in full is never written over before its bytes are kept
    // aside: one beyond the limits or unsafe to read is moved aside whole, any other copied,
    // beside the path the user knows. When that cannot be done, nothing is written, and the
    // change stays pending.
    if (onDisk.state == zazuro::SettingsOnDisk::State::unsafe)
    {
        if (const auto error = zazuro::moveAside (target.path, onDisk.bytes); error != 0)
            return writeFailure ("The kit file " + fileName + " could not be read, and it could not be moved aside ("
                                 + zazuro::systemReason (error) + "), so it was not written over.",
                                 adviceFor (error));
    }
    else if (onDisk.state == zazuro::SettingsOnDisk::State::unreadable)
    {
        const auto error = onDisk.error != 0 ? onDisk.error : EIO;
        return writeFailure ("The kit file " + fileName + " could not be read (" + zazuro::systemReason (error)
                             + "), so it was not written over.",
                             adviceFor (error));
    }
    else if (onDisk.holdsDataThatDidNotLoad())
    {
        if (const auto error = zazuro::keepCopyAside (zazuro::pathBytesOf (settingsPath), onDisk.bytes, access.value_or (zazuro::FileAccess {}));
            error != 0)
            return writeFailure ("The kit file " + fileName + " could not be read in full, and a copy of it could not be kept beside it ("
                                 + zazuro::systemReason (error) + "), so it was not written over.",
                                 adviceFor (error));
    }

    if (const auto error = zazuro::replaceFileWith (target.path, document, access); error != 0)
        return writeFailure ("The kit file " + fileName + " could not be written (" + zazuro::systemReason (error) + ").", adviceFor (error));

    settings.setNeedsToBeSaved (false);
    return juce::Result::ok();
}

juce::Result MultiOutSynth::writeUserSettingsNow (StoreWrite change)
{
    return userSettings().needsToBeSaved() ? writeUserSettings (change) : juce::Result::ok();
}

MultiOutSynth::StoredKits MultiOutSynth::storedKitsInMemory()
{
    return { userSettings().getAllProperties(), userKitNames, userKitSampleNames, userKitNotes };
}

void MultiOutSynth::restoreStoredKits (const StoredKits& kits)
{
    adoptValues (appProperties, kits.values);
    userSettings().setNeedsToBeSaved (false);
    userKitNames = kits.names;
    userKitSampleNames = kits.sampleNames;
    userKitNotes = kits.notes;
}

bool MultiOutSynth::readStoredKitsInTurn (const zazuro::SettingsFileTurn& turn, const juce::String& failedWhat)
{
    // The stored names and slots are written back whole, so they are read first. Without the
    // turn they are read all the same, so that the kits listed are those the file now holds.
    retrievePop (turn);
    retrieveKit();

    if (! turn.isHeld())
    {
        showAlert (failedWhat, turnFailure (settingsPath, turn).getErrorMessage());
        return false;
    }

    return true;
}

bool MultiOutSynth::writeStoreChange (zazuro::SettingsFileTurn& turn, const StoredKits& before, const juce::String& failedWhat, StoreWrite change)
{
    const auto written = writeUserSettingsNow (change);

    if (written.wasOk())
        return true;

    // Memory goes back to what the file holds, so that nothing looks stored that is not. The
    // message box waits for the user: the other instances need not.
    restoreStoredKits (before);
    turn.release();
    showAlert (failedWhat, written.getErrorMessage());
    return false;
}

void MultiOutSynth::retrievePop()
{
    const zazuro::SettingsFileTurn turn (*settingsLock);
    retrievePop (turn);
}

void MultiOutSynth::retrievePop (const zazuro::SettingsFileTurn& turn)
{
    reloadUserSettings (turn);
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
    // Typed or pasted, a character the file cannot hold is taken as U+FFFD, as it reads.
    const auto name = zazuro::withXmlCharactersOnly (kitNameEditor.getText());
    const auto failedWhat = "The kit \"" + name + "\" was not saved";

    // The file could not give back such a name as typed.
    if (! zazuro::fitsInSettingsFile (name))
    {
        showAlert (failedWhat, "A kit name can have at most " + juce::String (zazuro::settingsLimits::maxNameLength)
                                   + " characters, and only characters the kit file can keep as they are typed.\n\n"
                                     "Change the name and click \"Save\" again.");
        return false;
    }

    // From the reading to the write, no other instance changes the file: its kits are all
    // written back, with this one after them.
    zazuro::SettingsFileTurn turn (*settingsLock);

    if (! readStoredKitsInTurn (turn, failedWhat))
        return false;

    auto& settings = userSettings();
    const auto slot = storedKitCount (settings);

    // Refused, and told: a full list (a count beyond ten lists ten), or a count below zero,
    // with which the file lists no kit although it may hold some that a save would write over.
    if (slot < 0)
    {
        turn.release();
        return ! tellOfANegativeKitCount (failedWhat, StoreWrite::save);
    }

    if (slot >= numSlots)
    {
        turn.release();
        showAlert (failedWhat, "The kit list holds ten kits, the most it can hold.\n\nNothing was changed. Delete a kit, then click \"Save\" again.");
        return false;
    }

    const juce::ScopedLock lock (kitLock);
    showStagedKit();

    const auto before = storedKitsInMemory();
    const auto k = (size_t) slot;
    userKitNames[k] = name;
    settings.setValue (zazuro::storeKeys::kitCount, slot + 1);

    // A sample name that the file could not hold (only a host's state block can bring one)
    // is stored as no name, as such a value reads back from the file: the track keeps its
    // recording when the kit is loaded.
    for (size_t t = 0; t < sampleNames.size(); ++t)
    {
        userKitSampleNames[k][t] = zazuro::fitsInSettingsFile (sampleNames[t]) ? sampleNames[t] : juce::String();
        userKitNotes[k][t] = kitNotes[t];
    }

    writeSlots (settings, userKitSampleNames, userKitNotes);
    writeKitNames (settings, userKitNames);
    return writeStoreChange (turn, before, failedWhat, StoreWrite::save);
}

bool MultiOutSynth::tellOfANegativeKitCount (const juce::String& failedWhat, StoreWrite change)
{
    const auto count = storedKitCount (userSettings());

    if (count >= 0)
        return false;

    const auto action = change == StoreWrite::save ? "Save" : "Delete";
    showAlert (failedWhat, "The kit file " + settingsPath.getFullPathName() + " gives the number of stored kits (\"popnum\") as "
                               + juce::String (count) + ", which no kit list has, so it lists no kit"
                               + (change == StoreWrite::save ? ", and a new one could be written over a kit it holds." : ".")
                               + "\n\nNothing was changed. Set \"popnum\" in the file to the number of kits it holds (0 for none), "
                                 "or move the file away to start a new list, then click \"" + action + "\" again.");
    return true;
}

bool MultiOutSynth::deleteUserKit (int menuId)
{
    // Only a kit the menu lists can be picked.
    if (menuId < 1 || menuId > juce::jmin (userKitMenu.getNumItems(), numSlots))
        return false;

    // The kit as the menu showed it; another instance may have changed the file since.
    const auto d = (size_t) menuId - 1;
    const auto pickedName = userKitNames[d];
    const auto pickedSamples = userKitSampleNames[d];
    const auto pickedNotes = userKitNotes[d];
    const auto failedWhat = "The kit \"" + pickedName + "\" was not deleted";

    zazuro::SettingsFileTurn turn (*settingsLock);

    if (! readStoredKitsInTurn (turn, failedWhat))
        return false;

    auto& settings = userSettings();
    const auto count = storedKitCount (settings);

    if (menuId > juce::jmin (count, numSlots)
        || userKitNames[d] != pickedName || userKitSampleNames[d] != pickedSamples || userKitNotes[d] != pickedNotes)
    {
        // Another instance changed the list since this one showed it: the kit picked is no
        // longer where the menu showed it, and the list as it now stands is shown.
        turn.release();
        showAlert (failedWhat, "The kit list was changed in another window of Zazuro72 since it was shown. It now holds "
                                   + describeKitList (userKitMenu) + "\n\nNothing was deleted. Click \"Delete\" to pick from this list.");
        return false;
    }

    const auto before = storedKitsInMemory();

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
    return writeStoreChange (turn, before, failedWhat, StoreWrite::remove);
}

bool MultiOutSynth::loadUserKit (int menuId)
{
    if (menuId < 1 || menuId > numSlots)
        return false;

    const auto k = menuId - 1;
    const auto& settings = userSettings();
    const KitChangeReport report (*this);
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
