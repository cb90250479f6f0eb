#include "HostedSaver.h"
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
constexpr int ShowTimeoutMs = 20000;
constexpr int EndTimeoutMs = 10000;
// What xsecurelock logs for a window message sent to the root window about
// a window that is not its own.
constexpr const char* UnexpectedStateMessage = "Received unexpected ClientMessage event _NET_WM_STATE";
// The toolkit's making of a window gives it its flags once, and with them
// two requests to the window manager to take the window out of the topmost
// and the bottom bands; it sends them for every window it makes.
constexpr int MessagesOfAWindowsMaking = 2;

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
// xtrace, which writes down every request the saver sends.
TEST(XSecureLockTest, TheSaverInsideTheLockGivesItsWindowFlagsOnlyAsTheWindowIsMadeAndNeverAsksForTheTopmostBand)
{
    XvfbServer server({"1024x768"});
    ASSERT_TRUE(server.running());
    testkit::TemporaryDirectory scratch;
    const std::string trace = scratch.path() + "/trace.log";
    const std::string script = scratch.path() + "/saver.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nexec xtrace -n -o '" << trace << "' -- '" << saverPath() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    ChildProcess lock(XSecureLockPath, {},
                      {{"DISPLAY", server.display()},
                       {"XSECURELOCK_NO_COMPOSITE", "1"},
                       {"XSECURELOCK_SAVER", script},
                       {"XDG_RUNTIME_DIR", scratch.path()}});
    // The show runs once the stage's pictures go to the X server.
    ASSERT_TRUE(pollUntil([&] { return contentsOf(trace).find("CopyArea") != std::string::npos; }, ShowTimeoutMs))
        << lock.standardError();
    lock.signal(SIGTERM);
    lock.waitForExit(EndTimeoutMs);

    const std::string requests = contentsOf(trace);
    const std::regex stateMessage("SendEvent[^\\n]*_NET_WM_STATE\"\\) data=0x([0-9a-f]{2})");
    const std::regex addingState("SendEvent[^\\n]*_NET_WM_STATE\"\\) data=0x01");
    const std::regex flags("ChangeWindowAttributes window=[^\\n]*override-redirect");
    EXPECT_EQ(occurrences(requests, addingState), 0) << "a window inside the lock asked for the topmost band";
    EXPECT_LE(occurrences(requests, stateMessage), MessagesOfAWindowsMaking);
    EXPECT_LE(occurrences(requests, flags), 1) << "the saver's window got its flags again after it was made";
    const std::regex logged(UnexpectedStateMessage);
    EXPECT_LE(occurrences(lock.standardError(), logged), MessagesOfAWindowsMaking) << lock.standardError();
}

} // namespace
} // namespace kazami::e2e
