#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include <sys/stat.h>

namespace zazuro
{

/** What the store writes and reads at most. A file beyond them was not written by the store,
    and reading it could cost time and memory without bound, so it is set aside unread. */
namespace settingsLimits
{
    /** Characters of a kit name, and of a sample name the store keeps. */
    constexpr int maxNameLength = 100;

    /** UTF-8 bytes of a key and of a value as read (the store's keys have at most 8, and a
        name of maxNameLength characters at most 400). */
    constexpr size_t maxKeyBytes = 32;
    constexpr size_t maxValueBytes = 1024;

    /** Keys in one file: the store writes 411. */
    constexpr int maxKeys = 1000;

    /** Bytes of a file, and of a binary file's body once unpacked: ten kits of the longest
        names, each character escaped at its longest, take about 220 KB. */
    constexpr size_t maxFileBytes = 1 << 20;

    /** What the XML parser may spend on a text file (see ParseBudget). Appending to attribute
        values: the store's files cost it at most about a million (ten kits of the longest
        names, each character escaped). Names of elements and attributes: the store writes at
        most 5,224 (a VALUE and its two attributes per key, and ten kits whose names and sample
        names are elements of nothing but attributes). */
    constexpr juce::uint64 maxCopiedBytes = 1 << 23;
    constexpr size_t maxNames = 8192;
} // namespace settingsLimits

/** The settings file as it stands on disk, read once from its bytes (at most
    settingsLimits::maxFileBytes of them, and one more to see that there are more).

    It is read as the framework's properties file means it to be read: a binary file ("PROP",
    or "CPRP" and gzip: a count, then as many key and value strings), UTF-16 text with either
    byte-order mark (decoded whole), or UTF-8 text, each holding a PROPERTIES element with one
    VALUE per key. The XML parser sees the whole text once, and only after the text was found
    safe for it. Any thread. */
struct SettingsOnDisk
{
    enum class State
    {
        missing,      // no file there: no keys
        empty,        // a file of no bytes
        loaded,       // the store's own file: its values, written again, give its bytes exactly
        partial,      // values holds what could be read, but the file is more or other than
                      // that (edited by hand, cut, in another form or encoding, a key twice)
        unloadable,   // nothing could be read: malformed, cut short, another root, not XML,
                      // or a binary file whose strings do not match its count or that has bytes over
        unsafe,       // larger than the limits, or text the XML parser would hang or crash on:
                      // never read, and moved aside whole
        unreadable,   // there, but its bytes cannot be read
        notAFile      // a folder, a pipe, a device or a socket (or a link to one): never
                      // opened to be read, never written over, never moved
    };

    State state = State::missing;
    juce::MemoryBlock bytes;                  // at most maxFileBytes + 1 of them
    juce::StringPairArray values { false };   // keys are case-sensitive
    int permissions = 0644;                   // the permission bits of the file read
    juce::String kind;                        // notAFile: what is there, as "a named pipe"

    /** Whether writing a new file there would destroy something that did not load in full. */
    bool holdsDataThatDidNotLoad() const;
};

/** Whether the store can write the value into the settings file and read it back exactly as
    it is, safely and within the limits. */
bool fitsInSettingsFile (const juce::String& value);

/** Reads the file (the one its symbolic link leads to, for a link), when it is a regular
    file; anything else at the path is only looked at, never opened to be read. */
SettingsOnDisk readSettingsFile (const juce::File& file);

/** The bytes of a regular file as it was opened, read to its end or to one byte past
    settingsLimits::maxFileBytes; nothing when it cannot be read or is no regular file. Another
    instance replaces the settings file by renaming a new one over it, so these are one whole
    version of it, old or new. The open never waits, even on a pipe or a device put at the name
    since it was looked at: what was opened is looked at again, and `opened` gets what that
    was, when it could be opened. */
std::optional<juce::MemoryBlock> readWhole (const juce::File& file, struct stat* opened = nullptr);

/** Where a write of the settings file lands: the file at the path or, for a symbolic link, the
    file at the end of its links, so that a new file is renamed over that one and the link
    stays a link. Resolved once per write. The problem says why nothing may be written there:
    something other than a regular file, a file this user may not write, or no way to reach
    it (a link into a folder that is not there, a loop of links); the reason is in the
    system's words, or what is there, as "a named pipe". */
struct WriteTarget
{
    enum class Problem
    {
        none,
        notAFile,
        notWritable,
        unreachable
    };

    juce::File file;
    Problem problem = Problem::none;
    juce::String reason;
};

WriteTarget writeTargetOf (const juce::File& path);

/** Makes an empty file, and its folder, when nothing at all is at the path: never opens,
    follows or changes anything that is there (a link that leads nowhere included). Returns
    whether it made one. */
bool createIfNothingThere (const juce::File& file);

/** The same, from bytes already read. */
SettingsOnDisk readSettingsBytes (juce::MemoryBlock bytes);

/** The n-th place (from 1) for a settings file set aside: "<name>.damaged", then
    "<name>(2).damaged" and so on. */
juce::File setAsidePlace (const juce::File& file, int n);

/** Moves the file, whose bytes were judged, to the first free set-aside place, and returns
    whether it did. A file that another instance wrote there since it was judged is put back.
    The file is moved whole, however large. Only a regular file is moved: for a link, pass the
    file it leads to. */
bool moveAside (const juce::File& file, const juce::MemoryBlock& judged);

/** Writes the bytes to the first free set-aside place, unless a file set aside earlier holds
    exactly these bytes already. The copy has these permission bits (those of the file it
    copies), and is on the disk and read back equal before this returns success; otherwise
    the result gives the system's reason (never kept: no bytes). */
juce::Result keepCopyAside (const juce::File& file, const juce::MemoryBlock& bytes, int permissions);

/** The settings document for these values, in the framework's properties file form: a value
    that is one XML element, with names XML allows, exactly as the framework writes it becomes the VALUE's child
    element, as the framework stores it; any other is kept in the VALUE's "val" attribute, which
    the framework's reader also reads, so that every value reads back as it was. */
juce::MemoryBlock settingsDocument (const juce::StringPairArray& values);

/** Whether the store's own reader reads the document back in full (state loaded, within every
    limit) as exactly these values: the judgement a file on disk meets when it is read, made
    on a document before it is written, so that the store never writes a file it would set
    aside at its next reading. */
bool readsBackAs (const juce::MemoryBlock& document, const juce::StringPairArray& values);

/** Replaces the file with these bytes: written whole to a new file beside it, flushed to the
    disk and read back equal, then renamed over it, so that the file is always one whole
    version. The new file has the permission bits of the one it replaces. The file must be
    no link (see writeTargetOf). On failure the file is as it was, and the result gives the
    system's reason. */
juce::Result replaceFileWith (const juce::File& file, const juce::MemoryBlock& bytes);

} // namespace zazuro
