#include "Command.h"
#include "HostedSaver.h"
#include "InstallLayout.h"
#include "ProcessTable.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace kazami::installtest {
namespace {

namespace fs = std::filesystem;

// Bounds that only keep a broken build from hanging the suite.
constexpr int StartTimeoutMs = 10000;
constexpr int DrawTimeoutMs = 15000;
constexpr int StopTimeoutMs = 5000;
using testkit::StageHeight;
using testkit::StageWidth;

// mate-screensaver runs only programs in these folders of /usr, and lists
// the themes of the second.
const char* const HackFolder = "usr/libexec/xscreensaver";
const char* const ThemeFolder = "usr/share/applications/screensavers";
const char* const ThemeEntry = "share/applications/screensavers/kazami.desktop";
const char* const ProgramName = "kazami.scr";
// Where the program counts its copies when its environment names no run
// directory, as mate-screensaver's environment for its themes does not.
const char* const FallbackCopiesName = "kazami.scr.copies-";
const char* const SearchPath = "/usr/sbin:/usr/bin:/sbin:/bin";

// Run in a mount namespace of its own, it lays the unpacked package over the
// two folders and gives the session a /tmp of its own that still holds the X
// server's sockets and the test's scratch folder, then runs the rest of its
// arguments. Its own: the root of the unpacked package, the private /tmp, the
// scratch folder (a folder directly in /tmp), and the two folders, relative
// to the root.
const char* const PrivateViewScript = R"(set -e
root=$1 view=$2 scratch=$3 hacks=$4 themes=$5
shift 5
mount --bind "$root/$hacks" "/$hacks"
mount --bind "$root/$themes" "/$themes"
mount --rbind /tmp/.X11-unix "$view/.X11-unix"
mount --bind "$scratch" "$view/${scratch##*/}"
mount --rbind "$view" /tmp
exec "$@")";

// The session bus of the test alone: nothing on it can be started on
// demand, so a command sent before the screen saver is up starts no other
// copy of it outside the test's view.
const char* const BusConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string quotedWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        line += shellQuoted(word);
    }
    return line;
}

// The real MATE screen saver, on a private X server and session bus, with
// the package put where it looks for its themes: in a mount namespace of the
// test's own, or, where the machine makes none, installed for the test's
// length when it was not installed before.
class MateScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string deb = onlyPackageIn(KAZAMI_PACKAGE_DIR);
        ASSERT_FALSE(deb.empty()) << "no single package in " << KAZAMI_PACKAGE_DIR;
        ASSERT_EQ(fs::path(scratch.path()).parent_path(), "/tmp");
        unpacked = scratch.path() + "/root";
        home = scratch.path() + "/home";
        runDirectory = scratch.path() + "/run";
        view = scratch.path() + "/tmp";
        for (const std::string& folder :
             {home, runDirectory, view + "/.X11-unix", view + "/" + fs::path(scratch.path()).filename().string()})
            fs::create_directories(folder);
        fs::permissions(runDirectory, fs::perms::owner_all);
        fs::permissions(view, fs::perms::all | fs::perms::sticky_bit);
        ASSERT_EQ(runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked)).status, 0);

        std::string tried;
        for (const std::vector<std::string>& unshare :
             {std::vector<std::string>{"unshare", "--mount", "--propagation", "private"},
              std::vector<std::string>{"unshare", "--user", "--map-root-user", "--mount", "--propagation",
                                       "private"}}) {
            std::vector<std::string> prefix = unshare;
            prefix.insert(
                prefix.end(),
                {"/bin/sh", "-c", PrivateViewScript, "sh", unpacked, view, scratch.path(), HackFolder, ThemeFolder});
            const CommandResult probe = runCommand(sessionLine(prefix) + " /bin/true 2>&1");
            if (probe.status == 0) {
                viewCommand = prefix;
                program = unpacked + "/" + HackFolder + "/" + ProgramName;
                // In a user namespace the session runs as root of that namespace.
                copiesDirectory =
                    view + "/" + FallbackCopiesName + std::to_string(unshare[1] == "--user" ? 0 : geteuid());
                break;
            }
            tried += "; " + unshare[1] + " " + unshare[2] + ": " + probe.output.substr(0, probe.output.find('\n'));
        }
        if (viewCommand.empty())
            installPackage(deb, tried);
        if (HasFatalFailure())
            return;
        const std::optional<e2e::ProgramFile> identity = e2e::programFileAt(program);
        ASSERT_TRUE(identity) << program;
        programIdentity = *identity;
    }

    void TearDown() override
    {
        if (daemon) {
            daemon->signal(SIGTERM);
            daemon->waitForExit(StopTimeoutMs);
        }
        // A copy the screen saver left behind is this test's to end.
        if (programIdentity.inode != 0) {
            for (pid_t pid : e2e::processesRunning(programIdentity))
                kill(pid, SIGKILL);
        }
        daemon.reset();
        bus.reset();
        if (installedPackage.empty())
            return;
        const CommandResult purge = runCommand("dpkg --purge " + shellQuoted(installedPackage) + " 2>&1");
        EXPECT_EQ(purge.status, 0) << purge.output;
    }

    // Without a private view the package goes into the system, for the
    // length of the test only: never over a copy that was there before.
    void installPackage(const std::string& deb, const std::string& tried)
    {
        const std::string package = runCommand("dpkg-deb -f " + shellQuoted(deb) + " Package").output;
        const std::string name = package.substr(0, package.find('\n'));
        const std::string status =
            runCommand("dpkg-query -W -f='${db:Status-Status}' " + shellQuoted(name) + " 2>/dev/null").output;
        if (geteuid() != 0 || !(status.empty() || status == "not-installed"))
            FAIL() << "needs a mount namespace of its own (unshare --mount, as root or in a user namespace), or root "
                      "with the package "
                   << name << " not installed (" << tried.substr(std::string("; ").size()) << ")";
        const CommandResult install = runCommand("dpkg -i " + shellQuoted(deb) + " 2>&1");
        installedPackage = name;
        ASSERT_EQ(install.status, 0) << install.output;
        program = std::string("/") + HackFolder + "/" + ProgramName;
        copiesDirectory = std::string("/tmp/") + FallbackCopiesName + std::to_string(geteuid());
    }

    // The session's environment and nothing else, on a command line.
    std::string sessionLine(const std::vector<std::string>& command) const
    {
        std::vector<std::string> words = {"env", "-i"};
        for (const std::string& variable : sessionEnvironment())
            words.push_back(variable);
        words.insert(words.end(), command.begin(), command.end());
        return quotedWords(words);
    }

    std::vector<std::string> sessionEnvironment() const
    {
        return {"PATH=" + std::string(SearchPath),
                "HOME=" + home,
                "DISPLAY=" + (x ? x->display() : std::string()),
                "XDG_RUNTIME_DIR=" + runDirectory,
                "XDG_CURRENT_DESKTOP=MATE",
                "XDG_DATA_DIRS=/usr/share",
                "XDG_CONFIG_DIRS=/etc/xdg",
                "GSETTINGS_BACKEND=keyfile",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + busSocket(),
                "LANG=C.UTF-8"};
    }

    std::string busSocket() const { return scratch.path() + "/bus"; }

    void startSession()
    {
        x = std::make_unique<e2e::XvfbServer>();
        ASSERT_TRUE(x->running());
        client = std::make_unique<e2e::XClient>(x->display());
        ASSERT_TRUE(client->connected());

        const std::string configuration = scratch.path() + "/bus.conf";
        {
            std::string text = BusConfiguration;
            text.replace(text.find("@SOCKET@"), std::string("@SOCKET@").size(), busSocket());
            std::ofstream(configuration) << text;
        }
        bus = std::make_unique<e2e::ChildProcess>(
            "/usr/bin/dbus-daemon", std::vector<std::string>{"--config-file=" + configuration, "--nofork"});
        ASSERT_TRUE(e2e::pollUntil([&] { return !bus->running() || fs::exists(busSocket()); }, StartTimeoutMs));
        ASSERT_TRUE(bus->running()) << bus->standardError();

        const std::string theme = "screensavers-" + fs::path(ThemeEntry).stem().string();
        const struct {
            const char* key;
            std::string value;
        } settings[] = {{"mode", "single"}, {"lock-enabled", "false"}, {"themes", "['" + theme + "']"}};
        for (const auto& setting : settings) {
            const CommandResult set = runCommand(
                sessionLine({"gsettings", "set", "org.mate.screensaver", setting.key, setting.value}) + " 2>&1");
            ASSERT_EQ(set.status, 0) << setting.key << ": " << set.output;
        }

        std::vector<std::string> command = {"-i"};
        for (const std::string& variable : sessionEnvironment())
            command.push_back(variable);
        command.insert(command.end(), viewCommand.begin(), viewCommand.end());
        command.insert(command.end(), {"/usr/bin/mate-screensaver", "--no-daemon"});
        daemon = std::make_unique<e2e::ChildProcess>("/usr/bin/env", command);
        ASSERT_TRUE(e2e::pollUntil(
            [&] { return !daemon->running() || screenSaverCommand("--query").find("inactive") != std::string::npos; },
            StartTimeoutMs));
        ASSERT_TRUE(daemon->running()) << daemon->standardError();
    }

    std::string screenSaverCommand(const std::string& request) const
    {
        return runCommand(sessionLine({"mate-screensaver-command", request}) + " 2>&1").output;
    }

    testkit::TemporaryDirectory scratch{"kazami-mate"};
    std::string unpacked;
    std::string home;
    std::string runDirectory;
    std::string view;
    std::vector<std::string> viewCommand;
    std::string installedPackage;
    std::string program;
    e2e::ProgramFile programIdentity;
    std::string copiesDirectory;
    std::unique_ptr<e2e::XvfbServer> x;
    std::unique_ptr<e2e::XClient> client;
    std::unique_ptr<e2e::ChildProcess> bus;
    std::unique_ptr<e2e::ChildProcess> daemon;
};

TEST_F(MateScreenSaverTest, ItsThemeDrawsTheStageCentredInTheScreenSaversWindowAndEndsOnDeactivation)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_EQ(screenSaverCommand("--activate"), "");

    pid_t hack = 0;
    ASSERT_TRUE(e2e::pollUntil(
        [&] {
            const std::vector<pid_t> running = e2e::copiesRunning(programIdentity);
            hack = running.size() == 1 ? running.front() : 0;
            return hack != 0;
        },
        StartTimeoutMs))
        << "the theme never ran; " << daemon->standardError();
    EXPECT_EQ(e2e::parentOf(hack), daemon->pid());
    const std::optional<std::string> window = e2e::environmentOf(hack, "XSCREENSAVER_WINDOW");
    ASSERT_TRUE(window);
    const std::optional<e2e::PixelRect> host = client->placeOf(std::uint32_t(std::stoul(*window, nullptr, 0)));
    ASSERT_TRUE(host);

    std::optional<e2e::PixelRect> lit;
    e2e::pollUntil([&] { return (lit = client->snapshot().litBounds(*host)).has_value(); }, DrawTimeoutMs);
    ASSERT_TRUE(lit) << "nothing drawn; " << daemon->standardError();
    const e2e::PixelRect stage{host->x + (host->width - StageWidth) / 2, host->y + (host->height - StageHeight) / 2,
                               StageWidth, StageHeight};
    EXPECT_GE(lit->x, stage.x);
    EXPECT_GE(lit->y, stage.y);
    EXPECT_LE(lit->right(), stage.right());
    EXPECT_LE(lit->bottom(), stage.bottom());
    // A copy in a host's window is the host's to start and end, and is not
    // counted among the running shows.
    const auto holdsNothing = [](const std::string& directory) {
        return !fs::exists(directory) || fs::is_empty(directory);
    };
    if (!viewCommand.empty()) {
        EXPECT_TRUE(holdsNothing(copiesDirectory)) << "counted in " << copiesDirectory;
    }

    ASSERT_EQ(screenSaverCommand("--deactivate"), "");
    EXPECT_TRUE(e2e::pollUntil([&] { return e2e::processesRunning(programIdentity).empty(); }, e2e::PromptExitMs))
        << daemon->standardError();
    EXPECT_TRUE(daemon->running()) << daemon->standardError();
    // In the private view nothing else counts there; in the system's /tmp
    // other copies of the same user may.
    if (!viewCommand.empty()) {
        EXPECT_TRUE(holdsNothing(copiesDirectory));
    }
    EXPECT_TRUE(holdsNothing(runDirectory));
}

} // namespace
} // namespace kazami::installtest
