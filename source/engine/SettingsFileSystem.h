#pragma once

#include "engine/SettingsFile.h"

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace zazuro
{

/** Paths here are held as the system takes them: their bytes, which need not be UTF-8, with no
    home-folder ("~") or other rule of the framework's paths applied. */
std::string pathBytesOf (const juce::File& file);

/** A path for a message to the user: as it is when it is UTF-8, otherwise with each byte
    beyond ASCII shown as "\xNN". */
juce::String pathForUser (const std::string& path);

/** The permission bits and the group of a file: what a file that replaces or copies it takes
    on. */
struct FileAccess
{
    mode_t permissions = 0644;
    gid_t group = (gid_t) -1;   // -1: the group the system gives a new file
};

/** The access of the file at the path (a link followed), or nothing when no file is there. */
std::optional<FileAccess> accessOf (const std::string& path);

/** The system's words for an error number. */
juce::String systemReason (int error);

/** What is at a path instead of a file, in words for the user, as "a named pipe". */
juce::String describeNonRegular (mode_t mode);

/** Reads the file (the one its symbolic link leads to, for a link), when it is a regular
    file; anything else at the path is only looked at, never opened to be read. */
SettingsOnDisk readSettingsFile (const std::string& path);
SettingsOnDisk readSettingsFile (const juce::File& file);

/** The bytes of a regular file as it was opened, read to its end or to one byte past
    settingsLimits::maxFileBytes; nothing when it cannot be read or is no regular file (errno
    then says why). Another instance replaces the settings file by renaming a new one over it,
    so these are one whole version of it, old or new. The open never waits, even on a pipe or a
    device put at the name since it was looked at: what was opened is looked at again, and
    `opened` gets what that was, when it could be opened. */
std::optional<juce::MemoryBlock> readWhole (const std::string& path, struct stat* opened = nullptr);
std::optional<juce::MemoryBlock> readWhole (const juce::File& file, struct stat* opened = nullptr);

/** Where a write of the settings file lands: the file at the path or, for a symbolic link, the
    file at the end of its links, so that a new file is renamed over that one and the link
    stays a link. A link's destination is taken as the system takes it, byte for byte. Resolved
    once per write. The problem says why nothing may be written there: something other than a
    regular file, a file this user may not write, or no way to reach it (a link into a folder
    that is not there, a loop of links, a file where a folder should be); `error` holds the
    system's error number where there is one, and the reason is in the system's words, or what
    is there, as "a named pipe". */
struct WriteTarget
{
    enum class Problem
    {
        none,
        notAFile,
        notWritable,
        unreachable
    };

    std::string path;   // the file's path, as bytes
    Problem problem = Problem::none;
    int error = 0;
    juce::String reason;

    /** The folder the write lands in, as bytes: where the new file is made and renamed. */
    std::string folder() const;
};

WriteTarget writeTargetOf (const juce::File& path);

/** Makes the folder and those it is in, as the framework makes folders. Returns 0, or the
    system's error. */
int makeFolders (const std::string& folder);

/** Makes an empty file, and its folders, when nothing at all is at the path: never opens,
    follows or changes anything that is there (a link that leads nowhere included). The file
    has the given access (see replaceFileWith), or the usual permissions of a new file. Returns
    whether it made one. */
bool createIfNothingThere (const std::string& path, std::optional<FileAccess> access = {});
bool createIfNothingThere (const juce::File& file, std::optional<FileAccess> access = {});

/** The n-th place (from 1) for a settings file set aside: "<name>.damaged", then
    "<name>(2).damaged" and so on. */
std::string setAsidePlace (const std::string& path, int n);

/** Moves the file, whose bytes were judged, to the first free set-aside place, with its
    permissions and group. Returns 0, or the system's error number (EEXIST when another instance
    wrote a new file there since it was judged: that one is put back). The file is moved whole,
    however large. Only a regular file is moved: for a link, pass the file it leads to. */
int moveAside (const std::string& path, const juce::MemoryBlock& judged);

/** Writes the bytes to the first free set-aside place, unless a file set aside earlier holds
    exactly these bytes already. The copy has the given access (that of the file it copies), and
    is on the disk and read back equal before this returns 0; otherwise the result is the
    system's error number (never kept: no bytes, which gives EIO). */
int keepCopyAside (const std::string& path, const juce::MemoryBlock& bytes, FileAccess access);

/** Replaces the file with these bytes: written whole to a new file beside it, flushed to the
    disk and read back equal, then renamed over it, so that the file is always one whole
    version. The new file takes the given access (that of the file it replaces, taken before
    anything was moved): the group where this user may give it, and the permission bits, never
    more than those at any moment. Where the group cannot be given (one the user is not in),
    the new file's own group gets no more than the old file gave everyone: 0640 becomes 0600.
    With no access, the usual permissions of a new file. The file must be no link (see
    writeTargetOf). On failure the file is as it was, and the result is the system's error
    number; 0 on success. */
int replaceFileWith (const std::string& path, const juce::MemoryBlock& bytes, std::optional<FileAccess> access);

/** Called, when set, with the new file's path and the step just taken, at every step of
    writing a new file beside the kit file: made, given its group, given its permissions,
    written, on the disk. Lets a test look at the file while it is written. */
enum class NewFileStep
{
    made,
    grouped,
    permitted,
    written,
    synced
};

extern void (*newFileStepObserver) (const std::string& path, NewFileStep step);

} // namespace zazuro
