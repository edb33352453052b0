#pragma once

#include <juce_core/juce_core.h>

#include <optional>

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
    int error = 0;                            // unreadable: the system's error number
    juce::String kind;                        // notAFile: what is there, as "a named pipe"

    /** Whether writing a new file there would destroy something that did not load in full. */
    bool holdsDataThatDidNotLoad() const;
};

/** Whether the store can write the value into the settings file and read it back exactly as
    it is, safely and within the limits. */
bool fitsInSettingsFile (const juce::String& value);

/** The settings file judged from its bytes (see SettingsFileSystem.h for reading it from the
    disk). */
SettingsOnDisk readSettingsBytes (juce::MemoryBlock bytes);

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

} // namespace zazuro
