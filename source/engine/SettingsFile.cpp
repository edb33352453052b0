// Reading the settings file the way the framework's properties file means to, in full, and
// setting aside a file that did not load, so that no write destroys what a user put there.
// Nothing here ever replaces a file: instances that share the file may be doing the same.
#include "engine/SettingsFile.h"

#include "common/XmlText.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace zazuro
{
namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

/** More keys than this make the framework's own reading of the file slow (it looks every key
    up among those read before it: 35,000 keys take seconds, each time the file is opened). A
    full store holds 411. */
constexpr int maxKeys = 4096;

/** How a reading of the file went. */
enum class Reading
{
    whole,     // every key and value read
    damaged,   // not in the form it should be, or cut short: what was read is not all of it
    unsafe     // the framework's reader would hang, crash or take too long on it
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

/** Whether the framework's XML reader can read these bytes of the file safely, as it reads
    them when it opens the file: with a 0 byte appended, UTF-16 converted its own way (one code
    unit at a time, an odd last byte paired with that 0), UTF-8 in place after its mark. */
bool passParsesSafely (const juce::MemoryBlock& bytes, size_t size, zazuro::ParseScope scope)
{
    if (size <= 2)
        return true;   // too short: the reader parses nothing

    juce::MemoryBlock data (bytes.getData(), size);
    data.append ("", 1);
    const auto* text = static_cast<const char*> (data.getData());

    if (isUtf16 (data))
        return zazuro::parsesSafely (juce::String::createStringFromData (text, (int) size + 1), zazuro::maxElementDepth, scope);

    const auto markSize = juce::CharPointer_UTF8::isByteOrderMark (text) ? 3 : 0;
    return zazuro::parsesSafely (text + markSize, (int) size + 1 - markSize, zazuro::maxElementDepth, scope);
}

/** The text of a settings file, or nothing when the XML parser could not read it safely:
    neither in the framework's two passes over the file (its first 8 KB for the outer element
    alone, then the whole) nor as this reader decodes it. */
std::optional<juce::String> safeTextOf (const juce::MemoryBlock& bytes)
{
    constexpr size_t firstPassSize = 8192;

    if (! passParsesSafely (bytes, juce::jmin (firstPassSize, bytes.getSize()), zazuro::ParseScope::outerElementOnly)
        || ! passParsesSafely (bytes, bytes.getSize(), zazuro::ParseScope::wholeDocument))
        return {};

    if (isUtf16 (bytes))
    {
        auto text = decodeUtf16 (bytes);   // surrogate pairs joined, unlike the framework's
        return parsesSafely (text) ? std::optional<juce::String> (std::move (text)) : std::nullopt;
    }

    auto* utf8 = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (utf8))
    {
        utf8 += 3;
        size -= 3;
    }

    return juce::String::fromUTF8 (utf8, (int) strnlen (utf8, size));
}

bool readExactly (juce::InputStream& in, void* destination, int size)
{
    return in.read (destination, size) == size;
}

/** A string as the framework's binary writer stores it: UTF-8 up to a 0 byte. False when the
    bytes end first or are no UTF-8. */
bool readStoredString (juce::InputStream& in, juce::String& result)
{
    juce::MemoryOutputStream bytes;

    for (char c; readExactly (in, &c, 1);)
    {
        if (c == 0)
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            const auto size = (int) bytes.getDataSize();

            if (! juce::CharPointer_UTF8::isValidString (data, size))
                return false;

            result = juce::String::fromUTF8 (data, size);
            return true;
        }

        bytes.writeByte (c);
    }

    return false;
}

/** The keys of a binary file: a count, then exactly that many key and value strings and
    nothing after them. Damaged when the file is not all that: the framework would read what
    it can of it, and the next write would drop the rest. */
Reading readBinaryValues (const juce::MemoryBlock& bytes, juce::StringPairArray& values)
{
    juce::MemoryInputStream file (bytes, false);
    juce::SubregionStream body (&file, 4, -1, false);
    juce::GZIPDecompressorInputStream unzipped (body);
    juce::BufferedInputStream bufferedUnzipped (unzipped, 4096);
    juce::InputStream& in = startsWith (bytes, "CPRP") ? static_cast<juce::InputStream&> (bufferedUnzipped) : body;

    char countBytes[4];

    if (! readExactly (in, countBytes, 4))
        return Reading::damaged;

    const auto count = (int) juce::ByteOrder::littleEndianInt (countBytes);

    for (int i = 0; i < count; ++i)
    {
        juce::String key, value;

        if (! readStoredString (in, key) || ! readStoredString (in, value) || key.isEmpty())
            return Reading::damaged;

        if (i == maxKeys)
            return Reading::unsafe;

        values.set (key, value);
    }

    char extra;
    return count < 0 || readExactly (in, &extra, 1) ? Reading::damaged : Reading::whole;
}

/** Every VALUE of a PROPERTIES document, as the framework loads them: the text of its "val"
    attribute, or its first child element written out on one line. */
Reading readXmlValues (const juce::String& text, juce::StringPairArray& values)
{
    const auto document = juce::parseXMLIfTagMatches (text, rootTag);

    if (document == nullptr)
        return Reading::damaged;

    if (document->getNumChildElements() > maxKeys)
        return Reading::unsafe;

    for (auto* e : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty())
            values.set (name, e->getFirstChildElement() != nullptr
                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : e->getStringAttribute (valueAttribute));
    }

    return Reading::whole;
}

/** Forgets values that the framework would hang or crash on when it writes the file, which
    parses every value as XML. Returns whether it forgot any. */
bool dropUnsafeValues (juce::StringPairArray& values)
{
    const auto before = values.size();

    for (int i = values.size(); --i >= 0;)
        if (! fitsInSettingsFile (values.getAllValues()[i]))
            values.remove (i);

    return values.size() != before;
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

juce::Result failure (int error)
{
    return juce::Result::fail (std::strerror (error));
}

/** Renames a file to a name that must be free: never replaces a file there, not even one
    that another instance puts there at the same moment. Returns 0, or the system's error. On
    a file system that cannot rename so, a file of this process's own (one no other instance
    knows by name) gets the new name as a second link, which the system refuses to make over a
    file, and loses the old one. */
int renameToFreeName (const juce::File& from, const juce::File& to, bool fromIsOurOwn)
{
    const auto* fromPath = from.getFullPathName().toRawUTF8();
    const auto* toPath = to.getFullPathName().toRawUTF8();

   #if JUCE_LINUX
    if (renameat2 (AT_FDCWD, fromPath, AT_FDCWD, toPath, RENAME_NOREPLACE) == 0)
        return 0;

    if (errno != EINVAL && errno != ENOSYS)
        return errno;
   #endif

    if (! fromIsOurOwn)
        return ENOTSUP;

    if (::link (fromPath, toPath) != 0)
        return errno;

    ::unlink (fromPath);
    return 0;
}

/** Writes the bytes to a new file that must not exist yet, flushes them to the disk and reads
    them back. On failure nothing is left there. */
juce::Result writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return failure (errno);

    int error = 0;
    const auto* data = static_cast<const char*> (bytes.getData());

    // A write may take only part of the bytes: a full disk or a file-size limit then fails
    // the next one, with the reason.
    for (size_t left = bytes.getSize(); left > 0 && error == 0;)
    {
        if (const auto written = ::write (fd, data, left); written > 0)
        {
            data += written;
            left -= (size_t) written;
        }
        else if (written == 0)
        {
            error = ENOSPC;
        }
        else if (errno != EINTR)
        {
            error = errno;
        }
    }

    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ! sameBytes (file, bytes))
        error = EIO;

    if (error != 0)
        file.deleteFile();

    return error == 0 ? juce::Result::ok() : failure (error);
}
} // namespace

bool fitsInSettingsFile (const juce::String& value)
{
    constexpr int levelsAboveAValue = 2;

    if (! parsesSafely (value, maxElementDepth - levelsAboveAValue))
        return false;

    // As written, too: escaped in an attribute, every entity makes the reader copy the value
    // read so far, so a long value full of them would make the file slow to read back.
    juce::StringPairArray alone (false);
    alone.set ("value", value);
    const auto document = settingsDocument (alone);
    return parsesSafely (static_cast<const char*> (document.getData()), (int) document.getSize());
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

    file.state = dropUnsafeValues (file.values) ? State::partial : State::loaded;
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

        // The settings file is not this process's own: another instance may rename a new one
        // to its name at any moment, so it is only ever renamed without replacing.
        if (renameToFreeName (file, place, false) != 0)
        {
            if (place.exists())
                continue;   // taken meanwhile

            return false;
        }

        // Another instance may have put a new file there since it was judged: that one goes
        // back, rather than aside.
        if (sameBytes (place, judged))
            return true;

        renameToFreeName (place, file, false);
        return false;
    }
}

juce::Result keepCopyAside (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return juce::Result::fail ("its bytes could not be read");

    for (int n = 1;; ++n)
    {
        const auto place = setAsidePlace (file, n);

        if (place.exists())
        {
            if (sameBytes (place, bytes))
                return juce::Result::ok();

            continue;
        }

        // Written whole under a hidden name of its own, then given the free name.
        const juce::TemporaryFile copy (place, juce::TemporaryFile::useHiddenFile);

        if (auto written = writeNewFile (copy.getFile(), bytes); written.failed())
            return written;

        if (const auto error = renameToFreeName (copy.getFile(), place, true); error != 0)
        {
            if (place.exists())
            {
                --n;   // taken meanwhile: looked at again
                continue;
            }

            return failure (error);
        }

        return juce::Result::ok();   // read back before it took the name, which none can take from it
    }
}

juce::MemoryBlock settingsDocument (const juce::StringPairArray& values)
{
    juce::XmlElement document (rootTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = document.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (auto child = juce::parseXML (values.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    juce::MemoryOutputStream out;
    document.writeTo (out);
    return out.getMemoryBlock();
}

juce::Result replaceFileWith (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (auto written = writeNewFile (temporary.getFile(), bytes); written.failed())
        return written;

    if (::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return failure (errno);

    return juce::Result::ok();
}

} // namespace zazuro
