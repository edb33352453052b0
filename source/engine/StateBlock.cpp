// The state block a host keeps in its project, and the standalone app in its settings: the
// parameter tree as XML in the framework's binary wrapper, with the sample name and note of
// each track ("inst<i>", "note<i>") and the kit name ("disKit") as attributes of its root.
#include "engine/MultiOutSynth.h"

#include "common/DecimalText.h"
#include "common/XmlText.h"
#include "engine/StateBlock.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

namespace
{
juce::String sampleAttribute (int trackIndex) { return "inst" + juce::String (trackIndex); }
juce::String noteAttribute (int trackIndex) { return "note" + juce::String (trackIndex); }
constexpr const char* kitNameAttribute = "disKit";

// The names the parameter tree gives a parameter's element and its attributes.
constexpr const char* parameterTag = "PARAM";
constexpr const char* parameterIdAttribute = "id";
constexpr const char* parameterValueAttribute = "value";

/** Absent attributes read as empty names and note 0. */
zazuro::KitState readKit (const juce::XmlElement& root)
{
    zazuro::KitState kit;

    for (int i = 0; i < zazuro::numTracks; ++i)
    {
        kit.sampleNames[(size_t) i] = root.getStringAttribute (sampleAttribute (i));
        kit.notes[(size_t) i] = zazuro::parseDecimal (root.getStringAttribute (noteAttribute (i)));
    }

    kit.kitName = root.getStringAttribute (kitNameAttribute);
    return kit;
}

/** Attributes already on the root (those of a restored block) change in place, so a block
    written after a restore keeps the order of one written before. */
void writeKit (juce::XmlElement& root, const zazuro::KitState& kit)
{
    for (int i = 0; i < zazuro::numTracks; ++i)
    {
        root.setAttribute (sampleAttribute (i), kit.sampleNames[(size_t) i]);
        root.setAttribute (noteAttribute (i), kit.notes[(size_t) i]);
    }

    root.setAttribute (kitNameAttribute, kit.kitName);
}

/** Makes the parameters of a block what a restore must give: a value that is not a finite
    number becomes the parameter's default, one outside the range the nearer end; a parameter
    the block lacks keeps its current value (the framework would reset it to its default). */
void completeParameters (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree,
                         const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::set<juce::String> present;

    for (auto* child : root.getChildWithTagNameIterator (parameterTag))
    {
        const auto id = child->getStringAttribute (parameterIdAttribute);
        auto* parameter = tree.getParameter (id);

        if (parameter == nullptr)
            continue;   // unknown ids are ignored

        present.insert (id);

        if (! child->hasAttribute (parameterValueAttribute))
            continue;   // no value means the default

        const auto& range = parameter->getNormalisableRange();
        const auto value = child->getDoubleAttribute (parameterValueAttribute);

        if (std::isfinite (value) && value >= range.start && value <= range.end)
            continue;

        const auto usable = std::isfinite (value) ? juce::jlimit ((double) range.start, (double) range.end, value)
                                                  : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
        child->setAttribute (parameterValueAttribute, usable);
    }

    for (auto* p : parameters)
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p); parameter != nullptr
                                                                            && present.count (parameter->paramID) == 0)
        {
            auto* child = root.createNewChildElement (parameterTag);
            child->setAttribute (parameterIdAttribute, parameter->paramID);
            child->setAttribute (parameterValueAttribute, (double) tree.getRawParameterValue (parameter->paramID)->load());
        }
    }
}

/** The XML text of a block, as juce::AudioProcessor::getXmlFromBinary unwraps it: at least 9
    bytes, the magic number, a length field above 0, and text up to the smaller of the length
    and the bytes present (the parser stops early at a 0 byte). Empty when there is none. */
std::string_view blockText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    return { static_cast<const char*> (data) + headerSize, (size_t) juce::jmin (sizeInBytes - headerSize, length) };
}

/** The XML of a block; null for a block without text, or with text the parser cannot read
    without harm, or that is not one whole document: the parser would return the root of a
    block cut short inside the root's start tag with the attributes before the cut alone.
    A character XML cannot hold (a sample name "&#1;", say) is read as U+FFFD, so that neither
    the kit file nor the next block is written with a reference no XML reader accepts. */
std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes)
{
    const auto text = blockText (data, sizeInBytes);

    if (text.empty() || ! zazuro::isWholeDocument (text.data(), (int) text.size()))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (xml != nullptr)
        zazuro::replaceCharactersXmlCannotHold (*xml);

    return xml;
}

void reportBlockWithoutNotes()
{
    std::fputs ("Zazuro72: block has no track notes.", stdout);
    std::fflush (stdout);
}
} // namespace

bool zazuro::stateBlockIsSafe (const void* data, int sizeInBytes)
{
    const auto text = blockText (data, sizeInBytes);
    return zazuro::parsesSafely (text.data(), (int) text.size());
}

void MultiOutSynth::getStateInformation (juce::MemoryBlock& destData)
{
    const auto kit = kitForState();

    if (auto xml = valueTreeState.copyState().createXml())
    {
        writeKit (*xml, kit);
        copyXmlToBinary (*xml, destData);
    }
}

void MultiOutSynth::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = unwrap (data, sizeInBytes);

    // The tree's type is always the application name in some letter case, since a restore
    // gives the tree the type of the block's root, which is accepted ignoring case (compared
    // directly: the framework's own tag test asserts that the case matches).
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
    {
        applyRestoredKit (kitForState(), false);   // the sounds are rebuilt all the same
        return;
    }

    auto kit = readKit (*xml);

    // Track 1 on note 0 marks a block that carries no notes.
    const bool withoutNotes = kit.notes[0] == 0;

    if (withoutNotes)
    {
        reportBlockWithoutNotes();
        kit.notes = defaultNotes;
    }

    completeParameters (*xml, valueTreeState, getParameters());
    valueTreeState.replaceState (juce::ValueTree::fromXml (*xml));
    applyRestoredKit (kit, withoutNotes);
}
