// Reading the settings file the way the framework's properties file means to, in full, and
// setting aside a file that did not load, so that no write destroys what a user put there.
// Nothing here ever replaces a file: instances that share the file may be doing the same.
#include "engine/SettingsFile.h"

#include "common/XmlText.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <stdio.h>
#endif

namespace zazuro
{
namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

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

/** The text of a settings file, or nothing when the framework's XML parser could not read
    it without harm. */
std::optional<juce::String> safeTextOf (const juce::MemoryBlock& bytes)
{
    if (isUtf16 (bytes))
    {
        // As it opens the file, the framework parses its own conversion (one code unit at a
        // time) of the first 8 KB, so that text has to be safe as well as the whole.
        constexpr int firstPartItParses = 8192;
        auto text = decodeUtf16 (bytes);

        if (! parsesSafely (juce::String::createStringFromData (bytes.getData(), juce::jmin (firstPartItParses, (int) bytes.getSize())))
            || ! parsesSafely (text))
            return {};

        return text;
    }

    auto* utf8 = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (utf8))
    {
        utf8 += 3;
        size -= 3;
    }

    // The framework parses these bytes in place, so they are checked as they are.
    if (! parsesSafely (utf8, (int) size))
        return {};

    return juce::String::fromUTF8 (utf8, (int) strnlen (utf8, size));
}

/** The keys of a binary file, read as the framework reads them: a count, then key and value
    strings, as many as are there. */
juce::StringPairArray binaryValues (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream file (bytes, false);
    juce::SubregionStream body (&file, 4, -1, false);
    juce::GZIPDecompressorInputStream unzipped (body);
    juce::InputStream& in = startsWith (bytes, "CPRP") ? static_cast<juce::InputStream&> (unzipped) : body;

    juce::StringPairArray values (false);

    for (auto count = in.readInt(); --count >= 0 && ! in.isExhausted();)
    {
        const auto key = in.readString();
        const auto value = in.readString();

        if (key.isNotEmpty())
            values.set (key, value);
    }

    return values;
}

/** Every VALUE of a PROPERTIES document, as the framework loads them: the text of its "val"
    attribute, or its first child element written out on one line. */
bool readXmlValues (const juce::String& text, juce::StringPairArray& values)
{
    const auto document = juce::parseXMLIfTagMatches (text, rootTag);

    if (document == nullptr)
        return false;

    for (auto* e : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty())
            values.set (name, e->getFirstChildElement() != nullptr
                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : e->getStringAttribute (valueAttribute));
    }

    return true;
}

/** Forgets values that the framework would hang or crash on when it writes the file, which
    parses every value as XML. */
void dropUnsafeValues (juce::StringPairArray& values)
{
    for (int i = values.size(); --i >= 0;)
        if (! fitsInSettingsFile (values.getAllValues()[i]))
            values.remove (i);
}

/** The bytes of the file as it was opened, read to its end; nothing when it cannot be read.
    Another instance replaces the settings file by renaming a new one over it, so these are
    one whole version of it, old or new. Not through the framework's stream copy, which stops
    at the size of whatever file has the name by then, cutting the version it opened short. */
std::optional<juce::MemoryBlock> readWhole (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryOutputStream bytes;
    char buffer[8192];

    for (int n; (n = in.read (buffer, (int) sizeof (buffer))) > 0;)
        bytes.write (buffer, (size_t) n);

    if (in.getStatus().failed())
        return {};

    return bytes.getMemoryBlock();
}

bool sameBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto held = readWhole (file);
    return held.has_value() && held->getSize() == bytes.getSize() && (bytes.isEmpty() || *held == bytes);
}

/** Renames a file to a name that must be free: never replaces a file there, not even one
    that another instance puts there at the same moment. */
bool renameToFreeName (const juce::File& from, const juce::File& to)
{
   #if JUCE_LINUX
    if (renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(),
                   RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;   // else a file system that cannot do it: checked below instead
   #endif

    return ! to.exists() && from.moveFileTo (to);
}
} // namespace

bool fitsInSettingsFile (const juce::String& value)
{
    constexpr int levelsAboveAValue = 2;
    return parsesSafely (value, maxElementDepth - levelsAboveAValue);
}

bool SettingsOnDisk::holdsDataThatDidNotLoad() const
{
    return state == State::unloadable || state == State::unsafe || state == State::unreadable;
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

    if (startsWith (file.bytes, "PROP") || startsWith (file.bytes, "CPRP"))
    {
        file.values = binaryValues (file.bytes);
    }
    else if (const auto text = safeTextOf (file.bytes); ! text.has_value())
    {
        file.state = State::unsafe;
        return file;
    }
    else if (! readXmlValues (*text, file.values))
    {
        file.state = State::unloadable;
        return file;
    }

    dropUnsafeValues (file.values);
    file.state = State::loaded;
    return file;
}

SettingsOnDisk readSettingsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    if (auto bytes = readWhole (file))
        return readSettingsBytes (std::move (*bytes));

    SettingsOnDisk unreadable;

    if (file.exists())
        unreadable.state = SettingsOnDisk::State::unreadable;

    return unreadable;
}

juce::File setAsidePlace (const juce::File& file, int n)
{
    const auto number = n > 1 ? "(" + juce::String (n) + ")" : juce::String();
    return file.getSiblingFile (file.getFileName() + number + ".damaged");
}

bool moveAside (const juce::File& file, const juce::MemoryBlock& judged)
{
    for (int n = 1;; ++n)
    {
        const auto place = setAsidePlace (file, n);

        if (place.exists())
            continue;

        if (! renameToFreeName (file, place))
        {
            if (place.exists())
                continue;   // taken meanwhile

            return false;
        }

        // Another instance may have put a new file there since it was judged: that one goes
        // back, rather than aside.
        if (sameBytes (place, judged))
            return true;

        renameToFreeName (place, file);
        return false;
    }
}

bool keepCopyAside (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return false;

    for (int n = 1;; ++n)
    {
        const auto place = setAsidePlace (file, n);

        if (place.exists())
        {
            if (sameBytes (place, bytes))
                return true;

            continue;
        }

        // Written under a name of its own, then given the free name.
        const juce::TemporaryFile copy (place, juce::TemporaryFile::useHiddenFile);

        if (! copy.getFile().appendData (bytes.getData(), bytes.getSize()))
            return false;

        if (renameToFreeName (copy.getFile(), place))
            return true;

        if (! place.exists())
            return false;

        --n;   // taken meanwhile: looked at again
    }
}

} // namespace zazuro
