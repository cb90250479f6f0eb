/*
 * Starts the saver on displays it cannot use and checks its exit status and the single line it
 * writes to standard error. The first test covers displays that are absent or do not answer: it
 * takes a free number from unusedDisplay(), runs each case through runIn() and also requires that
 * the working directory stays empty. The second gives each mode a server of 8 bits a pixel, then
 * shows that one of 16 bits works until a key is pressed.
 */
#include "TemporaryDirectory.h"

#include "ChildProcess.h"
#include "CoreFilesAllowed.h"
#include "Polling.h"
#include "WorkingDirectory.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

using namespace kazami;
using kazami::e2e::SignalStatusBase;

namespace {

constexpr int ExitTimeoutMs = 10000;
constexpr int NoDisplayStatus = 1;
constexpr int FirstUnusedDisplay = 900;
constexpr int LastUnusedDisplay = 999;

// A display number that no X server on this machine listens on.
std::string unusedDisplay()
{
    // Counts down from 999 to 900 and takes the first number with neither a socket nor a lock
    // file. Either one alone rules a number out.
    for (int n = LastUnusedDisplay; n >= FirstUnusedDisplay; --n) {
        struct stat info {};
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0)
            return std::string(":").append(std::to_string(n));
    }
    // Every number was taken; the caller must check for the empty string.
    return {};
}

// Runs the saver in `directory` (its working directory) and returns its status.
std::optional<int> runIn(const kazami::testkit::TemporaryDirectory& directory,
                         const std::map<std::string, std::string>& environment, std::string& standardError)
{
    kazami::faults::WorkingDirectory inside(directory.path());
    if (!inside.entered())
        return std::nullopt;
    // The limit and the working directory are both inherited at process start, so both are set
    // before the child is created.
    kazami::faults::CoreFilesAllowed cores;
    e2e::ChildProcess saver(e2e::saverPath(), {"/s"}, environment);
    const std::optional<int> status = saver.waitForExit(ExitTimeoutMs);
    standardError = saver.standardError();
    return status;
}

} // namespace

TEST(DisplayFailure, OneClearLineAndANonZeroExitWithoutACore)
{
    const std::string refused = unusedDisplay();
    ASSERT_FALSE(refused.empty());
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    struct Case {
        const char* what;
        std::string display;
        std::string waylandDisplay;
    };
    // If the server's display is :5, the third case asks for :5.3, screen 3 of a server that does
    // answer.
    const Case cases[] = {{"no display of either kind", "", ""},
                          {"a display nobody serves", refused, ""},
                          {"a screen the display does not have", x.display() + ".3", ""},
                          {"a Wayland display nobody serves", "", "/nonexistent/wayland-9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kazami::testkit::TemporaryDirectory directory;
        // Kept apart from the working directory, so that what the saver records about running
        // copies is not taken for a file left behind.
        kazami::testkit::TemporaryDirectory copies;
        std::string errors;
        const std::optional<int> status = runIn(directory,
                                                {{"DISPLAY", c.display},
                                                 {"WAYLAND_DISPLAY", c.waylandDisplay},
                                                 {"QT_QPA_PLATFORM", ""},
                                                 {"XDG_RUNTIME_DIR", copies.path()}},
                                                errors);
        ASSERT_TRUE(status.has_value()) << "the saver kept running";
        EXPECT_NE(*status, 0);
        EXPECT_LT(*status, SignalStatusBase) << "ended by a signal";
        // One line, ending in a line break, that names the display.
        ASSERT_FALSE(errors.empty());
        // The first line break must also be the last character. Empty text would pass, since find
        // gives npos and 0 - 1 wraps to the same value, hence the assertion before it.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_NE(errors.find("display"), std::string::npos) << errors;
        // An empty name is found in any text and would prove nothing, so it is skipped. In the
        // first case both are empty and only the word "display" is checked.
        for (const std::string& named : {c.display, c.waylandDisplay}) {
            if (!named.empty()) {
                EXPECT_NE(errors.find(named), std::string::npos) << errors;
            }
        }
        EXPECT_TRUE(directory.entries().empty()) << "left a file such as " << directory.entries().front();
    }
}

// The toolkit paints nothing on a screen of 8 bits a pixel, and says nothing
// of it: the program refuses such a display in one line, in every mode, and
// runs on one of 16 bits as on any other.
TEST(DisplayFailure, AScreenOfTooFewBitsAPixelIsRefusedInOneLine)
{
    const std::vector<std::vector<std::string>> modes = {{"/s"}, {"/c"}, {"-root"}};
    for (const std::vector<std::string>& args : modes) {
        SCOPED_TRACE(args.front());
        e2e::XvfbServer x({"1024x768x8"});
        ASSERT_TRUE(x.running());
        kazami::testkit::TemporaryDirectory copies;
        e2e::ChildProcess saver(
            e2e::saverPath(), args,
            {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", ""}, {"XDG_RUNTIME_DIR", copies.path()}});
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(NoDisplayStatus));
        const std::string errors = saver.standardError();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_NE(errors.find("\"" + x.display() + "\" has 8 bits a pixel"), std::string::npos) << errors;
    }

    e2e::XvfbServer x({"1024x768x16"});
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory copies;
    e2e::ChildProcess saver(e2e::saverPath(), {"/s"},
                            {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", ""}, {"XDG_RUNTIME_DIR", copies.path()}});
    // Polling also stops when the saver exits, to save the full wait. A true result therefore does
    // not prove that a window appeared, and the assertion below asks again whether the saver runs.
    const bool shown = e2e::pollUntil(
        [&] {
            return !saver.running()
                || !e2e::captureOutput("DISPLAY=" + x.display() + " xdotool search --onlyvisible --pid "
                                       + std::to_string(saver.pid()) + " 2>/dev/null")
                        .empty();
        },
        ExitTimeoutMs);
    ASSERT_TRUE(shown && saver.running()) << saver.standardError();
    // A key press ends the show normally, which gives status 0 where a refusal gives 1.
    e2e::captureOutput("DISPLAY=" + x.display() + " xdotool key a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
}
