#include "ChildProcess.h"
#include "HostedSaver.h"
#include "Polling.h"
#include "ProcessTable.h"
#include "TemporaryDirectory.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kazami;
using namespace kazami::e2e;

namespace {

constexpr int WindowTimeoutSeconds = 20;
constexpr int DrawTimeoutMs = 20000;
constexpr std::uint32_t White = 0xFFFFFF;
// As long as a user waits for the session bus that a bare environment asks
// the bus library to launch; a signal sent then went unanswered until it
// was over.
constexpr int WhileABusWouldLaunchMs = 500;
// An account that is not the one running the tests, as a desktop's user is
// not root: the bus library's launch behaves as it does for a user.
const char* const OrdinaryUser = "nobody";
const char* const SanitizerVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

struct Form {
    const char* name;
    std::vector<std::string> args;
    // Whether it has a top-level window; a hosted copy draws into its host's.
    bool ownWindow;
};

const Form Forms[] = {
    {"the show", {"/s"}, true},
    {"the dialog", {"/c"}, true},
    {"hosted", {"-window-id"}, false},
};

struct Home {
    const char* name;
    bool writable;
};

// With a home it can write, the bus library's launch was quick but left its
// daemons running; with one it cannot, it took three seconds.
const Home Homes[] = {{"a home it can write", true}, {"a home it cannot write", false}};

// The program started as some hosts start their savers: nothing in the
// environment but PATH, HOME and DISPLAY (and the sanitizers' options, which
// belong to the build, not to the desktop), as an ordinary user.
class BareStart {
public:
    BareStart(const std::string& display, const std::string& home, std::vector<std::string> args)
    {
        std::vector<std::string> command;
        std::string program = "/usr/bin/env";
        if (geteuid() == 0) {
            if (const passwd* user = getpwnam(OrdinaryUser)) {
                program = "/usr/bin/setpriv";
                command = {"--reuid=" + std::to_string(user->pw_uid), "--regid=" + std::to_string(user->pw_gid),
                           "--clear-groups", "/usr/bin/env"};
            }
        }
        command.insert(command.end(), {"-i", "PATH=/usr/bin:/bin", "HOME=" + home, "DISPLAY=" + display});
        for (const char* variable : SanitizerVariables) {
            if (const char* value = std::getenv(variable))
                command.push_back(std::string(variable) + "=" + value);
        }
        command.push_back(saverPath());
        command.insert(command.end(), args.begin(), args.end());
        process_ = std::make_unique<ChildProcess>(program, command);
    }

    ChildProcess& process() { return *process_; }

private:
    std::unique_ptr<ChildProcess> process_;
};

// A home of the test's own, owned by the user the program runs as when it
// may write there, and by root (or closed) when it may not.
void prepareHome(const std::string& path, bool writable)
{
    const passwd* user = geteuid() == 0 ? getpwnam(OrdinaryUser) : nullptr;
    if (writable && user) {
        ASSERT_EQ(chown(path.c_str(), user->pw_uid, user->pw_gid), 0);
    }
    const std::filesystem::perms readable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
        | std::filesystem::perms::group_read | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
        | std::filesystem::perms::others_exec;
    std::filesystem::permissions(path, writable ? readable | std::filesystem::perms::owner_write : readable);
}

bool showsItself(const Form& form, BareStart& start, XClient& client, const PixelRect& host, const std::string& display)
{
    if (!form.ownWindow)
        return waitForDrawing(client, host, White, DrawTimeoutMs).litBounds(host).has_value();
    // Without a locale the toolkit writes the dialog's caption into the
    // window's Latin-1 name as it stands, so only the window's being there
    // is asked for.
    const std::string command = "DISPLAY=" + display + " timeout " + std::to_string(WindowTimeoutSeconds)
        + " xdotool search --sync --all --onlyvisible --pid " + std::to_string(start.process().pid())
        + " --name . 2>/dev/null";
    return !captureOutput(command).empty();
}

} // namespace

// Without a session bus the program starts as it does with one, answers a
// signal at once, and leaves nothing running behind it: no bus of its own
// and nothing that the bus library would have launched for it.
TEST(BareEnvironment, EveryFormStartsAnswersSignalsAndLeavesNothingBehind)
{
    XvfbServer x;
    ASSERT_TRUE(x.running());
    XClient client(x.display());
    ASSERT_TRUE(client.connected());
    const PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, White);

    for (const Home& home : Homes) {
        for (const Form& form : Forms) {
            SCOPED_TRACE(std::string(form.name) + ", " + home.name);
            kazami::testkit::TemporaryDirectory homeDirectory;
            prepareHome(homeDirectory.path(), home.writable);
            std::vector<std::string> args = form.args;
            if (!form.ownWindow)
                args.push_back(hexWindowId(window));

            {
                BareStart start(x.display(), homeDirectory.path(), args);
                ASSERT_TRUE(showsItself(form, start, client, host, x.display())) << start.process().standardError();
                start.process().signal(SIGTERM);
                const std::optional<int> status = start.process().waitForExit(PromptExitMs);
                ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
                EXPECT_EQ(*status, endedBy(SIGTERM)) << start.process().standardError();
            }
            {
                // A signal while the bus library would have been waiting for
                // the bus it launched.
                BareStart start(x.display(), homeDirectory.path(), args);
                std::this_thread::sleep_for(std::chrono::milliseconds(WhileABusWouldLaunchMs));
                start.process().signal(SIGTERM);
                const std::optional<int> status = start.process().waitForExit(PromptExitMs);
                ASSERT_TRUE(status.has_value()) << "a SIGTERM during the start went unanswered";
                EXPECT_EQ(*status, endedBy(SIGTERM)) << start.process().standardError();
            }
            // Whatever the program started, or had started for it, carries
            // its environment, and so this case's home.
            const std::vector<pid_t> left = processesStartedWith("HOME", homeDirectory.path());
            EXPECT_TRUE(left.empty()) << left.size() << " processes left running, the first " << left.front();
            for (pid_t pid : left)
                kill(pid, SIGKILL);
        }
    }
}

// Where the session has a bus, in the runtime directory where the bus
// library finds it unasked, the toolkit still connects to it.
TEST(BareEnvironment, ASessionBusThatIsThereIsStillUsed)
{
    XvfbServer x;
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory runtime;
    const std::string address = "unix:path=" + runtime.path() + "/bus";
    ChildProcess bus("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address});
    const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + address
        + "' dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
          "org.freedesktop.DBus.";
    ASSERT_TRUE(pollUntil([&] { return captureOutput(ask + "ListNames 2>&1").find("array") != std::string::npos; },
                          DrawTimeoutMs))
        << bus.standardError();

    ChildProcess saver(saverPath(), {"/s"},
                       {{"DISPLAY", x.display()},
                        {"QT_QPA_PLATFORM", ""},
                        {"XDG_RUNTIME_DIR", runtime.path()},
                        {"DBUS_SESSION_BUS_ADDRESS", ""},
                        {"KAZAMI_CHANGE_LOG", ""}});
    // The bus's clients by their unique names, each asked for its process.
    const auto saverIsOnTheBus = [&] {
        const std::string names = captureOutput(ask + "ListNames 2>/dev/null");
        for (size_t at = names.find("\":"); at != std::string::npos; at = names.find("\":", at + 1)) {
            const std::string name = names.substr(at + 1, names.find('"', at + 1) - at - 1);
            const std::string pid =
                captureOutput(ask + "GetConnectionUnixProcessID string:" + name + " 2>/dev/null | tail -n 1");
            if (pid.find("uint32 " + std::to_string(saver.pid())) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pollUntil(saverIsOnTheBus, DrawTimeoutMs)) << saver.standardError();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.waitForExit(PromptExitMs), std::optional<int>(endedBy(SIGTERM)));
}
