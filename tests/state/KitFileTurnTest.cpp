// The turn instances take at the kit file, as users meet it: copies of Zazuro72 run as
// several ordinary users that may replace one kit file take turns at it and every kit lands,
// kit files side by side never share a turn, and nothing a user who may only read the kit file
// can open keeps a Save from going through.
#include "engine/UserKitStore.h"
#include "state/StateTestSupport.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace zazuro::test;

namespace
{
/** The names in the shared temporary folders that a lock of the kit file at this path could
    be given: the one per path of the framework's inter-process lock ("Zazuro72T-<hash>.lock"),
    and the name of the lock file beside the kit file. */
std::vector<juce::File> lockNamesInSharedFolders (const juce::File& kitFile)
{
    const juce::String names[] { "Zazuro72T-" + juce::String::toHexString ((juce::int64) kitFile.getFullPathName().hashCode64()) + ".lock",
                                 lockOf (kitFile).getFileName() };
    std::vector<juce::File> files;

    for (const auto* folder : { "/tmp", "/var/tmp" })
        for (const auto& name : names)
            files.push_back (juce::File (folder).getChildFile (name));

    return files;
}

/** The names of the kits a kit file lists. */
std::vector<juce::String> kitNamesIn (const juce::File& file)
{
    Settings values;

    if (auto xml = juce::parseXML (file))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");

    std::vector<juce::String> names;

    for (int k = 0; k < values["popnum"].getIntValue(); ++k)
        names.push_back (values["kitname" + juce::String (k)]);

    return names;
}

/** While it lives, HOME names another folder, so that the paths the engine uses there can be
    worked out. */
struct HomeFolder
{
    explicit HomeFolder (const char* home) { setenv ("HOME", home, 1); }
    ~HomeFolder() { setenv ("HOME", previous.c_str(), 1); }

    const std::string previous = std::getenv ("HOME");
};

/** A copy of Zazuro72 in a process of its own, run as an ordinary user with a home folder of
    its own, that saves a kit each time it is told to: "<name> 1", "<name> 2" and so on. It is
    told through files in a control folder all may write. */
class Saver
{
public:
    Saver (const juce::File& controlFolder, const juce::String& kitName, const juce::File& home, uid_t user, const std::vector<gid_t>& groups = {})
        : control (controlFolder), name (kitName)
    {
        juce::String as (juce::String ((int) user));

        for (const auto group : groups)
            as << " " << (int) group;

        setenv ("ZAZURO_TEST_AS", as.toRawUTF8(), 1);
        setenv ("ZAZURO_TEST_KIT_NAME", name.toRawUTF8(), 1);
        setenv ("ZAZURO_TEST_CONTROL", control.getFullPathName().toRawUTF8(), 1);
        started = startThisProgramAgain (process, "KitFileTurnProcess.DISABLED_SavesAsTheUserOfItsEnvironment", home.getFullPathName(),
                                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        EXPECT_TRUE (started) << name;
    }

    ~Saver()
    {
        control.getChildFile ("end").create();

        if (started)
            EXPECT_EQ (judgeProcess (process, name), juce::String()) << name << " skipped its Saves";
    }

    bool isReady() const { return control.getChildFile ("ready-" + name).exists(); }

    /** Tells it to save its next kit. */
    void save() { control.getChildFile ("go-" + name + "-" + juce::String ((int) outcomes.size() + 1)).create(); }

    /** Waits until the last Save is done: "saved", or what the user was told. */
    juce::String outcome()
    {
        const auto done = control.getChildFile ("done-" + name + "-" + juce::String ((int) outcomes.size() + 1));
        outcomes.push_back (waitFor ([&] { return done.exists(); }) ? done.loadFileAsString() : "no answer from " + name);
        return outcomes.back();
    }

    /** The names of the kits it said it saved. */
    std::vector<juce::String> kitsSaved() const
    {
        std::vector<juce::String> kits;

        for (size_t n = 0; n < outcomes.size(); ++n)
            if (outcomes[n] == "saved")
                kits.push_back (name + " " + juce::String ((int) n + 1));

        return kits;
    }

    const juce::File control;
    const juce::String name;

private:
    juce::ChildProcess process;
    bool started = false;
    std::vector<juce::String> outcomes;
};

/** Waits until every saver is ready, then tells them all to save at once; each must say it
    saved. */
void saveAtOnce (const std::vector<Saver*>& savers)
{
    ASSERT_TRUE (waitFor ([&] { return std::all_of (savers.begin(), savers.end(), [] (auto* s) { return s->isReady(); }); }));

    for (auto* saver : savers)
        saver->save();

    for (auto* saver : savers)
        EXPECT_EQ (saver->outcome(), "saved") << saver->name;
}

/** A folder for one test's homes and shared folders, which the users of the test may look
    into, with a control folder all may write; removed with all in it. */
struct Playground
{
    Playground()
    {
        ::chmod (root.getFullPathName().toRawUTF8(), 0755);
        EXPECT_TRUE (control.createDirectory());
        ::chmod (control.getFullPathName().toRawUTF8(), 0777);
    }

    ~Playground()
    {
        unsetenv ("ZAZURO_TEST_SHARED_HOME");
        root.deleteRecursively();
    }

    /** A folder of this owner, group and mode. */
    juce::File folder (const juce::String& name, uid_t owner, gid_t group, mode_t mode) const
    {
        const auto made = root.getChildFile (name);
        EXPECT_TRUE (made.createDirectory());
        EXPECT_EQ (::chown (made.getFullPathName().toRawUTF8(), owner, group), 0) << std::strerror (errno);
        EXPECT_EQ (::chmod (made.getFullPathName().toRawUTF8(), mode), 0);
        return made;
    }

    /** The home folder of this user, whose kit file is a link to the given file. */
    juce::File homeWithALinkTo (uid_t user, const juce::File& kitFile) const
    {
        const auto home = folder ("home-" + juce::String ((int) user), user, user, 0755);
        const auto link = [&] { const HomeFolder as (home.getFullPathName().toRawUTF8()); return settingsFile(); }();
        EXPECT_TRUE (link.getParentDirectory().createDirectory());
        EXPECT_EQ (::symlink (kitFile.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        for (auto f = link; f != home; f = f.getParentDirectory())
            ::lchown (f.getFullPathName().toRawUTF8(), user, user);

        return home;
    }

    static juce::File madeForTheTest()
    {
        char path[] = "/tmp/zazuro-test-turn-XXXXXX";
        EXPECT_NE (mkdtemp (path), nullptr);
        return juce::File (path);
    }

    const juce::File root = madeForTheTest(), control = root.getChildFile ("control");
};
} // namespace

// Run only as a second process, by the tests below: becomes the user of ZAZURO_TEST_AS ("<user>
// <other group> ..."), builds an engine, says it is ready (the file "ready-<name>" in the folder
// ZAZURO_TEST_CONTROL), and saves the kit "<name> <n>" whenever the file "go-<name>-<n>" is
// there, answering "done-<name>-<n>" with "saved" or what the user was told, until "end" is.
TEST (KitFileTurnProcess, DISABLED_SavesAsTheUserOfItsEnvironment)
{
    const auto as = juce::StringArray::fromTokens (std::getenv ("ZAZURO_TEST_AS"), false);
    std::vector<gid_t> groups;

    for (int i = 1; i < as.size(); ++i)
        groups.push_back ((gid_t) as[i].getIntValue());

    const auto whyNot = becomeOrdinaryUser ((uid_t) as[0].getIntValue(), groups);
    ASSERT_TRUE (whyNot.empty()) << whyNot;

    const juce::String name = std::getenv ("ZAZURO_TEST_KIT_NAME");
    const juce::File control (std::getenv ("ZAZURO_TEST_CONTROL"));
    MultiOutSynth engine;
    Alerts alerts (engine);
    ASSERT_TRUE (control.getChildFile ("ready-" + name).create());

    for (int n = 1;; ++n)
    {
        const auto go = control.getChildFile ("go-" + name + "-" + juce::String (n)), end = control.getChildFile ("end");
        ASSERT_TRUE (waitFor ([&] { return go.exists() || end.exists(); }));

        if (! go.exists())
            break;

        alerts.shown.clear();
        const bool saved = saveAs (engine, name + " " + juce::String (n));
        const auto told = juce::StringArray (alerts.shown.data(), (int) alerts.shown.size()).joinIntoString ("\n");
        ASSERT_TRUE (control.getChildFile ("done-" + name + "-" + juce::String (n)).replaceWithText (saved ? "saved" : "not saved: " + told));
    }
}

// Run only as a second process, by the test below, with nobody's home folder: as another
// ordinary user, who may read nobody's kit file but not replace it, opens and locks (with
// flock, and with fcntl as its open allows) everything it can open in the kit file's folder,
// the folder included, and the lock names in the shared folders, which it makes itself, open
// to all; says "holding" on its output, and holds them until the file "release" is in nobody's
// home folder.
TEST (KitFileTurnProcess, DISABLED_HoldsWhatAnotherUserCanOpen)
{
    const auto whyNot = becomeOrdinaryUser (anotherUser);
    ASSERT_TRUE (whyNot.empty()) << whyNot;

    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto kitFile = settingsFile();
    std::vector<juce::File> reachable { home, kitFile.getParentDirectory(), juce::File ("/tmp"), juce::File ("/var/tmp") };

    if (auto* folder = ::opendir (kitFile.getParentDirectory().getFullPathName().toRawUTF8()))
    {
        for (auto* entry = ::readdir (folder); entry != nullptr; entry = ::readdir (folder))
            if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                reachable.push_back (kitFile.getSiblingFile (entry->d_name));

        ::closedir (folder);
    }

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
    EXPECT_FALSE (heldNames.contains (lockOf (kitFile).getFullPathName())) << "the lock file beside the kit file is open to another user";
    EXPECT_TRUE (waitFor ([&] { return home.getChildFile ("release").exists(); }));
}

namespace
{
/** Two copies of Zazuro72 of the user nobody, in that user's home folder, each started with an
    engine of its own, save a kit at the same moment: both must say they saved it, soon, and the
    file must list both after whatever it listed before. */
void saveTwoAtOnce (const juce::File& home)
{
    const auto kitFile = [&] { const HomeFolder as (home.getFullPathName().toRawUTF8()); return settingsFile(); }();
    const auto before = kitNamesIn (kitFile);
    const auto control = home.getChildFile ("control-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (control.createDirectory());
    ASSERT_EQ (::chown (control.getFullPathName().toRawUTF8(), nobody, nobody), 0);
    std::vector<juce::String> saved;

    {
        Saver first (control, "First", home, nobody), second (control, "Second", home, nobody);
        ASSERT_TRUE (waitFor ([&] { return first.isReady() && second.isReady(); }));

        // Judged with a wide margin against the 10 s a copy waits for the turn.
        const auto start = std::chrono::steady_clock::now();
        saveAtOnce ({ &first, &second });
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));

        for (const auto* saver : { &first, &second })
            for (const auto& kit : saver->kitsSaved())
                saved.push_back (kit);
    }

    const auto after = kitNamesIn (kitFile);
    EXPECT_EQ (after.size(), before.size() + 2);

    for (const auto& name : saved)
        EXPECT_NE (std::find (after.begin(), after.end(), name), after.end()) << name << " was lost";

    control.deleteRecursively();
}
} // namespace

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

    // Another user, who may read the kit file but not replace it, holds all it can open:
    // nobody's folders and kit file, a lock file as the previous kind of turn left it (named
    // after the settings file, open to all), and the names in the shared folders, now its own.
    for (const auto& file : shared)
        file.deleteFile();

    const auto leftBefore = kitFile.getSiblingFile ("." + kitFile.getFileName() + ".lock");
    ASSERT_TRUE (leftBefore.create());
    ASSERT_EQ (::chown (leftBefore.getFullPathName().toRawUTF8(), nobody, nobody), 0);
    ASSERT_EQ (::chmod (leftBefore.getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (::chmod (kitFile.getFullPathName().toRawUTF8(), 0664), 0);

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

    const auto heldNames = juce::StringArray::fromTokens (juce::String (holderOutput).fromFirstOccurrenceOf ("holding ", false, false).trim(), ", ", {});

    for (const auto& file : { kitFile, kitFile.getParentDirectory(), leftBefore })
        EXPECT_TRUE (heldNames.contains (file.getFullPathName())) << "the other user held less than it could: " << holderOutput;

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

TEST (KitFileTurn, UsersWhoMayReplaceAKitFileTakeTurnsAtItAndKitFilesSideBySideNeverShareOne)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as several ordinary users";

    // Users and a group the system needs no names for; both users are in the group.
    constexpr uid_t userA = 61001, userB = 61002;
    constexpr gid_t studio = 61100;
    constexpr int rounds = 3;
    const struct { const char* what; mode_t folderMode; uid_t folderOwner; std::array<const char*, 2> files; mode_t lockMode; bool sharedAfterFirstSave; } rows[] {
        { "one kit file in a group folder, shared with the group after its first Save", 02775, userA, { "kits.settings", "kits.settings" }, 0660, true },
        { "two users' kit files side by side in a folder with the sticky bit", 01777, 0, { "a.settings", "b.settings" }, 0600, false },
        { "two users' kit files side by side in a group folder", 02775, userA, { "a.settings", "b.settings" }, 0660, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const Playground playground;
        const auto shared = playground.folder ("shared", row.folderOwner, studio, row.folderMode);
        const std::array<uid_t, 2> users { userA, userB };
        std::vector<std::unique_ptr<Saver>> savers;

        for (size_t i = 0; i < users.size(); ++i)
            savers.push_back (std::make_unique<Saver> (playground.control, "User " + juce::String ((int) users[i]),
                                                       playground.homeWithALinkTo (users[i], shared.getChildFile (row.files[i])), users[i],
                                                       std::vector<gid_t> { studio }));

        auto& a = *savers[0];
        auto& b = *savers[1];
        const auto kitFile = shared.getChildFile (row.files[0]);

        // A saves, then gives the group write permission on the kit file; B saves at once.
        if (row.sharedAfterFirstSave)
        {
            saveAtOnce ({ &a });
            ASSERT_EQ (::chmod (kitFile.getFullPathName().toRawUTF8(), 0660), 0);
            saveAtOnce ({ &b });
        }

        for (int round = 0; round < rounds; ++round)
            saveAtOnce ({ &a, &b });

        // A lock narrowed by hand keeps only the other user out, who is told whose it is and
        // what to do, until its owner's next turn fits it again.
        if (struct stat info {}; row.sharedAfterFirstSave && ::stat (lockOf (kitFile).getFullPathName().toRawUTF8(), &info) == 0)
        {
            const auto lock = lockOf (kitFile);
            auto& owner = info.st_uid == userA ? a : b;
            auto& other = info.st_uid == userA ? b : a;
            ASSERT_EQ (::chmod (lock.getFullPathName().toRawUTF8(), 0600), 0);

            other.save();
            const auto told = other.outcome();
            EXPECT_TRUE (told.contains (lock.getFullPathName()) && told.contains ("user with number " + juce::String ((int) info.st_uid))) << told;
            EXPECT_TRUE (told.contains ("Move it out of the way") && ! told.contains ("permission")) << told;

            saveAtOnce ({ &owner });
            saveAtOnce ({ &other });
        }

        // In a folder with the sticky bit only its owner may replace a kit file, even one all
        // may write: another user's copy neither takes its turn nor changes it, and says whose
        // it is.
        std::optional<Saver> stranger;

        if ((row.folderMode & S_ISVTX) != 0)
        {
            constexpr uid_t userC = 61003;
            ASSERT_EQ (::chmod (kitFile.getFullPathName().toRawUTF8(), 0666), 0);
            stranger.emplace (playground.control, "User " + juce::String ((int) userC), playground.homeWithALinkTo (userC, kitFile), userC,
                              std::vector<gid_t> { studio });
            ASSERT_TRUE (waitFor ([&] { return stranger->isReady(); }));
            stranger->save();
            const auto told = stranger->outcome();
            EXPECT_TRUE (told.contains ("only a file's owner") && told.contains ("user with number " + juce::String ((int) userA))) << told;
        }

        // Every kit a user saved is in the file its link leads to, and only there; each file
        // has a lock of its own, open to those who may replace the file.
        for (const auto* name : row.files)
        {
            SCOPED_TRACE (name);
            const auto file = shared.getChildFile (name);
            std::vector<juce::String> expected;

            for (size_t i = 0; i < savers.size(); ++i)
                if (juce::String (row.files[i]) == name)
                    for (const auto& kit : savers[i]->kitsSaved())
                        expected.push_back (kit);

            auto listed = kitNamesIn (file);
            std::sort (expected.begin(), expected.end());
            std::sort (listed.begin(), listed.end());
            EXPECT_EQ (listed, expected);

            struct stat lock {}, kit {};
            EXPECT_EQ (::lstat (lockOf (file).getFullPathName().toRawUTF8(), &lock), 0) << "no lock file beside " << name;
            EXPECT_EQ (::stat (file.getFullPathName().toRawUTF8(), &kit), 0);
            EXPECT_EQ (lock.st_mode & 07777, row.lockMode);
            EXPECT_EQ (lock.st_gid, studio);

            if ((row.folderMode & S_ISVTX) != 0)
                EXPECT_EQ (lock.st_uid, kit.st_uid);
        }
    }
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

/** The permission bits of every lock file made while it lives, as they were when it was made,
    before anything was given to it. */
class LockFilesMade
{
public:
    LockFilesMade()
    {
        modes().clear();
        zazuro::lockFileMadeObserver = [] (int fd)
        {
            struct stat info {};
            ::fstat (fd, &info);
            modes().push_back (info.st_mode & 07777);
        };
    }

    ~LockFilesMade() { zazuro::lockFileMadeObserver = nullptr; }

    static std::vector<mode_t>& modes()
    {
        static std::vector<mode_t> made;
        return made;
    }
};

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

TEST_F (KitFileLock, SitsBesideTheFileAWriteReplacesAndOnlyThoseWhoMayReplaceThatFileCanOpenIt)
{
    // Who may replace the kit file is decided by its folder, whatever the kit file's own mode
    // (private, here): the lock file follows the folder.
    const juce::File elsewhere ("~/dotfiles/kits.settings");
    const auto group = anotherGroupOfThisUser();
    const struct { const char* what; mode_t folderMode; bool link; bool inAnotherGroup; mode_t lockLeft; mode_t lockMode; } cases[] {
        { "a private folder", 0700, false, false, 0, 0600 },
        { "a folder others may look into", 0755, false, false, 0, 0600 },
        { "a folder its group may write", 0770, false, true, 0, 0660 },
        { "a folder all may write", 0777, false, false, 0, 0666 },
        { "a folder all may write, with the sticky bit", 01777, false, false, 0, 0600 },
        { "a link to a file in another folder", 0755, true, false, 0, 0600 },
        { "a lock file of the user's left open to all", 0755, false, false, 0666, 0600 },
        { "a lock file of the user's left private, in a folder its group may write", 0770, false, true, 0600, 0660 },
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
        const auto folder = real.getParentDirectory();
        writeSettings (storedKits (1));

        if (c.link)
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (settingsFile().moveFileTo (elsewhere));
            ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);
        }

        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), c.folderMode), 0);

        if (c.inAnotherGroup)
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), (uid_t) -1, group), 0) << std::strerror (errno);

        if (c.lockLeft != 0)
        {
            ASSERT_TRUE (lockOf (real).create());
            ASSERT_EQ (::chmod (lockOf (real).getFullPathName().toRawUTF8(), c.lockLeft), 0);
        }

        // The lock file is of the user's, in the folder's group, open to exactly those the
        // folder lets replace the kit file, whether made at the start or met at a Save, and
        // beside the file a link leads to only.
        const auto checkLock = [&]
        {
            const auto lock = statAt (lockOf (real));
            EXPECT_TRUE (S_ISREG (lock.st_mode));
            EXPECT_EQ (lock.st_mode & 07777, c.lockMode);
            EXPECT_EQ (lock.st_uid, geteuid());
            EXPECT_EQ (lock.st_gid, statAt (folder).st_gid);

            if (c.link)
                EXPECT_EQ (statAt (lockOf (settingsFile())).st_mode, (mode_t) 0);
        };

        const LockFilesMade made;
        {
            MultiOutSynth engine;
            Alerts alerts (engine);
            checkLock();
            EXPECT_TRUE (saveAs (engine, "Fresh")) << (alerts.shown.empty() ? juce::String() : alerts.shown[0]);
            EXPECT_EQ (listedKits (engine), (std::vector<juce::String> { "Kit 1", "Fresh" }));
            checkLock();
        }

        // A new one is made private: at no moment may anyone else open it.
        EXPECT_EQ (made.modes().size(), c.lockLeft != 0 ? 0u : 1u);

        for (const auto mode : made.modes())
            EXPECT_EQ (mode & 077, 0u) << std::oct << mode;

        // Nothing in the shared folders under the name of this path (the lock file's own name
        // there is another test's to use).
        for (const auto& file : lockNamesInSharedFolders (settingsFile()))
            if (file.getFileName().startsWith ("Zazuro72T-"))
                EXPECT_FALSE (file.exists()) << file.getFullPathName();

        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    }
}

TEST_F (KitFileLock, ALockFileNotAFileOfTheUsersIsRefusedAndSaveAndDeleteSaySoAndChangeNothing)
{
    const auto lock = lockOf (settingsFile());
    const auto other = settingsFile().getSiblingFile ("other");
    const auto at = [] (const juce::File& file) { return file.getFullPathName().toRawUTF8(); };
    const struct { const char* what; std::function<bool()> make; const char* told; } cases[] {
        { "a link to a file not there yet", [&] { return ::symlink (at (other), at (lock)) == 0; }, "a symbolic link" },
        { "a named pipe", [&] { return ::mkfifo (at (lock), 0600) == 0; }, "not a regular file" },
        { "a folder", [&] { return lock.createDirectory().wasOk(); }, "not a regular file" },
        { "a second name of another file", [&] { return other.create() && ::link (at (other), at (lock)) == 0; }, "other names" },
        { "a file of another user, open to more than those who may replace the kit file",
          [&] { return geteuid() == 0 && lock.create() && ::chmod (at (lock), 0644) == 0 && ::chown (at (lock), 65533, 65533) == 0; },
          "another user, the user with number 65533" },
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
            EXPECT_TRUE (told.contains ("Move it out of the way") && ! told.contains ("permission")) << told;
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
    EXPECT_TRUE (lockOf (settingsFile()).existsAsFile());

    MultiOutSynth next;   // as the next start reads the file
    EXPECT_EQ (listedKits (next), std::vector<juce::String> { "Fresh" });
}


namespace
{
/** How many open files of this process are the file of this number. */
int openingsOf (ino_t file)
{
    int count = 0;

    if (auto* folder = ::opendir ("/proc/self/fd"))
    {
        for (auto* entry = ::readdir (folder); entry != nullptr; entry = ::readdir (folder))
            if (struct stat info {}; entry->d_name[0] != '.' && ::stat (("/proc/self/fd/" + std::string (entry->d_name)).c_str(), &info) == 0)
                count += info.st_ino == file ? 1 : 0;

        ::closedir (folder);
    }

    return count;
}
} // namespace

TEST_F (KitFileLock, ACopyWaitingOnALockFileThatIsRemovedAndMadeAgainWaitsForWhoeverHoldsTheNewOne)
{
    using Outcome = zazuro::SettingsFileLock::Outcome;
    writeSettings (storedKits (1));
    zazuro::SettingsFileLock first (settingsFile()), waiting (settingsFile()), later (settingsFile());
    const auto lock = lockOf (settingsFile());
    ASSERT_EQ (first.enter (0).outcome, Outcome::taken);
    const auto removed = statAt (lock).st_ino;

    std::atomic<bool> entered { false };
    Outcome outcome = Outcome::refused;
    std::thread waiter ([&] { outcome = waiting.enter (zazuro::SettingsFileTurn::timeoutMs).outcome; entered = true; });
    ASSERT_TRUE (waitFor ([&] { return openingsOf (removed) == 2; }));   // the waiting copy has it open

    // Removed while held, and made again by another copy, which holds the new one.
    ASSERT_TRUE (lock.deleteFile());
    ASSERT_EQ (later.enter (0).outcome, Outcome::taken);
    const auto made = statAt (lock).st_ino;
    first.exit();

    // The waiting copy gets the removed one, which locks nothing anyone looks at, and waits on.
    EXPECT_TRUE (waitFor ([&] { return entered || openingsOf (made) == 2; }));
    EXPECT_FALSE (entered) << "two copies held the turn at once";

    later.exit();
    waiter.join();
    EXPECT_EQ (outcome, Outcome::taken);
}
