// libFuzzer target: arbitrary bytes as a state block for setStateInformation, or as the
// settings file for the user-kit operations; the first byte chooses. One engine serves every
// input, as one plug-in instance meets many blocks and files in its life.
//
// After every step that may write the settings file (reading the kits, loading one, saving
// one, deleting one) the kits the file held must still be there: what it held is judged by a
// reader of its own (KitReader), so that a file the product misreads cannot pass as one that
// held nothing. A file whose bytes are still the live file, or are kept exactly in a file set
// aside beside it, has lost nothing.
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
#include <optional>
#include <vector>

namespace
{
enum Mode : juce::uint8 { stateBlock = 0, settingsFile = 1 };

/** Stops the run, so that libFuzzer reports the input. */
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "broken: %s\n", what);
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

    juce::File settings() { return engine->appProperties.getUserSettings()->getFile(); }

    /** The settings files set aside beside the live one. */
    juce::Array<juce::File> setAside() { return settings().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged"); }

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

/** The kits a file held, as the independent reader reads them. */
std::optional<std::vector<kitreader::Kit>> kitsIn (const juce::MemoryBlock& bytes)
{
    return kitreader::readKits (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}

/** Whether the bytes of a file are still there: the live file is still that file, or a file
    set aside beside it holds them exactly. */
bool bytesKept (Harness& h, const juce::MemoryBlock& bytes, const juce::MemoryBlock& live)
{
    if (live == bytes)
        return true;

    for (const auto& file : h.setAside())
        if (juce::MemoryBlock aside; file.loadFileAsData (aside) && aside == bytes)
            return true;

    return false;
}

juce::MemoryBlock liveBytes (Harness& h)
{
    juce::MemoryBlock live;
    h.settings().loadFileAsData (live);
    return live;
}

/** After a write: the kits the file held before are the first kits of the live file, in
    their slots; or, with `deleted`, all but at most one of them, in order; or the file's
    bytes are kept. A file the independent reader cannot read holds no kits it can name. */
bool keptKits (Harness& h, const juce::MemoryBlock& before, const std::optional<std::vector<kitreader::Kit>>& held,
               bool deleted = false)
{
    const auto live = liveBytes (h);

    if (! held.has_value() || bytesKept (h, before, live))
        return true;

    const auto now = kitsIn (live);

    if (! now.has_value())
        return false;

    if (kitreader::isPrefix (*held, *now))
        return true;

    for (size_t d = 0; deleted && d < held->size(); ++d)
    {
        auto rest = *held;
        rest.erase (rest.begin() + (std::ptrdiff_t) d);

        if (kitreader::isPrefix (rest, *now))
            return true;
    }

    return false;
}

void fuzzSettingsFile (Harness& h, const juce::uint8* data, size_t size)
{
    auto& engine = *h.engine;
    h.answer = size > 0 ? data[0] % 12 : 0;
    check (h.settings().replaceWithData (data, size), "cannot write the settings file");
    const juce::MemoryBlock input (data, size);
    const auto held = kitsIn (input);

    engine.retrievePop();
    engine.retrieveKit();
    check (engine.userKitMenu.getNumItems() <= MultiOutSynth::numUserKits, "more than ten kits listed");
    check (keptKits (h, input, held), "reading the kits lost the kits of the settings file");

    engine.loadUserKit (engine.showMenu (engine.userKitMenu));
    check (keptKits (h, input, held), "loading a kit lost the kits of the settings file");

    engine.kitNameEditor.setText ("fuzz", false);

    if (engine.saveUserKit())
    {
        const auto count = zazuro::storedInt (*engine.appProperties.getUserSettings(), "popnum", 0);
        check (count >= 1 && count <= MultiOutSynth::numUserKits, "a save stored past the tenth slot");
    }

    check (keptKits (h, input, held), "a save lost the kits of the settings file");

    const auto beforeDelete = liveBytes (h);
    const auto heldBeforeDelete = kitsIn (beforeDelete);
    engine.retrievePop();
    engine.retrieveKit();
    engine.deleteUserKit (engine.showMenu (engine.userKitMenu));
    check (keptKits (h, beforeDelete, heldBeforeDelete, true), "a delete lost more than the kit deleted");

    // Damaged files set aside would pile up and slow every later input.
    for (const auto& file : h.setAside())
        file.deleteFile();
}

void writeSeed (const juce::File& folder, const juce::String& name, Mode mode, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock seed (&mode, 1);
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

/** A binary settings file: "PROP" (or "CPRP" and the body deflated), a count, key and value
    strings, and bytes past them. */
juce::MemoryBlock binaryFile (const juce::StringPairArray& values, int count, bool compressed = false,
                              const juce::String& leftOver = {})
{
    juce::MemoryOutputStream body;
    body.writeInt (count);

    for (int i = 0; i < values.size(); ++i)
    {
        body.writeString (values.getAllKeys()[i]);
        body.writeString (values.getAllValues()[i]);
    }

    body << leftOver;
    juce::MemoryOutputStream file;
    file.write (compressed ? "CPRP" : "PROP", 4);

    if (compressed)
    {
        std::vector<Bytef> packed (compressBound ((uLong) body.getDataSize()));
        auto packedSize = (uLongf) packed.size();
        compress (packed.data(), &packedSize, static_cast<const Bytef*> (body.getData()), (uLong) body.getDataSize());
        file.write (packed.data(), packedSize);
    }
    else
    {
        file.write (body.getData(), body.getDataSize());
    }

    return file.getMemoryBlock();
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
    return files;
}

/** Blocks and settings files as the engine writes them, and the crafted settings files. */
void writeSeeds (Harness& h, const juce::File& folder)
{
    auto& engine = *h.engine;
    folder.createDirectory();

    auto writeBlock = [&] (const juce::String& name)
    {
        juce::MemoryBlock block;
        engine.getStateInformation (block);
        writeSeed (folder, name, stateBlock, block);
    };

    auto writeFile = [&] (const juce::String& name)
    {
        juce::MemoryBlock file;
        h.settings().loadFileAsData (file);
        writeSeed (folder, name, settingsFile, file);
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

    juce::String twoKits;

    for (int k = 1; k <= 10; ++k)
    {
        engine.kitNameEditor.setText ("Kit " + juce::String (k), false);
        engine.saveUserKit();

        if (k == 2 || k == 10)
            writeFile ("settings-" + juce::String (k) + "-kits");

        if (k == 2)
            twoKits = h.settings().loadFileAsString();
    }

    engine.appProperties.getUserSettings()->setValue ("popnum", 12);
    engine.appProperties.getUserSettings()->saveIfNeeded();
    writeFile ("settings-popnum-12");

    for (const auto& [name, bytes] : craftedSettingsFiles (twoKits))
        writeSeed (folder, name, settingsFile, bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A private HOME: the fuzzer writes the settings file on every input.
    const auto home = juce::File::createTempFile ("zazuro-fuzz-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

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

    if (data[0] % 2 == stateBlock)
        fuzzStateBlock (*harness->engine, data + 1, size - 1);
    else
        fuzzSettingsFile (*harness, data + 1, size - 1);

    return 0;
}
