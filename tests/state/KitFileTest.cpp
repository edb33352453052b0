// A settings file the engine cannot read is never lost: a write over it keeps its bytes aside
// first, whichever write it is, and a file another instance is writing is never taken for one.
// A file in UTF-16 is read whole.
#include "engine/SettingsFileSystem.h"
#include "engine/UserKitStore.h"
#include "fuzz/KitReader.h"
#include "state/StateTestSupport.h"
#include "support/CraftedKitFiles.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fstream>
#include <atomic>
#include <optional>
#include <thread>

#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace zazuro::test;

namespace
{
/** Ten full kits; the first name holds a character beyond U+FFFF. */
Settings tenKits()
{
    auto kits = storedKits (10);
    kits["kitname0"] = juce::String::fromUTF8 ("Caixa \xf0\x9f\xa5\x81");
    return kits;
}

/** The names of stored kits, slots first to last. */
std::vector<juce::String> namesOf (const Settings& kits, int from, int to)
{
    std::vector<juce::String> names;

    for (int k = from; k < to; ++k)
        names.push_back (kits.at ("kitname" + juce::String (k)));

    return names;
}

juce::MemoryBlock blockOf (const std::string& bytes)
{
    return { bytes.data(), bytes.size() };
}

/** A settings file in the framework's binary form: "PROP", a count, then each key and value
    as UTF-8 with a 0 after it, then whatever comes after. */
std::string binaryFile (const Settings& values, int count, const std::string& after = {})
{
    std::string bytes = "PROP";

    for (int i = 0; i < 4; ++i)
        bytes += (char) ((juce::uint32) count >> (8 * i));

    for (const auto& [key, value] : values)
        bytes += key.toStdString() + '\0' + value.toStdString() + '\0';

    return bytes + after;
}

/** A settings document for these kits whose root start tag is longer than the 8 KB that the
    framework first reads of a file: a padding attribute, with `reference` placed so that it
    starts 3 bytes before the cut. */
std::string withLongRootTag (const Settings& values, const std::string& reference)
{
    const auto text = settingsXml (values).toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString();
    const std::string head = "<PROPERTIES pad=\"";
    const auto padding = std::string (8192 - 3 - head.size(), 'x') + reference;
    return head + padding + "\"" + text.substr (std::string ("<PROPERTIES").size());
}

/** Kits in slots 0 to count - 1 (see storedKits) in the order the engine writes a new file:
    "popnum", the names, then each slot's tracks. */
juce::StringPairArray inStoreOrder (int count)
{
    auto kits = storedKits (count);
    juce::StringPairArray values (false);
    values.set ("popnum", kits["popnum"]);

    for (int k = 0; k < count; ++k)
        values.set ("kitname" + juce::String (k), kits["kitname" + juce::String (k)]);

    for (const auto& [key, value] : kits)
        if (! key.startsWith ("kitname") && key != "popnum")
            values.set (key, value);

    return values;
}

/** The engine's own file of two kits, as text, changed by `edit`. */
std::string editedStoreFile (const std::function<void (juce::String&)>& edit)
{
    const auto document = zazuro::settingsDocument (inStoreOrder (2));
    auto text = juce::String::fromUTF8 (static_cast<const char*> (document.getData()), (int) document.getSize());
    edit (text);
    return text.toStdString();
}

/** The engine's own file of two kits as UTF-16, with entries of padding in front of the kits
    such that the first 8 KB of the file end in the middle of the character reference
    "&#x41;" (after "&#x4"). */
std::string utf16CutAtAReference (bool bigEndian)
{
    const auto text = juce::String (editedStoreFile ([] (auto&) {}));
    const auto start = text.indexOf ("<VALUE");
    constexpr int referenceStart = (8192 - 2) / 2 - 4;   // in characters after the byte-order mark
    const juce::String head = "<VALUE name=\"pad\" val=\"", tail = "&#x41;\"/>";

    juce::String padding;

    for (int i = 0; start + padding.length() + head.length() < referenceStart; ++i)
    {
        const auto left = referenceStart - start - padding.length() - head.length();
        const auto entry = "<VALUE name=\"pad" + juce::String (i) + "\" val=\"" + juce::String::repeatedString ("y", 500) + "\"/>";
        padding += left >= entry.length() + 100 ? entry
                                                : head + juce::String::repeatedString ("y", left) + tail;
    }

    return asUtf16 (text.substring (0, start) + padding + text.substring (start), bigEndian);
}

/** The binary form of these values, compressed, with `after` behind the compressed body. */
std::string compressedBinaryOf (const Settings& values, const std::string& after)
{
    const auto body = binaryFile (values, (int) values.size()).substr (4);
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);

    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (body.data(), body.size());
    }

    return std::string (static_cast<const char*> (out.getData()), out.getDataSize()) + after;
}

/** A change of the stored kits, the words that say it was refused, and whether deleting a
    kit is advice that fits it. */
struct KitChangeAdvice
{
    bool (*make) (MultiOutSynth&);
    const char* refused;
    bool mayAdviseADelete;
};

/** A settings file as the engine writes these values. */
std::string storeFileOf (const juce::StringPairArray& values)
{
    const auto document = zazuro::settingsDocument (values);
    return { static_cast<const char*> (document.getData()), document.getSize() };
}

/** `count` keys the store does not use ("extra0", ...), each with `value`. */
juce::StringPairArray unusedKeys (int count, const juce::String& value)
{
    juce::StringPairArray values (false);

    for (int i = 0; i < count; ++i)
        values.set ("extra" + juce::String (i), value);

    return values;
}

/** An element of as many distinct two-letter attributes as `count`, all empty: 150 of them
    take about 900 bytes. */
juce::String elementOfAttributes (int count)
{
    juce::String element ("<a");

    for (int i = 0; i < count; ++i)
        element << " " << juce::String::charToString ((juce::juce_wchar) ('a' + i / 26))
                << juce::String::charToString ((juce::juce_wchar) ('a' + i % 26)) << "=\"\"";

    return element + "/>";
}

/** Kits 1 to `count` in the engine's write order, each name and sample name `name` and every
    note 60; the other slots empty. */
juce::StringPairArray storeKits (int count, const juce::String& name)
{
    juce::StringPairArray values (false);
    values.set ("popnum", juce::String (count));

    for (int k = 0; k < 10; ++k)
        for (int t = 0; t < 20; ++t)
        {
            values.set (juce::String (k) + "tr" + juce::String (t), k < count ? name : juce::String());
            values.set (juce::String (k) + "note" + juce::String (t), k < count ? "60" : "0");
        }

    for (int k = 0; k < 10; ++k)
        values.set ("kitname" + juce::String (k), k < count ? name : juce::String());

    return values;
}

/** The bytes of the live settings file. */
juce::MemoryBlock liveFile()
{
    juce::MemoryBlock bytes;
    settingsFile().loadFileAsData (bytes);
    return bytes;
}

using KitFiles = FreshSettingsTest;
} // namespace

TEST_F (KitFiles, AFileTheEngineCannotReadIsKeptAsideBeforeASaveWritesOverIt)
{
    const auto kits = tenKits();
    const auto text = settingsXml (kits).toString();
    const auto utf8 = text.toStdString();
    const auto half = utf8.substr (0, utf8.size() / 2);

    const struct { const char* what; std::string bytes; bool reads; } cases[] {
        { "UTF-16, little-endian", asUtf16 (text), true },
        { "UTF-16, big-endian", asUtf16 (text, true), true },
        { "closing tag removed", text.upToLastOccurrenceOf ("</PROPERTIES>", false, false).toStdString(), false },
        { "cut at half its length", half, false },
        { "another root element", text.replace ("PROPERTIES", "SETTINGS").toStdString(), false },
        { "passes the safety screen but is no XML", "popnum = 10\nkitname0 = Caixa\n", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();
        writeSettingsBytes (c.bytes);
        std::vector<juce::String> expectedKits { "Fresh" };

        {
            MultiOutSynth engine;

            if (c.reads)
            {
                ASSERT_GT (c.bytes.size(), 8192u);
                EXPECT_EQ (listedKits (engine), namesOf (kits, 0, 10));

                // Ten kits fill the store: one goes, and the other nine stay.
                engine.retrieveKit();
                ASSERT_TRUE (engine.deleteUserKit (1));
                expectedKits = namesOf (kits, 1, 10);
                expectedKits.push_back ("Fresh");
            }
            else
            {
                EXPECT_TRUE (listedKits (engine).empty());
            }

            ASSERT_TRUE (saveAs (engine, "Fresh"));
            EXPECT_EQ (listedKits (engine), expectedKits);
        }

        const auto live = settingsOnDisk();
        EXPECT_EQ (live.at ("popnum"), juce::String ((int) expectedKits.size()));

        if (c.reads)
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ (slotOf (live, k), slotOf (kits, k + 1)) << k;

        // Read or not, a file the engine did not write itself is kept as it was; an empty one
        // holds nothing to keep.
        const std::vector<juce::MemoryBlock> kept { blockOf (c.bytes) }, nothing;
        EXPECT_EQ (setAsideFiles(), c.bytes.empty() ? nothing : kept);
    }
}

TEST_F (KitFiles, EveryWriteKeepsAFileThatStoppedLoadingAsideFirst)
{
    const auto cutShort = settingsXml (storedKits (3)).toString().dropLastCharacters (20).toStdString();

    // Each writes the file after it was damaged by hand while the engine ran.
    const struct { const char* what; std::function<void (std::unique_ptr<MultiOutSynth>&)> write; juce::String popnum; } writes[] {
        { "a save", [] (auto& engine) { ASSERT_TRUE (saveAs (*engine, "Fresh")); }, "4" },
        { "a delete", [] (auto& engine) { ASSERT_TRUE (engine->deleteUserKit (2)); }, "2" },
        { "the write as the engine goes",
          [] (auto& engine)
          {
              engine->appProperties.getUserSettings()->setValue ("popnum", 1);
              engine.reset();
          },
          "1" },
        { "the write three seconds after a change",
          [] (auto& engine)
          {
              engine->appProperties.getUserSettings()->setValue ("popnum", 2);
              EXPECT_TRUE (pumpMessagesUntil ([] { return ! setAsideFiles().empty(); }, 5000));
          },
          "2" },
    };

    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.what);
        forgetSettings();
        writeSettings (storedKits (3));

        auto engine = std::make_unique<MultiOutSynth>();
        ASSERT_EQ (listedKits (*engine).size(), 3u);
        engine->retrieveKit();

        writeSettingsBytes (cutShort);
        w.write (engine);

        EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (cutShort) });
        EXPECT_EQ (settingsOnDisk().at ("popnum"), w.popnum);

        // The file now loads, so later writes keep nothing more.
        engine = std::make_unique<MultiOutSynth>();
        ASSERT_TRUE (saveAs (*engine, "Later"));
        EXPECT_EQ (setAsideFiles().size(), 1u);
    }
}

TEST_F (KitFiles, AFileThatDidNotLoadInFullIsKeptAsideAndOneTheReaderWouldFailOnIsNeverRead)
{
    const auto kits = storedKits (2);
    const auto text = settingsXml (kits).toString().toStdString();
    auto withHandTypedName = kits;
    withHandTypedName["kitname1"] = "Ri<?tmo";
    const auto numKeys = (int) kits.size();
    auto manyKeys = kits;   // the framework looks every key up among those before it
    for (int i = 0; i < 5000; ++i)
        manyKeys["extra" + juce::String (i)] = "x";
    const std::vector<juce::String> both { "Kit 1", "Kit 2" }, none;
    const auto beforeTheThirdKit = [] (const char* inserted)
    {
        return editedStoreFile ([inserted] (auto& t) { t = t.replace ("<VALUE name=\"1tr0\"", juce::String (inserted) + "<VALUE name=\"1tr0\""); });
    };

    // Kept aside: before the first write, or at once when the framework's reader would hang,
    // crash or read past the text on it.
    enum class Aside { never, beforeTheWrite, atStart };

    const struct { const char* what; std::string bytes; std::vector<juce::String> listed; Aside aside; } cases[] {
        { "the engine's own file", editedStoreFile ([] (auto&) {}), both, Aside::never },
        { "a closing tag typed before the second kit's tracks", beforeTheThirdKit ("</VALUE>"), both, Aside::beforeTheWrite },
        { "two PROPERTIES elements", beforeTheThirdKit ("</PROPERTIES><PROPERTIES>"), both, Aside::beforeTheWrite },
        { "a key given twice", editedStoreFile ([] (auto& t) { t = t.replace ("</PROPERTIES>", "<VALUE name=\"kitname1\" val=\"Other\"/></PROPERTIES>"); }),
          { "Kit 1", "Other" }, Aside::beforeTheWrite },
        { "text that lost its first byte, so that it starts \"PROP\" and its first key runs on", text.substr (text.find ("PROP")), none, Aside::atStart },
        { "binary, whole", binaryFile (kits, numKeys), both, Aside::beforeTheWrite },
        { "compressed binary, bytes after its body", compressedBinaryOf (kits, "PROP trailing bytes"), both, Aside::beforeTheWrite },
        { "binary, its count too small", binaryFile (kits, numKeys - 1), none, Aside::beforeTheWrite },
        { "binary, its count too large", binaryFile (kits, numKeys + 1), none, Aside::beforeTheWrite },
        { "binary, bytes left over", binaryFile (kits, numKeys, "PROP"), none, Aside::beforeTheWrite },
        { "a kit name with \"<?\" typed in by hand", settingsXml (withHandTypedName).toString().toStdString(),
          { "Kit 1", "Ri<?tmo" }, Aside::never },
        { "UTF-16 of odd size ending in \"&#\" and a byte more",
          asUtf16 ("<PROPERTIES><VALUE name=\"popnum\" val=\"1\"/>&#") + "x", none, Aside::beforeTheWrite },
        { "UTF-16, its first 8 KB ending in \"&#x4\"", utf16CutAtAReference (false), both, Aside::beforeTheWrite },
        { "UTF-16 big-endian, its first 8 KB ending in \"&#x4\"", utf16CutAtAReference (true), both, Aside::beforeTheWrite },
        { "a root start tag longer than 8 KB", withLongRootTag (kits, "abc"), both, Aside::beforeTheWrite },
        { "a root start tag with a reference across 8 KB", withLongRootTag (kits, "&#x41;"), both, Aside::beforeTheWrite },
        { "5000 keys more", settingsXml (manyKeys).toString().toStdString(), none, Aside::atStart },
        { "5000 keys more, binary", binaryFile (manyKeys, (int) manyKeys.size()), none, Aside::atStart },
        { "1 MB of '&' inside the root", "<PROPERTIES>" + std::string (1 << 20, '&') + "</PROPERTIES>", none, Aside::atStart },
        { "two kits and a million bare '&'", bareAmpersands (1000000), none, Aside::atStart },
        { "256 KB of '&' in a value", editedStoreFile ([] (auto& t) { t = t.replace ("</PROPERTIES>", "<VALUE name=\"x\">" + juce::String::repeatedString ("&", 1 << 18) + "</VALUE></PROPERTIES>"); }),
          none, Aside::atStart },
        { "compressed binary that unpacks to 1 GB", compressedBinary (0x7fffffff, 0, 1024), none, Aside::atStart },
        { "compressed binary of one key of 1 GB", compressedBinary (1, 'a', 1024), none, Aside::atStart },
        { "4000 keys of 1000 characters that share 994", longSharedPrefixKeys (4000), none, Aside::atStart },
        { "131,000 attribute names in falling order", manyAttributeNames (131000), none, Aside::atStart },
        { "an attribute of 250,000 entities", attributeOfEntities (250000), none, Aside::atStart },
        { "a value the framework's writer crashes on when it writes it on one line",
          editedStoreFile ([] (auto& t) { t = t.replace ("<VALUE name=\"kitname1\" val=\"Kit 2\"/>", "<VALUE name=\"kitname1\"><b>A<c><d/></c></b></VALUE>"); }),
          none, Aside::atStart },
        { "a key longer than the engine writes", editedStoreFile ([] (auto& t) { t = t.replace ("kitname1", juce::String::repeatedString ("k", 40)); }),
          none, Aside::atStart },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();
        writeSettingsBytes (c.bytes);
        const std::vector<juce::MemoryBlock> input { blockOf (c.bytes) }, nothing;

        MultiOutSynth engine;
        EXPECT_EQ (setAsideFiles(), c.aside == Aside::atStart ? input : nothing);
        EXPECT_EQ (listedKits (engine), c.listed);

        ASSERT_TRUE (saveAs (engine, "Fresh"));
        auto expected = c.listed;
        expected.push_back ("Fresh");
        EXPECT_EQ (listedKits (engine), expected);
        MultiOutSynth next;   // reads the file as written
        EXPECT_EQ (listedKits (next), expected);
        EXPECT_EQ (setAsideFiles(), c.aside == Aside::never ? nothing : input);
    }
}

namespace
{
/** While this lives, a small file system of its own is over the settings folder, holding the
    kit file as it was: one that can be made read-only, or filled up. Needs root: isMounted()
    tells whether it could be made. */
class SettingsFolderMount
{
public:
    SettingsFolderMount() : folder (settingsFile().getParentDirectory().getFullPathName().toStdString())
    {
        juce::MemoryBlock bytes;
        settingsFile().loadFileAsData (bytes);
        mounted = geteuid() == 0 && ::mount ("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;

        if (mounted)
            settingsFile().replaceWithData (bytes.getData(), bytes.getSize());
    }

    ~SettingsFolderMount()
    {
        if (mounted)
            ::umount2 (folder.c_str(), MNT_DETACH);
    }

    bool isMounted() const { return mounted; }

    bool makeReadOnly() { return ::mount (nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    /** Fills the file system up; returns whether it is full. */
    bool fill()
    {
        std::ofstream filler (folder + "/filler", std::ios::binary);
        const std::string block (4096, 'x');

        for (int i = 0; i < 1024 && filler.write (block.data(), (std::streamsize) block.size()).flush(); ++i) {}

        return ! filler;
    }

private:
    std::string folder;
    bool mounted = false;
};

/** The advice a failure's message gives for each cause: each fits its cause alone. */
const juce::String adviceForAFullDisk = "Free some space on the disk, and try again.";
const juce::String adviceForPermission = "Give your user permission";
const juce::String adviceForAReadOnlyFileSystem = "mounted read-only";
const juce::String adviceForAFileInPlaceOfAFolder = "where a folder of its path should be";

/** Whether the message gives this advice, and no other. */
testing::AssertionResult givesOnlyAdvice (const juce::String& message, const juce::String& advice)
{
    for (const auto& a : { adviceForAFullDisk, adviceForPermission, adviceForAReadOnlyFileSystem, adviceForAFileInPlaceOfAFolder })
        if (message.contains (a) != (a == advice))
            return testing::AssertionFailure() << (a == advice ? "no advice \"" : "advice that does not fit: \"") << a << "\" in\n" << message;

    return testing::AssertionSuccess();
}
} // namespace

TEST_F (KitFiles, ASaveOrDeleteThatCannotBeWrittenSaysWhyAndChangesNothing)
{
    // A full disk or one over its size limit, a folder the file cannot be replaced in, and a
    // read-only file system; each with the system's words, and advice that fits it.
    enum class Obstacle { sizeLimit, noSpace, lockedFolder, readOnly };
    const struct { const char* what; Obstacle obstacle; std::vector<juce::String> reasons; juce::String advice; } obstacles[] {
        { "a file-size limit", Obstacle::sizeLimit, { "File too large" }, adviceForAFullDisk },
        { "a folder it cannot write", Obstacle::lockedFolder, { "Permission denied", "Operation not permitted" }, adviceForPermission },
        { "a full disk", Obstacle::noSpace, { "No space left on device" }, adviceForAFullDisk },
        { "a read-only file system", Obstacle::readOnly, { "Read-only file system" }, adviceForAReadOnlyFileSystem },
    };

    const struct { const char* what; bool (*write) (MultiOutSynth&); std::vector<juce::String> listedAfter; } writes[] {
        { "Save", [] (MultiOutSynth& e) { return saveAs (e, "Fresh"); }, { "Kit 1", "Kit 2", "Kit 3", "Fresh" } },
        { "Delete", [] (MultiOutSynth& e) { return e.deleteUserKit (2); }, { "Kit 1", "Kit 3" } },
    };

    for (const auto& obstacle : obstacles)
        for (const auto& w : writes)
        {
            SCOPED_TRACE (std::string (obstacle.what) + ", " + w.what);
            forgetSettings();
            writeSettings (storedKits (3));
            juce::MemoryBlock before;
            settingsFile().loadFileAsData (before);

            MultiOutSynth engine;
            Alerts alerts (engine);
            const std::vector<juce::String> three { "Kit 1", "Kit 2", "Kit 3" };
            ASSERT_EQ (listedKits (engine), three);
            engine.retrieveKit();

            {
                std::optional<FileSizeLimit> fullDisk;
                std::optional<LockedFolder> locked;
                std::optional<SettingsFolderMount> mount;

                if (obstacle.obstacle == Obstacle::sizeLimit)
                    fullDisk.emplace (1000);
                else if (obstacle.obstacle == Obstacle::lockedFolder && ! locked.emplace (settingsFile().getParentDirectory()).isLocked())
                    GTEST_SKIP() << "this machine cannot make a folder unwritable";
                else if ((obstacle.obstacle == Obstacle::noSpace || obstacle.obstacle == Obstacle::readOnly) && ! mount.emplace().isMounted())
                    GTEST_SKIP() << "this machine cannot mount a file system for the test: " << std::strerror (errno);
                else if (obstacle.obstacle == Obstacle::noSpace)
                    ASSERT_TRUE (mount->fill());
                else if (obstacle.obstacle == Obstacle::readOnly)
                    ASSERT_TRUE (mount->makeReadOnly()) << std::strerror (errno);

                EXPECT_FALSE (w.write (engine));

                // Told in plain words: what failed, the file and the system's reason.
                ASSERT_EQ (alerts.shown.size(), 1u);
                const auto& message = alerts.shown[0];
                EXPECT_TRUE (message.contains (settingsFile().getFullPathName())) << message;
                EXPECT_TRUE (std::any_of (obstacle.reasons.begin(), obstacle.reasons.end(),
                                          [&] (const auto& reason) { return message.contains (reason); })) << message;
                EXPECT_TRUE (givesOnlyAdvice (message, obstacle.advice));

                // The kits are as the file holds them, in memory too.
                EXPECT_EQ (listedKits (engine), three);
                EXPECT_EQ (settingsOnDisk(), storedKits (3));
                EXPECT_EQ (engine.appProperties.getUserSettings()->getAllProperties().size(), (int) storedKits (3).size());
                EXPECT_FALSE (engine.appProperties.getUserSettings()->needsToBeSaved());
            }

            juce::MemoryBlock after;
            settingsFile().loadFileAsData (after);
            EXPECT_EQ (after, before);

            // The obstacle gone, the same click works.
            engine.retrieveKit();
            EXPECT_TRUE (w.write (engine));
            EXPECT_EQ (listedKits (engine), w.listedAfter);
            EXPECT_EQ (alerts.shown.size(), 1u);
            EXPECT_TRUE (setAsideFiles().empty());
        }
}

TEST_F (KitFiles, ASaveWithAFileWhereTheSettingsFolderShouldBeSaysSoAndLeavesTheFile)
{
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    {
        MultiOutSynth engine;
        Alerts alerts (engine);
        EXPECT_FALSE (saveAs (engine, "Fresh"));
        ASSERT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (alerts.shown[0].contains ("Not a directory")) << alerts.shown[0];
        EXPECT_TRUE (givesOnlyAdvice (alerts.shown[0], adviceForAFileInPlaceOfAFolder));
    }

    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    EXPECT_TRUE (folder.deleteFile());
}

TEST_F (KitFiles, AFileWhoseCopyTheDiskCannotHoldIsNotWrittenOver)
{
    // A file that did not load, too big for the room left on the disk; the kit a Save would
    // write in its place fits, so only the copy's failure stops the write.
    auto padded = storedKits (10);
    for (int i = 0; i < 60; ++i)
        padded["padding" + juce::String (i)] = juce::String::repeatedString ("x", 500);
    const auto cutShort = settingsXml (padded).toString().dropLastCharacters (20).toStdString();
    constexpr rlim_t room = 24 * 1024;
    ASSERT_GT (cutShort.size(), room + 8192);
    writeSettingsBytes (cutShort);
    const auto folder = settingsFile().getParentDirectory();
    const auto filesThere = [&] { return entriesBesideTheLock (folder, juce::File::findFiles); };

    MultiOutSynth engine;
    Alerts alerts (engine);
    ASSERT_TRUE (listedKits (engine).empty());

    {
        const FileSizeLimit fullDisk (room);
        EXPECT_FALSE (saveAs (engine, "Fresh"));
    }

    ASSERT_EQ (alerts.shown.size(), 1u);
    EXPECT_TRUE (alerts.shown[0].contains ("File too large")) << alerts.shown[0];
    juce::MemoryBlock kept;
    settingsFile().loadFileAsData (kept);
    EXPECT_EQ (kept, blockOf (cutShort));
    EXPECT_EQ (filesThere(), 1);   // no cut copy, no temporary file left
    EXPECT_TRUE (listedKits (engine).empty());

    // With room again, the copy is kept first, then the kit written.
    ASSERT_TRUE (saveAs (engine, "Fresh"));
    EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (cutShort) });
    EXPECT_EQ (listedKits (engine), std::vector<juce::String> { "Fresh" });
    EXPECT_LT (settingsFile().getSize(), (juce::int64) room);   // it would have fitted
}

TEST_F (KitFiles, SavesThatFailAfterAHandEditedFileWasCopiedKeepOneCopyOfIt)
{
    // A key typed in twice by hand: the file reads in full but for that, and is copied aside
    // before a write. The disk has room for the copy but not for the Save's larger file, so
    // each Save fails once the copy is kept; a copy of the same bytes is not made again.
    const auto edited = editedStoreFile ([] (auto& t) { t = t.replace ("</PROPERTIES>", "  <VALUE name=\"kitname0\" val=\"Kit 1\"/>\n</PROPERTIES>"); });
    writeSettingsBytes (edited);
    const std::vector<juce::MemoryBlock> oneCopy { blockOf (edited) };

    MultiOutSynth engine;
    Alerts alerts (engine);
    ASSERT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Kit 2" }));

    {
        const FileSizeLimit fullDisk (edited.size() + 100);

        for (int attempt = 1; attempt <= 2; ++attempt)
        {
            SCOPED_TRACE ("attempt " + std::to_string (attempt));
            EXPECT_FALSE (saveAs (engine, "Fresh"));
            ASSERT_EQ (alerts.shown.size(), (size_t) attempt);
            EXPECT_TRUE (alerts.shown.back().contains ("could not be written (File too large)")) << alerts.shown.back();
            EXPECT_EQ (liveFile(), blockOf (edited));
            EXPECT_EQ (setAsideFiles(), oneCopy);
        }
    }

    // With room again, the Save is written, and the copy stays the only one.
    ASSERT_TRUE (saveAs (engine, "Fresh"));
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Kit 2", "Fresh" }));
    EXPECT_EQ (setAsideFiles(), oneCopy);
}

TEST_F (KitFiles, AFileTheReaderWouldCrashOnInAFolderItCannotWriteIsNeverRead)
{
    // Nested far deeper than the parser's stack allows, behind a quote that ends a start tag.
    const auto bytes = "<PROPERTIES><x '>" + juce::String::repeatedString ("<a>", 300000).toStdString() + "</PROPERTIES>";
    writeSettingsBytes (bytes);
    std::unique_ptr<MultiOutSynth> engine;

    {
        const LockedFolder locked (settingsFile().getParentDirectory());

        if (! locked.isLocked())
            GTEST_SKIP() << "this machine cannot make a folder unwritable";

        engine = std::make_unique<MultiOutSynth>();   // the framework must not read it
        Alerts alerts (*engine);
        EXPECT_TRUE (listedKits (*engine).empty());
        EXPECT_FALSE (saveAs (*engine, "Fresh"));
        EXPECT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (listedKits (*engine).empty());
    }

    juce::MemoryBlock kept;
    settingsFile().loadFileAsData (kept);
    EXPECT_EQ (kept, blockOf (bytes));

    // Once the folder can be written, a save keeps the file aside first.
    ASSERT_TRUE (saveAs (*engine, "Fresh"));
    EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (bytes) });
    EXPECT_EQ (listedKits (*engine), std::vector<juce::String> { "Fresh" });
}

TEST_F (KitFiles, TheEngineWritesAFileTheFrameworkReadsAsItWasAndWritesItAsTheFrameworkWhereItCan)
{
    // Values that the framework would store as they are: byte for byte as it writes them.
    auto kits = storedKits (2);
    kits["kitname0"] = juce::String::fromUTF8 ("Caixa & \"Surdo\"\n\xf0\x9f\xa5\x81");
    kits["kitname1"] = "<b>Funk</b>";
    kits["0tr5"] = "<a x=\"1\"><c/></a>";

    const auto valuesOf = [] (const Settings& settings)
    {
        juce::StringPairArray values (false);

        for (const auto& [key, value] : settings)
            values.set (key, value);

        return values;
    };

    settingsFile().getParentDirectory().createDirectory();
    juce::PropertiesFile framework (settingsFile(), zazuro::userSettingsOptions());
    framework.getAllProperties() = valuesOf (kits);
    ASSERT_TRUE (framework.save());

    juce::MemoryBlock written;
    settingsFile().loadFileAsData (written);
    EXPECT_EQ (zazuro::settingsDocument (valuesOf (kits)), written);

    // Values that the framework would store as elements that read back otherwise, or whose
    // names XML does not allow (a file no strict XML reader reads): kept as text, escaped in
    // "val", which its reader reads back as it was.
    for (const auto* name : { "<Samba/> Carnival", "  <b/>", "<a/><b/>", "<a x='1'/>", "<a><?x?>b</a>", "<9a/>", "<a -b=\"1\"/>", "<a b=\"1\" b=\"2\"/>" })
    {
        SCOPED_TRACE (name);
        kits["kitname1"] = name;
        const auto document = zazuro::settingsDocument (valuesOf (kits));
        EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (document.getData()), (int) document.getSize()).contains (name));
        ASSERT_TRUE (settingsFile().replaceWithData (document.getData(), document.getSize()));
        const juce::PropertiesFile reader (settingsFile(), zazuro::userSettingsOptions());
        EXPECT_EQ (reader.getValue ("kitname1"), name);
        EXPECT_EQ (zazuro::readSettingsFile (settingsFile()).state, zazuro::SettingsOnDisk::State::loaded);
    }
}

TEST (KitFileText, UnicodeTextIsDecodedAsTheFrameworkMeansItAndOddCodeUnitsDoNoHarm)
{
    // A kit name in a minimal settings document, the document saved as UTF-16.
    const auto withName = [] (const std::string& utf16Name, bool bigEndian)
    {
        const auto head = asUtf16 ("<PROPERTIES><VALUE name=\"kitname0\" val=\"", bigEndian);
        const auto tail = asUtf16 ("\"/></PROPERTIES>", bigEndian).substr (2);
        return head + utf16Name + tail;
    };

    const struct { const char* what; std::vector<juce::uint32> name; const char* expected; } cases[] {
        { "a surrogate pair", { 'A', 0xd83e, 0xdd41 }, "A\xf0\x9f\xa5\x81" },
        { "a high surrogate alone", { 'A', 0xd83e, 'B' }, "A\xef\xbf\xbd" "B" },
        { "a low surrogate alone", { 0xdd41, 'B' }, "\xef\xbf\xbd" "B" },
        { "a high surrogate last", { 'A', 0xd83e }, "A\xef\xbf\xbd" },
    };

    for (const bool bigEndian : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            const auto bytes = withName (utf16Bytes (c.name, bigEndian), bigEndian);
            const auto file = zazuro::readSettingsBytes ({ bytes.data(), bytes.size() });

            ASSERT_EQ (file.state, zazuro::SettingsOnDisk::State::partial);   // not the engine's own encoding
            EXPECT_EQ (file.values["kitname0"], juce::String::fromUTF8 (c.expected));
        }

    // The text ends at a 0 code unit, as the framework's does: here inside the document.
    const auto cut = withName (utf16Bytes ({ 'A', 0 }, false), false);
    EXPECT_EQ (zazuro::readSettingsBytes ({ cut.data(), cut.size() }).state, zazuro::SettingsOnDisk::State::unloadable);

    // A last odd byte is no code unit.
    const auto odd = withName (utf16Bytes ({ 'A' }, false), false) + "\x41";
    EXPECT_EQ (zazuro::readSettingsBytes ({ odd.data(), odd.size() }).values["kitname0"], "A");
}

TEST_F (KitFiles, AFileAnotherInstanceIsWritingIsNeverTakenForADamagedOne)
{
    // The framework writes a new file beside the old one and renames it over it, so a reader
    // meets one whole version or the other, never a part.
    writeSettings (storedKits (2));
    std::atomic<bool> done { false };

    std::thread otherInstance ([&]
    {
        juce::PropertiesFile other (settingsFile(), zazuro::userSettingsOptions());

        // Files of very different lengths: a reader that went by the length of whatever
        // file has the name would cut the one it opened short.
        for (int i = 0; i < 300; ++i)
        {
            other.setValue ("kitname1", "Kit " + juce::String (i));

            for (int p = 0; p < 100; ++p)
                other.setValue ("padding" + juce::String (p), juce::String::repeatedString ("x", i % 2 == 0 ? 500 : 0));

            other.save();
        }

        done = true;
    });

    // This engine reads and writes the file meanwhile. Without a lock between the two, either
    // may write over the other's kits (the other always puts back its own two).
    MultiOutSynth engine;
    int reads = 0, notLoaded = 0;

    for (; ! done; ++reads)
    {
        for (int i = 0; i < 20; ++i)
            notLoaded += zazuro::readSettingsFile (settingsFile()).state == zazuro::SettingsOnDisk::State::loaded ? 0 : 1;

        EXPECT_GE (listedKits (engine).size(), 2u);
        saveAs (engine, "Mine");
    }

    otherInstance.join();
    EXPECT_GT (reads, 1);
    EXPECT_EQ (notLoaded, 0);
    EXPECT_TRUE (setAsideFiles().empty());
}

/** Starts this test program again, as another instance of the engine sharing this one's
    home folder, running only the (disabled) test KitFileProcess.<test>. */
static bool startAnotherInstance (juce::ChildProcess& process, const char* test,
                                  const juce::String& home = juce::SystemStats::getEnvironmentVariable ("HOME", {}),
                                  int streamFlags = 0)
{
    return startThisProgramAgain (process, juce::String ("KitFileProcess.") + test, home, streamFlags);
}

// Run only as a second process, by the test after it: saves one kit named by the environment,
// and passes when the save reports success.
TEST (KitFileProcess, DISABLED_SavesTheKitNamedInItsEnvironment)
{
    const auto* name = std::getenv ("ZAZURO_TEST_KIT_NAME");
    ASSERT_NE (name, nullptr);
    MultiOutSynth engine;
    Alerts alerts (engine);
    EXPECT_TRUE (saveAs (engine, name));
}

TEST_F (KitFiles, TwoProcessesSavingAtOnceBothKeepTheirKit)
{
    int bothReported = 0;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        forgetSettings();
        std::vector<std::unique_ptr<juce::ChildProcess>> savers;

        for (const auto* name : { "First", "Second" })
        {
            setenv ("ZAZURO_TEST_KIT_NAME", name, 1);
            savers.push_back (std::make_unique<juce::ChildProcess>());
            ASSERT_TRUE (startAnotherInstance (*savers.back(), "DISABLED_SavesTheKitNamedInItsEnvironment"));
        }

        std::vector<juce::String> reported;

        for (size_t i = 0; i < savers.size(); ++i)
        {
            ASSERT_TRUE (savers[i]->waitForProcessToFinish (60000));

            if (savers[i]->getExitCode() == 0)
                reported.push_back (i == 0 ? "First" : "Second");
        }

        // Every save that reported success has its kit in the file, whichever came first.
        const auto onDisk = settingsOnDisk();
        std::vector<juce::String> stored;

        for (int k = 0; k < juce::jmin (2, onDisk.count ("popnum") != 0 ? onDisk.at ("popnum").getIntValue() : 0); ++k)
            stored.push_back (onDisk.at ("kitname" + juce::String (k)));

        for (const auto& name : reported)
            EXPECT_NE (std::find (stored.begin(), stored.end(), name), stored.end()) << name;

        bothReported += reported.size() == 2 ? 1 : 0;
    }

    unsetenv ("ZAZURO_TEST_SHARED_HOME");
    unsetenv ("ZAZURO_TEST_KIT_NAME");
    EXPECT_EQ (bothReported, 20);   // neither had to give up waiting
}

// Run only as a second process, by the test after it: holds the kit file's turn, as another
// instance busy with the file would, until the file named by the environment appears.
TEST (KitFileProcess, DISABLED_HoldsTheKitFileUntilReleased)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("ZAZURO_TEST_RELEASE_FILE", {});
    ASSERT_TRUE (juce::File::isAbsolutePath (path));
    const juce::File release (path);
    zazuro::SettingsFileLock lock (settingsFile());
    ASSERT_EQ (lock.enter (0).outcome, zazuro::SettingsFileLock::Outcome::taken);
    ASSERT_TRUE (release.getSiblingFile ("held").create());

    for (int waited = 0; ! release.exists() && waited < 120000; waited += 10)
        juce::Thread::sleep (10);

    lock.exit();
}

TEST_F (KitFiles, ASaveOrDeleteWhileAnotherInstanceKeepsTheFileBusySaysSoAndChangesNothing)
{
    writeSettings (storedKits (2));
    MultiOutSynth engine;
    Alerts alerts (engine);
    const std::vector<juce::String> both { "Kit 1", "Kit 2" };
    ASSERT_EQ (listedKits (engine), both);
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    const auto release = settingsFile().getSiblingFile ("release");
    setenv ("ZAZURO_TEST_RELEASE_FILE", release.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess holder;
    ASSERT_TRUE (startAnotherInstance (holder, "DISABLED_HoldsTheKitFileUntilReleased"));

    for (int waited = 0; ! release.getSiblingFile ("held").exists() && waited < 60000; waited += 10)
        juce::Thread::sleep (10);

    ASSERT_TRUE (release.getSiblingFile ("held").exists()) << "the other process never took the file";

    expectSaveAndDeleteRefused (engine, alerts, [&] (const juce::String& told)
    {
        EXPECT_TRUE (told.contains ("busy")) << told;
        juce::MemoryBlock after;
        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_EQ (after, before);
    });

    ASSERT_TRUE (release.create());
    EXPECT_TRUE (holder.waitForProcessToFinish (60000));
    EXPECT_EQ (holder.getExitCode(), 0u);
    unsetenv ("ZAZURO_TEST_SHARED_HOME");
    unsetenv ("ZAZURO_TEST_RELEASE_FILE");

    // Once the other instance is done, the same Save goes through.
    EXPECT_TRUE (saveAs (engine, "Fresh"));
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Kit 2", "Fresh" }));
}

TEST_F (KitFiles, TheLargestFilesTheEngineWritesReadBackInFullWellWithinTheLimits)
{
    // Ten kits, every name and sample name as long as the file keeps: in the character that
    // takes the most room escaped ("&#1114109;"), which also costs the reader the most to
    // append; or an element of as many attributes as fit, which the file keeps as an element.
    juce::String mostAttributes ("<a");
    for (char c = 'b'; mostAttributes.length() + 7 <= zazuro::settingsLimits::maxNameLength; ++c)
        mostAttributes << " " << juce::String::charToString (c) << "=\"\"";
    mostAttributes << "/>";

    const struct { const char* what; const char* bytesKey; juce::String name; } kinds[] {
        { "the longest escapes", "bytes_escapes", juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x10fffd),
                                                               zazuro::settingsLimits::maxNameLength) },
        { "the most attributes", "bytes_attributes", mostAttributes },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        forgetSettings();
        MultiOutSynth engine;
        Alerts alerts (engine);
        auto xml = xmlOf (stateOf (engine));
        ASSERT_NE (xml, nullptr);

        for (int t = 0; t < 20; ++t)
            xml->setAttribute ("inst" + juce::String (t), kind.name);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        restore (engine, block);

        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE (saveAs (engine, kind.name));

        const auto onDisk = zazuro::readSettingsFile (settingsFile());
        EXPECT_EQ (onDisk.state, zazuro::SettingsOnDisk::State::loaded);
        EXPECT_EQ (onDisk.values["9tr19"], kind.name);
        EXPECT_LT (settingsFile().getSize(), (juce::int64) zazuro::settingsLimits::maxFileBytes / 4);
        RecordProperty (kind.bytesKey, (int) settingsFile().getSize());
    }
}

TEST_F (KitFiles, ASaveIsWrittenOnlyWhenItsFileReadsBackInFullAndARefusedOneTouchesNothing)
{
    using State = zazuro::SettingsOnDisk::State;
    const auto longest = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x10fffd),
                                                       zazuro::settingsLimits::maxNameLength);

    juce::StringPairArray elementValues (false);
    for (int i = 0; i < 50; ++i)
        elementValues.set ("element" + juce::String (i), elementOfAttributes (150));

    // Within the limits as they are; a Save's 411 keys take the first over the keys a file may
    // hold, the second over the names. The third reads only in part (a key given twice) and
    // holds 1000 entries already; the fourth is nine kits of the longest names the engine keeps.
    auto nearlyAMegabyte = storeFileOf (unusedKeys (999, juce::String::repeatedString ("x", 1000)));
    nearlyAMegabyte.insert (nearlyAMegabyte.rfind ("</PROPERTIES>"), "<VALUE name=\"extra0\" val=\"again\"/>");

    const struct { const char* what; std::string bytes; State read; bool saved; int menuOpens; } cases[] {
        { "590 keys the store does not use", storeFileOf (unusedKeys (590, "x")), State::loaded, false, 1 },
        { "50 values held as elements of 150 attributes", storeFileOf (elementValues), State::loaded, false, 1 },
        { "1000 entries of 1 KB, one key given twice", nearlyAMegabyte, State::partial, false, 20 },
        { "nine kits of the longest names", storeFileOf (storeKits (9, longest)), State::loaded, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();
        writeSettingsBytes (c.bytes);
        const auto original = blockOf (c.bytes);
        ASSERT_EQ (zazuro::readSettingsFile (settingsFile()).state, c.read);
        std::vector<juce::String> listed;

        {
            MultiOutSynth engine;
            Alerts alerts (engine);
            listed = listedKits (engine);
            EXPECT_EQ (saveAs (engine, longest), c.saved);

            if (c.saved)
            {
                listed.push_back (longest);
                EXPECT_TRUE (alerts.shown.empty());
            }
            else
            {
                // Told, with the name field to try again, and nothing on disk changed.
                ASSERT_EQ (alerts.shown.size(), 1u);
                EXPECT_TRUE (alerts.shown[0].contains ("was not written")) << alerts.shown[0];
                EXPECT_EQ (liveFile(), original);
                EXPECT_TRUE (setAsideFiles().empty());
            }

            for (int i = 0; i < c.menuOpens; ++i)
                EXPECT_EQ (listedKits (engine), listed);
        }

        // A fresh start reads the file as it was left, in full when the engine wrote it.
        MultiOutSynth next;
        EXPECT_EQ (listedKits (next), listed);

        if (c.saved)
            EXPECT_EQ (zazuro::readSettingsFile (settingsFile()).state, State::loaded);

        // The original bytes are still the live file when nothing was saved; what a file the
        // engine wrote itself held lives on in the kits listed. None was ever set aside.
        EXPECT_TRUE (setAsideFiles().empty());

        if (! c.saved)
            EXPECT_EQ (liveFile(), original);
    }
}

TEST_F (KitFiles, ASaveOrDeleteRefusedForTheFileItWouldWriteGivesAdviceThatFitsIt)
{
    // Three kits and 590 keys the store does not use: the 411 keys a Save or Delete writes
    // would take the file past the 1000 entries it may hold.
    auto values = inStoreOrder (3);
    values.addArray (unusedKeys (590, "x"));
    const auto bytes = storeFileOf (values);
    writeSettingsBytes (bytes);

    const struct { const char* what; const KitChangeAdvice advice; } changes[] {
        { "Save", { [] (MultiOutSynth& e) { return saveAs (e, "Fresh"); }, "was not saved", true } },
        { "Delete", { [] (MultiOutSynth& e) { return e.deleteUserKit (2); }, "was not deleted", false } },
    };

    MultiOutSynth engine;
    Alerts alerts (engine);

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        alerts.shown.clear();
        ASSERT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Kit 2", "Kit 3" }));
        engine.retrieveKit();
        EXPECT_FALSE (c.advice.make (engine));
        EXPECT_EQ (liveFile(), blockOf (bytes));

        // Why, and what to do: a Delete is not what a refused Delete can be advised.
        ASSERT_EQ (alerts.shown.size(), 1u);
        const auto& message = alerts.shown[0];
        EXPECT_TRUE (message.contains (c.advice.refused)) << message;
        EXPECT_TRUE (message.contains ("remove the entries of the file that are not kits")
                     || message.contains ("Remove the entries of the file that are not kits")) << message;
        EXPECT_EQ (message.contains ("Delete a kit"), c.advice.mayAdviseADelete) << message;
    }
}

TEST_F (KitFiles, AReferenceToALoneSurrogateIsReadAsAReplacementCharacterAndTheFileIsKeptAside)
{
    // The framework's parser takes "&#xD800;" as it stands, and its writer writes it back as
    // "&#55296;", which no XML reader accepts.
    auto kits = storedKits (2);
    kits["kitname1"] = "Cuica &#xD800;2";
    kits["1tr0"] = "C&#xD800;uica2";
    const auto text = settingsXml (kits).toString().replace ("&amp;#xD800;", "&#xD800;").toStdString();
    writeSettingsBytes (text);

    MultiOutSynth engine;
    const auto replaced = juce::String::fromUTF8 ("Cuica \xef\xbf\xbd" "2");
    EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", replaced }));
    ASSERT_TRUE (saveAs (engine, "Fresh"));

    const auto written = settingsFile().loadFileAsString();
    EXPECT_FALSE (written.contains ("&#55296;")) << written;
    EXPECT_TRUE (written.contains ("&#65533;")) << written;
    EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (text) });

    MultiOutSynth next;
    EXPECT_EQ (listedKits (next), (std::vector<juce::String> { "Kit 1", replaced, "Fresh" }));
    EXPECT_EQ (zazuro::readSettingsFile (settingsFile()).state, zazuro::SettingsOnDisk::State::loaded);
}

TEST_F (KitFiles, ACharacterXmlCannotHoldIsReadAsAReplacementCharacterAndNeverWritten)
{
    // The framework's parser takes each of these as it stands, from a reference or from the
    // bytes, and its writer writes it back as a reference ("&#1;", "&#1114112;") that no XML
    // reader accepts. Wherever it comes from, it is held as U+FFFD; a file that held one is
    // kept aside before the Save writes over it.
    const auto replaced = juce::String::charToString (0xfffd);
    const auto fileNamed = [] (const std::string& name) { return "<PROPERTIES><VALUE name=\"popnum\" val=\"1\"/><VALUE name=\"kitname0\" val=\"" + name + "\"/></PROPERTIES>"; };
    const auto elementNamed = [] (const std::string& element) { return "<PROPERTIES><VALUE name=\"popnum\" val=\"1\"/><VALUE name=\"kitname0\">" + element + "</VALUE></PROPERTIES>"; };

    const struct
    {
        const char* what;
        std::string file;      // the kit file before the engine starts; none when empty
        juce::String block;    // a host's state block restored first, when not empty
        juce::String typed;    // the name the Save is given
        const char* key;       // the value of this key, as the written file holds it
        juce::String expected;
    } cases[] {
        { "a reference to U+0001", fileNamed ("a&#1;b"), {}, "Fresh", "kitname0", "a" + replaced + "b" },
        { "a reference to U+FFFE", fileNamed ("a&#xFFFE;b"), {}, "Fresh", "kitname0", "a" + replaced + "b" },
        { "a reference to U+FFFF", fileNamed ("a&#65535;b"), {}, "Fresh", "kitname0", "a" + replaced + "b" },
        { "a reference beyond U+10FFFF", fileNamed ("x&#x110000;y"), {}, "Fresh", "kitname0", "x" + replaced + "y" },
        { "raw control bytes and U+FFFE", fileNamed ("a\x01\x1f" "b\xef\xbf\xbe"), {}, "Fresh", "kitname0",
          "a" + replaced + replaced + "b" + replaced },
        { "a binary file's control byte", binaryFile ({ { "popnum", "1" }, { "kitname0", "a\x02" "b" } }, 2), {}, "Fresh", "kitname0",
          "a" + replaced + "b" },
        { "an element giving an attribute twice, the second a surrogate", elementNamed ("<a x=\"keep\" x=\"&#xD800;\"/>"), {},
          "Fresh", "kitname0", "<a x=\"keep\" x=\"&#65533;\"/>" },
        { "a typed name", {}, {}, "a\x01" "b", "kitname0", "a" + replaced + "b" },
        { "a typed name that is an element holding a reference to U+0001", {}, {}, "<a b=\"&#1;\"/>", "kitname0",
          "<a b=\"&#1;\"/>" },
        { "a host block's sample name", {}, "<Zazuro72 inst0=\"Cu&#1;ica\" note0=\"50\" disKit=\"K&#xFFFF;\"/>", "Fresh", "0tr0",
          "Cu" + replaced + "ica" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();

        if (! c.file.empty())
            writeSettingsBytes (c.file);

        {
            MultiOutSynth engine;
            Alerts alerts (engine);

            if (c.block.isNotEmpty())
                restore (engine, blockOf (c.block));

            EXPECT_TRUE (saveAs (engine, c.typed));
            EXPECT_TRUE (alerts.shown.empty());

            if (c.block.isNotEmpty())
                EXPECT_EQ (xmlOf (stateOf (engine))->getStringAttribute ("disKit"), "K" + replaced);
        }

        // The pugixml reader the fuzz stage judges with, which takes no reference (and no
        // character) that XML does not allow, reads the file the Save wrote.
        const auto written = liveFile();
        EXPECT_TRUE (kitreader::readWholeFile (static_cast<const std::uint8_t*> (written.getData()), written.getSize()).has_value())
            << written.toString();
        EXPECT_EQ (settingsOnDisk()[c.key], c.expected);
        EXPECT_EQ (zazuro::readSettingsFile (settingsFile()).state, zazuro::SettingsOnDisk::State::loaded);

        if (c.file.empty())
            EXPECT_TRUE (setAsideFiles().empty());
        else
            EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (c.file) });
    }
}

TEST_F (KitFiles, AWriteNoUserAskedForNeverWritesAFileThatWouldNotReadBack)
{
    // Another instance's file that this one may not read: far more keys than a file holds.
    const auto unsafe = storeFileOf (unusedKeys (5000, "x"));

    const struct { const char* what; std::function<void (std::unique_ptr<MultiOutSynth>&)> write; std::string onDisk; } writes[] {
        { "three seconds after the change",
          [] (auto&) { EXPECT_FALSE (pumpMessagesUntil ([] { return false; }, zazuro::DelayedSettingsWrite::delayMs + 1000)); }, {} },
        { "as the engine goes", [] (auto& engine) { engine.reset(); }, {} },
        { "at a menu open that finds a file to set aside",
          [] (auto& engine) { for (int i = 0; i < 3; ++i) EXPECT_EQ (listedKits (*engine), (std::vector<juce::String> { "Kit 1", "Kit 2" })); },
          unsafe },
    };

    for (const auto& w : writes)
    {
        SCOPED_TRACE (w.what);
        forgetSettings();
        writeSettings (storedKits (2));
        auto engine = std::make_unique<MultiOutSynth>();
        ASSERT_EQ (listedKits (*engine).size(), 2u);

        // A change that would take the file over the keys it may hold, left to be written.
        auto& settings = *engine->appProperties.getUserSettings();
        const auto extra = unusedKeys (1000, "x");
        for (int i = 0; i < extra.size(); ++i)
            settings.setValue (extra.getAllKeys()[i], extra.getAllValues()[i]);

        if (! w.onDisk.empty())
            writeSettingsBytes (w.onDisk);

        const auto before = liveFile();
        w.write (engine);

        EXPECT_EQ (liveFile(), before);
        EXPECT_TRUE (setAsideFiles().empty());
    }
}

//==============================================================================
// The kit file as a user's own tools leave it: a link into a dotfiles folder, a private or
// read-only file, or something that is no file at all.

namespace
{
/** The permission bits of what is at the path, a link followed. */
mode_t permissionsOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
}

/** The type of what is at the path itself, a link not followed. */
mode_t typeAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

juce::String linkDestination (const juce::File& file)
{
    char destination[PATH_MAX] {};
    const auto length = ::readlink (file.getFullPathName().toRawUTF8(), destination, sizeof (destination) - 1);
    return length < 0 ? juce::String() : juce::String::fromUTF8 (destination, (int) length);
}

/** The names of the kits a settings file holds, read straight from it with the framework's
    parser; its path as the system takes it, byte for byte. */
std::vector<juce::String> kitNamesIn (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<juce::String> names;
    Settings values;

    if (auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");

    for (int k = 0; k < values["popnum"].getIntValue(); ++k)
        names.push_back (values["kitname" + juce::String (k)]);

    return names;
}

std::vector<juce::String> kitNamesIn (const juce::File& file)
{
    return kitNamesIn (file.getFullPathName().toStdString());
}

/** A folder of the user's own outside the settings folder, where dotfiles are kept. */
juce::File dotfilesFolder()
{
    return juce::File ("~/dotfiles");
}

/** Puts the kit file's bytes at `real` with these permissions and, when it is not the
    settings file's own path, a link to it there. */
void placeKitFile (const juce::File& real, const std::string& bytes, mode_t permissions)
{
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), permissions), 0);

    if (real != settingsFile())
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);
    }
}

/** A Save of a new kit and a Delete of the second, and the kits either leaves of three. */
struct KitChange
{
    const char* what;
    bool (*make) (MultiOutSynth&);
    std::vector<juce::String> listedAfter;
};

const KitChange kitChanges[] {
    { "Save", [] (MultiOutSynth& e) { return saveAs (e, "Fresh"); }, { "Kit 1", "Kit 2", "Kit 3", "Fresh" } },
    { "Delete", [] (MultiOutSynth& e) { return e.deleteUserKit (2); }, { "Kit 1", "Kit 3" } },
};

const std::vector<juce::String> threeKits { "Kit 1", "Kit 2", "Kit 3" };

/** Starts an engine on a kit file of the three kits, and makes the change, which is made with
    no message. */
void makeChangeOnThreeKits (const KitChange& change)
{
    MultiOutSynth engine;
    Alerts alerts (engine);
    ASSERT_EQ (listedKits (engine), threeKits);
    engine.retrieveKit();
    EXPECT_TRUE (change.make (engine));
    EXPECT_TRUE (alerts.shown.empty()) << alerts.shown[0];
}

/** Three kits in the engine's own form, and the same with a key given twice, which reads in
    full but for that: a file that did not load in full, kept aside before a write. */
std::string threeKitsFile (bool editedByHand)
{
    const auto document = zazuro::settingsDocument (inStoreOrder (3));
    auto text = juce::String::fromUTF8 (static_cast<const char*> (document.getData()), (int) document.getSize());

    if (editedByHand)
        text = text.replace ("</PROPERTIES>", "  <VALUE name=\"kitname0\" val=\"Kit 1\"/>\n</PROPERTIES>");

    return text.toStdString();
}
} // namespace

TEST_F (KitFiles, ALinkIsWrittenThroughAndEveryFileKeepsThePermissionsOfTheOneItReplacesOrCopies)
{
    const auto linked = dotfilesFolder().getChildFile ("Zazuro72T.settings");
    const struct { const char* what; bool link; mode_t permissions; bool editedByHand; } cases[] {
        { "a link into another folder", true, 0644, false },
        { "a private file", false, 0600, false },
        { "a private file edited by hand", false, 0600, true },
        { "a link to a private file edited by hand", true, 0640, true },
    };

    for (const auto& c : cases)
        for (const auto& change : kitChanges)
        {
            SCOPED_TRACE (std::string (c.what) + ", " + change.what);
            forgetSettings();
            dotfilesFolder().deleteRecursively();
            const auto real = c.link ? linked : settingsFile();
            const auto bytes = threeKitsFile (c.editedByHand);
            placeKitFile (real, bytes, c.permissions);
            ASSERT_EQ (zazuro::readSettingsFile (settingsFile()).state,
                       c.editedByHand ? zazuro::SettingsOnDisk::State::partial : zazuro::SettingsOnDisk::State::loaded);

            ASSERT_NO_FATAL_FAILURE (makeChangeOnThreeKits (change));

            // The change is in the file the user keeps, which keeps its permissions; a link
            // stays the same link.
            EXPECT_EQ (kitNamesIn (real), change.listedAfter);
            EXPECT_EQ (typeAt (real), (mode_t) S_IFREG);
            EXPECT_EQ (permissionsOf (real), c.permissions);

            if (c.link)
            {
                EXPECT_EQ (typeAt (settingsFile()), (mode_t) S_IFLNK);
                EXPECT_EQ (linkDestination (settingsFile()), real.getFullPathName());
                EXPECT_EQ (entriesBesideTheLock (dotfilesFolder(), juce::File::findFiles), 1);   // nothing left beside it
            }

            // A file that did not load in full is copied, with its permissions, beside the
            // path the user knows.
            const auto aside = settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged");
            ASSERT_EQ (aside.size(), c.editedByHand ? 1 : 0);

            if (c.editedByHand)
            {
                EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (bytes) });
                EXPECT_EQ (permissionsOf (aside[0]), c.permissions);
            }
        }

    dotfilesFolder().deleteRecursively();
}

namespace
{
/** The permission bits and group of every new file the engine wrote beside the kit file, at
    each step of its writing (see newFileStepObserver), while an AccessWatch lives. */
std::vector<zazuro::FileAccess> accessSeen;

/** Looks at every new file written beside the kit file while it lives. */
struct AccessWatch
{
    AccessWatch()
    {
        accessSeen.clear();
        zazuro::newFileStepObserver = [] (const std::string& path, zazuro::NewFileStep)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) == 0)
                accessSeen.push_back ({ (mode_t) (info.st_mode & 07777), info.st_gid });
        };
    }

    ~AccessWatch() { zazuro::newFileStepObserver = nullptr; }
};

/** What is at the path itself, a link not followed. */
struct stat statusOf (const std::string& path)
{
    struct stat info {};
    ::lstat (path.c_str(), &info);
    return info;
}

/** Writes over the file's bytes in place: it keeps its permissions and group. */
void overwriteInPlace (const juce::File& file, const std::string& bytes)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

/** The ways a new file comes to replace the kit file, or to be set aside beside it. */
enum class Way
{
    plainSave,
    saveThroughALink,
    movedAsideAtStart,   // too large to read: moved aside as the engine starts, an empty file in its place
    movedAsideBySave,    // grown too large since the engine started: moved aside by the Save
    copiedAside          // read in part: copied aside before the Save writes over it
};

const struct { const char* what; Way way; } waysOfWriting[] {
    { "a plain Save", Way::plainSave },
    { "a Save through a link", Way::saveThroughALink },
    { "a file moved aside for its size as the engine starts", Way::movedAsideAtStart },
    { "a file moved aside for its size by the Save", Way::movedAsideBySave },
    { "a file copied aside as read in part", Way::copiedAside },
};

/** Bytes beyond the limits: the engine moves such a file aside whole, unread. */
std::string tooLargeFile()
{
    return std::string (zazuro::settingsLimits::maxFileBytes + 1, ' ');
}

/** Puts three kits (or a file that does not load, as the way says) in a kit file of this mode
    and, when given, group, for a Save the way given. Returns the file the user keeps (for a
    link, the file it leads to). */
juce::File placeKitFileFor (Way way, mode_t mode, std::optional<gid_t> group)
{
    forgetSettings();
    dotfilesFolder().deleteRecursively();
    const auto real = way == Way::saveThroughALink ? dotfilesFolder().getChildFile ("Zazuro72T.settings") : settingsFile();
    placeKitFile (real, way == Way::movedAsideAtStart ? tooLargeFile() : threeKitsFile (way == Way::copiedAside), mode);

    if (group.has_value())
        EXPECT_EQ (::chown (real.getFullPathName().toRawUTF8(), (uid_t) -1, *group), 0) << std::strerror (errno);

    EXPECT_EQ (::chmod (real.getFullPathName().toRawUTF8(), mode), 0);
    return real;
}

/** Whether a file of the user's with this access lets no one do what the old file did not let
    them: its group, when that is not the old file's, no more than the old file let everyone. */
bool noWiderThan (zazuro::FileAccess seen, zazuro::FileAccess old)
{
    const mode_t groupMay = seen.group == old.group ? (old.permissions & S_IRWXG) : (old.permissions & S_IRWXO) << 3;
    return (seen.permissions & ~((old.permissions & (S_IRWXU | S_IRWXO)) | groupMay)) == 0;
}

/** Saves a kit "Fresh" the way given into the kit file `real` that placeKitFileFor placed, of
    access `old`, and checks that the file written, and any copy set aside, has the access
    `written` (a file moved aside keeps `old`), and that no new file was at any step of its
    writing open to anyone whom `old` did not let in. */
void saveAndCheckAccess (Way way, const juce::File& real, zazuro::FileAccess old, zazuro::FileAccess written)
{
    const AccessWatch watch;
    MultiOutSynth engine;
    Alerts alerts (engine);
    const auto movedAside = way == Way::movedAsideAtStart || way == Way::movedAsideBySave;
    const auto aside = movedAside ? real.getFullPathName() + ".damaged" : settingsFile().getFullPathName() + ".damaged";

    if (way == Way::movedAsideBySave)
    {
        ASSERT_EQ (listedKits (engine), threeKits);
        overwriteInPlace (real, tooLargeFile());
    }

    ASSERT_TRUE (saveAs (engine, "Fresh")) << (alerts.shown.empty() ? juce::String() : alerts.shown[0]);
    const std::vector<juce::String> expected { "Kit 1", "Kit 2", "Kit 3", "Fresh" };
    EXPECT_EQ (kitNamesIn (real), way == Way::movedAsideAtStart ? std::vector<juce::String> (1, "Fresh") : expected);

    // Every file is as private, and shared with the same group, as the one it stands in for.
    for (const auto& [path, access] : { std::pair (real.getFullPathName(), written), std::pair (aside, movedAside ? old : written) })
    {
        SCOPED_TRACE (path);
        const auto status = statusOf (path.toStdString());
        EXPECT_EQ (status.st_mode & S_IFMT, (mode_t) S_IFREG);
        EXPECT_EQ (status.st_mode & 07777, access.permissions);
        EXPECT_EQ (status.st_gid, access.group);

        if (way == Way::plainSave || way == Way::saveThroughALink)
            break;   // nothing set aside
    }

    EXPECT_EQ (juce::File (aside).existsAsFile(), ! (way == Way::plainSave || way == Way::saveThroughALink));

    // And was so while it was written, in whatever group it had at each step.
    EXPECT_FALSE (accessSeen.empty());

    for (const auto seen : accessSeen)
        EXPECT_TRUE (noWiderThan (seen, old)) << "a new file was " << std::oct << seen.permissions << std::dec << " in group " << seen.group
                                              << " while written, for a kit file of " << std::oct << old.permissions << std::dec
                                              << " in group " << old.group;
}

/** Puts three kits (or a file that does not load, as the way says) in a kit file of this
    mode and, when given, group, saves a kit "Fresh" the way given, and checks that the file
    written and any file set aside have that mode and group, and that no file the engine wrote
    was ever open to anyone that mode and group do not let in. */
void checkAccessKeptThrough (Way way, mode_t mode, std::optional<gid_t> group)
{
    const auto real = placeKitFileFor (way, mode, group);
    const zazuro::FileAccess old { mode, statusOf (real.getFullPathName().toStdString()).st_gid };
    saveAndCheckAccess (way, real, old, old);
}

/** A group, other than the one it has, that this user may give its files: one it belongs to,
    or any for root. Nothing when there is none. */
std::optional<gid_t> anotherGroupOfThisUser()
{
    if (geteuid() == 0)
    {
        for (const auto* name : { "audio", "users", "daemon", "bin" })
            if (const auto* g = ::getgrnam (name); g != nullptr && g->gr_gid != getegid())
                return g->gr_gid;

        return {};
    }

    std::vector<gid_t> groups ((size_t) juce::jmax (0, ::getgroups (0, nullptr)));
    groups.resize ((size_t) juce::jmax (0, ::getgroups ((int) groups.size(), groups.data())));

    for (const auto g : groups)
        if (g != getegid())
            return g;

    return {};
}
} // namespace

TEST_F (KitFiles, EveryFileThatReplacesTheKitFileOrIsSetAsideHasItsModeAndIsNeverWiderWhileWritten)
{
    for (const mode_t mode : { 0600, 0640, 0660 })
        for (const auto& w : waysOfWriting)
        {
            char octal[8];
            std::snprintf (octal, sizeof (octal), "0%o", (unsigned) mode);
            SCOPED_TRACE (std::string (w.what) + ", mode " + octal);
            checkAccessKeptThrough (w.way, mode, {});
        }

    dotfilesFolder().deleteRecursively();
}

TEST_F (KitFiles, EveryFileThatReplacesTheKitFileOrIsSetAsideKeepsItsGroup)
{
    const auto group = anotherGroupOfThisUser();

    if (! group.has_value())
        GTEST_SKIP() << "this user belongs to no group but its own, so there is no group to keep";

    for (const mode_t mode : { 0640, 0660 })
        for (const auto& w : waysOfWriting)
        {
            SCOPED_TRACE (std::string (w.what) + (mode == 0640 ? ", mode 0640" : ", mode 0660"));
            checkAccessKeptThrough (w.way, mode, group);
        }

    dotfilesFolder().deleteRecursively();
}

TEST_F (KitFiles, ALinkLeadsToTheNameItHoldsByteForByteWhateverItsCharacters)
{
    // A name that starts with "~" is a name like any other to the system, and so is one that is
    // not UTF-8; neither is a home folder ("~root" would be root's).
    for (const std::string name : { "~kits", "~root", "kits \xff\xfe.settings" })
        for (const auto& change : kitChanges)
        {
            SCOPED_TRACE (juce::String (change.what) + ", a link to " + juce::String::fromUTF8 (name.c_str(), (int) name.size()));
            forgetSettings();
            const auto folder = settingsFile().getParentDirectory().getFullPathName().toStdString();
            const auto real = folder + "/" + name;
            const auto bytes = threeKitsFile (false);
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            std::ofstream (real, std::ios::binary) << bytes;
            ASSERT_EQ (::symlink (name.c_str(), settingsFile().getFullPathName().toRawUTF8()), 0);

            ASSERT_NO_FATAL_FAILURE (makeChangeOnThreeKits (change));

            EXPECT_EQ (kitNamesIn (real), change.listedAfter);
            EXPECT_EQ (statusOf (real).st_mode & S_IFMT, (mode_t) S_IFREG);
            EXPECT_EQ (typeAt (settingsFile()), (mode_t) S_IFLNK);

            char destination[PATH_MAX] {};
            const auto length = ::readlink (settingsFile().getFullPathName().toRawUTF8(), destination, sizeof (destination));
            EXPECT_EQ (std::string (destination, (size_t) juce::jmax ((ssize_t) 0, length)), name);
            EXPECT_EQ (entriesBesideTheLock (settingsFile().getParentDirectory(), juce::File::findFiles), 2);
        }
}

TEST_F (KitFiles, ARelativeLinkOutOfALinkedSettingsFolderIsFollowedAsTheSystemFollowsIt)
{
    // Dotfiles managers link folders as well as files, and with relative links: here the
    // settings folder is a link into the dotfiles folder, and the kit file a link that climbs
    // out of the folder it physically sits in. Taken by the path's text, it would lead to
    // ~/kits instead, a folder that is there too.
    const auto linkedFolder = dotfilesFolder().getChildFile ("config/Zazuro72T");
    const auto real = dotfilesFolder().getChildFile ("kits/Zazuro72T.settings");
    const auto byTheText = juce::File ("~/kits");
    const juce::String relative ("../../kits/Zazuro72T.settings");
    const auto bytes = threeKitsFile (false);

    for (const auto& change : kitChanges)
    {
        SCOPED_TRACE (change.what);
        forgetSettings();
        dotfilesFolder().deleteRecursively();
        byTheText.deleteRecursively();
        ASSERT_TRUE (linkedFolder.createDirectory());
        ASSERT_TRUE (byTheText.createDirectory());
        ASSERT_TRUE (real.getParentDirectory().createDirectory());
        ASSERT_TRUE (real.replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (settingsFile().getParentDirectory().getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (linkedFolder.getFullPathName().toRawUTF8(), settingsFile().getParentDirectory().getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (relative.toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);

        ASSERT_NO_FATAL_FAILURE (makeChangeOnThreeKits (change));

        EXPECT_EQ (kitNamesIn (real), change.listedAfter);
        EXPECT_EQ (typeAt (settingsFile()), (mode_t) S_IFLNK);
        EXPECT_EQ (linkDestination (settingsFile()), relative);
        EXPECT_EQ (byTheText.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    forgetSettings();
    dotfilesFolder().deleteRecursively();
    byTheText.deleteRecursively();
}

namespace
{
/** As an ordinary user: a kit file that user may not write (read-only, or a link to a
    read-only file in a read-only folder) lists its kits as ever, but a Save or Delete changes
    nothing on disk and says why, in the system's words; so does one it may not read. */
void checkAKitFileThisUserMayNotWriteIsRefused()
{
    ASSERT_NE (geteuid(), 0u) << "root may write any file";
    const auto linked = dotfilesFolder().getChildFile ("Zazuro72T.settings");

    for (const bool link : { false, true })
        for (const auto& change : kitChanges)
        {
            SCOPED_TRACE (std::string (link ? "a link to a read-only file in a read-only folder" : "a read-only file") + ", " + change.what);
            forgetSettings();
            dotfilesFolder().setReadOnly (false, true);
            dotfilesFolder().deleteRecursively();
            const auto real = link ? linked : settingsFile();
            const auto bytes = threeKitsFile (false);
            placeKitFile (real, bytes, 0444);

            if (link)
                ASSERT_EQ (::chmod (dotfilesFolder().getFullPathName().toRawUTF8(), 0555), 0);

            MultiOutSynth engine;
            Alerts alerts (engine);
            EXPECT_EQ (listedKits (engine), threeKits);
            engine.retrieveKit();
            EXPECT_FALSE (change.make (engine));

            ASSERT_EQ (alerts.shown.size(), 1u);
            EXPECT_TRUE (alerts.shown[0].contains ("Permission denied")) << alerts.shown[0];
            EXPECT_TRUE (givesOnlyAdvice (alerts.shown[0], adviceForPermission));
            EXPECT_TRUE (alerts.shown[0].contains (settingsFile().getFullPathName())) << alerts.shown[0];
            EXPECT_EQ (listedKits (engine), threeKits);

            juce::MemoryBlock after;
            real.loadFileAsData (after);
            EXPECT_EQ (after, blockOf (bytes));
            EXPECT_EQ (permissionsOf (real), (mode_t) 0444);
            EXPECT_EQ (typeAt (settingsFile()), link ? (mode_t) S_IFLNK : (mode_t) S_IFREG);
            EXPECT_TRUE (setAsideFiles().empty());
        }

    dotfilesFolder().setReadOnly (false, true);
    dotfilesFolder().deleteRecursively();

    // A kit file this user may write but not read lists no kits, and is never written over
    // (what it holds cannot be kept aside): a Save says why, with advice that fits.
    forgetSettings();
    const auto bytes = threeKitsFile (false);
    placeKitFile (settingsFile(), bytes, 0200);

    {
        MultiOutSynth engine;
        Alerts alerts (engine);
        EXPECT_TRUE (listedKits (engine).empty());
        EXPECT_FALSE (saveAs (engine, "Fresh"));
        ASSERT_EQ (alerts.shown.size(), 1u);
        EXPECT_TRUE (alerts.shown[0].contains ("Permission denied")) << alerts.shown[0];
        EXPECT_TRUE (givesOnlyAdvice (alerts.shown[0], adviceForPermission));
    }

    EXPECT_EQ (permissionsOf (settingsFile()), (mode_t) 0200);
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryBlock after;
    settingsFile().loadFileAsData (after);
    EXPECT_EQ (after, blockOf (bytes));
    EXPECT_TRUE (setAsideFiles().empty());
}
} // namespace

namespace
{
/** Makes this process the ordinary user "nobody", whose permissions the system checks. */
bool becomeNobody()
{
    return becomeOrdinaryUser (nobody).empty();
}

/** Hands the folder and all in it to the user, in that user's own group. */
void handOver (const juce::File& folder, uid_t user)
{
    ASSERT_EQ (::lchown (folder.getFullPathName().toRawUTF8(), user, user), 0) << std::strerror (errno);

    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        ASSERT_EQ (::lchown (entry.path().c_str(), user, user), 0) << entry.path();
}

/** Runs the (disabled) test KitFileProcess.<test> in another process, in a home folder of its
    own handed over to the ordinary user nobody, and passes when it passes. Root writes any
    file whatever its permissions, and gives any file any group: such checks run as nobody. */
void runInAHomeOfNobody (const char* test)
{
    char home[] = "/tmp/zazuro-test-nobody-XXXXXX";
    ASSERT_NE (mkdtemp (home), nullptr);

    if (::chown (home, nobody, nobody) != 0)
    {
        juce::File (home).deleteRecursively();
        GTEST_SKIP() << "cannot hand a folder to the ordinary user nobody: " << std::strerror (errno);
    }

    juce::ChildProcess process;
    ASSERT_TRUE (startAnotherInstance (process, test, home, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto skipped = judgeProcess (process);
    unsetenv ("ZAZURO_TEST_SHARED_HOME");
    juce::File (home).setReadOnly (false, true);
    juce::File (home).deleteRecursively();

    if (skipped.isNotEmpty())
        GTEST_SKIP() << skipped;
}
} // namespace

// Run only as a second process, by the test after it, in a home folder of its own that it may
// use: becomes the ordinary user "nobody", and checks.
TEST (KitFileProcess, DISABLED_RefusesAKitFileItMayNotWriteAsAnOrdinaryUser)
{
    if (! becomeNobody())
        GTEST_SKIP() << "cannot become the ordinary user nobody: " << std::strerror (errno);

    checkAKitFileThisUserMayNotWriteIsRefused();
}

TEST_F (KitFiles, AKitFileThisUserMayNotWriteIsNotWrittenAndTheUserIsToldWhy)
{
    if (geteuid() != 0)
        checkAKitFileThisUserMayNotWriteIsRefused();
    else
        runInAHomeOfNobody ("DISABLED_RefusesAKitFileItMayNotWriteAsAnOrdinaryUser");
}

//==============================================================================
// A kit file shared between users: each process of a case is run as an ordinary user, in a home
// folder of that user's, and they leave word for each other in a folder all may write.

namespace
{
/** The folder where the processes of a case leave word, which the environment names. */
juce::File wordFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("ZAZURO_TEST_WORD_FOLDER", {}));
}

void say (const juce::String& word)
{
    ASSERT_TRUE (wordFolder().getChildFile (word).create()) << word;
}

/** Waits, up to a minute, for the other process's word. */
void waitForWord (const juce::String& word)
{
    const auto file = wordFolder().getChildFile (word);
    ASSERT_TRUE (waitFor ([&] { return file.exists(); })) << "no word \"" << word << "\" came";
}

/** The kit file in this home folder. */
juce::File kitFileIn (const juce::File& home)
{
    return home.getChildFile (settingsFile().getRelativePathFrom (juce::File ("~")));
}

/** The kits the keeper adds, one a round, while a reader runs. */
const juce::String addedKits[] { "Added 1", "Added 2" };
} // namespace

// Run only as a second process, by the sharing test, in the home folder of the user nobody: as
// nobody, keeps its kit file, and saves a kit each time the reader has listed.
TEST (KitFileProcess, DISABLED_KeepsTheKitFileAndAddsAKitWhenTheReaderListed)
{
    if (! becomeNobody())
        GTEST_SKIP() << "cannot become the ordinary user nobody: " << std::strerror (errno);

    MultiOutSynth engine;
    Alerts alerts (engine);

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_NO_FATAL_FAILURE (waitForWord ("listed " + juce::String (round)));
        EXPECT_TRUE (saveAs (engine, addedKits[round])) << (alerts.shown.empty() ? juce::String() : alerts.shown[0]);
        say ("added " + juce::String (round));
    }
}

// Run only as a second process, by the sharing test, as another ordinary user whose kit file is
// a link to the keeper's, in a folder of the keeper's it may not write: its copy, started once,
// lists the kits the keeper adds as a kit menu opens, and as a Save it may not make reads.
TEST (KitFileProcess, DISABLED_ListsTheKitsTheKeeperAddsToAFileItMayNotReplace)
{
    const auto whyNot = becomeOrdinaryUser (anotherUser);
    ASSERT_TRUE (whyNot.empty()) << whyNot;

    MultiOutSynth engine;
    Alerts alerts (engine);
    auto expected = threeKits;
    EXPECT_EQ (listedKits (engine), expected);

    say ("listed 0");
    ASSERT_NO_FATAL_FAILURE (waitForWord ("added 0"));
    expected.push_back (addedKits[0]);
    EXPECT_EQ (listedKits (engine), expected);

    say ("listed 1");
    ASSERT_NO_FATAL_FAILURE (waitForWord ("added 1"));
    expected.push_back (addedKits[1]);
    EXPECT_FALSE (saveAs (engine, "Mine"));
    EXPECT_EQ (alerts.shown.size(), 1u);
    EXPECT_EQ (menuTexts (engine.userKitMenu), expected);
    EXPECT_EQ (kitNamesIn (settingsFile()), expected);
}

// Run only as a second process, by the sharing test, in a home folder of nobody's: as root,
// puts a kit file there of nobody's, of a group nobody is not in (root's), with mode 0640, for a
// Save the way the environment names; then, as nobody, saves.
TEST (KitFileProcess, DISABLED_SavesAKitFileOfAGroupItIsNotIn)
{
    const auto& way = waysOfWriting[juce::SystemStats::getEnvironmentVariable ("ZAZURO_TEST_WAY", {}).getIntValue()];
    const auto real = placeKitFileFor (way.way, 0640, 0);
    ASSERT_NO_FATAL_FAILURE (handOver (juce::File ("~"), nobody));
    ASSERT_EQ (::chown (real.getFullPathName().toRawUTF8(), nobody, 0), 0);

    if (! becomeNobody())
        GTEST_SKIP() << "cannot become the ordinary user nobody: " << std::strerror (errno);

    // The system does not let nobody give a file root's group: the new file has nobody's own,
    // which may do with it no more than the old file let everyone: nothing.
    saveAndCheckAccess (way.way, real, { 0640, 0 }, { 0600, nobody });
}

TEST_F (KitFiles, AKitFileSharedBetweenUsersIsReadByThoseWhoMayReadItAndNeverOpenedWiderThanItWas)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as ordinary users and give a kit file a group its user is not in";

    /** A process of a case: the ordinary user it runs as, its home folder, the test it runs. */
    struct Actor
    {
        uid_t user;
        const char* home;
        const char* test;
    };

    struct Case
    {
        std::string what;
        std::vector<Actor> actors;
        std::function<void (const juce::File& base)> prepare;
        int way;
    };

    // The keeper's kit file of three kits, readable by all, in the keeper's settings folder;
    // the reader's kit file a link to it.
    const auto shareTheKeepersFile = [] (const juce::File& base)
    {
        const auto kept = kitFileIn (base.getChildFile ("keeper")), link = kitFileIn (base.getChildFile ("reader"));
        placeKitFile (kept, threeKitsFile (false), 0644);
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        handOver (base.getChildFile ("keeper"), nobody);
        handOver (base.getChildFile ("reader"), anotherUser);
    };

    std::vector<Case> cases {
        { "a copy of a user who may read the kit file but not replace it, and the file's keeper adding kits",
          { { anotherUser, "reader", "DISABLED_ListsTheKitsTheKeeperAddsToAFileItMayNotReplace" },
            { nobody, "keeper", "DISABLED_KeepsTheKitFileAndAddsAKitWhenTheReaderListed" } },
          shareTheKeepersFile, 0 },
    };

    for (int w = 0; w < (int) std::size (waysOfWriting); ++w)
        cases.push_back ({ std::string ("a kit file 0640 in a group the user is not in, ") + waysOfWriting[w].what,
                           { { nobody, "saver", "DISABLED_SavesAKitFileOfAGroupItIsNotIn" } }, {}, w });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        char path[] = "/tmp/zazuro-test-sharing-XXXXXX";
        ASSERT_NE (mkdtemp (path), nullptr);
        const juce::File base (path);
        const auto words = base.getChildFile ("words");
        ASSERT_EQ (::chmod (path, 0755), 0);
        ASSERT_TRUE (words.createDirectory());
        ASSERT_EQ (::chmod (words.getFullPathName().toRawUTF8(), 01777), 0);

        for (const auto& actor : c.actors)
        {
            ASSERT_TRUE (base.getChildFile (actor.home).createDirectory());
            ASSERT_EQ (::chown (base.getChildFile (actor.home).getFullPathName().toRawUTF8(), actor.user, actor.user), 0);
        }

        if (c.prepare)
            ASSERT_NO_FATAL_FAILURE (c.prepare (base));

        setenv ("ZAZURO_TEST_WORD_FOLDER", words.getFullPathName().toRawUTF8(), 1);
        setenv ("ZAZURO_TEST_WAY", std::to_string (c.way).c_str(), 1);
        std::vector<std::unique_ptr<juce::ChildProcess>> processes;

        for (const auto& actor : c.actors)
        {
            processes.push_back (std::make_unique<juce::ChildProcess>());
            ASSERT_TRUE (startAnotherInstance (*processes.back(), actor.test, base.getChildFile (actor.home).getFullPathName(),
                                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        }

        for (size_t i = 0; i < processes.size(); ++i)
        {
            SCOPED_TRACE (c.actors[i].test);
            EXPECT_EQ (judgeProcess (*processes[i]), juce::String());
        }

        base.deleteRecursively();
    }

    unsetenv ("ZAZURO_TEST_SHARED_HOME");
    unsetenv ("ZAZURO_TEST_WORD_FOLDER");
    unsetenv ("ZAZURO_TEST_WAY");
}

namespace
{
/** Plays a writer to the pipe at the path once the test has not finished with it for 10 s:
    a reader that waits on the pipe is set free, so that the test fails rather than hangs. */
class PipeWatchdog
{
public:
    explicit PipeWatchdog (const juce::File& pipe) : path (pipe.getFullPathName().toStdString()) {}

    ~PipeWatchdog()
    {
        done = true;
        thread.join();
    }

    bool fired() const { return hasFired; }

private:
    void run()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        for (; ! done; std::this_thread::sleep_for (std::chrono::milliseconds (5)))
        {
            if (std::chrono::steady_clock::now() < deadline)
                continue;

            hasFired = true;

            if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
        }
    }

    std::string path;
    std::atomic<bool> done { false }, hasFired { false };
    std::thread thread { [this] { run(); } };   // last: starts once the members above exist
};

/** A writer to the pipe at the path that waits in its open for a reader, as the system lets a
    writer wait: any reader's open lets it through, even one closed at once, so as long as it
    waits, nothing has opened the pipe. Let through by the test itself as it goes. */
class WaitingPipeWriter
{
public:
    explicit WaitingPipeWriter (const juce::File& pipe) : path (pipe.getFullPathName().toStdString()) {}

    ~WaitingPipeWriter()
    {
        while (! opened)
        {
            if (const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        thread.join();
    }

    /** Whether the writer is seen waiting in its open within 10 s: the system tells which call
        a sleeping thread is in. */
    bool isSeenWaiting() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        const auto openCall = std::to_string (SYS_openat) + " ";

        for (; std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for (std::chrono::milliseconds (1)))
        {
            if (opened)
                return false;

            std::string call;

            if (const auto id = threadId.load(); id != 0)
                std::getline (std::ifstream ("/proc/self/task/" + std::to_string (id) + "/syscall"), call);

            if (call.rfind (openCall, 0) == 0)
                return true;
        }

        return false;
    }

    bool hasOpened() const { return opened; }

private:
    std::string path;
    std::atomic<pid_t> threadId { 0 };
    std::atomic<bool> opened { false };
    std::thread thread { [this]   // last: starts once the members above exist
    {
        threadId = (pid_t) ::syscall (SYS_gettid);

        if (const int fd = ::open (path.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0)
            ::close (fd);

        opened = true;
    } };
};
} // namespace

TEST_F (KitFiles, SomethingOtherThanAFileAtTheKitPathIsNeverOpenedAndASaveSaysWhatItIs)
{
    const auto elsewhere = dotfilesFolder().getChildFile ("Zazuro72T.settings");
    const auto makeFifo = [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0; };
    const auto makeFolder = [] (const juce::File& at) { return at.createDirectory().wasOk(); };
    const auto makeSocket = [] (const juce::File& at)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        at.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const bool made = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return made;
    };
    const auto makeNullDevice = [] (const juce::File& at)   // only root may make a device node
    {
        return ::mknod (at.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
    };

    const struct { const char* what; std::function<bool (const juce::File&)> make; bool link; const char* told; } cases[] {
        { "a named pipe", makeFifo, false, "a named pipe" },
        { "a folder", makeFolder, false, "a folder" },
        { "a socket", makeSocket, false, "a socket" },
        { "the device /dev/null", makeNullDevice, false, "a device" },
        { "a link to a named pipe", makeFifo, true, "a named pipe" },
        { "a link to a folder", makeFolder, true, "a folder" },
        { "a link to /dev/null", [] (const juce::File&) { return true; }, true, "a device" },
    };

    // The framework's deletion passes over a socket: the folders are cleared without it.
    const auto clearFolders = []
    {
        for (const auto& folder : { settingsFile().getParentDirectory(), dotfilesFolder() })
            std::filesystem::remove_all (folder.getFullPathName().toStdString());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearFolders();
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (dotfilesFolder().createDirectory());
        const bool toNullDevice = std::string (c.what) == "a link to /dev/null";
        const auto real = toNullDevice ? juce::File ("/dev/null") : c.link ? elsewhere : settingsFile();

        // A device node needs a privilege that not every machine gives, root or not: the
        // link to /dev/null stands for it there.
        if (! c.make (real))
        {
            EXPECT_EQ (std::string (c.what), "the device /dev/null") << "cannot make it: " << std::strerror (errno);
            continue;
        }

        if (c.link)
            ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0) << std::strerror (errno);

        const auto typeThere = typeAt (settingsFile());
        struct stat there {};
        ASSERT_EQ (::stat (settingsFile().getFullPathName().toRawUTF8(), &there), 0) << std::strerror (errno);

        // A writer waiting for the pipe to be opened is let through by any open of it.
        std::optional<WaitingPipeWriter> writer;

        if (S_ISFIFO (there.st_mode))
            ASSERT_TRUE (writer.emplace (real).isSeenWaiting());

        // Built on a thread of its own, as a host may, while the message thread (which it
        // needs) runs; the watchdog keeps an engine that waits on a pipe from hanging the test.
        const PipeWatchdog watchdog (real);
        using Clock = std::chrono::steady_clock;
        const auto millisecondsSince = [] (Clock::time_point start)
        {
            return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
        };
        std::unique_ptr<MultiOutSynth> engine;
        std::atomic<bool> built { false };
        juce::int64 buildMs = 0;
        std::thread builder ([&]
        {
            const auto start = Clock::now();
            engine = std::make_unique<MultiOutSynth>();
            buildMs = millisecondsSince (start);
            built = true;
        });

        while (! built)
            pumpMessagesUntil ([&] { return built.load(); }, 50);

        builder.join();
        ASSERT_TRUE (built);

        {
            Alerts alerts (*engine);
            EXPECT_TRUE (listedKits (*engine).empty());
            EXPECT_FALSE (saveAs (*engine, "Fresh"));
            ASSERT_EQ (alerts.shown.size(), 1u);
            EXPECT_TRUE (alerts.shown[0].contains (c.told)) << alerts.shown[0];
            EXPECT_TRUE (alerts.shown[0].contains (settingsFile().getFullPathName())) << alerts.shown[0];
        }

        const auto destroyStart = Clock::now();
        engine.reset();
        EXPECT_LT (buildMs + millisecondsSince (destroyStart), 1000) << "built in " << buildMs << " ms";

        // Left as it was: never moved, replaced or written over, and nothing made beside it.
        EXPECT_EQ (typeAt (settingsFile()), typeThere);
        EXPECT_EQ (entriesBesideTheLock (settingsFile().getParentDirectory(), juce::File::findFilesAndDirectories), 1);

        if (c.link)
            EXPECT_EQ (linkDestination (settingsFile()), real.getFullPathName());

        if (writer)
            EXPECT_FALSE (writer->hasOpened()) << "the engine opened the pipe at the kit file's place";

        // The open itself never waits either, as when a pipe is put at the name between the
        // look and the open: it is looked at again once opened, and nothing is read from it.
        struct stat opened {};
        const auto readStart = Clock::now();
        EXPECT_FALSE (zazuro::readWhole (settingsFile(), &opened).has_value());
        EXPECT_LT (millisecondsSince (readStart), 1000);

        // What it found once opened was looked at: a socket cannot be opened at all.
        EXPECT_EQ (opened.st_mode & S_IFMT, S_ISSOCK (there.st_mode) ? 0 : there.st_mode & S_IFMT);
        EXPECT_FALSE (S_ISREG (opened.st_mode));

        EXPECT_FALSE (watchdog.fired()) << "a read waited on what is at the kit file's place";
    }

    clearFolders();
}
