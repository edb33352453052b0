// The state block: its layout, a round trip into a fresh engine, the blocks it refuses, how
// notes and parameter values are read, and restores from a host's thread.
#include "state/StateTestSupport.h"
#include "support/OfflineEngine.h"
#include "support/TestProcessor.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

using namespace zazuro::test;

namespace
{
std::vector<juce::String> attributeNames (const juce::XmlElement& xml)
{
    std::vector<juce::String> names;

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.push_back (xml.getAttributeName (i));

    return names;
}

/** The engine's 41 attributes in the order it writes them. */
std::vector<juce::String> engineAttributeOrder()
{
    std::vector<juce::String> names;

    for (int i = 0; i < 20; ++i)
    {
        names.push_back ("inst" + juce::String (i));
        names.push_back ("note" + juce::String (i));
    }

    names.push_back ("disKit");
    return names;
}

/** A block of the engine's own making with some attributes replaced or removed. */
juce::MemoryBlock editedBlock (MultiOutSynth& engine, const std::map<juce::String, juce::String>& set,
                               const std::vector<juce::String>& remove = {})
{
    auto xml = xmlOf (stateOf (engine));

    for (const auto& [name, value] : set)
        xml->setAttribute (name, value);

    for (const auto& name : remove)
        xml->removeAttribute (name);

    return blockOf (xml->toString (juce::XmlElement::TextFormat().singleLine()));
}

float fieldValue (MultiOutSynth& engine, const juce::String& id)
{
    for (int i = 0; i < zazuro::numParameters; ++i)
        if (PluginParameters::parameterId (i) == id)
            return engine.pluginParameters.fieldValue (i);

    ADD_FAILURE() << "no parameter " << id;
    return 0.0f;
}

/** A fresh engine's kit, changed on tracks 2 and 5 and in its name. */
void changeKit (MultiOutSynth& engine)
{
    engine.sampleNames[1] = "Crash";
    engine.sampleNames[4] = "HiHat";
    engine.kitNotes[4] = 70;
    engine.kitLabel.setText ("Ensaio", juce::dontSendNotification);
    engine.trackPlay();
}

/** The block of that changed kit. */
juce::MemoryBlock changedKitBlock()
{
    MultiOutSynth source;
    changeKit (source);
    return stateOf (source);
}

/** The block of a kit unlike the default kit in every track's sample and note, with a name of
    its own and a parameter changed. */
juce::MemoryBlock otherKitEverywhereBlock()
{
    MultiOutSynth source;
    const auto& keys = zazuro::sampleTable();

    // Each track gets the key after its default one in the sample table.
    for (size_t i = 0; i < 20; ++i)
    {
        const auto own = std::find_if (keys.begin(), keys.end(),
                                       [&] (auto& k) { return juce::String (k.key) == zazuro::defaultKit[i]; });
        source.sampleNames[i] = keys[(size_t) (own - keys.begin() + 1) % keys.size()].key;
        source.kitNotes[i] = 70 + (int) i;
    }

    source.kitLabel.setText ("Ensaio", juce::dontSendNotification);
    source.trackPlay();
    source.pluginParameters.apvts->getParameter ("vol3")->setValueNotifyingHost (0.25f);
    return stateOf (source);
}
} // namespace

TEST (StateBlock, IsTheWrappedXmlOfTheParametersWithTheKitAttributesInOrder)
{
    MultiOutSynth engine;
    const auto block = stateOf (engine);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Zazuro72");
    EXPECT_EQ (attributeNames (*xml), engineAttributeOrder());
    EXPECT_EQ (xml->getStringAttribute ("inst12"), "Crash");
    EXPECT_EQ (xml->getStringAttribute ("note19"), "69");
    EXPECT_EQ (xml->getStringAttribute ("disKit"), "Samba Lento");
    EXPECT_EQ (xml->getNumChildElements(), 221);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("id") && child->hasAttribute ("value"));
    }
}

TEST (StateBlock, RestoresNamesNotesKitNameAndEveryParameterIntoAFreshEngine)
{
    MultiOutSynth original;
    changeKit (original);

    // Every parameter one step away from its default, inside its range.
    for (auto* p : original.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }

    const auto block = stateOf (original);

    MultiOutSynth restored;
    restore (restored, block);

    EXPECT_EQ (restored.sampleNames, original.sampleNames);
    EXPECT_EQ (restored.kitLabel.getText(), "Ensaio");

    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (restored.kitNotes[i], original.kitNotes[i]);
        EXPECT_EQ (restored.trackNote[i], original.kitNotes[i]);
    }

    EXPECT_EQ (playedFrames (restored, 2), framesOf ("Crash"));
    EXPECT_EQ (restored.nameLabels[4].getText(), "HiHat");
    EXPECT_EQ (restored.sampleButtons[4].getButtonText(), "HiHat");
    EXPECT_TRUE (answersOnlyTo (restored, 5, 70));

    for (int i = 0; i < zazuro::numParameters; ++i)
    {
        const auto& id = PluginParameters::parameterId (i);
        EXPECT_EQ (parameterValue (restored, id), parameterValue (original, id)) << id;
        EXPECT_EQ (restored.pluginParameters.fieldValue (i), original.pluginParameters.fieldValue (i)) << id;
    }

    // A second block keeps the attribute order and writes each attribute once.
    const auto again = xmlOf (stateOf (restored));
    EXPECT_EQ (attributeNames (*again), engineAttributeOrder());
    EXPECT_EQ (again->getNumChildElements(), 221);
}

TEST (StateBlock, ABlockItCannotUseChangesNothingButStillRebuildsTheSounds)
{
    const juce::String valid = "<?xml version=\"1.0\"?><Zazuro72 inst0=\"Crash\" note0=\"50\" disKit=\"Other\"/>";
    const auto validLength = (int) valid.getNumBytesAsUTF8();

    const struct { const char* what; juce::MemoryBlock block; } cases[] {
        { "8 bytes", juce::MemoryBlock (blockOf (valid).getData(), 8) },
        { "another magic number", blockOf (valid, validLength, 0x21324357) },
        { "length field 0", blockOf (valid, 0) },
        { "negative length field", blockOf (valid, -5) },
        { "empty text", blockOf ("", 1) },
        { "text that is no XML", blockOf ("Zazuro72 inst0=Crash") },
        { "another root tag", blockOf ("<Zazuro73 inst0=\"Crash\" note0=\"50\"/>") },
        // The framework's parser overflows its stack on these four: an element that stops at a
        // quote holds no children, and an unknown entity in text is read as elements there.
        { "elements nested 50000 deep",
          blockOf ("<Zazuro72 inst0=\"Crash\" note0=\"50\">" + juce::String::repeatedString ("<a>", 50000) + "</Zazuro72>") },
        { "the same behind a quote that stops a start tag",
          blockOf ("<Zazuro72 inst0=\"Crash\" note0=\"50\"><x '>" + juce::String::repeatedString ("<a>", 50000) + "</Zazuro72>") },
        { "the same between entities that look like closing tags",
          blockOf ("<Zazuro72 inst0=\"Crash\" note0=\"50\">"
                   + juce::String::repeatedString (juce::String::repeatedString ("<a>", 100) + "&"
                                                       + juce::String::repeatedString ("</a>", 100) + ";", 500)
                   + "</Zazuro72>") },
        { "entities that refer to each other",
          blockOf ("<?xml version=\"1.0\"?><!DOCTYPE Zazuro72 [<!ENTITY a \"x&a;x\"> <!ENTITY b \"&a;&a;\">]>"
                   "<Zazuro72 inst0=\"&b;\" note0=\"50\"/>") },
        // It never ends these two, and reads past the end of the text on the third.
        { "an instruction inside the root followed by text",
          blockOf ("<?xml version=\"1.0\"?><Zazuro72 inst0=\"Crash\" note0=\"50\"><?x?>a</Zazuro72>") },
        { "the same behind malformed UTF-8",
          blockOfBytes ("<?xml version=\"1.0\"?><Zazuro72 inst0=\"Crash\" note0=\"50\">\xf6\xe0 <?x?>a</Zazuro72>") },
        { "a character reference cut off by the end", blockOf ("<Zazuro72 inst0=\"Crash\" note0=\"50\">&#x") },
        // It looks for a ';' to the end of the text after every '&': minutes for this one.
        { "1 MB of '&' inside the root",
          blockOf ("<Zazuro72 inst0=\"Crash\" note0=\"50\">" + juce::String::repeatedString ("&", 1 << 20) + "</Zazuro72>") },
        // The parser reads "\xc0\xbc" as "<" and "\xc0\xbf" as "?": a document type, or the end
        // of a declaration, that no search of the bytes finds.
        { "a document type written in an overlong form",
          blockOfBytes ("\xc0\xbc!DOCTYPE Zazuro72 [<!ENTITY e \"Crash\">]><Zazuro72 inst0=\"&e;\" note0=\"50\"/>") },
        { "the end of a declaration written in an overlong form",
          blockOfBytes ("<?xml version=\"1.0\"\xc0\xbf><Zazuro72 inst0=\"Crash\" note0=\"50\"/>") },
        { "no bytes", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MultiOutSynth engine;
        changeKit (engine);
        engine.pluginParameters.apvts->getParameter ("vol3")->setValueNotifyingHost (0.25f);
        const auto soundBefore = soundOf (engine, 1);
        const auto namesBefore = engine.sampleNames;

        restore (engine, c.block);

        EXPECT_EQ (engine.sampleNames, namesBefore);
        EXPECT_EQ (engine.kitNotes[4], 70);
        EXPECT_EQ (engine.kitLabel.getText(), "Ensaio");
        EXPECT_FLOAT_EQ (parameterValue (engine, "vol3"), 0.25f);
        EXPECT_NE (soundOf (engine, 1), soundBefore);   // rebuilt all the same
        EXPECT_EQ (playedFrames (engine, 2), framesOf ("Crash"));
    }
}

TEST (StateBlock, ABlockCutShortAnywhereChangesNothingAndPlaysAsBefore)
{
    // A host hands over what it kept of a block: an interrupted save, a damaged project. The
    // framework's parser returns the root of a text cut inside the root's start tag with the
    // attributes before the cut alone, which would leave the later tracks on note 0 unnamed.
    const auto block = otherKitEverywhereBlock();
    const auto* bytes = static_cast<const char*> (block.getData());
    const std::string_view whole (bytes, block.getSize());
    const auto startTagEnd = whole.find ('>', whole.find ("<Zazuro72"));   // where the block holds it
    ASSERT_NE (startTagEnd, std::string_view::npos);

    OfflineEngine offline;
    auto& engine = offline.engine;
    const auto before = stateOf (engine);

    // Each track once on its note: a track left on another note plays nothing here.
    std::vector<Event> phrase;
    for (int i = 0; i < 20; ++i)
        phrase.push_back (hit (engine.defaultNotes[(size_t) i], 100, 500 * i));

    const auto played = offline.render (12000, phrase);
    offline.render (150000);   // until the crash has faded

    // Every cut up to just past the root's start tag and in the last bytes (the closing tag),
    // and a cut every 37 bytes in between; each lacks at least the text's last byte.
    std::vector<size_t> changed;

    for (size_t length = 0; length + 1 < block.getSize();
         length += length <= startTagEnd + 8 || length + 24 > block.getSize() ? 1 : 37)
    {
        engine.setStateInformation (bytes, (int) length);

        if (stateOf (engine) != before)
            changed.push_back (length);
    }

    EXPECT_TRUE (changed.empty()) << "the state changed at a cut of " << changed.front() << " bytes, and was "
                                  << "not as before after " << changed.size() << " cuts";

    const auto playedAfter = offline.render (12000, phrase);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (maxDifference (channelOf (playedAfter, channel), channelOf (played, channel)), 0.0f);

    // Without its closing 0 byte the text is whole: the block is taken in full.
    engine.setStateInformation (bytes, (int) block.getSize() - 1);
    EXPECT_EQ (stateOf (engine), block);
}

TEST (StateBlock, TheRootTagIsMatchedIgnoringCaseAndALongLengthFieldReadsToTheEnd)
{
    MultiOutSynth engine;
    const juce::String text = "<zazuro72 inst0=\"Bdrum\" note0=\"40\" disKit=\"Klein\"/>";

    restore (engine, blockOf (text));
    EXPECT_EQ (engine.sampleNames[0], "Bdrum");
    EXPECT_EQ (engine.kitLabel.getText(), "Klein");
    EXPECT_EQ (engine.trackNote[0], 40);

    const juce::String upper = "<ZAZURO72 inst0=\"Surdo\" note0=\"41\" disKit=\"Gross\"/>";
    restore (engine, blockOf (upper, 100000));
    EXPECT_EQ (engine.sampleNames[0], "Surdo");
    EXPECT_EQ (engine.kitLabel.getText(), "Gross");
}

TEST (StateBlock, NotesAreReadAsLeadingDecimalNumbers)
{
    const struct { const char* text; int note; } cases[] {
        { "40abc", 40 }, { "abc", 0 }, { " 41", 41 }, { "-7", -7 }, { "300", 300 },
        { "2147483647", 2147483647 }, { "-2147483648", -2147483647 - 1 }, { "", 0 },
    };

    MultiOutSynth engine;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        restore (engine, editedBlock (engine, { { "note0", "37" }, { "note5", c.text } }));
        EXPECT_EQ (engine.kitNotes[5], c.note);
        EXPECT_EQ (engine.trackNote[5], c.note);
        EXPECT_EQ (engine.noteButtons[5].getButtonText(), zazuro::noteName (c.note));
    }

    // An absent note reads 0.
    restore (engine, editedBlock (engine, { { "note0", "37" } }, { "note5" }));
    EXPECT_EQ (engine.kitNotes[5], 0);
    EXPECT_EQ (engine.noteButtons[5].getButtonText(), "0");
    EXPECT_EQ (engine.noteButtons[0].getButtonText(), "C#1");
}

TEST (StateBlock, TrackOneOnNoteZeroMeansTheBlockCarriesNoNotes)
{
    for (const auto* note0 : { "0", "none" })
    {
        SCOPED_TRACE (note0);
        MultiOutSynth engine;
        engine.userKitNotes[3][7] = 99;
        restore (engine, editedBlock (engine, { { "note0", note0 }, { "note4", "80" } }));

        for (size_t i = 0; i < 20; ++i)
        {
            EXPECT_EQ (engine.kitNotes[i], engine.defaultNotes[i]);
            EXPECT_EQ (engine.trackNote[i], engine.defaultNotes[i]);
        }

        for (const auto& row : engine.userKitNotes)
            EXPECT_EQ (row, engine.defaultNotes);
    }
}

TEST (StateBlock, ParametersAreMatchedByIdAndKeptInsideTheirRanges)
{
    MultiOutSynth engine;
    engine.pluginParameters.apvts->getParameter ("pan4")->setValueNotifyingHost (1.0f);
    engine.pluginParameters.apvts->getParameter ("vol2")->setValueNotifyingHost (0.1f);
    engine.pluginParameters.apvts->getParameter ("pitch1")->setValueNotifyingHost (1.0f);
    auto xml = xmlOf (stateOf (engine));

    auto param = [&xml] (const juce::String& id)
    {
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                return child;
        return (juce::XmlElement*) nullptr;
    };

    // Value text read for one parameter each, and the value it must restore: the default for
    // what is no finite number, the nearer end of the range for what lies outside.
    const struct { const char* id; const char* text; float restored; } values[] {
        { "vol1", "nan", 0.8f }, { "high1", "inf", 50.0f }, { "level", "-inf", 0.75f },
        { "rev1", "1e30", 0.3f }, { "notch1", "-5", 10.0f }, { "high2", "abc", 50.0f },
        { "pitch2", "-9", -6.0f }, { "pan1", "0.25", 0.25f },
    };

    for (const auto& v : values)
        param (v.id)->setAttribute ("value", v.text);

    xml->removeChildElement (param ("pan4"), true);    // missing: keeps its value
    param ("vol2")->removeAttribute ("value");         // no value: its default
    xml->createNewChildElement ("PARAM")->setAttribute ("id", "nosuch");
    xml->getChildByAttribute ("id", "nosuch")->setAttribute ("value", "3");

    restore (engine, blockOf (xml->toString()));

    for (const auto& v : values)
    {
        EXPECT_FLOAT_EQ (parameterValue (engine, v.id), v.restored) << v.id;
        EXPECT_FLOAT_EQ (fieldValue (engine, v.id), v.restored) << v.id;
    }

    EXPECT_FLOAT_EQ (parameterValue (engine, "pan4"), 1.0f);
    EXPECT_FLOAT_EQ (parameterValue (engine, "vol2"), 0.8f);
    EXPECT_FLOAT_EQ (parameterValue (engine, "pitch1"), 6.0f);
    EXPECT_EQ (engine.valueTreeState.getParameter ("nosuch"), nullptr);
}

TEST (StateBlock, ABlockWithoutTheKitAttributesEmptiesTheNamesWithoutRebuilding)
{
    MultiOutSynth engine;
    engine.pluginParameters.apvts->getParameter ("vol7")->setValueNotifyingHost (0.5f);
    auto xml = xmlOf (stateOf (engine));
    engine.pluginParameters.apvts->getParameter ("vol7")->setValueNotifyingHost (1.0f);
    changeKit (engine);
    const auto soundBefore = soundOf (engine, 1);

    for (const auto& name : engineAttributeOrder())
        xml->removeAttribute (name);

    restore (engine, blockOf (xml->toString()));

    EXPECT_FLOAT_EQ (parameterValue (engine, "vol7"), 0.5f);

    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (engine.sampleNames[i], "");
        EXPECT_EQ (engine.kitNotes[i], engine.defaultNotes[i]);
    }

    EXPECT_EQ (engine.kitLabel.getText(), "");
    EXPECT_EQ (soundOf (engine, 1), soundBefore);
    EXPECT_EQ (engine.trackNote[4], 70);                          // not rebuilt: the old note
    EXPECT_EQ (engine.nameLabels[1].getText(), "Crash");         // and the old names
    EXPECT_EQ (engine.noteButtons[4].getButtonText(), "A#4");
}

TEST (StateBlock, ARestoreOnAHostThreadIsCompleteWhenItReturnsAndReachesTheComponentsLater)
{
    const auto block = changedKitBlock();
    MultiOutSynth engine;
    juce::MemoryBlock writtenOnHostThread;

    std::thread host ([&]
    {
        restore (engine, block);
        EXPECT_TRUE (answersOnlyTo (engine, 5, 70));
        EXPECT_EQ (playedFrames (engine, 2), framesOf ("Crash"));
        engine.getStateInformation (writtenOnHostThread);
    });
    host.join();

    const auto written = xmlOf (writtenOnHostThread);
    EXPECT_EQ (written->getStringAttribute ("inst1"), "Crash");
    EXPECT_EQ (written->getStringAttribute ("note4"), "70");
    EXPECT_EQ (written->getStringAttribute ("disKit"), "Ensaio");

    EXPECT_TRUE (pumpMessagesUntil ([&engine] { return engine.kitLabel.getText() == "Ensaio"; }));
    EXPECT_EQ (engine.sampleNames[1], "Crash");
    EXPECT_EQ (engine.nameLabels[1].getText(), "Crash");
    EXPECT_EQ (engine.sampleButtons[4].getButtonText(), "HiHat");
    EXPECT_EQ (engine.noteButtons[4].getButtonText(), "A#4");
}

TEST (StateBlock, HostThreadRestoresAndMessageThreadEditsEndInOneKit)
{
    const auto block = changedKitBlock();
    MultiOutSynth engine;
    MenuAnswers menus (engine);
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 20; ++i)
        {
            restore (engine, block);
            juce::MemoryBlock written;
            engine.getStateInformation (written);
        }

        done = true;
    });

    for (int i = 0; ! done; ++i)
    {
        engine.fileMenuTrack = 1 + i % 20;
        menus.pick (i % 2 == 0 ? 31 : 57);
        engine.openFileMenu();
        engine.noteMenuTrack = 1 + i % 20;
        engine.currentNote = 36 + i % 48;
        engine.changenote();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Whatever came last, the fields, the block and the sounds tell the same kit.
    const auto written = xmlOf (stateOf (engine));

    for (int t = 1; t <= 20; ++t)
    {
        const auto i = (size_t) t - 1;
        EXPECT_EQ (written->getStringAttribute ("inst" + juce::String (t - 1)), engine.sampleNames[i]);
        EXPECT_EQ (written->getIntAttribute ("note" + juce::String (t - 1)), engine.kitNotes[i]);
        EXPECT_EQ (engine.trackNote[i], engine.kitNotes[i]);
        EXPECT_EQ (engine.nameLabels[i].getText(), engine.sampleNames[i]);
        EXPECT_EQ (engine.noteButtons[i].getButtonText(), zazuro::noteName (engine.kitNotes[i]));
        EXPECT_EQ (playedFrames (engine, t), framesOf (engine.sampleNames[i]));
    }
}
