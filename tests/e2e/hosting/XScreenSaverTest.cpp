#include "HostedSaver.h"
#include "ProcessTable.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int DrawTimeoutMs = 15000;
// The daemon does not end a hack itself: it ends its drawing process, which
// then ends the hack. With the whole suite running beside it, that chain took
// longer than a second now and then (a copy was still there after 1 s once in
// about ten full runs, never when the test ran alone), so the wait allows for
// a loaded machine; the saver's own exit on a signal or on its window's end is
// held to the prompt limit by the tests of its own.
constexpr int GoneTimeoutMs = 5 * PromptExitMs;
using testkit::StageHeight;
using testkit::StageWidth;
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
const char* const UnprivilegedUser = "nobody";
const char* const AppDefaultsFile = "/etc/X11/app-defaults/XScreenSaver";
// What the daemon logs once the desktop is back after a deactivation, and how
// long its fade takes at the most (three seconds by default).
const char* const UnfadedMark = "unfading done";
constexpr int FadeTimeoutMs = 6000;

// The daemon runs no hacks for root, so a test running as root hands it to
// an ordinary account.
std::vector<std::string> asOrdinaryUser(std::vector<std::string> command, const std::string& ownedDirectory)
{
    if (geteuid() != 0)
        return command;
    const passwd* user = getpwnam(UnprivilegedUser);
    if (!user)
        return command;
    std::filesystem::path root(ownedDirectory);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (lchown(entry.path().c_str(), user->pw_uid, user->pw_gid) != 0)
            ADD_FAILURE() << "cannot give " << entry.path() << " to " << UnprivilegedUser;
    }
    if (lchown(root.c_str(), user->pw_uid, user->pw_gid) != 0)
        ADD_FAILURE() << "cannot give " << root << " to " << UnprivilegedUser;
    std::vector<std::string> wrapped = {"--reuid=" + std::to_string(user->pw_uid),
                                        "--regid=" + std::to_string(user->pw_gid), "--clear-groups"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A word for the shell, in single quotes whatever it holds.
std::string quotedForShell(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool processGone(pid_t pid)
{
    const std::string text = readProcEntry(pid, "stat");
    // Gone, or a zombie whose parent has not collected it yet.
    const size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && text.compare(close + 1, 3, " Z ") == 0);
}

// The build installed with the prefix /usr into a scratch folder, and the
// xscreensaver daemon on a private X server, as an ordinary user whose home
// is in the same scratch folder.
class XScreenSaverDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(client.connected());
        std::filesystem::create_directories(home());
        captureOutput("DESTDIR='" + destination()
                      + "' cmake --install '" KAZAMI_BINARY_DIR "' --prefix /usr >/dev/null 2>&1");
        // Wherever the build was configured to put the hacks.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(destination(), ignored)) {
            // The link among the hacks, not the command on the PATH.
            if (entry.path().filename() == "kazami" && entry.is_symlink()
                && std::filesystem::exists(entry.path().parent_path() / "kazami.scr"))
                hackDir = entry.path().parent_path().string();
        }
        ASSERT_FALSE(hackDir.empty()) << "no hack named kazami installed under " << destination();
        runtimeDir = scratch.path() + "/run";
        std::filesystem::create_directories(runtimeDir);
        std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
    }

    std::string destination() const { return scratch.path() + "/root"; }
    std::string home() const { return scratch.path() + "/home"; }
    std::string settings() const { return home() + "/.xscreensaver"; }

    // Starts the daemon; call once the files it reads at start are in place.
    void startDaemon()
    {
        const std::map<std::string, std::string> environment = {
            {"DISPLAY", server.display()},
            {"HOME", home()},
            {"XDG_RUNTIME_DIR", runtimeDir},
            {"PATH", hackDir + ":/usr/bin:/bin"},
        };
        const auto command = asOrdinaryUser({"xscreensaver", "-no-splash", "-verbose"}, scratch.path());
        daemon = std::make_unique<ChildProcess>(
            geteuid() == 0 ? "/usr/bin/setpriv" : "/usr/bin/xscreensaver",
            geteuid() == 0 ? command : std::vector<std::string>(command.begin() + 1, command.end()), environment);
        ASSERT_TRUE(
            pollUntil([&] { return command_("-version").find("XScreenSaver") != std::string::npos; }, StartTimeoutMs))
            << daemon->standardError();
    }

    // What xscreensaver-command answers.
    std::string command_(const std::string& arguments) const
    {
        return captureOutput("DISPLAY=" + server.display() + " HOME='" + home() + "' xscreensaver-command " + arguments
                             + " 2>&1");
    }

    // The installed program run by the same user as the daemon, as a person
    // types it: its standard output and error, then its status.
    std::string runAsTheUser(const std::string& argument)
    {
        const auto command = asOrdinaryUser({hackDir + "/kazami", argument}, scratch.path());
        std::string line = "env -i HOME='" + home() + "' PATH=/usr/bin:/bin";
        if (geteuid() == 0)
            line += " /usr/bin/setpriv";
        for (const std::string& word : command) {
            line += ' ';
            line += quotedForShell(word);
        }
        return captureOutput(line + " 2>&1; echo \"status=$?\"");
    }

    // Waits for the daemon to say that it forked `hackCommand`, the n-th
    // time; returns the hack's process id, or 0.
    pid_t waitForFork(const std::string& hackCommand, int occurrence = 1)
    {
        const std::string forked = "forked \"" + hackCommand + "\" in pid ";
        pid_t hack = 0;
        pollUntil(
            [&] {
                const std::string log = daemon->standardError();
                std::size_t at = std::string::npos;
                for (int i = 0; i < occurrence; ++i) {
                    at = log.find(forked, at == std::string::npos ? 0 : at + 1);
                    if (at == std::string::npos)
                        return false;
                }
                const std::size_t digits = at + forked.size();
                if (digits >= log.size() || !std::isdigit(static_cast<unsigned char>(log[digits])))
                    return false;
                hack = std::stoi(log.substr(digits));
                return true;
            },
            StartTimeoutMs);
        return hack;
    }

    // Whether the stage has been drawn in the middle of the screen, and nothing outside it.
    ::testing::AssertionResult stageDrawn()
    {
        const PixelRect screen{0, 0, ScreenWidth, ScreenHeight};
        const PixelRect stage{(ScreenWidth - StageWidth) / 2, (ScreenHeight - StageHeight) / 2, StageWidth,
                              StageHeight};
        std::optional<PixelRect> lit;
        pollUntil([&] { return (lit = client.snapshot().litBounds(screen)).has_value(); }, DrawTimeoutMs);
        if (!lit)
            return ::testing::AssertionFailure() << "nothing drawn; " << daemon->standardError();
        if (lit->x < stage.x || lit->y < stage.y || lit->right() > stage.right() || lit->bottom() > stage.bottom())
            return ::testing::AssertionFailure() << "drawn outside the stage";
        return ::testing::AssertionSuccess();
    }

    // Deactivates, and waits until the hack is gone and, when the daemon is
    // to blank again, until it has faded the desktop back in: a request that
    // comes while it still fades, xscreensaver 6.06 meets by starting over
    // with a random hack.
    void deactivateAndWaitUntilGone(pid_t hack, bool blankingAgain = false)
    {
        const auto faded = [&] {
            const std::string log = daemon->standardError();
            int count = 0;
            for (std::size_t at = log.find(UnfadedMark); at != std::string::npos; at = log.find(UnfadedMark, at + 1))
                ++count;
            return count;
        };
        const int before = faded();
        command_("-deactivate");
        EXPECT_TRUE(pollUntil([&] { return processGone(hack); }, GoneTimeoutMs)) << daemon->standardError();
        if (blankingAgain)
            pollUntil([&] { return faded() > before; }, FadeTimeoutMs);
    }

    XvfbServer server{{"1024x768"}};
    XClient client{server.display()};
    kazami::testkit::TemporaryDirectory scratch;
    std::string hackDir;
    std::string runtimeDir;
    std::unique_ptr<ChildProcess> daemon;
};

TEST_F(XScreenSaverDaemon, RunsTheInstalledHackInItsWindowAndStopsItOnDeactivation)
{
    {
        // The hack as a user picks it: by its name in the list, its command as the config file gives it.
        std::ofstream file(settings());
        file << "mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\nunfade: False\n"
                "splash: False\ndpmsEnabled: False\n"
                "programs: \"\xE9\xA2\xA8\xE8\xA6\x8B\xEF\xBD\xBD\xEF\xBD\xB8\xEF\xBE\x98\xEF\xBD\xB0\xEF\xBE"
                "\x9D\xEF\xBD\xBE\xEF\xBD\xB0\xEF\xBE\x8A\xEF\xBE\x9E\" kazami --root \\n\n";
    }
    startDaemon();
    command_("-activate");
    const pid_t hack = waitForFork("kazami --root");
    ASSERT_NE(hack, 0) << daemon->standardError();
    EXPECT_TRUE(stageDrawn());
    EXPECT_FALSE(processGone(hack));

    // The daemon reads how a child it ends died: of the signal it sent, not
    // with a status. It says so when it moves on to the next hack.
    command_("-cycle");
    const std::string child = "child pid " + std::to_string(hack) + " (";
    std::string ended;
    pollUntil(
        [&] {
            const std::string log = daemon->standardError();
            const std::size_t at = log.find(child);
            if (at == std::string::npos || log.find('\n', at) == std::string::npos)
                return false;
            ended = log.substr(at, log.find('\n', at) - at);
            return true;
        },
        GoneTimeoutMs);
    EXPECT_NE(ended.find("exited normally with SIGTERM"), std::string::npos) << ended << "\n"
                                                                             << daemon->standardError();
    const pid_t next = waitForFork("kazami --root", 2);
    ASSERT_NE(next, 0) << daemon->standardError();
    // The next hack runs as the first did before the daemon is told to stop:
    // what is deactivated is a show on the screen, not a copy still starting.
    EXPECT_TRUE(stageDrawn());
    deactivateAndWaitUntilGone(next);
}

// The entries of the system's list in the app-defaults file, counted line by
// line as they are written there.
int systemEntries()
{
    std::ifstream file(AppDefaultsFile);
    int count = 0;
    bool inList = false;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("*programs:", 0) == 0) {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        if (line.find("--root") != std::string::npos || line.find("-root") != std::string::npos)
            ++count;
        if (line.empty() || line.back() != '\\')
            break;
    }
    return count;
}

// The number that the program says the show has in the list.
int numberSaid(const std::string& output)
{
    const std::string mark = "-select ";
    const std::size_t at = output.find(mark);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + mark.size());
}

// A fresh user, then one with settings of their own: the show goes into
// their list with the program's own option, a running daemon finds it there
// by its number, and taking it out gives back the list as it was.
TEST_F(XScreenSaverDaemon, TheShowAddedByItsOptionIsRunByItsNumberAndTakenOutAgain)
{
    startDaemon();
    ASSERT_FALSE(std::filesystem::exists(settings()));
    const std::string hackCommand = hackDir + "/kazami --root";

    const std::string added = runAsTheUser("--add-to-xscreensaver");
    ASSERT_NE(added.find("status=0"), std::string::npos) << added;
    const int number = numberSaid(added);
    const int system = systemEntries();
    ASSERT_GT(system, 0) << "no list in " << AppDefaultsFile;
    EXPECT_EQ(number, system + 1) << added;
    const std::string written = readText(settings());
    EXPECT_NE(runAsTheUser("--add-to-xscreensaver").find("already number " + std::to_string(number)),
              std::string::npos);
    EXPECT_EQ(readText(settings()), written) << "the second add changed the file";

    // The daemon was running before the file was there.
    command_("-select " + std::to_string(number));
    pid_t hack = waitForFork(hackCommand);
    ASSERT_NE(hack, 0) << daemon->standardError();
    EXPECT_TRUE(stageDrawn());
    deactivateAndWaitUntilGone(hack, true);

    const std::string removed = runAsTheUser("--remove-from-xscreensaver");
    ASSERT_NE(removed.find("status=0"), std::string::npos) << removed;
    const std::string left = readText(settings());
    EXPECT_EQ(left.find(hackCommand), std::string::npos) << left;
    // Only the show's line went, with the continuation that led to it.
    const std::size_t line = written.rfind('\n', written.find(hackCommand));
    ASSERT_NE(line, std::string::npos);
    std::string expected = written;
    expected.erase(line - 1, written.find('\n', line + 1) - (line - 1));
    EXPECT_EQ(left, expected);

    // A user with settings and a list of their own, as xscreensaver's settings write them.
    const std::string own = "timeout:\t1:00:00\nlock:\t\tFalse\nfade:\t\tFalse\nmode:\t\trandom\n\n"
                            "programs:\t\t\t\t\t\t\t\t      \\\n"
                            "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                            "-\t\t\t\tgreynetic --root\t\t\t    \\n\\\n"
                            "\t\t\t\thelix --root\n\n"
                            "pointerHysteresis:\t10\n";
    {
        std::ofstream(settings()) << own;
    }
    asOrdinaryUser({}, scratch.path());
    const std::string toOwn = runAsTheUser("--add-to-xscreensaver");
    ASSERT_NE(toOwn.find("status=0"), std::string::npos) << toOwn;
    EXPECT_EQ(numberSaid(toOwn), 4) << toOwn;
    EXPECT_EQ(readText(settings() + ".kazami-backup"), own);
    command_("-select 4");
    hack = waitForFork(hackCommand, 2);
    ASSERT_NE(hack, 0) << daemon->standardError();
    EXPECT_TRUE(stageDrawn());
    deactivateAndWaitUntilGone(hack);
    ASSERT_NE(runAsTheUser("--remove-from-xscreensaver").find("status=0"), std::string::npos);
    EXPECT_EQ(readText(settings()), own);
}

// The program installed in folders whose names the shell and the daemon's
// reader of its file would take apart if they were written as they are: the
// entry that the option writes is run by the daemon, the option finds it
// again, and the removal takes it out.
TEST_F(XScreenSaverDaemon, TheShowInstalledInAFolderWithAnOddNameIsRunAndFoundAgain)
{
    const struct {
        const char* name;
        const char* folder;
    } folders[] = {
        {"a single quote", "o'brien"},
        {"words in single quotes", "it's 'our' games"},
        {"the shell's special characters", "my $HOME `id` ;#*%&!"},
        {"a Latin-1 byte and a quote", "caf\xE9 d'ici"},
    };
    startDaemon();
    std::string tree = destination();
    for (const auto& c : folders) {
        SCOPED_TRACE(c.name);
        const std::string moved = scratch.path() + "/" + c.folder;
        std::filesystem::rename(tree, moved);
        hackDir = moved + hackDir.substr(tree.size());
        tree = moved;
        // The command as the daemon reads it from the file and hands it to the shell.
        const std::string hackCommand = quotedForShell(hackDir + "/kazami") + " --root";

        const std::string added = runAsTheUser("--add-to-xscreensaver");
        ASSERT_NE(added.find("status=0"), std::string::npos) << added;
        const int number = numberSaid(added);
        ASSERT_GT(number, 0) << added;
        const std::string written = readText(settings());
        command_("-select " + std::to_string(number));
        const pid_t hack = waitForFork(hackCommand);
        ASSERT_NE(hack, 0) << written << daemon->standardError();
        EXPECT_TRUE(stageDrawn());
        EXPECT_FALSE(processGone(hack)) << daemon->standardError();
        deactivateAndWaitUntilGone(hack, true);

        const std::string again = runAsTheUser("--add-to-xscreensaver");
        EXPECT_NE(again.find("already number " + std::to_string(number)), std::string::npos) << again;
        EXPECT_EQ(readText(settings()), written) << "the second add changed the file";
        const std::string removed = runAsTheUser("--remove-from-xscreensaver");
        ASSERT_NE(removed.find("status=0"), std::string::npos) << removed;
        const std::string left = readText(settings());
        EXPECT_EQ(left.find("/kazami"), std::string::npos) << left;
    }
    EXPECT_EQ(daemon->standardError().find("exited abnormally"), std::string::npos) << daemon->standardError();
}

// A file cut off right after the mark that the list goes on, with no entry
// and no newline after it: the number that the option gives is the one by
// which the daemon runs the show.
TEST_F(XScreenSaverDaemon, TheNumberGivenForAListCutOffAfterItsContinuationIsTheDaemons)
{
    {
        std::ofstream(settings()) << "mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\n"
                                     "unfade: False\nsplash: False\nprograms: \\";
    }
    startDaemon();
    const std::string added = runAsTheUser("--add-to-xscreensaver");
    ASSERT_NE(added.find("status=0"), std::string::npos) << added;
    const int number = numberSaid(added);
    EXPECT_EQ(number, 1) << added;
    command_("-select " + std::to_string(number));
    const pid_t hack = waitForFork(hackDir + "/kazami --root");
    ASSERT_NE(hack, 0) << readText(settings()) << daemon->standardError();
    EXPECT_TRUE(stageDrawn());
    deactivateAndWaitUntilGone(hack);
}

} // namespace
} // namespace kazami::e2e
