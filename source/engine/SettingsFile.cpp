// Reading the settings file in full, once, within fixed limits, and setting aside a file that
// did not load, so that no write destroys what a user put there. Nothing here ever replaces a
// file but the store's own write: instances that share the file may be doing the same.
#include "engine/SettingsFile.h"

#include "common/XmlText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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
    them back; then gives it these permission bits, when given (otherwise it keeps 0644 as the
    umask leaves it). On failure nothing is left there. */
juce::Result writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes, std::optional<mode_t> permissions)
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

    // Read back while it is still readable: the permissions it takes may not let this user.
    if (error == 0 && ! sameBytes (file, bytes))
        error = EIO;

    if (error == 0 && permissions.has_value() && ::fchmod (fd, *permissions) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error != 0)
        file.deleteFile();

    return error == 0 ? juce::Result::ok() : failure (error);
}

/** The permission bits of the file at the path (a link followed), or nothing when there is no
    file there. */
std::optional<mode_t> permissionsOf (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return info.st_mode & 0777;
}

/** What is at a path instead of a file, in words for the user. */
juce::String describeNonRegular (mode_t mode)
{
    if (S_ISDIR (mode))  return "a folder";
    if (S_ISFIFO (mode)) return "a named pipe";
    if (S_ISSOCK (mode)) return "a socket";
    if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device";
    return "not a file";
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

// Not through the framework's stream copy, which stops at the size of whatever file has the
// name by then, cutting the version it opened short.
std::optional<juce::MemoryBlock> readWhole (const juce::File& file, struct stat* opened)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return {};

    struct stat info {};
    const bool regular = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);

    if (opened != nullptr)
        *opened = info;

    juce::MemoryOutputStream bytes;
    char buffer[8192];
    bool failed = ! regular;

    while (! failed && bytes.getDataSize() <= limits::maxFileBytes)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n > 0)
            bytes.write (buffer, (size_t) n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            failed = true;
    }

    ::close (fd);

    if (failed)
        return {};

    return bytes.getMemoryBlock();
}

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

SettingsOnDisk readSettingsFile (const juce::File& file)
{
    // Looked at without opening it: a pipe or a device is never opened, a folder never read.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    SettingsOnDisk notRead;
    notRead.state = SettingsOnDisk::State::notAFile;
    notRead.kind = describeNonRegular (info.st_mode);

    if (! S_ISREG (info.st_mode))
        return notRead;

    struct stat opened {};

    if (auto bytes = readWhole (file, &opened))
    {
        auto read = readSettingsBytes (std::move (*bytes));
        read.permissions = (int) (opened.st_mode & 0777);
        return read;
    }

    // Something else put there since it was looked at.
    if (opened.st_mode != 0 && ! S_ISREG (opened.st_mode))
    {
        notRead.kind = describeNonRegular (opened.st_mode);
        return notRead;
    }

    SettingsOnDisk unreadable;
    unreadable.state = SettingsOnDisk::State::unreadable;
    return unreadable;
}

WriteTarget writeTargetOf (const juce::File& path)
{
    constexpr int maxLinks = 40;   // as the system follows at most
    WriteTarget target;
    target.file = path;
    const auto refuse = [&target] (WriteTarget::Problem problem, const juce::String& reason)
    {
        target.problem = problem;
        target.reason = reason;
        return target;
    };

    for (int links = 0; links <= maxLinks; ++links)
    {
        struct stat info {};

        if (::lstat (target.file.getFullPathName().toRawUTF8(), &info) != 0)
        {
            if (errno != ENOENT)
                return refuse (WriteTarget::Problem::unreachable, std::strerror (errno));

            // Nothing there: a new file, in the settings folder, or in the folder a link
            // leads into (which is there: a link into no folder is refused below).
            return target;
        }

        if (S_ISLNK (info.st_mode))
        {
            std::vector<char> link (PATH_MAX + 1);
            const auto length = ::readlink (target.file.getFullPathName().toRawUTF8(), link.data(), link.size() - 1);

            if (length < 0)
                return refuse (WriteTarget::Problem::unreachable, std::strerror (errno));

            // Followed as the system follows it: a relative destination from the folder the
            // link is in, and each ".." from the folder it physically climbs out of, which
            // may be reached through a link of its own (a settings folder linked into a
            // dotfiles folder), not by the path's text. Only the last name is left to look at.
            const auto destination = juce::String::fromUTF8 (link.data(), (int) length);
            const auto joined = destination.startsWithChar ('/') ? destination
                                                                 : target.file.getParentDirectory().getFullPathName() + "/" + destination;
            const auto folder = joined.upToLastOccurrenceOf ("/", false, false);
            std::vector<char> resolved (PATH_MAX + 1);

            if (::realpath ((folder.isEmpty() ? juce::String ("/") : folder).toRawUTF8(), resolved.data()) == nullptr)
                return refuse (WriteTarget::Problem::unreachable, std::strerror (errno));

            target.file = juce::File (juce::String::fromUTF8 (resolved.data())).getChildFile (joined.fromLastOccurrenceOf ("/", false, false));
            continue;
        }

        if (! S_ISREG (info.st_mode))
            return refuse (WriteTarget::Problem::notAFile, describeNonRegular (info.st_mode));

        // The system's judgement for this user, by its effective ids: root may write anyway.
        if (::faccessat (AT_FDCWD, target.file.getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) != 0)
            return refuse (WriteTarget::Problem::notWritable, std::strerror (errno));

        return target;
    }

    return refuse (WriteTarget::Problem::unreachable, std::strerror (ELOOP));
}

bool createIfNothingThere (const juce::File& file)
{
    if (file.getParentDirectory().createDirectory().failed())
        return false;

    // Never opens what is there, and never follows a link: only a new file is made.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

juce::File setAsidePlace (const juce::File& file, int n)
{
    const auto number = n > 1 ? "(" + juce::String (n) + ")" : juce::String();
    return file.getSiblingFile (file.getFileName() + number + ".damaged");
}

bool moveAside (const juce::File& file, const juce::MemoryBlock& judged)
{
    // Only a regular file is ever moved: anything else stays where it is.
    if (struct stat info {}; ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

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

juce::Result keepCopyAside (const juce::File& file, const juce::MemoryBlock& bytes, int permissions)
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

        if (auto written = writeNewFile (copy.getFile(), bytes, (mode_t) permissions); written.failed())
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

juce::Result replaceFileWith (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    // The new file takes the permissions of the one it replaces; a first one is made as usual.
    if (auto written = writeNewFile (temporary.getFile(), bytes, permissionsOf (file)); written.failed())
        return written;

    if (::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return failure (errno);

    return juce::Result::ok();
}

} // namespace zazuro
