// The settings file's form: judging its bytes, read once, in full and within fixed limits, as
// XML or binary, and writing the document for a set of values, which the store writes only when
// it reads back exactly as they are. The file system's side is in SettingsFileSystem.cpp.
#include "engine/SettingsFile.h"

#include "common/XmlText.h"

#include <cstring>
#include <optional>
#include <vector>

namespace zazuro
{
namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

namespace limits = settingsLimits;

/** What the parser may spend on a settings file: well above what the store's own files cost
    it, and far below what a file of the same size can cost. */
constexpr ParseBudget settingsParseBudget { limits::maxCopiedBytes, limits::maxNames };

/** How a reading of the file went. */
enum class Reading
{
    whole,     // every key and value read
    damaged,   // not in the form it should be, or cut short: what was read is not all of it
    unsafe     // beyond the limits, or the XML parser would hang, crash or take too long on it
};

bool startsWith (const juce::MemoryBlock& bytes, const char* magic)
{
    return bytes.getSize() >= 4 && std::memcmp (bytes.getData(), magic, 4) == 0;
}

bool isUtf16 (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() > 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.getData())
                                   || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes.getData()));
}

/** UTF-16 text after its byte-order mark, up to the first 0: surrogate pairs joined, an
    unpaired surrogate read as U+FFFD, an odd last byte ignored. */
juce::String decodeUtf16 (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const juce::uint8*> (bytes.getData()) + 2;
    const bool bigEndian = juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.getData());
    const auto numUnits = (bytes.getSize() - 2) / 2;
    const auto unit = [&] (size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32) (b[2 * i] << 8 | b[2 * i + 1]) : (juce::uint32) (b[2 * i + 1] << 8 | b[2 * i]);
    };
    const auto isHigh = [] (juce::uint32 c) { return c >= 0xd800 && c < 0xdc00; };
    const auto isLow = [] (juce::uint32 c) { return c >= 0xdc00 && c < 0xe000; };

    std::vector<juce::juce_wchar> chars;
    chars.reserve (numUnits + 1);

    for (size_t i = 0; i < numUnits && unit (i) != 0; ++i)
    {
        auto c = unit (i);

        if (isHigh (c) && i + 1 < numUnits && isLow (unit (i + 1)))
            c = 0x10000 + ((c - 0xd800) << 10) + (unit (++i) - 0xdc00);
        else if (isHigh (c) || isLow (c))
            c = 0xfffd;

        chars.push_back ((juce::juce_wchar) c);
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

/** The text of a settings file, or nothing when the XML parser could not read it safely:
    UTF-16 decoded whole, UTF-8 after its byte-order mark up to the first 0 byte. */
std::optional<juce::String> safeTextOf (const juce::MemoryBlock& bytes)
{
    if (isUtf16 (bytes))
    {
        auto text = decodeUtf16 (bytes);
        return parsesSafely (text, maxElementDepth, settingsParseBudget) ? std::optional<juce::String> (std::move (text)) : std::nullopt;
    }

    auto* utf8 = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (utf8))
    {
        utf8 += 3;
        size -= 3;
    }

    const auto length = (int) strnlen (utf8, size);

    if (! parsesSafely (utf8, length, maxElementDepth, settingsParseBudget))
        return {};

    return juce::String::fromUTF8 (utf8, length);
}

bool readExactly (juce::InputStream& in, void* destination, int size)
{
    return in.read (destination, size) == size;
}

/** A string as the framework's binary writer stores it: UTF-8 up to a 0 byte. Damaged when the
    bytes end first or are no UTF-8; unsafe when longer than maxBytes. */
Reading readStoredString (juce::InputStream& in, size_t maxBytes, juce::String& result)
{
    juce::MemoryOutputStream bytes;

    for (char c; readExactly (in, &c, 1);)
    {
        if (c == 0)
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            const auto size = (int) bytes.getDataSize();

            if (! juce::CharPointer_UTF8::isValidString (data, size))
                return Reading::damaged;

            result = juce::String::fromUTF8 (data, size);
            return Reading::whole;
        }

        if (bytes.getDataSize() == maxBytes)
            return Reading::unsafe;

        bytes.writeByte (c);
    }

    return Reading::damaged;
}

/** The body of a binary file, after its magic number: unpacked when it is compressed, up to
    where the compressed stream ends. Nothing when it unpacks beyond the limit. */
std::optional<juce::MemoryBlock> binaryBody (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    if (! startsWith (bytes, "CPRP"))
        return juce::MemoryBlock (data + 4, bytes.getSize() - 4);

    juce::MemoryInputStream compressed (data + 4, bytes.getSize() - 4, false);
    juce::GZIPDecompressorInputStream unzipped (compressed);
    juce::MemoryOutputStream body;
    char buffer[8192];

    for (int n; (n = unzipped.read (buffer, (int) sizeof (buffer))) > 0;)
    {
        if (body.getDataSize() + (size_t) n > limits::maxFileBytes)
            return {};

        body.write (buffer, (size_t) n);
    }

    return body.getMemoryBlock();
}

/** The keys of a binary file: a count, then exactly that many key and value strings and
    nothing after them. Damaged when the file is not all that: the framework would read what
    it can of it, and the next write would drop the rest. */
Reading readBinaryValues (const juce::MemoryBlock& bytes, juce::StringPairArray& values)
{
    const auto body = binaryBody (bytes);

    if (! body.has_value())
        return Reading::unsafe;

    juce::MemoryInputStream in (*body, false);
    char countBytes[4];

    if (! readExactly (in, countBytes, 4))
        return Reading::damaged;

    const auto count = (int) juce::ByteOrder::littleEndianInt (countBytes);

    for (int i = 0; i < count; ++i)
    {
        juce::String key, value;

        for (const auto reading : { readStoredString (in, limits::maxKeyBytes, key),
                                    readStoredString (in, limits::maxValueBytes, value) })
            if (reading != Reading::whole)
                return reading;

        if (key.isEmpty())
            return Reading::damaged;

        if (i == limits::maxKeys)
            return Reading::unsafe;

        // Read as an XML file can hold it (see replaceCharactersXmlCannotHold).
        values.set (withXmlCharactersOnly (key), withXmlCharactersOnly (value));
    }

    return count < 0 || ! in.isExhausted() ? Reading::damaged : Reading::whole;
}

/** Whether the framework's one-line writer (TextFormat::singleLine) can write the element out.
    It writes an element that follows text as if indented, and then writes a line break, which a
    one-line format has none of (a null pointer), before a child element that follows no text,
    after the last child when that is no text, and between attributes once they pass its line
    length: each of which crashes it. Time in proportion to the element's size. */
bool writesOnOneLine (const juce::XmlElement& element, bool indented)
{
    constexpr int lineWrapLength = 60;   // TextFormat's

    if (indented)
    {
        int lineLength = 0;

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (lineLength > lineWrapLength)
                return false;

            // The attribute as the writer writes it: ` name="escaped value"`.
            juce::XmlElement alone ("x");
            alone.setAttribute (element.getAttributeName (i), element.getAttributeValue (i));
            lineLength += alone.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8()
                          - (int) std::strlen ("<x/>");
        }
    }

    bool lastWasText = false;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            lastWasText = true;
            continue;
        }

        if ((indented && ! lastWasText) || ! writesOnOneLine (*child, lastWasText))
            return false;

        lastWasText = false;
    }

    return ! (indented && element.getFirstChildElement() != nullptr && ! lastWasText);
}

/** Every VALUE of a PROPERTIES document, as the framework loads them: the text of its "val"
    attribute, or its first child element written out on one line. The text is parsed once,
    whole. */
Reading readXmlValues (const juce::String& text, juce::StringPairArray& values)
{
    juce::XmlDocument parser (text);
    const auto document = parser.getDocumentElement();

    if (document == nullptr || ! document->hasTagName (rootTag))
        return Reading::damaged;

    if (document->getNumChildElements() > limits::maxKeys)
        return Reading::unsafe;

    // Read as it can be written: the file then no longer reads back byte for byte, so it is
    // kept aside before a write.
    replaceCharactersXmlCannotHold (*document);

    for (auto* e : document->getChildWithTagNameIterator (valueTag))
    {
        const auto* child = e->getFirstChildElement();

        // The framework's own reader would crash writing such a value out on one line.
        if (child != nullptr && ! writesOnOneLine (*child, false))
            return Reading::unsafe;

        const auto name = e->getStringAttribute (nameAttribute);
        const auto value = child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                            : e->getStringAttribute (valueAttribute);

        // Checked before the key is looked up among those read: long keys that share a long
        // start would make that slow.
        if (name.getNumBytesAsUTF8() > limits::maxKeyBytes || value.getNumBytesAsUTF8() > limits::maxValueBytes)
            return Reading::unsafe;

        if (name.isNotEmpty())
            values.set (name, value);
    }

    return Reading::whole;
}

/** Whether every element and attribute of the element has a name that XML allows, and no
    element has an attribute twice. The framework's parser also takes names that XML does not
    ("9a", "-b") and attributes given twice; written as elements, such values would make the
    file one that no strict XML reader reads. */
bool hasXmlNames (const juce::XmlElement& element)
{
    if (! juce::XmlElement::isValidXmlName (element.getTagName()))
        return false;

    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! juce::XmlElement::isValidXmlName (element.getAttributeName (i)) || ! names.addIfNotAlreadyThere (element.getAttributeName (i)))
            return false;

    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement() && ! hasXmlNames (*child))
            return false;

    return true;
}

/** The value as a VALUE's child element, when it is one element with names XML allows, and
    only characters XML allows (text such as "<a b='&#1;'/>" parses to one it does not), that
    reads back as exactly this text; nothing for any other value, which is kept in "val". */
std::unique_ptr<juce::XmlElement> asChildElement (const juce::String& value)
{
    constexpr int levelsAboveAValue = 2;

    if (! value.startsWithChar ('<') || ! parsesSafely (value, maxElementDepth - levelsAboveAValue))
        return {};

    auto element = juce::parseXML (value);

    if (element == nullptr || ! hasXmlNames (*element) || replaceCharactersXmlCannotHold (*element) || ! writesOnOneLine (*element, false) || element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) != value)
        return {};

    return element;
}

} // namespace

bool fitsInSettingsFile (const juce::String& value)
{
    if (value.length() > limits::maxNameLength || value.getNumBytesAsUTF8() > limits::maxValueBytes)
        return false;

    // Written into a file of its own and read back, it must be the same.
    juce::StringPairArray alone (false);
    alone.set ("value", value);
    return readsBackAs (settingsDocument (alone), alone);
}

bool SettingsOnDisk::holdsDataThatDidNotLoad() const
{
    return state == State::partial || state == State::unloadable || state == State::unsafe
        || state == State::unreadable;
}

SettingsOnDisk readSettingsBytes (juce::MemoryBlock bytes)
{
    using State = SettingsOnDisk::State;
    SettingsOnDisk file;
    file.bytes = std::move (bytes);   // not copied: copying an empty block passes null to memcpy

    if (file.bytes.isEmpty())
    {
        file.state = State::empty;
        return file;
    }

    if (file.bytes.getSize() > limits::maxFileBytes)
    {
        file.state = State::unsafe;
        return file;
    }

    // Text that lost its first bytes can start "PROP" too: it is no binary file either.
    const bool binary = startsWith (file.bytes, "PROP") || startsWith (file.bytes, "CPRP");
    const auto text = binary ? std::nullopt : safeTextOf (file.bytes);
    const auto reading = binary ? readBinaryValues (file.bytes, file.values)
                                : text.has_value() ? readXmlValues (*text, file.values) : Reading::unsafe;

    if (reading != Reading::whole)
    {
        file.values.clear();
        file.state = reading == Reading::unsafe ? State::unsafe : State::unloadable;
        return file;
    }

    // Loaded in full only when the store's own writing of what was read gives back every
    // byte: anything else (a key given twice, text after the root, another form) was more
    // than what was read, and is kept aside before a write.
    file.state = settingsDocument (file.values) == file.bytes ? State::loaded : State::partial;
    return file;
}

juce::MemoryBlock settingsDocument (const juce::StringPairArray& values)
{
    juce::XmlElement document (rootTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = document.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (auto child = asChildElement (values.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    juce::MemoryOutputStream out;
    document.writeTo (out);
    return out.getMemoryBlock();
}

bool readsBackAs (const juce::MemoryBlock& document, const juce::StringPairArray& values)
{
    const auto file = readSettingsBytes (document);
    return file.state == SettingsOnDisk::State::loaded && file.values == values;
}

} // namespace zazuro
