// The turn at the settings file: a lock file beside the file a write replaces, held with
// flock(), which the kernel gives back when the holder ends however it ends.
#include "engine/SettingsFileTurn.h"

#include "engine/SettingsFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zazuro
{

void (*lockFileMadeObserver) (int fd) = nullptr;

namespace
{
using Attempt = SettingsFileLock::Attempt;
using Cause = SettingsFileLock::Cause;

/** The folder the lock file is in, as bytes. */
std::string folderOfLock (const std::string& lockFile)
{
    return lockFile.substr (0, lockFile.rfind ('/'));
}

/** A user as people know them: the account's name, or its number where it has none. */
juce::String userNamed (uid_t user)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer (16384);

    if (::getpwuid_r (user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return juce::String::fromUTF8 (found->pw_name);

    return "the user with number " + juce::String ((juce::int64) user);
}

bool hasSticky (const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0;
}

/** The lock file, the folder it is in (which decides who may replace the kit file), and the
    kit file as the system reaches it through its links, when it is a regular file. */
struct Place
{
    std::string lockFile;
    struct stat folder {};
    std::optional<struct stat> kit;
};

/** The permission bits a lock file of this group may have: read and write for each class of
    users that may replace a file in the folder (write and search it), its group's only when the
    lock file is of the folder's group. With the sticky bit only a file's owner may replace it:
    the owner alone. */
mode_t accessForReplacers (const struct stat& folder, gid_t lockGroup)
{
    mode_t mode = S_IRUSR | S_IWUSR;

    if (hasSticky (folder))
        return mode;

    const auto lets = [&folder] (mode_t bits) { return (folder.st_mode & bits) == bits; };

    if (lets (S_IWGRP | S_IXGRP) && lockGroup == folder.st_gid)
        mode |= S_IRGRP | S_IWGRP;

    if (lets (S_IWOTH | S_IXOTH))
        mode |= S_IROTH | S_IWOTH;

    return mode;
}

/** Gives a lock file the folder's group where its owner may give it, then exactly the access
    accessForReplacers() allows, widening or narrowing what it had. */
bool fitAccess (int fd, struct stat lock, const struct stat& folder)
{
    if (lock.st_gid != folder.st_gid && ::fchown (fd, (uid_t) -1, folder.st_gid) == 0)
        lock.st_gid = folder.st_gid;

    const auto wanted = accessForReplacers (folder, lock.st_gid);
    return (lock.st_mode & 07777) == wanted || ::fchmod (fd, wanted) == 0;
}

/** The turn taken or not, with the lock file's path. */
Attempt outcomeAt (const std::string& lockFile, SettingsFileLock::Outcome outcome)
{
    Attempt attempt;
    attempt.outcome = outcome;
    attempt.lockFile = lockFile;
    return attempt;
}

Attempt refusal (const std::string& lockFile, int error, const juce::String& reason = {}, Cause cause = Cause::system)
{
    auto refused = outcomeAt (lockFile, SettingsFileLock::Outcome::refused);
    refused.reason = reason.isNotEmpty() ? reason : juce::String (std::strerror (error));
    refused.error = error;
    refused.cause = cause;
    return refused;
}

/** The folder and the kit file as they are now, the folder made again where it was removed
    while this instance ran, as a write of the kit file makes it (a link's destination is never
    reached this way: a link into a folder that is not there leaves the lock beside the link,
    and the write is refused). */
std::variant<Place, Attempt> look (const std::string& lockFile, const juce::File& settingsFile)
{
    Place place;
    place.lockFile = lockFile;
    const auto folder = folderOfLock (lockFile);

    if (::stat (folder.c_str(), &place.folder) != 0)
    {
        if (const int error = errno == ENOENT ? makeFolders (folder) : errno; error != 0)
            return refusal (lockFile, error);

        if (::stat (folder.c_str(), &place.folder) != 0)
            return refusal (lockFile, errno);
    }

    if (struct stat kit {}; ::stat (pathBytesOf (settingsFile).c_str(), &kit) == 0 && S_ISREG (kit.st_mode))
        place.kit = kit;

    return place;
}

/** Why this user may not replace the kit file, and so may not take its turn: a folder it may
    not write and search, or, in a folder with the sticky bit, a kit file of someone else's. In
    such a folder the turn is the kit file's owner's alone (the folder's owner, who may replace
    it too, could otherwise make a lock file the kit file's owner cannot open or move). */
std::optional<Attempt> whyNotAReplacer (const Place& place)
{
    if (::faccessat (AT_FDCWD, folderOfLock (place.lockFile).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refusal (place.lockFile, errno, {}, Cause::notReplacer);

    if (hasSticky (place.folder) && place.kit.has_value() && geteuid() != 0 && place.kit->st_uid != geteuid())
    {
        auto refused = refusal (place.lockFile, 0, "only the kit file's owner may replace it in that folder", Cause::onlyItsOwner);
        refused.who = userNamed (place.kit->st_uid);
        return refused;
    }

    return std::nullopt;
}

/** A refusal of the lock file that is there, as this user may act on it: whose it is, when
    another user's, and whether this user may move it away (anyone who may replace the kit file
    may write the folder; with the sticky bit, only the owner of what is there, or of the
    folder, may move it). */
Attempt refusalOf (const Place& place, const struct stat& info, const juce::String& reason, Cause cause)
{
    auto attempt = refusal (place.lockFile, 0, reason, cause);

    if (info.st_uid != geteuid())
        attempt.who = userNamed (info.st_uid);

    attempt.movable = ! hasSticky (place.folder) || geteuid() == 0 || info.st_uid == geteuid() || place.folder.st_uid == geteuid();
    return attempt;
}

/** What is wrong with a lock file that is there, as it was looked at before it was opened and
    again once opened (for what may have been put at the name in between). Nothing when this
    user may use it. */
std::optional<Attempt> judge (const Place& place, const struct stat& info)
{
    const auto refused = [&] (const juce::String& reason, Cause cause) { return refusalOf (place, info, reason, cause); };

    if (S_ISLNK (info.st_mode))
        return refused ("it is a symbolic link, not a file", Cause::notAFile);

    if (! S_ISREG (info.st_mode))
        return refused ("it is not a regular file", Cause::notAFile);

    if (info.st_nlink != 1)
        return refused ("it has other names (hard links) as well", Cause::notAFile);

    if (info.st_uid == geteuid())
        return std::nullopt;

    // Another user's: used only when it lets no one in beyond those who may replace the kit
    // file, and, with the sticky bit, is of the kit file's owner (or made by root).
    if (hasSticky (place.folder) && info.st_uid != 0 && (! place.kit.has_value() || info.st_uid != place.kit->st_uid))
        return refused ("it belongs to another user, " + userNamed (info.st_uid) + ", who may not replace the kit file", Cause::othersFile);

    if ((info.st_mode & 07777 & ~accessForReplacers (place.folder, info.st_gid)) != 0)
        return refused ("it belongs to another user, " + userNamed (info.st_uid) + ", and lets users open it who may not replace the kit file",
                        Cause::othersFile);

    return std::nullopt;
}

/** Opens the lock file, making it when it is not there, or says why it cannot be used. */
std::variant<int, Attempt> openLockFile (const std::string& lockFile, const juce::File& settingsFile)
{
    auto looked = look (lockFile, settingsFile);

    if (auto* refused = std::get_if<Attempt> (&looked))
        return *refused;

    const auto& place = std::get<Place> (looked);

    if (auto refused = whyNotAReplacer (place))
        return *refused;

    // The lock is only ever read: flock() needs no more, and a user whom the lock file lets
    // read it may use it.
    const auto* name = lockFile.c_str();
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

    // A new one is made private, and only then given to those who may replace the kit file.
    if (const int fd = ::open (name, flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR); fd >= 0)
    {
        if (lockFileMadeObserver != nullptr)
            lockFileMadeObserver (fd);

        // Made by root (with this user's home folder): the kit file's owner keeps the use of it.
        if (geteuid() == 0 && place.kit.has_value() && place.kit->st_uid != 0)
            (void) ::fchown (fd, place.kit->st_uid, (gid_t) -1);

        if (struct stat made {}; ::fstat (fd, &made) != 0 || ! fitAccess (fd, made, place.folder))
        {
            const int error = errno;
            ::close (fd);
            return refusal (lockFile, error);
        }

        return fd;
    }

    if (errno != EEXIST)
        return refusal (lockFile, errno);

    // One that is there is looked at before it is opened (a device is never opened).
    struct stat seen {};

    if (::lstat (name, &seen) != 0)
        return refusal (lockFile, errno);

    if (auto refused = judge (place, seen))
        return *refused;

    const int fd = ::open (name, flags);

    if (fd < 0)
    {
        const int error = errno;

        if (error == ELOOP)
            return refusalOf (place, seen, "it is a symbolic link, not a file", Cause::notAFile);

        // One that does not let this user in: another user's (whose next turn fits it), or one
        // of this user's own made so by hand. This user may write the folder either way.
        if (error == EACCES)
            return refusalOf (place, seen, seen.st_uid == geteuid() ? juce::String ("it does not let your user open it")
                                                                    : "it belongs to another user, " + userNamed (seen.st_uid) + ", and does not let your user open it",
                              Cause::othersFile);

        return refusal (lockFile, error);
    }

    struct stat opened {};
    std::optional<Attempt> refused;
    refused = ::fstat (fd, &opened) != 0 ? refusal (lockFile, errno) : judge (place, opened);

    // The owner fits its access to the folder's at each turn.
    if (! refused.has_value() && opened.st_uid == geteuid() && ! fitAccess (fd, opened, place.folder))
        refused = refusal (lockFile, errno);

    if (refused.has_value())
    {
        ::close (fd);
        return *refused;
    }

    return fd;
}

/** Whether the name still leads to the file open at fd (not removed or replaced meanwhile). */
bool stillNamed (int fd, const std::string& lockFile)
{
    struct stat opened {}, named {};
    return ::fstat (fd, &opened) == 0 && ::lstat (lockFile.c_str(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

SettingsFileLock::~SettingsFileLock()
{
    if (fd >= 0)
        ::close (fd);
}

std::string SettingsFileLock::lockFileName (const std::string& replacedFileName)
{
    return "." + replacedFileName + ".turn";
}

std::string SettingsFileLock::lockFileOf (const juce::File& settingsFile)
{
    const auto replaced = writeTargetOf (settingsFile).path;
    const auto slash = replaced.rfind ('/');
    return replaced.substr (0, slash) + "/" + lockFileName (replaced.substr (slash + 1));
}

SettingsFileLock::Attempt SettingsFileLock::enter (int timeoutMs)
{
    const auto lockFile = lockFileOf (path);

    // Nested: the write must still land where the held lock is (a link changed meanwhile
    // would lead it to a file whose lock this instance does not hold).
    if (depth > 0)
    {
        if (lockFile != heldFile)
            return refusal (lockFile, EAGAIN, "the kit file's link was changed meanwhile");

        ++depth;
        return outcomeAt (lockFile, Outcome::taken);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        auto opened = openLockFile (lockFile, path);

        if (auto* refused = std::get_if<Attempt> (&opened))
            return *refused;

        const int candidate = std::get<int> (opened);

        for (;;)
        {
            if (::flock (candidate, LOCK_EX | LOCK_NB) == 0)
                break;

            const int error = errno;

            if (error == EINTR)
                continue;

            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            {
                ::close (candidate);
                return error == EWOULDBLOCK ? outcomeAt (lockFile, Outcome::busy) : refusal (lockFile, error);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        // Held. A lock file removed or replaced while this one waited locks nothing anyone
        // else will look at: the one now at the name is taken instead.
        if (stillNamed (candidate, lockFile))
        {
            fd = candidate;
            heldFile = lockFile;
            depth = 1;
            return outcomeAt (lockFile, Outcome::taken);
        }

        ::close (candidate);

        if (std::chrono::steady_clock::now() >= deadline)
            return outcomeAt (lockFile, Outcome::busy);
    }
}

void SettingsFileLock::exit()
{
    jassert (depth > 0);

    if (depth > 0 && --depth == 0)
    {
        ::flock (fd, LOCK_UN);
        ::close (fd);
        fd = -1;
        heldFile.clear();
    }
}

} // namespace zazuro
