// The turn at the settings file: a lock file beside the file a write lands in, held with
// flock(), which the kernel gives back when the holder ends however it ends.
#include "engine/SettingsFileTurn.h"

#include "engine/SettingsFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zazuro
{
namespace
{
/** The lock file's path, as bytes: in the folder a write of the settings file lands in,
    beside the file a link leads to, whatever the characters of its name. */
std::string lockFileOf (const juce::File& settingsFile)
{
    return writeTargetOf (settingsFile).folder() + "/" + SettingsFileLock::lockFileName (settingsFile).toStdString();
}

/** The folder the lock file is in, as bytes. */
std::string folderOfLock (const std::string& lockFile)
{
    return lockFile.substr (0, lockFile.rfind ('/'));
}

/** The kit file as the system reaches it (through its links), when it is a regular file. */
std::optional<struct stat> kitFileInfo (const juce::File& settingsFile)
{
    if (struct stat info {}; ::stat (pathBytesOf (settingsFile).c_str(), &info) == 0 && S_ISREG (info.st_mode))
        return info;

    return std::nullopt;
}

/** The permission bits a lock file of this group may have: read and write for each class of
    users the kit file lets write, and for its group only when the lock file is of the kit
    file's group. With no kit file yet, the owner alone. */
mode_t allowedMode (const std::optional<struct stat>& kit, gid_t lockGroup)
{
    if (! kit.has_value())
        return S_IRUSR | S_IWUSR;

    mode_t mode = S_IRUSR | S_IWUSR;

    if ((kit->st_mode & S_IWGRP) != 0 && lockGroup == kit->st_gid)
        mode |= S_IRGRP | S_IWGRP;

    if ((kit->st_mode & S_IWOTH) != 0)
        mode |= S_IROTH | S_IWOTH;

    return mode;
}

/** Gives a lock file this user may change the kit file's group, where the kit file lets its
    group write and the user may give it, and then exactly the access allowedMode() allows. */
bool fitAccess (int fd, struct stat lock, const std::optional<struct stat>& kit)
{
    if (kit.has_value() && (kit->st_mode & S_IWGRP) != 0 && lock.st_gid != kit->st_gid
        && ::fchown (fd, (uid_t) -1, kit->st_gid) == 0)
        lock.st_gid = kit->st_gid;

    const auto wanted = allowedMode (kit, lock.st_gid);
    return (lock.st_mode & 07777) == wanted || ::fchmod (fd, wanted) == 0;
}

SettingsFileLock::Attempt refusal (const std::string& lockFile, int error, const juce::String& reason = {})
{
    return { SettingsFileLock::Outcome::refused, lockFile, reason.isNotEmpty() ? reason : juce::String (std::strerror (error)), error };
}

/** Opens the lock file, making it when it is not there, or says why it cannot be used. */
std::variant<int, SettingsFileLock::Attempt> openLockFile (const std::string& lockFile, const juce::File& settingsFile)
{
    const auto* name = lockFile.c_str();
    const auto kit = kitFileInfo (settingsFile);
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

    // A new one is made private, and only then given to those who may write the kit file.
    // The settings folder, removed while this instance ran, is made again, as a write of the
    // kit file makes it (a link's destination is never reached this way: a link into a folder
    // that is not there leaves the lock beside the link, and the write is refused).
    const auto makeNew = [&] { return ::open (name, flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR); };
    int created = makeNew();

    if (created < 0 && errno == ENOENT && makeFolders (folderOfLock (lockFile)) == 0)
        created = makeNew();

    if (const int fd = created; fd >= 0)
    {
        // Made by root (with this user's home folder): the kit file's owner keeps the use of it.
        if (geteuid() == 0 && kit.has_value() && kit->st_uid != 0)
            (void) ::fchown (fd, kit->st_uid, kit->st_gid);

        if (struct stat made {}; ::fstat (fd, &made) != 0 || ! fitAccess (fd, made, kit))
        {
            const int error = errno;
            ::close (fd);
            return refusal (lockFile, error);
        }

        return fd;
    }

    if (errno != EEXIST)
        return refusal (lockFile, errno);

    // One that is there is looked at before it is opened (a device is never opened), and
    // again once opened, for what may have been put at the name in between.
    const auto judge = [&] (const struct stat& info) -> std::optional<SettingsFileLock::Attempt>
    {
        if (S_ISLNK (info.st_mode))
            return refusal (lockFile, 0, "it is a symbolic link, not a file");

        if (! S_ISREG (info.st_mode))
            return refusal (lockFile, 0, "it is not a regular file");

        if (info.st_nlink != 1)
            return refusal (lockFile, 0, "it has other names (hard links) as well");

        // Only a writer of the kit file may hold the turn: a file of this user, of the kit
        // file's owner, or of the kit file's group where that group may write it.
        const bool ownersFile = info.st_uid == geteuid() || (kit.has_value() && info.st_uid == kit->st_uid);
        const bool groupsFile = kit.has_value() && (kit->st_mode & S_IWGRP) != 0 && info.st_gid == kit->st_gid;

        if (! ownersFile && ! groupsFile)
            return refusal (lockFile, 0, "it belongs to another user");

        return std::nullopt;
    };

    struct stat seen {};

    if (::lstat (name, &seen) != 0)
        return refusal (lockFile, errno);

    if (auto refused = judge (seen))
        return *refused;

    const int fd = ::open (name, flags);

    if (fd < 0)
    {
        const int error = errno;
        return refusal (lockFile, error, error == ELOOP ? juce::String ("it is a symbolic link, not a file") : juce::String());
    }

    struct stat opened {};
    std::optional<SettingsFileLock::Attempt> refused;
    refused = ::fstat (fd, &opened) != 0 ? refusal (lockFile, errno) : judge (opened);

    // Access wider than the kit file's writers have is narrowed on a file of this user's, and
    // refused on another's: anyone who can open the lock file can hold the turn.
    if (! refused.has_value() && (opened.st_mode & 07777 & ~allowedMode (kit, opened.st_gid)) != 0
        && (opened.st_uid != geteuid() || ! fitAccess (fd, opened, kit)))
        refused = refusal (lockFile, 0, "others than those who may write the kit file can open it");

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

juce::String SettingsFileLock::lockFileName (const juce::File& settingsFile)
{
    return "." + settingsFile.getFileName() + ".lock";
}

SettingsFileLock::Attempt SettingsFileLock::enter (int timeoutMs)
{
    const auto lockFile = lockFileOf (path);

    // Nested: the write must still land where the held lock is (a link changed meanwhile
    // would lead it to a folder whose lock this instance does not hold).
    if (depth > 0)
    {
        if (lockFile != heldFile)
            return refusal (lockFile, EAGAIN, "the kit file's link was changed meanwhile");

        ++depth;
        return { Outcome::taken, lockFile, {}, 0 };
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
                return error == EWOULDBLOCK ? Attempt { Outcome::busy, lockFile, {}, 0 } : refusal (lockFile, error);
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
            return { Outcome::taken, lockFile, {}, 0 };
        }

        ::close (candidate);

        if (std::chrono::steady_clock::now() >= deadline)
            return { Outcome::busy, lockFile, {}, 0 };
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
