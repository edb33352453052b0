// libFuzzer target: arbitrary bytes as a state block for setStateInformation, or as the
// settings file for the user-kit operations, after which the kits that file held must not be
// lost; the first byte chooses. One engine serves every
// input, as one plug-in instance meets many blocks and files in its life.
//
// With ZAZURO_FUZZ_SEEDS=<folder> in the environment it writes a seed corpus of real blocks
// and settings files into the folder and exits.
#include "engine/MultiOutSynth.h"
#include "engine/SettingsFile.h"
#include "engine/UserKitStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

/** A text value as the settings file gives it back once written: the framework writes a
    value that parses as XML as an element, and reads that back in a form of its own. */
juce::String asWrittenAndRead (const juce::String& value)
{
    if (const auto xml = juce::parseXML (value))
        return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    return value;
}

/** The kits of slots 0 to "popnum" - 1 (at most ten) as the store reads them. */
std::vector<juce::String> storedKits (const juce::StringPairArray& values)
{
    juce::PropertySet set;
    set.getAllProperties() = values;
    std::vector<juce::String> kits;

    for (int k = 0; k < juce::jmin (zazuro::storedInt (set, zazuro::storeKeys::kitCount, 0), MultiOutSynth::numUserKits); ++k)
    {
        kits.push_back (asWrittenAndRead (set.getValue (zazuro::storeKeys::kitName (k))));

        for (int t = 0; t < zazuro::numTracks; ++t)
            kits.push_back (asWrittenAndRead (set.getValue (zazuro::storeKeys::sample (k, t))) + " "
                            + juce::String (zazuro::storedInt (set, zazuro::storeKeys::note (k, t), 0)));
    }

    return kits;
}

/** Whether the kits a settings file held survived a save: the file is as it was, or its
    exact bytes were set aside, or the kits it held are the first ones in the live file. */
bool keptEveryKit (Harness& h, const juce::MemoryBlock& input, const zazuro::SettingsOnDisk& held)
{
    const auto live = zazuro::readSettingsFile (h.settings());

    if (held.state == zazuro::SettingsOnDisk::State::empty || live.bytes == input)
        return true;

    for (const auto& file : h.setAside())
        if (juce::MemoryBlock aside; file.loadFileAsData (aside) && aside == input)
            return true;

    if (held.state != zazuro::SettingsOnDisk::State::loaded || live.state != zazuro::SettingsOnDisk::State::loaded)
        return false;

    const auto before = storedKits (held.values);
    const auto after = storedKits (live.values);
    return after.size() >= before.size() && std::equal (before.begin(), before.end(), after.begin());
}

void fuzzSettingsFile (Harness& h, const juce::uint8* data, size_t size)
{
    auto& engine = *h.engine;
    h.answer = size > 0 ? data[0] % 12 : 0;
    check (h.settings().replaceWithData (data, size), "cannot write the settings file");
    const juce::MemoryBlock input (data, size);
    const auto held = zazuro::readSettingsBytes (input);

    engine.retrievePop();
    engine.retrieveKit();
    check (engine.userKitMenu.getNumItems() <= MultiOutSynth::numUserKits, "more than ten kits listed");

    engine.loadUserKit (engine.showMenu (engine.userKitMenu));
    engine.kitNameEditor.setText ("fuzz", false);

    if (engine.saveUserKit())
    {
        const auto count = zazuro::storedInt (*engine.appProperties.getUserSettings(), "popnum", 0);
        check (count >= 1 && count <= MultiOutSynth::numUserKits, "a save stored past the tenth slot");
    }

    check (keptEveryKit (h, input, held), "a save lost the kits of the settings file");

    engine.retrievePop();
    engine.retrieveKit();
    engine.deleteUserKit (engine.showMenu (engine.userKitMenu));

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

/** Blocks and settings files as the engine writes them. */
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

    for (int k = 1; k <= 10; ++k)
    {
        engine.kitNameEditor.setText ("Kit " + juce::String (k), false);
        engine.saveUserKit();

        if (k == 2 || k == 10)
            writeFile ("settings-" + juce::String (k) + "-kits");
    }

    engine.appProperties.getUserSettings()->setValue ("popnum", 12);
    engine.appProperties.getUserSettings()->saveIfNeeded();
    writeFile ("settings-popnum-12");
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
