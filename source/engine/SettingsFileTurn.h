#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zazuro
{

/** The lock through which the instances that share a settings file (plug-ins in other hosts,
    the app) take turns at it. It is a hidden file beside the file a write lands in (for a kit
    file that is a link, beside the file it leads to), named after the settings file, and held
    with flock() for the length of a turn: only those who may write the kit file can open it, so
    no other user can take or hold the turn, and nothing is left in folders other users share.

    The lock file is made with read and write permission for exactly those the kit file lets
    write (the owner alone, for a private file), in the kit file's group where the user may
    give it that group; one of the user's that lets others open it is narrowed so. One that is
    there but is no regular file (a link is never followed), has other names, belongs to
    someone who may not write the kit file, or lets others open it and is not the user's own,
    is refused: the turn is then not taken.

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

    struct Attempt
    {
        Outcome outcome = Outcome::refused;
        std::string lockFile;   // where the lock is, or was looked for, as bytes
        juce::String reason;    // refused: in the system's words, or what is wrong with the file
        int error = 0;          // refused: the system's error number, or 0 when the file is wrong
    };

    /** Takes the turn (or one more level of it), waiting up to timeoutMs for another instance. */
    Attempt enter (int timeoutMs);

    /** Gives back one level of a turn that enter() took. */
    void exit();

    /** The name of the lock file beside the file a write of this settings file lands in. */
    static juce::String lockFileName (const juce::File& settingsFile);

private:
    juce::File path;
    std::string heldFile;
    int fd = -1, depth = 0;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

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
