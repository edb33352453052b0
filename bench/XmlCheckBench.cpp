// The check that text is safe for the framework's XML parser, on texts of 256 KB and 1 MB:
// an ordinary settings file, and each kind of text the parser reads slowly. The check takes
// time in proportion to the length, so its rate (bytes_per_second) is the same at both sizes.
// KitFileRead is the engine's whole reading of a kit file from its bytes: the check, then the
// one parse when the check lets the file through. KitFileOnDisk reads files from the disk as the
// engine does, ordinary ones next to each kind made to cost a reader without bound: each must
// take time in proportion to at most the engine's size limit.
// Run by hand: ./build/zazuro_bench --benchmark_filter=Xml\|KitFile
#include "common/XmlText.h"
#include "engine/SettingsFileSystem.h"
#include "support/CraftedKitFiles.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace
{
juce::String repeated (const char* piece, int bytes)
{
    return juce::String::repeatedString (piece, bytes / (int) std::strlen (piece));
}

/** A settings file as the framework writes it: kits as VALUE elements for half the size, and
    one value for the other half. */
juce::String settingsFile (int bytes)
{
    juce::XmlElement root ("PROPERTIES");

    for (int i = 0, size = 0; size < bytes / 2; ++i)
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "kit" + juce::String (i));
        value->setAttribute ("val", "Samba " + juce::String (i) + ",BDrum,Surdo,HiHat,Crash,Tamborim,Pandeiro1");
        size += (int) value->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).length();
    }

    root.createNewChildElement ("VALUE")->setAttribute ("val", repeated ("Cuica1 Pandeiro2 ", bytes / 2));
    return root.toString();
}

/** A kit file as the engine writes it: ten full kits (411 keys), and one long value. */
juce::String kitFile (int bytes)
{
    juce::StringPairArray values (false);
    values.set ("popnum", "10");

    for (int k = 0; k < 10; ++k)
    {
        values.set ("kitname" + juce::String (k), "Kit " + juce::String (k + 1));

        for (int t = 0; t < 20; ++t)
        {
            values.set (juce::String (k) + "tr" + juce::String (t), "Surdo");
            values.set (juce::String (k) + "note" + juce::String (t), juce::String (36 + t));
        }
    }

    values.set ("notes", repeated ("Cuica1 Pandeiro2 ", bytes - 20000));
    return zazuro::settingsDocument (values).toString();
}

const juce::String nesting = juce::String::repeatedString ("<a>", 100);

/** Texts of about the given size: the settings file, then the kinds the parser reads slowly. */
const std::pair<const char*, std::function<juce::String (int)>> texts[] {
    { "SettingsFile", settingsFile },
    { "KitFile", kitFile },
    { "AmpersandsInTheKitFile", [] (int n) { return "<PROPERTIES>" + repeated ("&", n) + "</PROPERTIES>"; } },
    { "AmpersandsInAnElement", [] (int n) { return "<a>" + repeated ("&", n) + "</a>"; } },
    { "ClosingTagWithoutEndAtDepth100", [] (int n) { return nesting + "</a" + repeated ("x", n); } },
    { "UnterminatedCommentsAtDepth100",
      [] (int n) { return nesting + juce::String::repeatedString ("<!--", 101) + repeated ("x", n); } },
    { "AttributeFullOfEntities", [] (int n) { return "<r a=\"" + repeated ("abcdefgh&amp;", n) + "\"/>"; } },
    { "SiblingElements", [] (int n) { return "<r>" + repeated ("<b/>", n) + "</r>"; } },
};

void reportRate (benchmark::State& state, const juce::String& text)
{
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void check (benchmark::State& state, const std::function<juce::String (int)>& make)
{
    const auto text = make ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (zazuro::parsesSafely (text));

    reportRate (state, text);
}

/** The framework's parser on the settings file, for comparison. */
void parseSettingsFile (benchmark::State& state)
{
    const auto text = settingsFile ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));

    reportRate (state, text);
}

/** The engine's reading of the text as a kit file. */
void readKitFile (benchmark::State& state, const std::function<juce::String (int)>& make)
{
    const auto text = make ((int) state.range (0));
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (auto _ : state)
        benchmark::DoNotOptimize (zazuro::readSettingsBytes (bytes));

    reportRate (state, text);
}

/** Ten full kits as the engine writes them: with short names, or with the longest names in
    the characters that take the most room escaped. */
std::string tenKits (const juce::String& name)
{
    juce::StringPairArray values (false);
    values.set ("popnum", "10");

    for (int k = 0; k < 10; ++k)
        values.set ("kitname" + juce::String (k), name + juce::String (k));

    for (int k = 0; k < 10; ++k)
        for (int t = 0; t < 20; ++t)
        {
            values.set (juce::String (k) + "tr" + juce::String (t), name);
            values.set (juce::String (k) + "note" + juce::String (t), juce::String (36 + t));
        }

    const auto document = zazuro::settingsDocument (values);
    return { static_cast<const char*> (document.getData()), document.getSize() };
}

const std::pair<const char*, std::function<std::string()>> kitFilesOnDisk[] {
    { "TenKits", [] { return tenKits ("Samba "); } },
    { "TenKitsOfTheLongestNames",
      [] { return tenKits (juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x10fffd),
                                                         zazuro::settingsLimits::maxNameLength - 1)); } },
    { "CompressedUnpacksTo1GB", [] { return zazuro::test::compressedBinary (0x7fffffff, 0, 1024); } },
    { "CompressedUnpacksTo512MBIn512KB", [] { return zazuro::test::compressedBinary (0x7fffffff, 0, 512); } },
    { "CompressedKeyOf1GB", [] { return zazuro::test::compressedBinary (1, 'a', 1024); } },
    { "SharedPrefixKeys4000In4MB", [] { return zazuro::test::longSharedPrefixKeys (4000); } },
    { "SharedPrefixKeys1000In1MB", [] { return zazuro::test::longSharedPrefixKeys (1000); } },
    { "BareAmpersandsMillion", [] { return zazuro::test::bareAmpersands (1000000); } },
    { "AttributeNames131000In1MB", [] { return zazuro::test::manyAttributeNames (131000); } },
    { "AttributeOf250000EntitiesIn1MB", [] { return zazuro::test::attributeOfEntities (250000); } },
};

/** The engine's reading of a kit file from the disk. */
void readKitFileOnDisk (benchmark::State& state, const std::function<std::string()>& make)
{
    const auto bytes = make();
    const juce::TemporaryFile file (".settings");
    file.getFile().replaceWithData (bytes.data(), bytes.size());

    for (auto _ : state)
        benchmark::DoNotOptimize (zazuro::readSettingsFile (file.getFile()));

    state.counters["file_bytes"] = (double) bytes.size();
    state.counters["loaded"] = zazuro::readSettingsFile (file.getFile()).state == zazuro::SettingsOnDisk::State::loaded;
}

const bool registered = []
{
    for (const auto& [name, make] : kitFilesOnDisk)
        benchmark::RegisterBenchmark ((std::string ("KitFileOnDisk/") + name).c_str(), readKitFileOnDisk, make)
            ->Unit (benchmark::kMillisecond);

    for (const auto& [name, make] : texts)
    {
        benchmark::RegisterBenchmark ((std::string ("XmlCheck/") + name).c_str(), check, make)
            ->Arg (256 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("KitFileRead/") + name).c_str(), readKitFile, make)
            ->Arg (256 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark ("XmlParse/SettingsFile", parseSettingsFile)
        ->Arg (256 << 10)->Arg (1 << 20)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
