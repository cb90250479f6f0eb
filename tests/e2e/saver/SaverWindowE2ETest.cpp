#include "ChildProcess.h"
#include "DisplayReservation.h"
#include "Polling.h"
#include "ProcessTable.h"
#include "RegisteredChild.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

using kazami::e2e::captureOutput;
using kazami::e2e::ChildProcess;
using kazami::e2e::DisplayReservation;
using kazami::e2e::endedBy;
using kazami::e2e::pollUntil;
using kazami::e2e::readProcEntry;
using kazami::e2e::saverPath;
using kazami::e2e::SignalStatusBase;
using kazami::e2e::XvfbServer;

// Bounds on how long the window system may take; they only keep a broken
// build from hanging the suite.
constexpr int WindowTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
constexpr int PollMs = 50;

struct Geometry {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

class SaverWindowE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.running()) << "Xvfb did not start"; }

    // The real executable on the test's own X server, with a runtime
    // directory of its own so that copies of other tests do not count.
    std::map<std::string, std::string> environment() const
    {
        return {{"DISPLAY", x.display()},
                {"XDG_RUNTIME_DIR", runtime.path()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"KAZAMI_CHANGE_LOG", ""}};
    }

    std::string onDisplay(const std::string& command, const std::string& display = {}) const
    {
        return captureOutput("DISPLAY=" + (display.empty() ? x.display() : display) + " " + command + " 2>/dev/null");
    }

    // The first window of a process that is mapped on the screen.
    std::optional<std::string> windowOf(ChildProcess& process, const std::string& display = {})
    {
        std::string id;
        const bool found = pollUntil(
            [&] {
                std::istringstream ids(
                    onDisplay("xdotool search --onlyvisible --pid " + std::to_string(process.pid()), display));
                return static_cast<bool>(ids >> id) || !process.running();
            },
            WindowTimeoutMs, PollMs);
        return found && !id.empty() ? std::optional<std::string>(id) : std::nullopt;
    }

    Geometry geometryOf(const std::string& window) const
    {
        std::istringstream info(onDisplay("xwininfo -id " + window));
        Geometry g;
        std::string line;
        while (std::getline(info, line)) {
            const auto value = [&line](const char* label) {
                return std::stoi(line.substr(line.find(label) + std::string(label).size()));
            };
            if (line.find("Absolute upper-left X:") != std::string::npos)
                g.x = value("Absolute upper-left X:");
            else if (line.find("Absolute upper-left Y:") != std::string::npos)
                g.y = value("Absolute upper-left Y:");
            else if (line.find("Width:") != std::string::npos)
                g.width = value("Width:");
            else if (line.find("Height:") != std::string::npos)
                g.height = value("Height:");
        }
        return g;
    }

    XvfbServer x{{"1024x768"}};
    kazami::testkit::TemporaryDirectory runtime;
};

TEST_F(SaverWindowE2E, StartsFullScreenAndAKeyEndsItWithStatusZero)
{
    ChildProcess saver(saverPath(), {"/s"}, environment());
    const std::optional<std::string> window = windowOf(saver);
    ASSERT_TRUE(window) << "no saver window; stderr: " << saver.standardError();
    EXPECT_EQ(onDisplay("xdotool getwindowname " + *window), "Form1\n");
    const Geometry g = geometryOf(*window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1024);
    EXPECT_EQ(g.height, 768);
    ASSERT_TRUE(saver.running());

    onDisplay("xdotool key a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
}

TEST_F(SaverWindowE2E, APointerMovementEndsIt)
{
    ChildProcess saver(saverPath(), {"/s"}, environment());
    ASSERT_TRUE(windowOf(saver)) << saver.standardError();
    // The window reported where the pointer was when it appeared, so one
    // small movement is enough.
    onDisplay("xdotool mousemove_relative 2 0");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

// A pointer parked on the screen's left edge, or in its corner, stands at
// X = 0: a movement from there, along the edge or away from it, ends the
// show as any other does.
TEST_F(SaverWindowE2E, AMovementFromTheLeftEdgeOrTheCornerEndsIt)
{
    struct Case {
        const char* name;
        const char* parked;
        const char* moved;
    };
    const Case cases[] = {
        {"along the left edge", "0 300", "0 500"},
        {"away from the left edge", "0 300", "200 300"},
        {"out of the corner", "0 0", "0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onDisplay(std::string("xdotool mousemove ") + c.parked);
        ChildProcess saver(saverPath(), {"/s"}, environment());
        ASSERT_TRUE(windowOf(saver)) << saver.standardError();
        onDisplay(std::string("xdotool mousemove ") + c.moved);
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    }
}

TEST_F(SaverWindowE2E, ASecondCopyEndsAtOnceWhileTheFirstRuns)
{
    struct Case {
        const char* name;
        const char* firstSwitch;
    };
    // The dialog copy counts as a running copy too.
    const Case cases[] = {{"beside a running saver", "/s"}, {"beside an open dialog", "/c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess first(saverPath(), {c.firstSwitch}, environment());
        ASSERT_TRUE(windowOf(first)) << first.standardError();
        ChildProcess second(saverPath(), {"/s"}, environment());
        EXPECT_EQ(second.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << second.standardError();
        EXPECT_TRUE(first.running()) << "the running copy must be left alone";
        first.signal(SIGTERM);
        EXPECT_EQ(first.waitForExit(ExitTimeoutMs), std::optional<int>(endedBy(SIGTERM))) << first.standardError();
    }
}

TEST_F(SaverWindowE2E, AKilledCopyDoesNotStopTheNextStart)
{
    {
        ChildProcess crashed(saverPath(), {"/s"}, environment());
        ASSERT_TRUE(windowOf(crashed)) << crashed.standardError();
        crashed.signal(SIGKILL);
        EXPECT_EQ(crashed.waitForExit(ExitTimeoutMs), std::optional<int>(SignalStatusBase + SIGKILL));
    }
    ChildProcess next(saverPath(), {"/s"}, environment());
    ASSERT_TRUE(windowOf(next)) << "the next start ended: " << next.standardError();
    onDisplay("xdotool key Escape");
    EXPECT_EQ(next.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << next.standardError();
}

// The show loads only what it draws with: none of the toolkit's image
// format plugins (its pictures are BMP files, which QImageReader reads
// itself) and no input method (it takes no text). Its window is up once
// every picture has loaded.
TEST_F(SaverWindowE2E, TheShowLoadsNoPluginItDoesNotUse)
{
    ChildProcess saver(saverPath(), {"/s"}, environment());
    ASSERT_TRUE(windowOf(saver)) << saver.standardError();
    const std::string maps = readProcEntry(saver.pid(), "maps");
    ASSERT_NE(maps.find("/platforms/libqxcb.so"), std::string::npos) << maps;
    for (const char* unused : {"/imageformats/", "/platforminputcontexts/"})
        EXPECT_EQ(maps.find(unused), std::string::npos) << unused << " in\n" << maps;
    onDisplay("xdotool key a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

// Where the running copies cannot be counted (here a file has the name of
// their directory), the saver says so in one line and runs all the same.
TEST_F(SaverWindowE2E, ACopyThatCannotCountTheCopiesSaysSoAndRuns)
{
    {
        std::FILE* blocker = std::fopen((runtime.path() + "/kazami.scr.copies").c_str(), "w");
        ASSERT_NE(blocker, nullptr);
        std::fclose(blocker);
    }
    ChildProcess saver(saverPath(), {"/s"}, environment());
    ASSERT_TRUE(windowOf(saver)) << "the saver did not run: " << saver.standardError();
    onDisplay("xdotool key a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    const std::string error = saver.standardError();
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(error.rfind("kazami.scr: cannot count the running copies (", 0), 0u) << error;
}

TEST(SaverWithoutDisplay, SaysSoInOneLineAndFails)
{
    kazami::testkit::TemporaryDirectory runtime;
    struct Case {
        const char* name;
        std::string display;
    };
    // A reserved number has no server behind it, and none can start there
    // while the test runs.
    const DisplayReservation vacant;
    ASSERT_TRUE(vacant.held());
    const Case cases[] = {{"DISPLAY unset", ""}, {"no server there", vacant.display()}, {"nonsense", "no-such-host:x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess saver(saverPath(), {"/s"},
                           {{"DISPLAY", c.display}, {"XDG_RUNTIME_DIR", runtime.path()}, {"QT_QPA_PLATFORM", "xcb"}});
        const std::optional<int> status = saver.waitForExit(ExitTimeoutMs);
        ASSERT_TRUE(status);
        EXPECT_NE(*status, 0);
        EXPECT_LT(*status, SignalStatusBase) << "killed by a signal (an abort or a crash)";
        const std::string error = saver.standardError();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find("display"), std::string::npos) << error;
    }
}

} // namespace
