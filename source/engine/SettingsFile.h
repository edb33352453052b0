#pragma once

#include <juce_core/juce_core.h>

namespace zazuro
{

/** The settings file as it stands on disk, read once from its bytes.

    It is read as the framework's properties file means it to be read: a binary file ("PROP",
    or "CPRP" and gzip: a count, then as many key and value strings), UTF-16 text with either
    byte-order mark, or UTF-8 text, each holding a PROPERTIES element with one VALUE per key.
    UTF-16 text is decoded whole: the framework's own reader converts only its first 8 KB.
    Any thread. */
struct SettingsOnDisk
{
    enum class State
    {
        missing,      // no file there: no keys
        empty,        // a file of no bytes
        loaded,       // values holds its keys, every one of them
        partial,      // values holds its keys but those the framework could not write back
        unloadable,   // malformed, cut short, another root, not XML at all, or a binary
                      // file whose strings do not match its count or that has bytes over
        unsafe,       // text the framework's XML parser would hang or crash on
        unreadable    // there, but its bytes cannot be read
    };

    State state = State::missing;
    juce::MemoryBlock bytes;
    juce::StringPairArray values { false };   // keys are case-sensitive

    /** Whether writing a new file there would destroy something that did not load in full. */
    bool holdsDataThatDidNotLoad() const;
};

/** Whether the framework can write the value into the settings file and read the file back
    safely and in reasonable time. It parses each value as XML and writes one that parses as
    elements two levels down, inside the file's root and the value's own element; any other
    it escapes into an attribute. */
bool fitsInSettingsFile (const juce::String& value);

/** Reads the file. Values the framework's writer could not take back (see
    fitsInSettingsFile) are left out, as if absent, and the file counts as partial. Text goes
    to the XML parser only when it can read it safely and in reasonable time, in each of its
    two passes over a file: the first 8 KB, for the outer element alone, then the whole. */
SettingsOnDisk readSettingsFile (const juce::File& file);

/** The same, from bytes already read. */
SettingsOnDisk readSettingsBytes (juce::MemoryBlock bytes);

/** The n-th place (from 1) for a settings file set aside: "<name>.damaged", then
    "<name>(2).damaged" and so on. */
juce::File setAsidePlace (const juce::File& file, int n);

/** Moves the file, whose bytes were judged, to the first free set-aside place, and returns
    whether it did. A file that another instance wrote there since it was judged is put back. */
bool moveAside (const juce::File& file, const juce::MemoryBlock& judged);

/** Writes the bytes to the first free set-aside place, unless a file set aside earlier holds
    exactly these bytes already. The copy is on the disk and read back equal before this
    returns success; otherwise the result gives the system's reason (never kept: no bytes). */
juce::Result keepCopyAside (const juce::File& file, const juce::MemoryBlock& bytes);

/** The settings document for these values, as the framework's properties file writes it: a
    value that parses as XML becomes the VALUE's child element, any other its "val". */
juce::MemoryBlock settingsDocument (const juce::StringPairArray& values);

/** Replaces the file with these bytes: written whole to a new file beside it, flushed to the
    disk and read back equal, then renamed over it, so that the file is always one whole
    version. On failure the file is as it was, and the result gives the system's reason. */
juce::Result replaceFileWith (const juce::File& file, const juce::MemoryBlock& bytes);

} // namespace zazuro
