#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/types.h>

namespace zazuro
{

/** The lock through which the instances that share a settings file (plug-ins in other hosts,
    the app) take turns at it. It is a hidden file beside the file a write replaces (for a kit
    file that is a link, the file it leads to), named after that file (".<name>.turn"), so that
    kit files in one folder never share a turn, and held with flock() for the length of a turn.

    Who may take the turn is who may replace the kit file, which its folder decides: without
    the folder's sticky bit, each class of users (owner, group, others) the folder lets write
    and search; with it, the kit file's owner alone (and root). The lock file gives read and
    write to exactly those classes and nothing to anyone else: it is of the folder's group
    where its maker may give it that group, and its owner fits its permissions to the folder's,
    wider or narrower, at each turn. A new one is made private, and only then given its access.
    A user who may not replace the kit file neither makes nor takes it.

    One that is there but is no regular file (a link is never followed) or has other names is
    refused; so is one of another user's that does not let this user open it, that lets others
    open it than those who may replace the kit file, or, in a folder with the sticky bit, that
    belongs to someone other than the kit file's owner. The turn is then not taken.

    Within one instance the turns nest: only the outermost takes and gives back the lock. A
    nested turn checks that the write still lands in the folder whose lock is held. Message
    thread. */
class SettingsFileLock
{
public:
    explicit SettingsFileLock (juce::File settingsFile) : path (std::move (settingsFile)) {}
    ~SettingsFileLock();

    enum class Outcome
    {
        taken,
        busy,      // another instance held it for the whole wait
        refused    // it could not be opened, made or locked; `reason` says why
    };

    /** Why a turn was refused. */
    enum class Cause
    {
        system,         // the system refused (see `error`)
        notReplacer,    // this user may not replace the kit file in its folder (see `error`)
        onlyItsOwner,   // the folder has the sticky bit, and the kit file is `who`'s
        notAFile,       // something other than a lock file is at its name; `who` owns it
        othersFile      // a lock file this user may not use (`who`'s, when another user's)
    };

    struct Attempt
    {
        Outcome outcome = Outcome::refused;
        std::string lockFile;   // where the lock is, or was looked for, as bytes
        juce::String reason;    // refused: in the system's words, or what is wrong with the file
        int error = 0;          // refused: the system's error number, or 0 when the file is wrong
        Cause cause = Cause::system;
        juce::String who;       // the other user the cause names, as the user knows them
        bool movable = false;   // whether this user may move what is at the lock's name away
    };

    /** Takes the turn (or one more level of it), waiting up to timeoutMs for another instance. */
    Attempt enter (int timeoutMs);

    /** Gives back one level of a turn that enter() took. */
    void exit();

    /** The name of the lock file of a file that a write replaces, from that file's name, as
        bytes. */
    static std::string lockFileName (const std::string& replacedFileName);

    /** The path of the lock file of this settings file, as bytes: beside the file a write of it
        replaces. */
    static std::string lockFileOf (const juce::File& settingsFile);

private:
    juce::File path;
    std::string heldFile;
    int fd = -1, depth = 0;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

/** Called, when set, with a lock file just made, before it is given its group and access. Lets
    a test look at it. */
extern void (*lockFileMadeObserver) (int fd);

/** A turn at the settings file: holds the lock from construction until release() or
    destruction, so that no other instance reads, changes and writes the file in between. When
    it is not held, nothing may be changed on disk; attempt() says why. Message thread. */
class SettingsFileTurn
{
public:
    static constexpr int timeoutMs = 10000;

    explicit SettingsFileTurn (SettingsFileLock& lockToHold) : lock (lockToHold), taken (lock.enter (timeoutMs)) {}
    ~SettingsFileTurn() { release(); }

    bool isHeld() const noexcept { return held; }
    const SettingsFileLock::Attempt& attempt() const noexcept { return taken; }

    void release()
    {
        if (held)
            lock.exit();

        held = false;
    }

private:
    SettingsFileLock& lock;
    SettingsFileLock::Attempt taken;
    bool held = taken.outcome == SettingsFileLock::Outcome::taken;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileTurn)
};

} // namespace zazuro
