#include "DisplayReservation.h"
#include "HostedSaver.h"
#include "Stage.h"
#include "TemporaryDirectory.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace kazami::e2e {
namespace {

constexpr const char* XSecureLockPath = "/usr/bin/xsecurelock";
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
using testkit::StageHeight;
using testkit::StageWidth;
constexpr int ShowTimeoutMs = 20000;
constexpr int EndTimeoutMs = 10000;
// Each lock starts the saver afresh, in a saver window of its own.
constexpr int Locks = 3;
// What xsecurelock logs for a window message sent to the root window about
// a window that is not its own.
constexpr const char* UnexpectedStateMessage = "Received unexpected ClientMessage event _NET_WM_STATE";

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int occurrences(const std::string& text, const std::regex& pattern)
{
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The real xsecurelock runs the saver in its saver window, the saver under
// xtrace, which writes down every request the saver sends. xtrace listens
// on a display number of its own, reserved for it: left to its default
// number it would share it with whatever X server holds that number, and
// the saver would talk to that server past it. A window inside
// the lock is no top-level window: the saver says nothing of its windows to
// a window manager, so xsecurelock, which hears every message sent to the
// root window, logs none that it did not expect, at any lock.
TEST(XSecureLockTest, TheSaverInsideTheLockSendsTheWindowManagerNothingAtAnyLock)
{
    XvfbServer server({std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight)});
    ASSERT_TRUE(server.running());
    XClient client(server.display());
    ASSERT_TRUE(client.connected());
    const PixelRect stage{(ScreenWidth - StageWidth) / 2, (ScreenHeight - StageHeight) / 2, StageWidth, StageHeight};
    const std::regex stateMessage("SendEvent[^\\n]*_NET_WM_STATE");
    const std::regex topLevelHints("ChangeProperty[^\\n]*(_NET_WM_|_MOTIF_WM_HINTS|WM_HINTS|WM_NORMAL_HINTS)");
    const std::regex logged(UnexpectedStateMessage);
    for (int lock = 1; lock <= Locks; ++lock) {
        SCOPED_TRACE("lock " + std::to_string(lock));
        testkit::TemporaryDirectory scratch;
        const DisplayReservation proxy;
        ASSERT_TRUE(proxy.held());
        const std::string trace = scratch.path() + "/trace.log";
        const std::string script = scratch.path() + "/saver.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nexec xtrace -n -D '" << proxy.display() << "' -o '" << trace << "' -- '" << saverPath()
                << "'\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);

        ChildProcess locker(XSecureLockPath, {},
                            {{"DISPLAY", server.display()},
                             {"XSECURELOCK_NO_COMPOSITE", "1"},
                             {"XSECURELOCK_SAVER", script},
                             {"XDG_RUNTIME_DIR", scratch.path()}});
        // The show runs once the stage's pictures go to the X server and
        // its title lights the middle of the screen.
        ASSERT_TRUE(pollUntil(
            [&] {
                if (contentsOf(trace).find("CopyArea") == std::string::npos)
                    return false;
                const Snapshot shot = client.snapshot();
                return !shot.empty() && shot.litBounds(stage).has_value();
            },
            ShowTimeoutMs))
            << locker.standardError();
        locker.signal(SIGTERM);
        locker.waitForExit(EndTimeoutMs);

        const std::string requests = contentsOf(trace);
        ASSERT_NE(requests.find("CreateWindow"), std::string::npos) << "xtrace saw none of the saver's windows";
        EXPECT_EQ(occurrences(requests, stateMessage), 0) << "the saver spoke to the window manager";
        EXPECT_EQ(occurrences(requests, topLevelHints), 0) << "the saver gave a window a top-level window's hints";
        EXPECT_EQ(occurrences(locker.standardError(), logged), 0) << locker.standardError();
    }
}

} // namespace
} // namespace kazami::e2e
