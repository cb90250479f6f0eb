#include "HostedSaver.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int DrawTimeoutMs = 15000;
constexpr int GoneTimeoutMs = PromptExitMs;
constexpr int StageWidth = 640;
constexpr int StageHeight = 480;
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
const char* const UnprivilegedUser = "nobody";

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
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        lchown(entry.path().c_str(), user->pw_uid, user->pw_gid);
    lchown(root.c_str(), user->pw_uid, user->pw_gid);
    std::vector<std::string> wrapped = {"--reuid=" + std::to_string(user->pw_uid),
                                        "--regid=" + std::to_string(user->pw_gid), "--clear-groups"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Gone, or a zombie whose parent has not collected it yet.
    const size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && text.compare(close + 1, 3, " Z ") == 0);
}

TEST(XScreenSaverTest, TheDaemonRunsTheInstalledHackInItsWindowAndStopsItOnDeactivation)
{
    XvfbServer server({"1024x768"});
    ASSERT_TRUE(server.running());
    XClient client(server.display());
    ASSERT_TRUE(client.connected());

    kazami::testkit::TemporaryDirectory scratch;
    const std::string destination = scratch.path() + "/root";
    const std::string home = scratch.path() + "/home";
    std::filesystem::create_directories(home);
    captureOutput("DESTDIR='" + destination
                  + "' cmake --install '" KAZAMI_BINARY_DIR "' --prefix /usr >/dev/null 2>&1");
    // Wherever the build was configured to put the hacks.
    std::string hackDir;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination, ignored)) {
        // The link among the hacks, not the command on the PATH.
        if (entry.path().filename() == "kazami" && entry.is_symlink()
            && std::filesystem::exists(entry.path().parent_path() / "kazami.scr"))
            hackDir = entry.path().parent_path().string();
    }
    ASSERT_FALSE(hackDir.empty()) << "no hack named kazami installed under " << destination;
    ASSERT_TRUE(std::filesystem::exists(hackDir + "/kazami.scr"));
    {
        // The hack as a user picks it: by its name in the list, its command as the config file gives it.
        std::ofstream settings(home + "/.xscreensaver");
        settings << "mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\nunfade: False\n"
                    "splash: False\ndpmsEnabled: False\n"
                    "programs: \"\xE9\xA2\xA8\xE8\xA6\x8B\xEF\xBD\xBD\xEF\xBD\xB8\xEF\xBE\x98\xEF\xBD\xB0\xEF\xBE"
                    "\x9D\xEF\xBD\xBE\xEF\xBD\xB0\xEF\xBE\x8A\xEF\xBE\x9E\" kazami --root \\n\n";
    }
    const std::string runtimeDir = scratch.path() + "/run";
    std::filesystem::create_directories(runtimeDir);
    std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> environment = {
        {"DISPLAY", server.display()},
        {"HOME", home},
        {"XDG_RUNTIME_DIR", runtimeDir},
        {"PATH", hackDir + ":/usr/bin:/bin"},
    };
    const auto command = asOrdinaryUser({"xscreensaver", "-no-splash", "-verbose"}, scratch.path());
    ChildProcess daemon(geteuid() == 0 ? "/usr/bin/setpriv" : "/usr/bin/xscreensaver",
                        geteuid() == 0 ? command : std::vector<std::string>(command.begin() + 1, command.end()),
                        environment);
    const std::string commandEnvironment = "DISPLAY=" + server.display() + " HOME='" + home + "' ";
    ASSERT_TRUE(pollUntil(
        [&] {
            return captureOutput(commandEnvironment + "xscreensaver-command -version 2>&1").find("XScreenSaver")
                != std::string::npos;
        },
        StartTimeoutMs))
        << daemon.standardError();

    captureOutput(commandEnvironment + "xscreensaver-command -activate >/dev/null 2>&1");
    const std::string forked = "forked \"kazami --root\" in pid ";
    pid_t hack = 0;
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::string log = daemon.standardError();
            const std::size_t at = log.find(forked);
            const std::size_t digits = at + forked.size();
            if (at == std::string::npos || digits >= log.size()
                || !std::isdigit(static_cast<unsigned char>(log[digits])))
                return false;
            hack = std::stoi(log.substr(digits));
            return true;
        },
        StartTimeoutMs))
        << daemon.standardError();

    const PixelRect screen{0, 0, ScreenWidth, ScreenHeight};
    const PixelRect stage{(ScreenWidth - StageWidth) / 2, (ScreenHeight - StageHeight) / 2, StageWidth, StageHeight};
    std::optional<PixelRect> lit;
    pollUntil([&] { return (lit = client.snapshot().litBounds(screen)).has_value(); }, DrawTimeoutMs);
    ASSERT_TRUE(lit) << "nothing drawn; " << daemon.standardError();
    EXPECT_GE(lit->x, stage.x);
    EXPECT_GE(lit->y, stage.y);
    EXPECT_LE(lit->right(), stage.right());
    EXPECT_LE(lit->bottom(), stage.bottom());
    EXPECT_FALSE(processGone(hack));

    captureOutput(commandEnvironment + "xscreensaver-command -deactivate >/dev/null 2>&1");
    EXPECT_TRUE(pollUntil([&] { return processGone(hack); }, GoneTimeoutMs)) << daemon.standardError();
}

} // namespace
} // namespace kazami::e2e
