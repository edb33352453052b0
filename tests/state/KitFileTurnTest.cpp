// The turn instances take at the kit file, as ordinary users meet it: two processes of one user
// saving at the same moment both keep their kit, whatever other users left in the shared
// temporary folders, and nothing another user can open keeps a Save from going through.
#include "engine/UserKitStore.h"
#include "state/StateTestSupport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>

#include <sys/file.h>
#include <sys/stat.h>

using namespace zazuro::test;

namespace
{
constexpr uid_t nobody = 65534;
constexpr uid_t anotherUser = 65533;   // the system needs no name for an ordinary user
const std::array<const char*, 2> savers { "First", "Second" };

/** The names in the shared temporary folders that a lock of the kit file at this path could
    be given: the one per path of the framework's inter-process lock ("Zazuro72T-<hash>.lock"),
    and the name of the lock file beside the kit file. */
std::vector<juce::File> lockNamesInSharedFolders (const juce::File& kitFile)
{
    const juce::String names[] { "Zazuro72T-" + juce::String::toHexString ((juce::int64) kitFile.getFullPathName().hashCode64()) + ".lock",
                                 zazuro::SettingsFileLock::lockFileName (kitFile) };
    std::vector<juce::File> files;

    for (const auto* folder : { "/tmp", "/var/tmp" })
        for (const auto& name : names)
            files.push_back (juce::File (folder).getChildFile (name));

    return files;
}

/** While it lives, HOME names another folder, so that the paths the engine uses there can be
    worked out. */
struct HomeFolder
{
    explicit HomeFolder (const char* home) { setenv ("HOME", home, 1); }
    ~HomeFolder() { setenv ("HOME", previous.c_str(), 1); }

    const std::string previous = std::getenv ("HOME");
};
/** The names of the kits the settings file in this home folder lists. */
std::vector<juce::String> kitNamesIn (const char* home)
{
    const HomeFolder as (home);
    auto values = settingsOnDisk();
    std::vector<juce::String> names;

    for (int k = 0; k < values["popnum"].getIntValue(); ++k)
        names.push_back (values["kitname" + juce::String (k)]);

    return names;
}

/** Waits, up to a minute, until the condition holds. */
bool waitFor (const std::function<bool()>& condition)
{
    for (int waited = 0; ! condition() && waited < 60000; ++waited)
        juce::Thread::sleep (1);

    return condition();
}

/** Two processes of the user nobody, in that user's home folder, each build an engine and then,
    at the same moment, save the kit "First" or "Second": both must say they saved it, and the
    file must list both after whatever it listed before. */
void saveTwoAtOnce (const juce::File& home)
{
    const auto go = home.getChildFile ("go");
    go.deleteFile();
    const auto before = kitNamesIn (home.getFullPathName().toRawUTF8());
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;

    for (const auto* name : savers)
    {
        home.getChildFile (juce::String ("ready-") + name).deleteFile();
        setenv ("ZAZURO_TEST_KIT_NAME", name, 1);
        processes.push_back (std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE (startThisProgramAgain (*processes.back(), "KitFileTurnProcess.DISABLED_SavesAsNobodyOnTheWord", home.getFullPathName(),
                                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    EXPECT_TRUE (waitFor ([&] { return home.getChildFile ("ready-First").exists() && home.getChildFile ("ready-Second").exists(); }));
    ASSERT_TRUE (go.create());

    for (size_t i = 0; i < processes.size(); ++i)
    {
        const auto output = processes[i]->readAllProcessOutput();
        EXPECT_EQ (processes[i]->getExitCode(), 0u) << savers[i] << ":\n" << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << savers[i] << ":\n" << output;
    }

    const auto after = kitNamesIn (home.getFullPathName().toRawUTF8());
    EXPECT_EQ (after.size(), before.size() + 2);

    for (const auto* name : savers)
        EXPECT_NE (std::find (after.begin(), after.end(), name), after.end()) << name << " was lost";
}

} // namespace

// Run only as a second process, by the test below, in the home folder of the user nobody: as
// nobody, builds an engine, says it is ready (the file "ready-<name>"), and once the file "go"
// is there saves the kit named in its environment; passes when the Save says it saved it.
TEST (KitFileTurnProcess, DISABLED_SavesAsNobodyOnTheWord)
{
    const juce::String name = std::getenv ("ZAZURO_TEST_KIT_NAME");
    const auto whyNot = becomeOrdinaryUser (nobody);
    ASSERT_TRUE (whyNot.empty()) << whyNot;

    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    MultiOutSynth engine;
    Alerts alerts (engine);
    ASSERT_TRUE (home.getChildFile ("ready-" + name).create());
    ASSERT_TRUE (waitFor ([&] { return home.getChildFile ("go").exists(); }));
    EXPECT_TRUE (saveAs (engine, name)) << juce::StringArray (alerts.shown.data(), (int) alerts.shown.size()).joinIntoString ("\n");
}

// Run only as a second process, by the test below, with nobody's home folder: as another
// ordinary user, opens and locks (with flock, and with fcntl as its open allows) everything of
// nobody's kit file it can open, and the lock names in the shared folders, which it makes
// itself, open to all; says "holding" on its output, and holds them until the file "release"
// is in nobody's home folder.
TEST (KitFileTurnProcess, DISABLED_HoldsWhatAnotherUserCanOpen)
{
    const auto whyNot = becomeOrdinaryUser (anotherUser);
    ASSERT_TRUE (whyNot.empty()) << whyNot;

    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto kitFile = settingsFile();
    std::vector<juce::File> reachable { home, kitFile.getParentDirectory(), kitFile,
                                        kitFile.getSiblingFile (zazuro::SettingsFileLock::lockFileName (kitFile)),
                                        juce::File ("/tmp"), juce::File ("/var/tmp") };

    for (const auto& file : lockNamesInSharedFolders (kitFile))
    {
        if (const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666); fd >= 0)
        {
            ::fchmod (fd, 0666);
            ::close (fd);
        }

        reachable.push_back (file);
    }

    std::vector<int> held;
    juce::StringArray heldNames;

    for (const auto& file : reachable)
    {
        const auto* path = file.getFullPathName().toRawUTF8();
        int fd = ::open (path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const bool writable = fd >= 0;

        if (! writable)
            fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            continue;

        held.push_back (fd);
        struct flock range {};
        range.l_type = writable ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        const bool flocked = ::flock (fd, LOCK_EX | LOCK_NB) == 0 || ::flock (fd, LOCK_SH | LOCK_NB) == 0;
        const bool fcntlLocked = ::fcntl (fd, F_SETLK, &range) == 0;

        if (flocked || fcntlLocked)
            heldNames.add (file.getFullPathName());
    }

    std::cout << "holding " << heldNames.joinIntoString (", ") << std::endl;
    EXPECT_FALSE (heldNames.contains (reachable[3].getFullPathName())) << "the lock file beside the kit file is open to another user";
    EXPECT_TRUE (waitFor ([&] { return home.getChildFile ("release").exists(); }));
}

TEST (KitFileTurn, TwoProcessesOfAnOrdinaryUserSavingAtOnceKeepBothKitsWhateverOtherUsersLeaveOrHold)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as two ordinary users and leave files of a third in the shared folders";

    // A home folder others may look into, as most are.
    char path[] = "/tmp/zazuro-test-turn-XXXXXX";
    ASSERT_NE (mkdtemp (path), nullptr);
    const juce::File home (path);
    ASSERT_EQ (::chmod (path, 0755), 0);
    ASSERT_EQ (::chown (path, nobody, nobody), 0) << std::strerror (errno);
    const auto kitFile = [&] { const HomeFolder as (path); return settingsFile(); }();
    const auto shared = lockNamesInSharedFolders (kitFile);

    // Left in the shared folders by another user (root, here), and made private.
    for (const auto& file : shared)
    {
        ASSERT_TRUE (file.replaceWithText ({}));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
    }

    for (int round = 0; round < 20 && ! HasFailure(); ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        kitFile.getParentDirectory().deleteRecursively();
        saveTwoAtOnce (home);
    }

    // Another user holds all it can open: nobody's folders and kit file, and the names in the
    // shared folders, now its own.
    for (const auto& file : shared)
        file.deleteFile();

    juce::ChildProcess holder;
    ASSERT_TRUE (startThisProgramAgain (holder, "KitFileTurnProcess.DISABLED_HoldsWhatAnotherUserCanOpen", path,
                                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Read a byte at a time: a longer read waits until it is filled.
    std::string holderOutput;

    for (char c = 0; holderOutput.find ("holding ") == std::string::npos && holder.readProcessOutput (&c, 1) == 1;)
        holderOutput += c;

    for (char c = 0; holderOutput.back() != '\n' && holder.readProcessOutput (&c, 1) == 1;)
        holderOutput += c;

    ASSERT_NE (holderOutput.find ("holding "), std::string::npos) << holderOutput;
    EXPECT_NE (holderOutput.find (kitFile.getFullPathName().toStdString()), std::string::npos) << "the other user held less than it could: " << holderOutput;
    saveTwoAtOnce (home);

    ASSERT_TRUE (home.getChildFile ("release").create());
    holderOutput += holder.readAllProcessOutput().toStdString();
    EXPECT_EQ (holder.getExitCode(), 0u) << holderOutput;

    unsetenv ("ZAZURO_TEST_SHARED_HOME");
    unsetenv ("ZAZURO_TEST_KIT_NAME");
    home.deleteRecursively();

    for (const auto& file : shared)
        file.deleteFile();
}

//==============================================================================
// The lock file itself: where it is, who may open it, and what is refused in its place.

namespace
{
class KitFileLock : public FreshSettingsTest
{
};

/** What is at the path itself, a link not followed (all zero when nothing is). */
struct stat statAt (const juce::File& file)
{
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

juce::File lockBeside (const juce::File& file)
{
    return file.getSiblingFile (zazuro::SettingsFileLock::lockFileName (settingsFile()));
}

/** A group this user may give a file other than its own, or -1 when there is none. */
gid_t anotherGroupOfThisUser()
{
    if (geteuid() == 0)
        return 12345;   // root may give any

    std::vector<gid_t> groups (NGROUPS_MAX);
    const int count = ::getgroups ((int) groups.size(), groups.data());

    for (int i = 0; i < count; ++i)
        if (groups[(size_t) i] != getegid())
            return groups[(size_t) i];

    return (gid_t) -1;
}
} // namespace

TEST_F (KitFileLock, SitsBesideTheFileAWriteLandsInAndOnlyThoseWhoMayWriteThatFileCanOpenIt)
{
    const juce::File elsewhere ("~/dotfiles/kits.settings");
    const auto group = anotherGroupOfThisUser();
    const struct { const char* what; mode_t kitMode; bool link; bool inAnotherGroup; mode_t lockLeft; mode_t lockMode; } cases[] {
        { "a private file", 0600, false, false, 0, 0600 },
        { "a file others may read", 0644, false, false, 0, 0600 },
        { "a file its group may write", 0660, false, true, 0, 0660 },
        { "a file all may write", 0666, false, false, 0, 0666 },
        { "a link to a private file in another folder", 0600, true, false, 0, 0600 },
        { "a private file, with a lock file of the user's left open to all", 0600, false, false, 0666, 0600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();
        elsewhere.getParentDirectory().deleteRecursively();

        if (c.inAnotherGroup && group == (gid_t) -1)
        {
            std::cout << "[ SKIPPED  ] " << c.what << ": this user belongs to no other group" << std::endl;
            continue;
        }

        const auto real = c.link ? elsewhere : settingsFile();
        writeSettings (storedKits (1));

        if (c.link)
        {
            ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile().moveFileTo (elsewhere));
            ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);
        }

        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), c.kitMode), 0);

        if (c.inAnotherGroup)
            ASSERT_EQ (::chown (real.getFullPathName().toRawUTF8(), (uid_t) -1, group), 0) << std::strerror (errno);

        if (c.lockLeft != 0)
        {
            ASSERT_TRUE (lockBeside (real).create());
            ASSERT_EQ (::chmod (lockBeside (real).getFullPathName().toRawUTF8(), c.lockLeft), 0);
        }

        // The lock file is of the user's, in the kit file's group, open to exactly those the
        // kit file lets write, whether made at the start or met at a Save.
        const auto checkLock = [&]
        {
            const auto kit = statAt (real), lock = statAt (lockBeside (real));
            EXPECT_TRUE (S_ISREG (lock.st_mode));
            EXPECT_EQ (lock.st_mode & 07777, c.lockMode);
            EXPECT_EQ (lock.st_uid, geteuid());
            EXPECT_EQ (lock.st_gid, kit.st_gid);
            EXPECT_EQ (statAt (lockBeside (settingsFile())).st_mode, c.link ? (mode_t) 0 : lock.st_mode);
        };

        MultiOutSynth engine;
        Alerts alerts (engine);
        checkLock();
        EXPECT_TRUE (saveAs (engine, "Fresh")) << (alerts.shown.empty() ? juce::String() : alerts.shown[0]);
        EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Fresh" }));
        checkLock();

        // Nothing in the shared folders under the name of this path (the lock file's own name
        // there is another test's to use).
        for (const auto& file : lockNamesInSharedFolders (settingsFile()))
            if (file.getFileName().startsWith ("Zazuro72T-"))
                EXPECT_FALSE (file.exists()) << file.getFullPathName();
    }
}

TEST_F (KitFileLock, ALockFileNotAFileOfTheUsersIsRefusedAndSaveAndDeleteSaySoAndChangeNothing)
{
    const auto lock = lockBeside (settingsFile());
    const auto other = settingsFile().getSiblingFile ("other");
    const auto at = [] (const juce::File& file) { return file.getFullPathName().toRawUTF8(); };
    const struct { const char* what; std::function<bool()> make; const char* told; } cases[] {
        { "a link to a file not there yet", [&] { return ::symlink (at (other), at (lock)) == 0; }, "a symbolic link" },
        { "a named pipe", [&] { return ::mkfifo (at (lock), 0600) == 0; }, "not a regular file" },
        { "a folder", [&] { return lock.createDirectory().wasOk(); }, "not a regular file" },
        { "a second name of another file", [&] { return other.create() && ::link (at (other), at (lock)) == 0; }, "other names" },
        { "a file of another user", [&] { return geteuid() == 0 && lock.create() && ::chown (at (lock), 65533, 65533) == 0; }, "another user" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetSettings();
        writeSettings (storedKits (2));

        if (! c.make())
        {
            std::cout << "[ SKIPPED  ] " << c.what << ": cannot make it (" << std::strerror (errno) << ")" << std::endl;
            continue;
        }

        const auto lockType = statAt (lock).st_mode;
        juce::MemoryBlock before, after;
        ASSERT_TRUE (settingsFile().loadFileAsData (before));

        // Read at the start (another instance replaces the file whole), changed never.
        MultiOutSynth engine;
        Alerts alerts (engine);
        const std::vector<juce::String> both { "Kit 1", "Kit 2" };
        EXPECT_EQ (listedKits (engine), both);

        expectSaveAndDeleteRefused (engine, alerts, [&] (const juce::String& told)
        {
            EXPECT_TRUE (told.contains (lock.getFullPathName()) && told.contains (c.told)) << told;
            EXPECT_TRUE (told.contains ("Nothing was changed")) << told;
        });

        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (statAt (lock).st_mode, lockType);
        EXPECT_EQ (other.exists(), std::string (c.what) == "a second name of another file");
    }
}

TEST_F (KitFileLock, ASaveAfterTheSettingsFolderWasRemovedMakesItAgainAndStoresTheKit)
{
    MultiOutSynth engine;
    Alerts alerts (engine);
    forgetSettings();   // the user clears the folder away while the app runs

    ASSERT_TRUE (saveAs (engine, "Fresh")) << (alerts.shown.empty() ? juce::String() : alerts.shown[0]);
    EXPECT_TRUE (alerts.shown.empty());
    EXPECT_TRUE (lockBeside (settingsFile()).existsAsFile());

    MultiOutSynth next;   // as the next start reads the file
    EXPECT_EQ (listedKits (next), std::vector<juce::String> { "Fresh" });
}
