#pragma once

#include "engine/Kits.h"
#include "engine/MultiOutSynth.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zazuro::test
{

/** Answers an engine's menus from a queue, as a person would pick; an empty queue dismisses.
    Remembers the number of items of every menu shown. */
class MenuAnswers
{
public:
    explicit MenuAnswers (MultiOutSynth& e) : engine (e)
    {
        engine.setMenuAnswerer ([this] (juce::PopupMenu& menu)
        {
            shownItemCounts.push_back (menu.getNumItems());

            if (answers.empty())
                return 0;

            const auto id = answers.front();
            answers.pop_front();
            return id;
        });
    }

    ~MenuAnswers() { engine.setMenuAnswerer ({}); }

    MenuAnswers& pick (int id) { answers.push_back (id); return *this; }

    MultiOutSynth& engine;
    std::deque<int> answers;
    std::vector<int> shownItemCounts;
};

/** Records the messages an engine shows the user, in place of message boxes. */
class Alerts
{
public:
    explicit Alerts (MultiOutSynth& e) : engine (e)
    {
        engine.setAlertShower ([this] (const juce::String& title, const juce::String& message)
        {
            shown.push_back (title + "\n" + message);
        });
    }

    ~Alerts() { engine.setAlertShower ({}); }

    MultiOutSynth& engine;
    std::vector<juce::String> shown;
};

/** A full disk, as a process meets it: files can grow to at most this many bytes, and a write
    past that fails ("File too large") instead of ending the process. Works as root too. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes) : previousHandler (std::signal (SIGXFSZ, SIG_IGN))
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        const rlimit limited { bytes, previous.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int);
};

/** A folder in which nothing can be created, renamed or removed while this lives: read-only
    permissions, or as root (whom permissions do not stop) the file system's immutable flag.
    isLocked() tells whether that took: where neither can, the test has to be skipped. */
class LockedFolder
{
public:
    explicit LockedFolder (const juce::File& f) : folder (f)
    {
        if (geteuid() != 0)
            folder.setReadOnly (true, false);
        else
            setImmutable (true);

        const auto probe = folder.getChildFile ("probe");
        locked = ! probe.create().wasOk();
        probe.deleteFile();
    }

    ~LockedFolder()
    {
        if (geteuid() != 0)
            folder.setReadOnly (false, false);
        else
            setImmutable (false);
    }

    bool isLocked() const { return locked; }

private:
    void setImmutable (bool immutable)
    {
        const int fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        int flags = 0;

        if (fd >= 0 && ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl (fd, FS_IOC_SETFLAGS, &flags);
        }

        if (fd >= 0)
            close (fd);
    }

    juce::File folder;
    bool locked = false;
};

/** The user settings file every engine of this process shares: Zazuro72T.settings in the
    folder Zazuro72T of the user application-data directory. */
inline juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zazuro72T").getChildFile ("Zazuro72T.settings");
}

/** Starts this test program again, as another instance of the engine sharing a home folder
    (this one's unless given), running only the (disabled) test named ("Suite.DISABLED_Test"). */
inline bool startThisProgramAgain (juce::ChildProcess& process, const juce::String& test,
                                   const juce::String& home = juce::SystemStats::getEnvironmentVariable ("HOME", {}),
                                   int streamFlags = 0)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    setenv ("ZAZURO_TEST_SHARED_HOME", home.toRawUTF8(), 1);
    return process.start (juce::StringArray { self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + test }, streamFlags);
}

/** Ordinary users the tests act as: the system needs no name for them. */
constexpr uid_t nobody = 65534;
constexpr uid_t anotherUser = 65533;

/** Waits, up to a minute, until the condition holds. */
inline bool waitFor (const std::function<bool()>& condition)
{
    for (int waited = 0; ! condition() && waited < 60000; ++waited)
        juce::Thread::sleep (1);

    return condition();
}

/** Waits for the end of a process started by startThisProgramAgain, with its output wanted,
    and passes when the one test it ran passed. Returns why it skipped its test, if it did. */
inline juce::String judgeProcess (juce::ChildProcess& process, const juce::String& who = {})
{
    const auto output = process.readAllProcessOutput();
    const auto context = who.isEmpty() ? output : who + ":\n" + output;

    if (output.contains ("[  SKIPPED ]"))
        return output.fromFirstOccurrenceOf ("Skipped", false, false).upToFirstOccurrenceOf ("\n[", false, false).trim();

    EXPECT_EQ (process.getExitCode(), 0u) << context;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << context;
    return {};
}

/** Makes this process the ordinary user of this number, in the group of the same number and
    the other groups given, whose permissions the system then checks. Returns why not when it
    cannot. */
inline std::string becomeOrdinaryUser (uid_t user, const std::vector<gid_t>& otherGroups = {})
{
    if (::setgroups (otherGroups.size(), otherGroups.data()) != 0 || ::setgid ((gid_t) user) != 0 || ::setuid (user) != 0)
        return "cannot become the ordinary user " + std::to_string (user) + ": " + std::strerror (errno);

    return {};
}

/** The lock file through which instances take turns at a kit file that a write replaces. */
inline juce::File lockOf (const juce::File& replaced)
{
    return replaced.getSiblingFile (zazuro::SettingsFileLock::lockFileName (replaced.getFileName().toStdString()));
}

/** How many entries of these types the folder holds, besides the lock files through which
    instances take turns at the kit files there. */
inline int entriesBesideTheLock (const juce::File& folder, int whatToLookFor)
{
    int count = 0;

    for (const auto& entry : folder.findChildFiles (whatToLookFor, false))
        count += entry.getFileName().startsWith (".") && entry.getFileName().endsWith (".turn") ? 0 : 1;

    return count;
}

/** Removes the settings file and its folder, as on a machine where the product never ran. */
inline void forgetSettings()
{
    settingsFile().getParentDirectory().deleteRecursively();
}

/** A test that starts and ends with no settings file. */
class FreshSettingsTest : public testing::Test
{
protected:
    void SetUp() override { forgetSettings(); }
    void TearDown() override { forgetSettings(); }
};

/** The keys and values of a settings file. */
using Settings = std::map<juce::String, juce::String>;

/** The keys and values of the settings file on disk, read with the framework's XML parser. */
inline Settings settingsOnDisk()
{
    Settings values;

    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");

    return values;
}

/** A settings document holding exactly these keys, as the framework writes one. */
inline juce::XmlElement settingsXml (const Settings& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (const auto& [key, value] : values)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    }

    return root;
}

/** Writes a settings file holding exactly these keys, as the framework writes one. */
inline void writeSettings (const Settings& values)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsXml (values).writeTo (settingsFile()));
}

/** Puts these bytes where the settings file belongs. */
inline void writeSettingsBytes (const std::string& bytes)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
}

/** UTF-16 code units as bytes, little- or big-endian, with no byte-order mark. */
inline std::string utf16Bytes (const std::vector<juce::uint32>& units, bool bigEndian)
{
    std::string bytes;

    for (const auto unit : units)
    {
        const auto high = (char) (unit >> 8), low = (char) (unit & 0xff);
        bytes += bigEndian ? std::string { high, low } : std::string { low, high };
    }

    return bytes;
}

/** Text as UTF-16 after a byte-order mark, as some text editors save it: little- or
    big-endian, characters beyond U+FFFF as surrogate pairs. */
inline std::string asUtf16 (const juce::String& text, bool bigEndian = false)
{
    std::vector<juce::uint32> units { 0xfeff };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (c < 0x10000)
        {
            units.push_back (c);
        }
        else
        {
            units.push_back (0xd800 + ((c - 0x10000) >> 10));
            units.push_back (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }

    return utf16Bytes (units, bigEndian);
}

/** The bytes of every file set aside next to the settings file ("*.damaged"). */
inline std::vector<juce::MemoryBlock> setAsideFiles()
{
    std::vector<juce::MemoryBlock> files;

    for (const auto& file : settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged"))
        file.loadFileAsData (files.emplace_back());

    return files;
}

/** Slot k of a settings file: its name, then its 20 sample names and notes. */
inline std::vector<juce::String> slotOf (const Settings& file, int k)
{
    std::vector<juce::String> slot { file.count ("kitname" + juce::String (k)) ? file.at ("kitname" + juce::String (k)) : "<absent>" };

    for (int t = 0; t < 20; ++t)
        for (const auto* word : { "tr", "note" })
        {
            const auto key = juce::String (k) + word + juce::String (t);
            slot.push_back (file.count (key) ? file.at (key) : "<absent>");
        }

    return slot;
}

/** The texts of a kit menu's items, which must have the ids 1, 2, 3 ... */
inline std::vector<juce::String> menuTexts (const juce::PopupMenu& menu)
{
    std::vector<juce::String> texts;
    int expectedId = 1;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next(); ++expectedId)
    {
        EXPECT_EQ (items.getItem().itemID, expectedId);
        texts.push_back (items.getItem().text);
    }

    return texts;
}

/** Saves the current kit under this name, as the "Save" button does. */
inline bool saveAs (MultiOutSynth& engine, const juce::String& name)
{
    engine.kitNameEditor.setText (name, false);
    return engine.saveUserKit();
}

/** Clicks "Save" (a kit named "Fresh"), then deletes the first kit: each must fail, show one
    message, which `check` then judges, and leave the kits listed as they were. */
inline void expectSaveAndDeleteRefused (MultiOutSynth& engine, Alerts& alerts, const std::function<void (const juce::String&)>& check)
{
    const auto listed = menuTexts (engine.userKitMenu);
    const struct { const char* what; std::function<bool()> change; } changes[] {
        { "Save", [&] { return saveAs (engine, "Fresh"); } },
        { "Delete", [&] { return engine.deleteUserKit (1); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        alerts.shown.clear();
        EXPECT_FALSE (c.change());
        ASSERT_EQ (alerts.shown.size(), 1u);
        check (alerts.shown[0]);
        EXPECT_EQ (menuTexts (engine.userKitMenu), listed);   // as listed before, with no new reading
    }
}

/** The names of the stored kits, as the user-kit menu lists them. */
inline std::vector<juce::String> listedKits (MultiOutSynth& engine)
{
    engine.retrievePop();
    return menuTexts (engine.userKitMenu);
}

/** Kits in slots 0 to count - 1, as an earlier run stored them, and "popnum" as given: kit k
    is named "Kit <k + 1>", gives track t the sample key number (k + t) % 12 of the sample table
    (Surdo, Bdrum, Tamb ...) and the note 40 + k + t. */
inline Settings storedKits (int count, const juce::String& popnum)
{
    const auto& keys = zazuro::sampleTable();
    Settings settings { { "popnum", popnum } };

    for (int k = 0; k < count; ++k)
    {
        settings["kitname" + juce::String (k)] = "Kit " + juce::String (k + 1);

        for (int t = 0; t < 20; ++t)
        {
            settings[juce::String (k) + "tr" + juce::String (t)] = keys[(size_t) (k + t) % keys.size()].key;
            settings[juce::String (k) + "note" + juce::String (t)] = juce::String (40 + k + t);
        }
    }

    return settings;
}

/** The same kits with "popnum" giving their number. */
inline Settings storedKits (int count)
{
    return storedKits (count, juce::String (count));
}

/** A state block built byte by byte: magic, length field, text, 0. */
inline juce::MemoryBlock blockOf (const juce::String& xmlText, int lengthField, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    return blockOf (xmlText, (int) xmlText.getNumBytesAsUTF8());
}

/** A block around raw bytes, which need not be valid UTF-8. */
inline juce::MemoryBlock blockOfBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock stateOf (MultiOutSynth& engine)
{
    juce::MemoryBlock block;
    engine.getStateInformation (block);
    return block;
}

inline void restore (MultiOutSynth& engine, const juce::MemoryBlock& block)
{
    engine.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML of a state block, parsed by the framework. */
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The frames of each recording, as its WAV file holds them. */
inline int framesOf (const juce::String& key)
{
    static const std::map<juce::String, int> frames {
        { "Surdo", 44100 }, { "Bdrum", 20445 }, { "Tamb", 9759 }, { "Pand1", 7990 }, { "Pand2", 11944 },
        { "Shaker", 10247 }, { "Cuica1", 14368 }, { "Cuica2", 21577 }, { "Crash", 153024 },
        { "HiHat", 4524 }, { "Agogo1", 9009 }, { "Agogo2", 9786 },
    };
    return frames.at (key);
}

/** The items of the sample menu that give a track a recording, with the key of each. Every
    other item id gives none. */
struct SampleMenuItem
{
    int id;
    const char* key;
};

inline const std::array<SampleMenuItem, 9> sampleMenuItems { {
    { 11, "Bdrum" }, { 12, "Surdo" }, { 31, "HiHat" }, { 33, "Crash" }, { 51, "Tamb" },
    { 52, "Pand1" }, { 53, "Pand2" }, { 57, "Cuica1" }, { 58, "Cuica2" },
} };

/** The key a sample-menu item gives a track, or nullptr for an item that gives none. */
inline const char* sampleMenuKey (int itemId)
{
    for (const auto& item : sampleMenuItems)
        if (item.id == itemId)
            return item.key;

    return nullptr;
}

/** The number of frames the sound of a track (1 to 20) plays: the sampler keeps 4 frames of
    silence after the recording. */
inline int playedFrames (MultiOutSynth& engine, int track)
{
    auto* sound = dynamic_cast<juce::SamplerSound*> (soundOf (engine, track).get());
    return sound != nullptr ? sound->getAudioData()->getNumSamples() - 4 : -1;
}

/** True when the sound of a track (1 to 20) answers to this note and no other. */
inline bool answersOnlyTo (MultiOutSynth& engine, int track, int note)
{
    auto sound = soundOf (engine, track);

    for (int n = 0; n < 128; ++n)
        if (sound->appliesToNote (n) != (n == note))
            return false;

    return true;
}

} // namespace zazuro::test
