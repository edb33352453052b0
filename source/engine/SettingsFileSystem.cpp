// The settings file on the file system: where a write lands (a link written through, byte for
// byte), reading the file without ever waiting on what is there, and creating, replacing and
// setting aside files with the permissions and group of the file they stand in for. Nothing here
// ever replaces a file but the store's own write: instances that share the file may be doing the
// same.
#include "engine/SettingsFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace zazuro
{

void (*newFileStepObserver) (const std::string& path, NewFileStep step) = nullptr;

namespace
{
namespace limits = settingsLimits;

constexpr gid_t noGroup = (gid_t) -1;

/** The folder a path is in ("/" for a name in the root folder). Paths here are absolute. */
std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
}

/** The last name of a path. */
std::string nameOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

/** A name in a folder. */
std::string childOf (const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

bool sameBytes (const std::string& path, const juce::MemoryBlock& bytes)
{
    const auto held = readWhole (path);
    return held.has_value() && held->getSize() == bytes.getSize() && (bytes.isEmpty() || *held == bytes);
}

/** Whether the open file holds exactly these bytes, read from its start. */
bool holdsExactly (int fd, const juce::MemoryBlock& bytes)
{
    std::vector<char> held (bytes.getSize() + 1);
    size_t got = 0;

    while (got < held.size())
    {
        const auto n = ::pread (fd, held.data() + got, held.size() - got, (off_t) got);

        if (n > 0)
            got += (size_t) n;
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return false;
    }

    return got == bytes.getSize() && (got == 0 || std::memcmp (held.data(), bytes.getData(), got) == 0);
}

/** Renames a file to a name that must be free: never replaces a file there, not even one
    that another instance puts there at the same moment. Returns 0, or the system's error. On
    a file system that cannot rename so, a file of this process's own (one no other instance
    knows by name) gets the new name as a second link, which the system refuses to make over a
    file, and loses the old one. */
int renameToFreeName (const std::string& from, const std::string& to, bool fromIsOurOwn)
{
   #if JUCE_LINUX
    if (renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;

    if (errno != EINVAL && errno != ENOSYS)
        return errno;
   #endif

    if (! fromIsOurOwn)
        return ENOTSUP;

    if (::link (from.c_str(), to.c_str()) != 0)
        return errno;

    ::unlink (from.c_str());
    return 0;
}

void observe (const std::string& path, NewFileStep step)
{
    if (newFileStepObserver != nullptr)
        newFileStepObserver (path, step);
}

/** The permission bits for a file that could not be given the group of the file it stands in
    for, and so has another (the user's own): that group may do no more with it than the old
    file let everyone. */
mode_t withGroupAsEveryone (mode_t permissions)
{
    const mode_t everyoneAsGroup = (permissions & S_IRWXO) << 3;
    return (permissions & ~(mode_t) S_IRWXG) | (permissions & S_IRWXG & everyoneAsGroup);
}

/** Writes the bytes to a new file that must not exist yet, flushes them to the disk and reads
    them back. With an access given, the file is made with its owner's permission bits at most
    (the umask may take more away), given the group where this user may give it, and only then
    the permission bits: at no moment may anyone read it whom those bits do not let. Where the
    group cannot be given, its group gets no more than everyone (see withGroupAsEveryone).
    Without, it has the usual permissions of a new file (0644 as the umask leaves it). Returns
    0, or the system's error; on failure nothing is left there. */
int writeNewFile (const std::string& path, const juce::MemoryBlock& bytes, std::optional<FileAccess> access)
{
    const mode_t made = access.has_value() ? (access->permissions & 0600) : 0644;
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, made);

    if (fd < 0)
        return errno;

    observe (path, NewFileStep::made);
    int error = 0;

    if (access.has_value())
    {
        auto permissions = access->permissions;

        // Where the system does not let this user give the group (one the user is not in), the
        // file keeps the group the system gave it, whose members the old file's permissions
        // may not have let in.
        if (access->group != noGroup && ::fchown (fd, (uid_t) -1, access->group) != 0)
        {
            if (errno == EPERM)
                permissions = withGroupAsEveryone (permissions);
            else
                error = errno;
        }

        observe (path, NewFileStep::grouped);

        if (error == 0 && ::fchmod (fd, permissions) != 0)
            error = errno;

        observe (path, NewFileStep::permitted);
    }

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

    observe (path, NewFileStep::written);

    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    observe (path, NewFileStep::synced);

    // Read back through the same opening: the permissions it has may not let this user open it.
    if (error == 0 && ! holdsExactly (fd, bytes))
        error = EIO;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error != 0)
        ::unlink (path.c_str());

    return error;
}

/** Writes the bytes to a new hidden file of a free name beside the path (see writeNewFile),
    and gives its path in `made`. */
int writeNewFileBeside (const std::string& path, const juce::MemoryBlock& bytes, std::optional<FileAccess> access, std::string& made)
{
    for (;;)
    {
        made = childOf (folderOf (path), "." + nameOf (path) + "_temp"
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).toStdString());

        if (const auto error = writeNewFile (made, bytes, access); error != EEXIST)
            return error;
    }
}

} // namespace

int makeFolders (const std::string& folder)
{
    struct stat info {};

    if (::stat (folder.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode) ? 0 : ENOTDIR;

    if (folder != "/")
        if (const auto error = makeFolders (folderOf (folder)); error != 0)
            return error;

    return ::mkdir (folder.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

std::string pathBytesOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::String pathForUser (const std::string& path)
{
    if (juce::CharPointer_UTF8::isValidString (path.c_str(), (int) path.size()))
        return juce::String::fromUTF8 (path.c_str(), (int) path.size());

    juce::String shown;

    for (const auto c : path)
        shown << ((unsigned char) c < 0x80 ? juce::String::charToString ((juce::juce_wchar) c)
                                           : "\\x" + juce::String::toHexString ((int) (unsigned char) c).paddedLeft ('0', 2));

    return shown;
}

std::optional<FileAccess> accessOf (const std::string& path)
{
    struct stat info {};

    if (::stat (path.c_str(), &info) != 0)
        return {};

    return FileAccess { (mode_t) (info.st_mode & 0777), info.st_gid };
}

juce::String systemReason (int error)
{
    return std::strerror (error);
}

juce::String describeNonRegular (mode_t mode)
{
    if (S_ISDIR (mode))  return "a folder";
    if (S_ISFIFO (mode)) return "a named pipe";
    if (S_ISSOCK (mode)) return "a socket";
    if (S_ISCHR (mode) || S_ISBLK (mode)) return "a device";
    return "not a file";
}

// Not through the framework's stream copy, which stops at the size of whatever file has the
// name by then, cutting the version it opened short.
std::optional<juce::MemoryBlock> readWhole (const std::string& path, struct stat* opened)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return {};

    struct stat info {};
    const bool regular = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);

    if (opened != nullptr)
        *opened = info;

    juce::MemoryOutputStream bytes;
    char buffer[8192];
    int error = regular ? 0 : EINVAL;

    while (error == 0 && bytes.getDataSize() <= limits::maxFileBytes)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n > 0)
            bytes.write (buffer, (size_t) n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            error = errno;
    }

    ::close (fd);

    if (error != 0)
    {
        errno = error;
        return {};
    }

    return bytes.getMemoryBlock();
}

std::optional<juce::MemoryBlock> readWhole (const juce::File& file, struct stat* opened)
{
    return readWhole (pathBytesOf (file), opened);
}

SettingsOnDisk readSettingsFile (const std::string& path)
{
    // Looked at without opening it: a pipe or a device is never opened, a folder never read.
    struct stat info {};

    if (::stat (path.c_str(), &info) != 0)
        return {};

    SettingsOnDisk notRead;
    notRead.state = SettingsOnDisk::State::notAFile;
    notRead.kind = describeNonRegular (info.st_mode);

    if (! S_ISREG (info.st_mode))
        return notRead;

    struct stat opened {};

    if (auto bytes = readWhole (path, &opened))
        return readSettingsBytes (std::move (*bytes));

    const auto error = errno;

    // Something else put there since it was looked at.
    if (opened.st_mode != 0 && ! S_ISREG (opened.st_mode))
    {
        notRead.kind = describeNonRegular (opened.st_mode);
        return notRead;
    }

    SettingsOnDisk unreadable;
    unreadable.state = SettingsOnDisk::State::unreadable;
    unreadable.error = error;
    return unreadable;
}

SettingsOnDisk readSettingsFile (const juce::File& file)
{
    return readSettingsFile (pathBytesOf (file));
}

std::string WriteTarget::folder() const
{
    return folderOf (path);
}

WriteTarget writeTargetOf (const juce::File& file)
{
    constexpr int maxLinks = 40;   // as the system follows at most
    WriteTarget target;
    target.path = pathBytesOf (file);
    const auto refuse = [&target] (WriteTarget::Problem problem, int error, const juce::String& reason)
    {
        target.problem = problem;
        target.error = error;
        target.reason = reason;
        return target;
    };

    for (int links = 0; links <= maxLinks; ++links)
    {
        struct stat info {};

        if (::lstat (target.path.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
                return refuse (WriteTarget::Problem::unreachable, errno, systemReason (errno));

            // Nothing there: a new file, in the settings folder, or in the folder a link
            // leads into (which is there: a link into no folder is refused below).
            return target;
        }

        if (S_ISLNK (info.st_mode))
        {
            std::vector<char> link (PATH_MAX + 1);
            const auto length = ::readlink (target.path.c_str(), link.data(), link.size() - 1);

            if (length < 0)
                return refuse (WriteTarget::Problem::unreachable, errno, systemReason (errno));

            // Followed as the system follows it: its bytes, whatever they are (a name that
            // starts with "~" is a name like any other), a relative destination from the folder
            // the link is in, and each ".." from the folder it physically climbs out of, which
            // may be reached through a link of its own (a settings folder linked into a
            // dotfiles folder), not by the path's text. Only the last name is left to look at.
            const std::string destination (link.data(), (size_t) length);
            const auto joined = ! destination.empty() && destination[0] == '/' ? destination
                                                                               : childOf (folderOf (target.path), destination);
            std::vector<char> resolved (PATH_MAX + 1);

            if (::realpath (folderOf (joined).c_str(), resolved.data()) == nullptr)
                return refuse (WriteTarget::Problem::unreachable, errno, systemReason (errno));

            target.path = childOf (resolved.data(), nameOf (joined));
            continue;
        }

        if (! S_ISREG (info.st_mode))
            return refuse (WriteTarget::Problem::notAFile, 0, describeNonRegular (info.st_mode));

        // The system's judgement for this user, by its effective ids: root may write anyway.
        if (::faccessat (AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            return refuse (WriteTarget::Problem::notWritable, errno, systemReason (errno));

        return target;
    }

    return refuse (WriteTarget::Problem::unreachable, ELOOP, systemReason (ELOOP));
}

bool createIfNothingThere (const std::string& path, std::optional<FileAccess> access)
{
    // Never opens what is there, and never follows a link: only a new file is made, with the
    // access a written one gets.
    return makeFolders (folderOf (path)) == 0 && writeNewFile (path, {}, access) == 0;
}

bool createIfNothingThere (const juce::File& file, std::optional<FileAccess> access)
{
    return createIfNothingThere (pathBytesOf (file), access);
}

std::string setAsidePlace (const std::string& path, int n)
{
    const auto number = n > 1 ? "(" + std::to_string (n) + ")" : std::string();
    return path + number + ".damaged";
}

int moveAside (const std::string& path, const juce::MemoryBlock& judged)
{
    // Only a regular file is ever moved: anything else stays where it is.
    if (struct stat info {}; ::lstat (path.c_str(), &info) != 0)
        return errno;
    else if (! S_ISREG (info.st_mode))
        return EINVAL;

    for (int n = 1;; ++n)
    {
        const auto place = setAsidePlace (path, n);

        if (struct stat info {}; ::lstat (place.c_str(), &info) == 0)
            continue;

        // The settings file is not this process's own: another instance may rename a new one
        // to its name at any moment, so it is only ever renamed without replacing.
        if (const auto error = renameToFreeName (path, place, false); error != 0)
        {
            if (struct stat info {}; ::lstat (place.c_str(), &info) == 0)
                continue;   // taken meanwhile

            return error;
        }

        // Another instance may have put a new file there since it was judged: that one goes
        // back, rather than aside.
        if (sameBytes (place, judged))
            return 0;

        renameToFreeName (place, path, false);
        return EEXIST;
    }
}

int keepCopyAside (const std::string& path, const juce::MemoryBlock& bytes, FileAccess access)
{
    if (bytes.isEmpty())
        return EIO;

    for (int n = 1;; ++n)
    {
        const auto place = setAsidePlace (path, n);

        if (struct stat info {}; ::lstat (place.c_str(), &info) == 0)
        {
            if (sameBytes (place, bytes))
                return 0;

            continue;
        }

        // Written whole under a hidden name of its own, then given the free name.
        std::string copy;

        if (const auto error = writeNewFileBeside (place, bytes, access, copy); error != 0)
            return error;

        if (const auto error = renameToFreeName (copy, place, true); error != 0)
        {
            ::unlink (copy.c_str());

            if (struct stat info {}; ::lstat (place.c_str(), &info) == 0)
            {
                --n;   // taken meanwhile: looked at again
                continue;
            }

            return error;
        }

        return 0;   // read back before it took the name, which none can take from it
    }
}

int replaceFileWith (const std::string& path, const juce::MemoryBlock& bytes, std::optional<FileAccess> access)
{
    if (const auto error = makeFolders (folderOf (path)); error != 0)
        return error;

    std::string temporary;

    if (const auto error = writeNewFileBeside (path, bytes, access, temporary); error != 0)
        return error;

    if (::rename (temporary.c_str(), path.c_str()) != 0)
    {
        const auto error = errno;
        ::unlink (temporary.c_str());
        return error;
    }

    return 0;
}

} // namespace zazuro
