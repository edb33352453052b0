// libFuzzer target: arbitrary bytes as a state block for setStateInformation, or as the
// settings file for the user-kit operations; the first byte chooses (see Choice). One engine
// serves every input, as one plug-in instance meets many blocks and files in its life.
//
// After every step on a settings file (reading the kits, loading one, saving one, deleting
// one) it judges, with a reader of its own (KitReader), what the file held:
//  - a file that reader cannot account for byte by byte (anything but one PROPERTIES element
//    of VALUE entries with distinct names) must still be there: the live file, or a file set
//    aside beside it holding its bytes exactly;
//  - a file it accounts for must still hold every kit it held, changed only as the step says
//    (a save adds the kit shown, a delete removes the kit picked);
//  - what the engine writes is such a file, and is never itself copied aside.
//
// To judge one settings file alone, put the first byte in front of it and run the target on
// it (scripts/fuzz-file.sh does that): `build-fuzz/state_fuzzer input`.
//
// With ZAZURO_FUZZ_SEEDS=<folder> in the environment it writes a seed corpus of real blocks
// and settings files, and crafted settings files, into the folder and exits.
#include "engine/MultiOutSynth.h"
#include "engine/SettingsFile.h"
#include "engine/UserKitStore.h"
#include "KitReader.h"

#include <algorithm>
#include <cmath>
#include <zlib.h>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
/** The first byte of an input. Bit 0: a state block (0) or a settings file (1). For a
    settings file, the rest picks the user-kit menu's answers: (byte >> 1) % 12 the item to
    load, (byte >> 1) / 12 the item to delete (0 dismisses the menu, 11 is an item it lacks). */
struct Choice
{
    enum Mode : juce::uint8 { stateBlock = 0, settingsFile = 1 };

    explicit Choice (juce::uint8 byte) : mode (Mode (byte % 2)), load ((byte >> 1) % 12), remove ((byte >> 1) / 12) {}

    static juce::uint8 settings (int load, int remove) { return (juce::uint8) (settingsFile + 2 * (load + 12 * remove)); }

    Mode mode;
    int load, remove;
};

/** Stops the run, so that libFuzzer reports the input. */
void check (bool condition, const std::string& what)
{
    if (! condition)
    {
        std::fprintf (stderr, "broken: %s\n", what.c_str());
        std::abort();
    }
}

struct Harness
{
    Harness()
    {
        engine->setAlertShower ([] (auto&, auto&) {});
        engine->setMenuAnswerer ([this] (juce::PopupMenu& menu)
        {
            check (&menu != &engine->userKitMenu || menu.getNumItems() <= MultiOutSynth::numUserKits,
                   "the kit menu lists more than ten kits");
            return answer;   // an id the menu lacks counts as dismissed
        });
    }

    /** The settings file the engine reads and writes. */
    /** The engine's settings file, where the engine itself finds it (the framework's
        properties object is pointed elsewhere). */
    juce::File settings() const { return zazuro::userSettingsOptions().getDefaultFile(); }

    /** The settings files set aside beside the live one. */
    juce::Array<juce::File> setAside() const { return settings().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged"); }

    juce::MemoryBlock liveBytes() const
    {
        juce::MemoryBlock live;
        settings().loadFileAsData (live);
        return live;
    }

    /** Whether the bytes of a file are still there: the live file is still that file, or a
        file set aside beside it holds them exactly. */
    bool bytesKept (const juce::MemoryBlock& bytes, const juce::MemoryBlock& live) const
    {
        if (live == bytes)
            return true;

        for (const auto& file : setAside())
            if (juce::MemoryBlock aside; file.loadFileAsData (aside) && aside == bytes)
                return true;

        return false;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<MultiOutSynth> engine = std::make_unique<MultiOutSynth>();
    int answer = 0;
};

Harness* harness = nullptr;

void fuzzStateBlock (MultiOutSynth& engine, const juce::uint8* data, size_t size)
{
    // Blocks the engine refuses rebuild the sounds when track 1 has a sample name; without
    // one they cost no decoding and the fuzzer runs many more of them.
    engine.sampleNames[0] = {};

    engine.setStateInformation (data, (int) size);

    for (auto* p : engine.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto value = engine.valueTreeState.getRawParameterValue (parameter->paramID)->load();
        const auto& range = parameter->getNormalisableRange();
        check (std::isfinite (value) && value >= range.start && value <= range.end, "a parameter outside its range");
    }

    for (int i = 0; i < PluginParameters::numParameters; ++i)
        check (std::isfinite (engine.pluginParameters.fieldValue (i)), "a value field that is not finite");

    juce::MemoryBlock written;
    engine.getStateInformation (written);
    check (written.getSize() > 9, "no block written");
}

using kitreader::Contents;
using kitreader::Kit;

/** What a file holds as the independent reader reads it; nothing when it cannot account for
    every byte. No file, or an empty one, holds no kits. */
std::optional<Contents> contentsOf (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return Contents {};

    return kitreader::readWholeFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}

/** What a step did, as the engine reports it: the kit it saved, the slot it deleted. */
struct Outcome
{
    std::optional<Kit> saved;
    int deleted = -1;
};

/** The kit the engine shows, as a save stores it. */
Kit shownKit (const MultiOutSynth& engine)
{
    Kit kit;
    kit.name = kitreader::formOf (engine.kitNameEditor.getText().toStdString());

    for (size_t t = 0; t < (size_t) kitreader::numTracks; ++t)
    {
        kit.samples[t] = kitreader::formOf (engine.sampleNames[t].toStdString());
        kit.notes[t] = engine.kitNotes[t];
    }

    return kit;
}

/** A sample name the file could not hold is stored as no name: the track keeps its sound. */
bool storedAsShown (const Kit& stored, const Kit& shown)
{
    for (size_t t = 0; t < (size_t) kitreader::numTracks; ++t)
        if (stored.samples[t] != shown.samples[t] && stored.samples[t] != kitreader::formOf ({}))
            return false;

    return stored.name == shown.name && stored.notes == shown.notes;
}

/** Whether `now` holds the kits `held` held, in their slots, with only the outcome's change. */
bool changedOnlyAsSaid (const Contents& held, const Outcome& outcome, const Contents& now)
{
    auto kits = held.kits;
    auto count = held.count;

    if (outcome.deleted >= 0)
    {
        if ((size_t) outcome.deleted >= kits.size())
            return false;

        kits.erase (kits.begin() + outcome.deleted);
        --count;
    }

    if (outcome.saved.has_value())
        ++count;

    if (now.count != count || ! kitreader::isPrefix (kits, now.kits))
        return false;

    return ! outcome.saved.has_value() || (now.kits.size() > kits.size() && storedAsShown (now.kits[kits.size()], *outcome.saved));
}

/** Judges each step on one settings file: see the top of this file. */
class Judge
{
public:
    Judge (Harness& h, const juce::MemoryBlock& file) : harness (h), input (file), inputHeld (contentsOf (file)) {}

    template <typename Step>
    void step (const std::string& name, Step&& operation)
    {
        const auto before = harness.liveBytes();
        const auto held = contentsOf (before);
        const Outcome outcome = operation();
        const auto after = harness.liveBytes();
        const auto now = contentsOf (after);

        if (after != before && ! after.isEmpty())
            written.push_back (after);

        check (inputHeld.has_value() || harness.bytesKept (input, after),
               name + " lost a settings file its reader cannot account for: its bytes are neither the live file nor kept aside");

        check (after == before || now.has_value(),
               name + " wrote a settings file that is not one PROPERTIES element of distinct VALUE entries");

        check (! held.has_value() || (now.has_value() && changedOnlyAsSaid (*held, outcome, *now))
                   || (held->oversized && harness.bytesKept (before, after)),
               name + " lost or changed kits of the settings file beyond what it does");

        check (! outcome.saved.has_value() || ! now.has_value() || (now->count >= 1 && now->count <= kitreader::maxKits),
               name + " stored a kit past the tenth slot");

        for (const auto& file : harness.setAside())
            if (juce::MemoryBlock aside; file.loadFileAsData (aside))
                check (std::find (written.begin(), written.end(), aside) == written.end(),
                       name + " set aside a copy of a settings file the engine wrote itself");
    }

private:
    Harness& harness;
    const juce::MemoryBlock input;
    const std::optional<Contents> inputHeld;
    std::vector<juce::MemoryBlock> written;   // what the engine wrote for this input
};

void fuzzSettingsFile (Harness& h, Choice choice, const juce::uint8* data, size_t size)
{
    auto& engine = *h.engine;
    check (h.settings().replaceWithData (data, size), "cannot write the settings file");
    Judge judge (h, juce::MemoryBlock (data, size));

    judge.step ("reading the kits", [&]
    {
        engine.retrievePop();
        engine.retrieveKit();
        check (engine.userKitMenu.getNumItems() <= MultiOutSynth::numUserKits, "more than ten kits listed");
        return Outcome {};
    });

    judge.step ("loading a kit", [&]
    {
        h.answer = choice.load;
        engine.loadUserKit (engine.showMenu (engine.userKitMenu));
        return Outcome {};
    });

    judge.step ("saving a kit", [&]
    {
        engine.kitNameEditor.setText ("fuzz", false);
        Outcome outcome;

        if (engine.saveUserKit())
            outcome.saved = shownKit (engine);

        return outcome;
    });

    judge.step ("deleting a kit", [&]
    {
        engine.retrievePop();
        engine.retrieveKit();
        h.answer = choice.remove;
        const auto picked = engine.showMenu (engine.userKitMenu);
        Outcome outcome;

        if (engine.deleteUserKit (picked))
            outcome.deleted = picked - 1;

        return outcome;
    });

    // Damaged files set aside would pile up and slow every later input.
    for (const auto& file : h.setAside())
        file.deleteFile();
}

void writeSeed (const juce::File& folder, const juce::String& name, juce::uint8 first, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock seed (&first, 1);
    seed.append (bytes.getData(), bytes.getSize());
    folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** The text in UTF-16 after a byte-order mark, with one byte more when `oddByte` is not
    negative. */
juce::MemoryBlock utf16 (const juce::String& text, bool bigEndian, int oddByte = -1)
{
    juce::MemoryOutputStream out;
    out.writeShort (bigEndian ? (short) 0xfffe : (short) 0xfeff);

    for (auto* unit = text.toUTF16().getAddress(); *unit != 0; ++unit)
        bigEndian ? out.writeShortBigEndian ((short) *unit) : out.writeShort ((short) *unit);

    if (oddByte >= 0)
        out.writeByte ((char) oddByte);

    return out.getMemoryBlock();
}

/** A binary file's body: a count, key and value strings, and bytes past them. */
juce::MemoryBlock binaryBody (const juce::StringPairArray& values, int count, const juce::String& leftOver = {})
{
    juce::MemoryOutputStream body;
    body.writeInt (count);

    for (int i = 0; i < values.size(); ++i)
    {
        body.writeString (values.getAllKeys()[i]);
        body.writeString (values.getAllValues()[i]);
    }

    body << leftOver;
    return body.getMemoryBlock();
}

/** A binary settings file: "PROP" and the body, or "CPRP" and the body deflated, then
    `trailing` after it. */
juce::MemoryBlock binaryFile (const juce::MemoryBlock& body, bool compressed = false, const juce::String& trailing = {})
{
    juce::MemoryOutputStream file;
    file.write (compressed ? "CPRP" : "PROP", 4);

    if (compressed)
    {
        std::vector<Bytef> packed (compressBound ((uLong) body.getSize()));
        auto packedSize = (uLongf) packed.size();
        compress2 (packed.data(), &packedSize, static_cast<const Bytef*> (body.getData()), (uLong) body.getSize(), 9);
        file.write (packed.data(), packedSize);
    }
    else
    {
        file.write (body.getData(), body.getSize());
    }

    file << trailing;
    return file.getMemoryBlock();
}

juce::MemoryBlock binaryFile (const juce::StringPairArray& values, int count, bool compressed = false,
                              const juce::String& leftOver = {})
{
    return binaryFile (binaryBody (values, count, leftOver), compressed);
}

/** A settings file in the engine's layout around these entries. */
juce::String settingsText (const juce::String& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + entries + "</PROPERTIES>\n";
}

/** One entry; the value is written as it is, escaped or not. */
juce::String entry (const juce::String& key, const juce::String& value)
{
    return "  <VALUE name=\"" + key + "\" val=\"" + value + "\"/>\n";
}

/** The entries of slot k: a name and the first two tracks. */
juce::String kitEntries (int k, const juce::String& name)
{
    const juce::String slot (k);
    return entry ("kitname" + slot, name) + entry (slot + "tr0", "Surdo") + entry (slot + "note0", juce::String (36 + k))
         + entry (slot + "tr1", "Caixa") + entry (slot + "note1", juce::String (48 - k));
}

/** Small files of a few kits that the framework's reader, or the engine, reads only in part or
    writes back with something lost: each must be kept whole. */
void addDamagedKitFiles (const std::function<void (const juce::String&, const juce::MemoryBlock&)>& add)
{
    const auto popnum3 = entry ("popnum", "3");
    const auto kit0 = kitEntries (0, "Samba"), kit1 = kitEntries (1, "Frevo"), kit2 = kitEntries (2, "Ijexa");

    // The framework's reader ends the outer element at any closing tag, and ignores what
    // follows the outer element.
    add ("stray-closing-tag", bytesOf (settingsText (popnum3 + kit0 + kit1 + "  </VALUE>\n" + kit2)));
    add ("two-roots", bytesOf (settingsText (popnum3 + kit0 + kit1 + "</PROPERTIES>\n<PROPERTIES>\n" + kit2)));
    add ("duplicate-key", bytesOf (settingsText (popnum3 + kit0 + kit1 + kit2 + entry ("kitname2", "Typed later"))));
    add ("comment-before-kit", bytesOf (settingsText (popnum3 + kit0 + kit1 + "  <!-- " + kit2 + " -->\n" + kit2)));

    // A kit name that the framework writes as an element, which reads back as less.
    add ("element-name-not-read-back", bytesOf (settingsText (entry ("popnum", "2") + kitEntries (0, "&lt;Samba/&gt; Carnival") + kit1)));

    juce::StringPairArray kit;
    kit.set ("popnum", "1");
    kit.set ("kitname0", "Binario");
    kit.set ("0tr0", "Surdo");
    kit.set ("0note0", "36");
    add ("cprp-bytes-after-body", binaryFile (binaryBody (kit, kit.size()), true, "PROP 0tr1 Caixa"));

    // A few KB that unpack to megabytes: the largest count and zeros, or one key that never ends.
    juce::MemoryOutputStream zeros;
    zeros.writeInt (0x7fffffff);
    zeros.writeRepeatedByte (0, 4 << 20);
    add ("cprp-unpacks-to-4mb", binaryFile (zeros.getMemoryBlock(), true));

    juce::MemoryOutputStream hugeKey;
    hugeKey.writeInt (1);
    hugeKey.writeRepeatedByte ('a', 2 << 20);
    add ("cprp-one-2mb-key", binaryFile (hugeKey.getMemoryBlock(), true));

    // Long keys that differ only at their ends, beside two kits.
    juce::String longKeys;

    for (int i = 0; i < 16; ++i)
        longKeys << entry (juce::String::repeatedString ("k", 994) + juce::String (i).paddedLeft ('0', 6), "x");

    add ("long-shared-prefix-keys", bytesOf (settingsText (entry ("popnum", "2") + kit0 + kit1 + longKeys)));

    // '&' that starts no entity, thousands of times.
    add ("bare-ampersands", bytesOf (settingsText (entry ("popnum", "2") + kit0 + kit1 + "  <VALUE name=\"notes\">"
                                                   + juce::String::repeatedString ("&", 4000) + "</VALUE>\n")));

    // UTF-16 over 8 KB whose first 8 KB (the mark and 4095 code units) end inside the
    // reference "&#x41;", right after "&#x4".
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n\n<PROPERTIES>\n  <VALUE name=\"pad\" val=\"";
    const auto cutText = head + juce::String::repeatedString ("a", 4091 - head.length()) + "&#x41;\"/>\n" + popnum3 + kit0 + kit1 + kit2
                       + "</PROPERTIES>\n";

    for (const bool bigEndian : { false, true })
        add (juce::String ("utf16") + (bigEndian ? "be" : "le") + "-8k-ends-in-reference", utf16 (cutText, bigEndian));
}

/** Settings files the engine never writes but a user's disk may hold, around the places
    where the framework's reader changes course: the byte-order marks, the binary forms, the
    8 KB it reads of the outer element, references cut off by the end. */
std::vector<std::pair<juce::String, juce::MemoryBlock>> craftedSettingsFiles (const juce::String& twoKits)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    const auto add = [&] (const juce::String& name, const juce::MemoryBlock& bytes) { files.emplace_back ("settings-" + name, bytes); };

    const auto body = twoKits.fromFirstOccurrenceOf ("<PROPERTIES>", true, false);
    const auto values = body.fromFirstOccurrenceOf ("<PROPERTIES>", false, false);

    for (const bool bigEndian : { false, true })
    {
        const juce::String order = bigEndian ? "be" : "le";
        add ("utf16" + order + "-even", utf16 (twoKits, bigEndian));
        add ("utf16" + order + "-odd", utf16 (twoKits, bigEndian, 'x'));
        add ("utf16" + order + "-odd-reference-cut", utf16 ("<PROPERTIES><VALUE name=\"kitname0\" val=\"&#x", bigEndian, '4'));
    }

    add ("text-lost-first-byte", bytesOf (body.substring (1)));
    add ("cut-short", bytesOf (twoKits.substring (0, twoKits.length() / 2)));

    juce::StringPairArray kit;
    kit.set ("popnum", "1");
    kit.set ("kitname0", "Binario");
    kit.set ("0tr0", "Surdo");
    kit.set ("0note0", "36");
    add ("binary", binaryFile (kit, kit.size()));
    add ("binary-compressed", binaryFile (kit, kit.size(), true));
    add ("binary-count-too-small", binaryFile (kit, 2));
    add ("binary-count-too-large", binaryFile (kit, 1000));
    add ("binary-bytes-left-over", binaryFile (kit, kit.size(), false, "0tr1"));

    // The outer element's start tag past the 8 KB the framework reads of it first.
    const auto withRootAttribute = [&] (int length)
    {
        return "<PROPERTIES pad=\"" + juce::String::repeatedString ("a", length) + "\">" + values;
    };
    add ("root-tag-over-8k", bytesOf (withRootAttribute (9000)));

    // A reference "&#x41;" whose "&#x" ends at byte 8192.
    const juce::String straddling = "<PROPERTIES pad=\"&#x41;\">";
    add ("reference-across-8k", bytesOf (withRootAttribute (8190 - straddling.indexOf ("&#x")).replaceFirstOccurrenceOf ("\">", "&#x41;\">")));

    add ("reference-at-end", bytesOf ("<PROPERTIES><VALUE name=\"kitname0\" val=\"a&#x"));
    add ("bare-ampersand", bytesOf (body.replaceFirstOccurrenceOf ("</PROPERTIES>", "<VALUE name=\"note\">x & y</VALUE></PROPERTIES>")));
    add ("name-with-instruction", bytesOf (twoKits.replace ("val=\"Kit 1\"", "val=\"Kit &lt;?x 1\"")));
    add ("name-with-raw-instruction", bytesOf (twoKits.replace ("val=\"Kit 2\"", "val=\"Kit <?x 2\"")));
    addDamagedKitFiles (add);
    return files;
}

/** The independent reader on files whose verdict is known: it must account for the engine's
    own layout and decline each kind of file a reader reads in part or in silence. A reader that
    took one of these would let the loss of its bytes pass. */
void checkReader()
{
    const juce::String decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    const auto kits = entry ("popnum", "2") + kitEntries (0, "Samba") + kitEntries (1, "Frevo");
    const auto element = "  <VALUE name=\"1tr5\">\n    <a b=\"&lt;\">x &amp; y<c/></a>\n  </VALUE>\n";

    const std::pair<juce::String, bool> cases[] = {
        { settingsText (kits), true },
        { settingsText (kits + element), true },
        { " \r\n<PROPERTIES>" + kits + "<VALUE name=\"e\"/></PROPERTIES>\n\t", true },
        { decl + "<PROPERTIES/>", true },
        { settingsText (kits).replace ("</PROPERTIES>", "</PROPERTIES><PROPERTIES/>"), false },
        { settingsText (kits).replace ("</PROPERTIES>", "</PROPERTIES>x"), false },
        { settingsText (kits).replace ("</PROPERTIES>", "</PROPERTIES></VALUE>"), false },
        { settingsText (kits).replace ("<VALUE name=\"kitname1\"", "</VALUE><VALUE name=\"kitname1\""), false },
        { settingsText (kits + entry ("kitname1", "Again")), false },
        { settingsText (kits + "<!-- x -->"), false },
        { settingsText (kits + "<?x y?>"), false },
        { settingsText (kits + "<![CDATA[ ]]>"), false },
        { settingsText (kits + "x"), false },
        { "\xef\xbb\xbf" + settingsText (kits), false },
        { decl + decl + "<PROPERTIES/>", false },
        { "<!DOCTYPE PROPERTIES>" + settingsText (kits), false },
        { settingsText (kits).replace ("<PROPERTIES>", "<PROPERTIES a=\"b\">"), false },
        { settingsText (kits).replace ("<PROPERTIES>", "<properties>").replace ("</PROPERTIES>", "</properties>"), false },
        { settingsText (kits + "<value name=\"v\" val=\"w\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"<w\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"w\" x=\"y\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" name=\"w\"/>"), false },
        { settingsText (kits + "<VALUE name=\"\" val=\"w\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"w\"><a/></VALUE>"), false },
        { settingsText (kits + "<VALUE name=\"v\">w</VALUE>"), false },
        { settingsText (kits + "<VALUE name=\"v\"><a/><b/></VALUE>"), false },
        { settingsText (kits + "<VALUE name=\"v\"><a x=\"1\" x=\"2\"/></VALUE>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"&AMP;\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"\x01\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"&#9;&#xD;&#65533;&#x10FFFF;\"/>"), true },
        { settingsText (kits + "<VALUE name=\"v\" val=\"&#1;\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\"><a b=\"&#xFFFE;\"/></VALUE>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"&#x110000;\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"" + juce::String::charToString (0xffff) + "\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\" val=\"&;\"/>"), false },
        { settingsText (kits + "<VALUE name=\"v\">" + juce::String::repeatedString ("<a>", 126) + juce::String::repeatedString ("</a>", 126) + "</VALUE>"), true },
        { settingsText (kits + "<VALUE name=\"v\">" + juce::String::repeatedString ("<a>", 600) + juce::String::repeatedString ("</a>", 600) + "</VALUE>"), false },
    };

    for (const auto& [text, accounted] : cases)
    {
        const auto bytes = bytesOf (text);
        const auto contents = kitreader::readWholeFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        check (contents.has_value() == accounted, "the kit reader misjudges the file:\n" + text.toStdString());
    }

    const auto bytes = bytesOf (settingsText (kits));
    const auto contents = kitreader::readWholeFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    check (contents->count == 2 && contents->kits.size() == 2 && contents->kits[1].name == kitreader::formOf ("Frevo")
               && contents->kits[1].notes[1] == 47 && contents->kits[0].samples[0] == kitreader::formOf ("Surdo"),
           "the kit reader misreads the kits of the engine's layout");
}

/** Blocks and settings files as the engine writes them, and the crafted settings files. */
void writeSeeds (Harness& h, const juce::File& folder)
{
    auto& engine = *h.engine;
    folder.createDirectory();

    // Seeds of settings files load the first kit and delete the second.
    const auto kitPicks = Choice::settings (1, 2);

    auto writeBlock = [&] (const juce::String& name)
    {
        juce::MemoryBlock block;
        engine.getStateInformation (block);
        writeSeed (folder, name, Choice::stateBlock, block);
    };

    auto writeFile = [&] (const juce::String& name)
    {
        juce::MemoryBlock file;
        h.settings().loadFileAsData (file);
        writeSeed (folder, name, kitPicks, file);
    };

    writeBlock ("block-default");
    engine.fileMenuTrack = 3;
    h.answer = 33;
    engine.openFileMenu();
    engine.noteMenuTrack = 5;
    engine.currentNote = 70;
    engine.changenote();
    engine.kitLabel.setText ("Ensaio", juce::dontSendNotification);
    engine.valueTreeState.getParameter ("vol4")->setValueNotifyingHost (0.3f);
    writeBlock ("block-edited");

    writeFile ("settings-empty");

    juce::String twoKits, tenKits;

    for (int k = 1; k <= 10; ++k)
    {
        engine.kitNameEditor.setText ("Kit " + juce::String (k), false);
        engine.saveUserKit();

        if (k == 2 || k == 10)
            writeFile ("settings-" + juce::String (k) + "-kits");

        if (k == 2)
            twoKits = h.settings().loadFileAsString();
    }

    tenKits = h.settings().loadFileAsString();
    writeSeed (folder, "settings-popnum-12", kitPicks, bytesOf (tenKits.replace ("name=\"popnum\" val=\"10\"", "name=\"popnum\" val=\"12\"")));

    for (const auto& [name, bytes] : craftedSettingsFiles (twoKits))
        writeSeed (folder, name, kitPicks, bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private HOME: the fuzzer writes the settings file on every input.
    const auto home = juce::File::createTempFile ("zazuro-fuzz-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    checkReader();
    harness = new Harness();

    if (const auto* seeds = std::getenv ("ZAZURO_FUZZ_SEEDS"))
    {
        writeSeeds (*harness, juce::File (seeds));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size == 0)
        return 0;

    const Choice choice (data[0]);

    if (choice.mode == Choice::stateBlock)
        fuzzStateBlock (*harness->engine, data + 1, size - 1);
    else
        fuzzSettingsFile (*harness, choice, data + 1, size - 1);

    return 0;
}
