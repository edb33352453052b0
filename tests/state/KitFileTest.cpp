// A settings file the engine cannot read is never lost: a write over it keeps its bytes aside
// first, whichever write it is, and a file another instance is writing is never taken for one.
// A file in UTF-16 is read whole.
#include "engine/SettingsFile.h"
#include "engine/UserKitStore.h"
#include "state/StateTestSupport.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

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
        {
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ (slotOf (live, k), slotOf (kits, k + 1)) << k;

            EXPECT_TRUE (setAsideFiles().empty());
        }
        else if (c.bytes.empty())
        {
            EXPECT_TRUE (setAsideFiles().empty());
        }
        else
        {
            EXPECT_EQ (setAsideFiles(), std::vector<juce::MemoryBlock> { blockOf (c.bytes) });
        }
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

    // Kept aside: before the first write, or at once when the framework's reader would hang,
    // crash or read past the text on it.
    enum class Aside { never, beforeTheWrite, atStart };

    const struct { const char* what; std::string bytes; std::vector<juce::String> listed; Aside aside; } cases[] {
        { "text that lost its first byte, so that it starts \"PROP\"", text.substr (text.find ("PROP")), none, Aside::beforeTheWrite },
        { "binary, whole", binaryFile (kits, numKeys), both, Aside::never },
        { "binary, its count too small", binaryFile (kits, numKeys - 1), none, Aside::beforeTheWrite },
        { "binary, its count too large", binaryFile (kits, numKeys + 1), none, Aside::beforeTheWrite },
        { "binary, bytes left over", binaryFile (kits, numKeys, "PROP"), none, Aside::beforeTheWrite },
        { "a kit name with \"<?\" typed in by hand", settingsXml (withHandTypedName).toString().toStdString(),
          { "Kit 1", "" }, Aside::beforeTheWrite },
        { "UTF-16 of odd size ending in \"&#\" and a byte the framework reads as \"x\"",
          asUtf16 ("<PROPERTIES><VALUE name=\"popnum\" val=\"1\"/>&#") + "x", none, Aside::atStart },
        { "a root start tag longer than 8 KB", withLongRootTag (kits, "abc"), both, Aside::never },
        { "a root start tag cut at 8 KB right after \"&#x\"", withLongRootTag (kits, "&#x41;"), none, Aside::atStart },
        { "5000 keys more", settingsXml (manyKeys).toString().toStdString(), none, Aside::atStart },
        { "5000 keys more, binary", binaryFile (manyKeys, (int) manyKeys.size()), none, Aside::atStart },
        { "1 MB of '&' inside the root", "<PROPERTIES>" + std::string (1 << 20, '&') + "</PROPERTIES>", none, Aside::atStart },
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

TEST_F (KitFiles, ASaveOrDeleteThatCannotBeWrittenSaysWhyAndChangesNothing)
{
    // A full disk, and a folder the file cannot be replaced in; each with the system's words.
    const struct { const char* what; bool fullDisk; std::vector<juce::String> reasons; } obstacles[] {
        { "a full disk", true, { "File too large" } },
        { "a folder it cannot write", false, { "Permission denied", "Operation not permitted" } },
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

                if (obstacle.fullDisk)
                    fullDisk.emplace (1000);
                else if (! locked.emplace (settingsFile().getParentDirectory()).isLocked())
                    GTEST_SKIP() << "this machine cannot make a folder unwritable";

                EXPECT_FALSE (w.write (engine));

                // Told in plain words: what failed, the file and the system's reason.
                ASSERT_EQ (alerts.shown.size(), 1u);
                const auto& message = alerts.shown[0];
                EXPECT_TRUE (message.contains (settingsFile().getFullPathName())) << message;
                EXPECT_TRUE (std::any_of (obstacle.reasons.begin(), obstacle.reasons.end(),
                                          [&] (const auto& reason) { return message.contains (reason); })) << message;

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

TEST_F (KitFiles, AFileWhoseCopyTheDiskCannotHoldIsNotWrittenOver)
{
    // A file that did not load, too big for the room left on the disk; the kit a Save would
    // write in its place fits.
    const auto cutShort = settingsXml (storedKits (10)).toString().dropLastCharacters (20).toStdString();
    constexpr rlim_t room = 4096;
    ASSERT_GT (cutShort.size(), 2 * room);
    writeSettingsBytes (cutShort);
    const auto folder = settingsFile().getParentDirectory();
    const auto filesThere = [&] { return folder.getNumberOfChildFiles (juce::File::findFiles); };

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

TEST_F (KitFiles, TheEngineWritesTheFileByteForByteAsTheFrameworkWould)
{
    // Names with markup, quotes, an ampersand, a line break and a character beyond U+FFFF.
    auto kits = storedKits (2);
    kits["kitname0"] = juce::String::fromUTF8 ("<b>Caixa</b> & \"Surdo\"\n\xf0\x9f\xa5\x81");
    kits["0tr5"] = "<a x='1'><c/></a>";

    juce::StringPairArray values (false);
    for (const auto& [key, value] : kits)
        values.set (key, value);

    settingsFile().getParentDirectory().createDirectory();
    juce::PropertiesFile framework (settingsFile(), zazuro::userSettingsOptions());
    framework.getAllProperties() = values;
    ASSERT_TRUE (framework.save());

    juce::MemoryBlock written;
    settingsFile().loadFileAsData (written);
    EXPECT_EQ (zazuro::settingsDocument (values), written);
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

            ASSERT_EQ (file.state, zazuro::SettingsOnDisk::State::loaded);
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
            other.setValue ("padding", juce::String::repeatedString ("x", i % 2 == 0 ? 50000 : 0));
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
