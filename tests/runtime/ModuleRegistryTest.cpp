/*
 * Tests the registry through which copies of a program on one display find each other: full-screen
 * copies elect one by a locked file, each dialog holds a locked entry, and a count reads these.
 * The state lies in files and their flock locks in one directory, so each case works under a
 * temporary path. Copies that must run at once, be killed or possibly hang are forked, and tell
 * the parent what they saw through a pipe or an exit code. Further cases put other entries into
 * the directory, or vary the directory itself, and check who is elected, who counts and what is
 * left.
 */
#include "RegisteredChild.h"

#include "runtime/internal/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kazami::test::RegisteredChild;
using kazami::testkit::TemporaryDirectory;

constexpr mode_t PrivateDirectory = 0700;
// Masks the file type and the set-id and sticky bits out of st_mode. One case also uses it as the
// mode of a directory open to everyone.
constexpr mode_t PermissionBits = 0777;
// Any account other than the one running the tests.
constexpr uid_t SomeoneElse = 65534;

using Role = forms::ModuleRegistry::Role;

// The fixture names the registry's directory but does not create it: the registry has to do so on
// registering, and a case that wants the directory there beforehand calls mkdir itself. The two
// display keys let a case check that copies on one display leave the other alone.
class ModuleRegistryTest : public ::testing::Test {
protected:
    std::string registryPath() const { return temp.path() + "/kazami.scr.copies"; }
    std::string entryPath(const std::string& name) const { return registryPath() + "/" + name; }

    const std::string display = forms::ModuleRegistry::x11DisplayKey(":0");
    const std::string otherDisplay = forms::ModuleRegistry::x11DisplayKey(":1");
    kazami::testkit::TemporaryDirectory temp;
};

// Copies that start at the same moment: forked, each blocked on a pipe that
// the test closes to release them all together.
class Contenders {
public:
    // Forks the copies, lets them go together and returns once it has read their answers. The
    // copies stay alive after that, so the elected one still holds its lock until the destructor
    // runs.
    Contenders(const std::string& directory, const std::string& displayKey, int count)
    {
        int release[2];
        int answers[2];
        if (pipe(release) != 0 || pipe(answers) != 0)
            throw std::runtime_error("pipe failed");
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid < 0)
                throw std::runtime_error("fork failed");
            if (pid == 0) {
                // A child that kept its own copy of the write end would hold the pipe open, and
                // the read below would not come to an end.
                close(release[1]);
                close(answers[0]);
                char go = 0;
                [[maybe_unused]] const ssize_t released = read(release[0], &go, 1);
                forms::ModuleRegistry registry(directory, displayKey);
                // Registration comes first, since elected() has a meaning only for a copy that is
                // registered; a copy that registered without being elected answers O.
                const char answer = !registry.registerCopy(Role::FullScreen) ? Failed
                    : registry.elected()                                     ? Elected
                                                                             : Outvoted;
                [[maybe_unused]] const ssize_t written = write(answers[1], &answer, 1);
                // The copy must stay alive with its lock. If it ended here, a contender that got
                // to run later could be elected as well, and the round would show two winners.
                for (;;)
                    pause();
            }
            children_.push_back(pid);
        }
        close(release[0]);
        close(answers[1]);
        // This is the starting signal: no byte is sent, and each child's read returns 0 once no
        // process holds the write end any more.
        close(release[1]);
        // Answers arrive in the order the copies finish, not the order they were forked, so
        // callers count letters and do not match them to a copy.
        for (int i = 0; i < count; ++i) {
            char answer = 0;
            if (read(answers[0], &answer, 1) == 1)
                answers_ += answer;
        }
        close(answers[0]);
    }
    ~Contenders()
    {
        // The children pause for good, so they have to be killed. Waiting for each one makes sure
        // that its descriptors are closed, and its locks released, before the next round starts.
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // A second object with the same process ids would kill and wait for them twice.
    Contenders(const Contenders&) = delete;
    Contenders& operator=(const Contenders&) = delete;

    // One letter a copy: E elected, O outvoted, F failed to register.
    const std::string& answers() const { return answers_; }

    static constexpr char Elected = 'E';
    static constexpr char Outvoted = 'O';
    static constexpr char Failed = 'F';

private:
    std::vector<pid_t> children_;
    std::string answers_;
};

TEST_F(ModuleRegistryTest, FullScreenCopiesStartedTogetherElectExactlyOne)
{
    constexpr int Rounds = 40;
    constexpr int CopiesPerRound = 6;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        // The directory is the same in every round. A killed copy runs no destructor, so later
        // rounds also start beside whatever the round before left there.
        const Contenders contenders(registryPath(), display, CopiesPerRound);
        const std::string& answers = contenders.answers();
        ASSERT_EQ(answers.size(), size_t(CopiesPerRound));
        EXPECT_EQ(std::count(answers.begin(), answers.end(), Contenders::Elected), 1) << answers;
        EXPECT_EQ(std::count(answers.begin(), answers.end(), Contenders::Failed), 0) << answers;
    }
}

// The copy that holds the show removes its lock's name as it ends, while
// copies are still opening that name: none may then take a lock on the
// file that was removed while another holds the one that replaced it.
TEST_F(ModuleRegistryTest, TheElectionHoldsWhileCopiesComeAndGo)
{
    constexpr int Copies = 8;
    constexpr int StartsEach = 1500;
    // Added to 1 it makes exit code 2, which keeps an overlap apart from EXIT_FAILURE, the 1 with
    // which a copy reports that it could not register.
    constexpr int Overlap = 1;
    const std::string inside = temp.path() + "/inside";
    std::vector<pid_t> children;
    for (int i = 0; i < Copies; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int start = 0; start < StartsEach; ++start) {
                // Declared inside the loop so that each pass starts and ends a copy: 8 processes
                // with 1500 starts each make 12000 chances for an opening to meet a removal.
                forms::ModuleRegistry registry(registryPath(), display);
                if (!registry.registerCopy(Role::FullScreen))
                    _exit(EXIT_FAILURE);
                if (!registry.elected())
                    continue;
                // Only the elected copy may be here.
                const int mark = open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                // O_EXCL makes the open fail when the name exists, so a second elected copy runs
                // into the mark of the first.
                if (mark < 0)
                    _exit(Overlap + 1);
                close(mark);
                // The mark goes before the registry does. The destructor at the end of the pass
                // gives up the election, and a mark still there by then would make the next
                // elected copy look like an overlap.
                unlink(inside.c_str());
            }
            // _exit keeps the child from returning into the test runner and from running the exit
            // handlers it inherited from the parent.
            _exit(EXIT_SUCCESS);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // Checked apart from the general failure below, so that the message tells a double
        // election from a copy that could not register.
        EXPECT_NE(WEXITSTATUS(status), Overlap + 1) << "two copies were elected at once";
        EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
    }
    EXPECT_TRUE(std::filesystem::is_empty(registryPath())) << "a copy that ended left its lock behind";
}

TEST_F(ModuleRegistryTest, AnOutvotedCopyCountsTheShowAndItselfAndAKilledShowMakesWayAtOnce)
{
    RegisteredChild show(registryPath(), Role::FullScreen, display);
    ASSERT_TRUE(show.registered());
    forms::ModuleRegistry second(registryPath(), display);
    ASSERT_TRUE(second.registerCopy(Role::FullScreen));
    EXPECT_TRUE(second.outvoted());
    EXPECT_FALSE(second.elected());
    EXPECT_EQ(second.usageCount(), 2);
    show.kill();
    // The outvoted copy was a second copy when it started, and stays one.
    EXPECT_EQ(second.usageCount(), 2);
    forms::ModuleRegistry next(registryPath(), display);
    ASSERT_TRUE(next.registerCopy(Role::FullScreen));
    EXPECT_TRUE(next.elected()) << "the killed copy's lock went with it";
    // The outvoted copy is still alive here, yet the new show counts 1: an outvoted copy adds to
    // its own count but not to that of others.
    EXPECT_EQ(next.usageCount(), 1);
}

TEST_F(ModuleRegistryTest, TheShowCountsTheDialogsOnItsOwnDisplayOnly)
{
    forms::ModuleRegistry show(registryPath(), display);
    ASSERT_TRUE(show.registerCopy(Role::FullScreen));
    ASSERT_TRUE(show.elected());
    // The count starts at 1, the show itself, stays there while a dialog and a show start on the
    // other display, and goes to 2 only with the dialog on this one.
    EXPECT_EQ(show.usageCount(), 1);
    RegisteredChild elsewhere(registryPath(), Role::Dialog, otherDisplay);
    ASSERT_TRUE(elsewhere.registered());
    RegisteredChild showElsewhere(registryPath(), Role::FullScreen, otherDisplay);
    ASSERT_TRUE(showElsewhere.registered()) << "a show on another display has an election of its own";
    EXPECT_EQ(show.usageCount(), 1);
    RegisteredChild dialog(registryPath(), Role::Dialog, display);
    ASSERT_TRUE(dialog.registered());
    EXPECT_EQ(show.usageCount(), 2);
    const std::string entry = entryPath(forms::ModuleRegistry::dialogName(display, dialog.pid()));
    ASSERT_TRUE(std::filesystem::exists(entry));
    dialog.kill();
    // The count must come before the check that the file is gone, because it is the count that
    // removes the file.
    EXPECT_EQ(show.usageCount(), 1) << "a killed dialog stops counting at once";
    EXPECT_FALSE(std::filesystem::exists(entry)) << "the count clears what the killed copy left behind";
}

TEST_F(ModuleRegistryTest, ACopyThatEndsTakesItsEntryWithIt)
{
    for (Role role : {Role::FullScreen, Role::Dialog}) {
        SCOPED_TRACE(role == Role::FullScreen ? "full screen" : "dialog");
        {
            // The inner block ends the copy before the checks below, as its destructor is what
            // removes the entry.
            forms::ModuleRegistry copy(registryPath(), display);
            ASSERT_TRUE(copy.registerCopy(role));
            EXPECT_FALSE(std::filesystem::is_empty(registryPath()));
        }
        EXPECT_TRUE(std::filesystem::is_empty(registryPath()));
        // An observer that does not register does not count itself either, so an empty directory
        // gives 0 and not 1.
        const forms::ModuleRegistry observer(registryPath(), display);
        EXPECT_EQ(observer.usageCount(), 0);
    }
}

TEST_F(ModuleRegistryTest, EveryWayOfWritingADisplayGivesOneKey)
{
    using forms::ModuleRegistry;
    struct Case {
        const char* name;
        std::string key;
        std::string sameAs;
    };
    const std::string local = ModuleRegistry::x11DisplayKey(":0");
    const std::string remote = ModuleRegistry::x11DisplayKey("otherhost:0");
    const std::string wayland = ModuleRegistry::waylandDisplayKey("wayland-1", "/run/user/1000");
    // The braces given to displayKey hold the platform asked for, the X display and the Wayland
    // display, in that order. With no platform asked for, the X display wins; with "wayland" asked
    // for, the Wayland one is taken although an X display is set. For X, the screen number and the
    // case of the host name make no difference: "OtherHost:0.1" gives the key of "otherhost:0".
    const Case same[] = {
        {"a screen of the display", ModuleRegistry::x11DisplayKey(":0.0"), local},
        {"another screen", ModuleRegistry::x11DisplayKey(":0.1"), local},
        {"the local socket by name", ModuleRegistry::x11DisplayKey("unix:0"), local},
        {"the local socket by protocol", ModuleRegistry::x11DisplayKey("unix/:0.0"), local},
        {"a leading zero", ModuleRegistry::x11DisplayKey(":00"), local},
        {"a host's screen", ModuleRegistry::x11DisplayKey("OtherHost:0.1"), remote},
        {"the Wayland socket by path", ModuleRegistry::waylandDisplayKey("/run/user/1000/wayland-1", nullptr), wayland},
        {"no Wayland name", ModuleRegistry::waylandDisplayKey(nullptr, "/run/user/1000"),
         ModuleRegistry::waylandDisplayKey("wayland-0", "/run/user/1000")},
        {"DISPLAY taken first", ModuleRegistry::displayKey({nullptr, "unix:0.0", "wayland-1"}, "/run/user/1000"),
         local},
        {"WAYLAND_DISPLAY without DISPLAY",
         ModuleRegistry::displayKey({nullptr, nullptr, "wayland-1"}, "/run/user/1000"), wayland},
        {"the platform asked for", ModuleRegistry::displayKey({"wayland", ":0", "wayland-1"}, "/run/user/1000"),
         wayland},
    };
    for (const Case& c : same) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key, c.sameAs);
    }
    // Bringing spellings together must not merge real differences: a leading zero goes, so ":00"
    // is display 0, but the zero in ":10" must stay or it would become display 1.
    const Case different[] = {
        {"another display number", ModuleRegistry::x11DisplayKey(":1"), local},
        {"display 10", ModuleRegistry::x11DisplayKey(":10"), ModuleRegistry::x11DisplayKey(":1")},
        {"another host", remote, local},
        {"another Wayland display", ModuleRegistry::waylandDisplayKey("wayland-2", "/run/user/1000"), wayland},
        {"another Wayland display, with no runtime directory", ModuleRegistry::waylandDisplayKey("wayland-2", nullptr),
         ModuleRegistry::waylandDisplayKey("wayland-1", nullptr)},
        {"another user's runtime directory", ModuleRegistry::waylandDisplayKey("wayland-1", "/run/user/1001"), wayland},
    };
    for (const Case& c : different) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.key, c.sameAs);
    }
    // A key is part of one file name, whatever the display's name holds.
    for (const std::string& key : {wayland, ModuleRegistry::x11DisplayKey("/tmp/launch-x/org.x:0"),
                                   ModuleRegistry::x11DisplayKey("a@b/c:0"), ModuleRegistry::x11DisplayKey("")}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(key.empty());
        EXPECT_EQ(key.find('/'), std::string::npos);
        EXPECT_EQ(key.find('@'), std::string::npos);
    }
}

// A count that found a dead copy's file may meet, a moment later, the file
// of a copy that started under the same process id: only the file it
// opened may go.
TEST_F(ModuleRegistryTest, ClearsOnlyTheDeadFileItOpened)
{
    // No registry registers in this case, so the directory has to be made by hand.
    ASSERT_EQ(mkdir(registryPath().c_str(), PrivateDirectory), 0);
    const std::string entry = entryPath(forms::ModuleRegistry::dialogName(display, 4242));
    const std::string starting = registryPath() + "/.pending-4242";
    struct Case {
        const char* name;
        bool replaced;
    };
    const Case cases[] = {{"still the dead copy's file", false}, {"replaced by a starting copy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened but not locked, which is how the file of a dead copy looks to a count.
        const int dead = open(entry.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(dead, 0);
        int live = -1;
        if (c.replaced) {
            // Follows the steps of a starting copy: create the file under a pending name, lock it,
            // then rename it over the entry. The entry is thus locked from the moment it appears,
            // while the dead descriptor still refers to the old file, which has no name any more.
            live = open(starting.c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(live, 0);
            ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
            ASSERT_EQ(rename(starting.c_str(), entry.c_str()), 0);
        }
        // Returns whether it removed the name. In the second case the name leads to another file
        // than the descriptor does, so it must stay.
        EXPECT_EQ(forms::ModuleRegistry::removeIfStillOpen(entry, dead), !c.replaced);
        EXPECT_EQ(std::filesystem::exists(entry), c.replaced);
        if (c.replaced) {
            // flock locks belong to the open file, not to the process, so the lock held through
            // live stands against the observer although both are in this process.
            const forms::ModuleRegistry observer(registryPath(), display);
            EXPECT_EQ(observer.usageCount(), 1) << "the starting copy must still count";
            close(live);
            std::filesystem::remove(entry);
        }
        close(dead);
    }
}

TEST_F(ModuleRegistryTest, OnlyLockedDialogEntriesOfTheDisplayCount)
{
    forms::ModuleRegistry self(registryPath(), display);
    ASSERT_TRUE(self.registerCopy(Role::FullScreen));
    struct Entry {
        std::string name;
        bool locked;
    };
    // A copy still starting holds its lock under a pending name; stray files,
    // unlocked leftovers and the dialogs of other displays are not counted.
    const std::string dialog = forms::ModuleRegistry::dialogName(display, 4244);
    const Entry entries[] = {
        {".pending-4242", true},
        {".pending-4243", false},
        {"notes", true},
        {"4245", true},
        {dialog.substr(0, dialog.size() - 4) + "12ab", true},
        {dialog, false},
        {forms::ModuleRegistry::dialogName(otherDisplay, 4246), true},
        {forms::ModuleRegistry::showName(otherDisplay), true},
    };
    std::vector<int> held;
    for (const Entry& entry : entries) {
        const std::string path = entryPath(entry.name);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0) << path;
        if (entry.locked) {
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        }
        // The descriptors stay open until after the count, because closing one would release its
        // lock and the entry would be left out for the wrong reason.
        held.push_back(fd);
    }
    // Just the show itself: each entry in the table fails on its name, its display or its missing
    // lock.
    EXPECT_EQ(self.usageCount(), 1);
    for (int fd : held)
        close(fd);
}

TEST_F(ModuleRegistryTest, TheDirectoryIsPrivateToTheUser)
{
    struct Case {
        const char* name;
        bool preCreate;
        mode_t mode;
    };
    const Case cases[] = {{"made by the registry", false, 0}, {"found open to others", true, 0777}};
    const Role roles[] = {Role::FullScreen, Role::Dialog};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table names the directory, "0" or "1", so that the cases do not
        // share one.
        const std::string path = temp.path() + "/" + std::to_string(&c - cases);
        if (c.preCreate) {
            ASSERT_EQ(mkdir(path.c_str(), c.mode), 0);
            // mkdir applies the umask, which would turn 0777 into 0755 where it is 022, so the
            // mode is set again by chmod.
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        for (Role role : roles) {
            // Lives until the end of the pass, since the entry checked below goes away with the
            // registry.
            forms::ModuleRegistry registry(path, display);
            ASSERT_TRUE(registry.registerCopy(role));
            struct stat info {};
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & PermissionBits, PrivateDirectory);
            EXPECT_EQ(info.st_uid, geteuid());
            const std::string entry = path + "/"
                + (role == Role::FullScreen ? forms::ModuleRegistry::showName(display)
                                            : forms::ModuleRegistry::dialogName(display, getpid()));
            ASSERT_EQ(lstat(entry.c_str(), &info), 0) << entry;
            EXPECT_EQ(info.st_mode & PermissionBits, 0600u);
        }
    }
}

TEST_F(ModuleRegistryTest, RefusesADirectoryItCannotTrust)
{
    struct Case {
        const char* name;
        // Sets up the obstacle at path, the place the registry is given. The scratch path is for a
        // case that needs a second place, such as the target of a link.
        void (*prepare)(const std::string& path, const std::string& scratch);
        bool needsRoot;
    };
    const Case cases[] = {
        {"a symbolic link to a directory",
         [](const std::string& path, const std::string& scratch) {
             // The target is a private directory of the user's own, so the link itself is the only
             // ground for refusing.
             ASSERT_EQ(mkdir(scratch.c_str(), PrivateDirectory), 0);
             ASSERT_EQ(symlink(scratch.c_str(), path.c_str()), 0);
         },
         false},
        {"a plain file",
         [](const std::string& path, const std::string&) {
             const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             close(fd);
         },
         false},
        {"a directory owned by someone else",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(mkdir(path.c_str(), PrivateDirectory), 0);
             // The mode is already private, so the owner is all that is wrong. Giving a directory
             // away takes root, hence the flag below.
             ASSERT_EQ(chown(path.c_str(), SomeoneElse, SomeoneElse), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("not covered without root: %s\n", c.name);
            continue;
        }
        const std::string index = std::to_string(&c - cases);
        const std::string path = temp.path() + "/registry" + index;
        const std::string scratch = temp.path() + "/elsewhere" + index;
        c.prepare(path, scratch);
        forms::ModuleRegistry registry(path, display);
        EXPECT_FALSE(registry.registerCopy(Role::FullScreen));
        EXPECT_FALSE(registry.registered());
        // rfind with start position 0 can match only at the beginning, so this checks that the
        // message starts with the path and a colon.
        EXPECT_EQ(registry.problem().rfind(path + ": ", 0), 0u) << registry.problem();
        EXPECT_EQ(registry.usageCount(), 0);
        // Nothing was written through the link or into the foreign directory.
        if (std::filesystem::is_directory(scratch)) {
            EXPECT_TRUE(std::filesystem::is_empty(scratch));
        }
    }
}

TEST_F(ModuleRegistryTest, DefaultDirectoryIsPerUser)
{
    // /tmp is shared by all users, so the user id in the name keeps their directories apart. An
    // unset, empty, relative or nonexistent runtime directory leads here.
    const std::string fallback = "/tmp/kazami.scr.copies-" + std::to_string(geteuid());
    struct Case {
        const char* runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {temp.path().c_str(), temp.path() + "/kazami.scr.copies"},
        {nullptr, fallback},
        {"", fallback},
        {"relative/dir", fallback},
        {"/nonexistent/kazami", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtimeDir ? c.runtimeDir : "(unset)");
        EXPECT_EQ(forms::ModuleRegistry::defaultDirectory("kazami.scr", c.runtimeDir), c.expected);
    }
}

} // namespace

namespace planted {

// The values index KindNames, so both must keep the same order. Directory must stay last, because
// the test loops from 0 up to it.
enum class Kind { Fifo, LinkToALockedFile, Device, AnotherUsersLockedFile, Directory };
// The values index NameNames in the same way, and OwnPending must stay last as the end of the
// inner loop.
enum class Name { Show, Dialog, OwnDialog, OwnPending };

struct Case {
    Kind kind;
    Name where;
};

constexpr const char* KindNames[] = {"a FIFO", "a link to a locked file", "a device", "another user's locked file",
                                     "a directory"};
constexpr const char* NameNames[] = {"the show's lock", "a dialog's entry", "this copy's dialog entry",
                                     "this copy's pending entry"};
// The null device's numbers.
constexpr unsigned NullMajor = 1;
constexpr unsigned NullMinor = 3;
// How long a copy may take to answer before it counts as blocked by the entry.
constexpr int CaseTimeoutMs = 5000;

// self has to be the id of the process that will register, so the test calls this after the fork,
// in the child. The 4242 stands for a dialog other than that process.
std::string nameIn(const std::string& display, Name where, pid_t self)
{
    switch (where) {
    case Name::Show: return forms::ModuleRegistry::showName(display);
    case Name::Dialog: return forms::ModuleRegistry::dialogName(display, 4242);
    case Name::OwnDialog: return forms::ModuleRegistry::dialogName(display, self);
    case Name::OwnPending: return ".pending-" + std::to_string(self);
    }
    return {};
}

// Puts the entry in place; the descriptors it opens stay open, and their
// locks held, for as long as the process lives.
bool plant(const std::string& directory, const std::string& path, Kind kind)
{
    switch (kind) {
    // A plain open of a FIFO for reading or writing alone waits for the other end, and nothing
    // here opens that end.
    case Kind::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::LinkToALockedFile: {
        // The target lies beside the case directories, so the link cases share it. Each child's
        // lock on it ends with the child, which is waited for before the next case, so the lock
        // can be taken again.
        const std::string target = directory + "/../target";
        const int fd = open(target.c_str(), O_RDWR | O_CREAT, 0600);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && symlink(target.c_str(), path.c_str()) == 0;
    }
    case Kind::Device: return mknod(path.c_str(), S_IFCHR | 0666, makedev(NullMajor, NullMinor)) == 0;
    case Kind::AnotherUsersLockedFile: {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
        // The lock is taken here so that the owner alone sets this file apart from the entry of a
        // live copy.
        return fd >= 0 && fchown(fd, SomeoneElse, SomeoneElse) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    case Kind::Directory: return mkdir(path.c_str(), PrivateDirectory) == 0;
    }
    return false;
}

// Making a device node and giving a file to another user both take root.
bool needsRoot(Kind kind) { return kind == Kind::Device || kind == Kind::AnotherUsersLockedFile; }

} // namespace planted

// Nothing that anyone can put in the directory, under any name the registry
// reads or writes, can block a copy, be followed, or count as a copy: the
// show is elected and counts only itself, and a dialog registers, except
// where a directory holds the very name a copy must write, which it then
// cannot (and says so: the copy runs anyway).
TEST_F(ModuleRegistryTest, NoPlantedEntryBlocksCountsOrIsFollowed)
{
    using namespace planted;
    // Tries each of the 5 kinds under each of the 4 names, 20 cases in all when run as root.
    for (int kind = 0; kind <= static_cast<int>(Kind::Directory); ++kind) {
        for (int where = 0; where <= static_cast<int>(Name::OwnPending); ++where) {
            const Case c{static_cast<Kind>(kind), static_cast<Name>(where)};
            SCOPED_TRACE(std::string(KindNames[kind]) + " as " + NameNames[where]);
            if (needsRoot(c.kind) && geteuid() != 0) {
                std::printf("not covered without root: %s\n", KindNames[kind]);
                continue;
            }
            // Each pair has a directory of its own, so that an entry from one case cannot affect
            // another.
            const std::string directory = temp.path() + "/case" + std::to_string(kind) + "-" + std::to_string(where);
            ASSERT_EQ(mkdir(directory.c_str(), PrivateDirectory), 0);
            // One letter each for the show and the dialog: E elected and
            // counting only itself, R registered, F failed with its reason,
            // X anything else.
            int answers[2];
            ASSERT_EQ(pipe(answers), 0);
            // The copies run in a child so that one that blocks can be killed, where the test
            // itself would hang.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(answers[0]);
                const std::string path = directory + "/" + nameIn(display, c.where, getpid());
                if (!plant(directory, path, c.kind))
                    _exit(EXIT_FAILURE);
                std::string result;
                {
                    // The block ends the show before the dialog registers; otherwise the dialog
                    // would count 2 instead of the 1 expected below.
                    forms::ModuleRegistry show(directory, display);
                    const bool registered = show.registerCopy(Role::FullScreen);
                    result += registered && show.elected() && show.usageCount() == 1 ? 'E'
                        : !registered && !show.problem().empty()                     ? 'F'
                                                                                     : 'X';
                }
                forms::ModuleRegistry dialog(directory, display);
                const bool registered = dialog.registerCopy(Role::Dialog);
                result += registered && dialog.usageCount() == 1 ? 'R'
                    : !registered && !dialog.problem().empty()   ? 'F'
                                                                 : 'X';
                [[maybe_unused]] const ssize_t written = write(answers[1], result.data(), result.size());
                _exit(EXIT_SUCCESS);
            }
            // With the parent's own write end closed, the end of the child closes the pipe and
            // wakes the poll.
            close(answers[1]);
            // The copy ends at once after its answer, or without one when it
            // could not plant the entry, closing the pipe either way; a copy
            // that waits on the planted entry does neither.
            pollfd answer{answers[0], POLLIN, 0};
            int ready = 0;
            do
                ready = poll(&answer, 1, CaseTimeoutMs);
            while (ready < 0 && errno == EINTR);
            // poll also returns 1 for a hang-up without data, so a child that ended without an
            // answer passes here and is caught by its exit status below.
            const bool ended = ready == 1;
            if (!ended)
                kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            char result[2] = {};
            // Reading after the child has ended works because the bytes stay in the pipe, and with
            // no writer left the read cannot block.
            const ssize_t got = read(answers[0], result, sizeof result);
            close(answers[0]);
            // A failing ASSERT leaves the test at once, so the child is reaped and the pipe closed
            // before the first of them.
            ASSERT_TRUE(ended) << "a copy waited on the planted entry";
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) << "could not plant the entry";
            ASSERT_EQ(got, 2);
            const bool directoryInTheWay = c.kind == Kind::Directory;
            EXPECT_EQ(result[0], directoryInTheWay && c.where == Name::Show ? 'F' : 'E');
            // A dialog goes through its pending name to its final one, so a directory under either
            // stops it, while the show uses neither. A directory as the pending entry thus gives
            // "EF", one as the show's lock "FR", and any other kind of entry "ER".
            EXPECT_EQ(result[1],
                      directoryInTheWay && (c.where == Name::OwnDialog || c.where == Name::OwnPending) ? 'F' : 'R');
            if (c.kind == Kind::LinkToALockedFile) {
                EXPECT_EQ(std::filesystem::file_size(directory + "/../target"), 0u) << "written through the link";
            }
        }
    }
}

// A directory found open to others: whatever they may have put in it goes,
// this user's own files stay.
TEST_F(ModuleRegistryTest, ADirectoryThatWasOpenToOthersKeepsOnlyTheUsersOwnFiles)
{
    ASSERT_EQ(mkdir(registryPath().c_str(), PermissionBits), 0);
    ASSERT_EQ(chmod(registryPath().c_str(), PermissionBits), 0);
    const std::string own = entryPath(forms::ModuleRegistry::dialogName(display, 4242));
    // The temporary stream creates an empty file and closes it again, so the entry is there
    // without a lock.
    ASSERT_TRUE(std::ofstream(own).good());
    ASSERT_EQ(chmod(own.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(entryPath("fifo").c_str(), 0666), 0);
    // The link itself has to go, whatever it points to.
    ASSERT_EQ(symlink("/etc/passwd", entryPath("link").c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_TRUE(std::ofstream(entryPath("theirs")).good());
        ASSERT_EQ(chown(entryPath("theirs").c_str(), SomeoneElse, SomeoneElse), 0);
    }
    // usageCount() is not called in this case, as a count would clear the unlocked dialog entry as
    // that of a dead copy.
    forms::ModuleRegistry show(registryPath(), display);
    ASSERT_TRUE(show.registerCopy(Role::FullScreen));
    EXPECT_TRUE(show.elected());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(registryPath()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted; the expected list must be
    // in sorted order too, with the dialog's name before the show's.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{forms::ModuleRegistry::dialogName(display, 4242),
                                        forms::ModuleRegistry::showName(display)}));
}

// A Wayland display is one socket, however a copy's environment names it:
// every copy on it keeps its record beside the socket, in the directory the
// socket lies in, when that directory is the user's own and private.
TEST_F(ModuleRegistryTest, CopiesOnOneWaylandDisplayMeetBesideItsSocket)
{
    const std::string compositor = temp.path() + "/compositor";
    ASSERT_EQ(mkdir(compositor.c_str(), PrivateDirectory), 0);
    const std::string socketPath = compositor + "/wayland-7";
    // A real socket is needed, since the registry looks for one at the path. bind creates its
    // file; nothing listens or connects, as only the file matters here.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating null that the copy below includes: with the
    // 108 bytes of Linux, the path may have 107 characters.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string beside = compositor + "/kazami.scr.copies";
    const std::string elsewhere = temp.path() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), PrivateDirectory), 0);

    // A copy that finds no socket of the user's own keeps its records in
    // its runtime directory, as every other copy of the display does.
    const std::string fallback = forms::ModuleRegistry::defaultDirectory("kazami.scr", elsewhere.c_str());
    struct Case {
        const char* name;
        const char* waylandDisplay;
        const char* runtimeDirectory;
        std::string expected;
    };
    // An absolute socket path decides the directory by itself, whatever the runtime directory is,
    // while a bare name is looked up in the runtime directory. "wayland-8" has no socket there, so
    // it falls back.
    const Case cases[] = {
        {"the socket by its path, another runtime directory", socketPath.c_str(), elsewhere.c_str(), beside},
        {"the socket by its path, no runtime directory", socketPath.c_str(), nullptr, beside},
        {"the socket by its name in its runtime directory", "wayland-7", compositor.c_str(), beside},
        {"a name that is no socket", "wayland-8", elsewhere.c_str(), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(forms::ModuleRegistry::directoryFor("kazami.scr", {"wayland", nullptr, c.waylandDisplay},
                                                      c.runtimeDirectory),
                  c.expected);
    }
    // An X display keeps the default directory; so does a socket in a
    // directory that others can reach.
    EXPECT_EQ(forms::ModuleRegistry::directoryFor("kazami.scr", {nullptr, ":0", socketPath.c_str()}, elsewhere.c_str()),
              fallback);
    // The socket and the arguments are those of the first case in the table; the wider mode alone
    // changes the answer.
    ASSERT_EQ(chmod(compositor.c_str(), 0755), 0);
    EXPECT_EQ(
        forms::ModuleRegistry::directoryFor("kazami.scr", {"wayland", nullptr, socketPath.c_str()}, elsewhere.c_str()),
        fallback);
    close(listener);
}
