#include "ChildProcess.h"
#include "Polling.h"
#include "Snapshot.h"
#include "SwayCompositor.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken build from hanging the suite.
constexpr int DrawTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
constexpr int StageWidth = 640;
constexpr int StageHeight = 480;
constexpr int NoHostWindowStatus = 2;

// The saver on the compositor alone: no X display to fall back on, and a
// runtime directory of its own so that copies of other tests do not count.
std::map<std::string, std::string> onWayland(const SwayCompositor& sway, const testkit::TemporaryDirectory& runtime)
{
    return {{"WAYLAND_DISPLAY", sway.socketPath()},
            {"DISPLAY", ""},
            {"XDG_RUNTIME_DIR", runtime.path()},
            {"XSCREENSAVER_WINDOW", ""},
            {"KAZAMI_CHANGE_LOG", ""}};
}

PixelRect stageOn(const PixelRect& output)
{
    return {output.x + (output.width - StageWidth) / 2, output.y + (output.height - StageHeight) / 2, StageWidth,
            StageHeight};
}

bool inside(const PixelRect& inner, const PixelRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

// Waits until no output shows the desktop's background any more and the
// first one shows something lit; returns that screenshot.
Snapshot waitUntilCovered(const SwayCompositor& sway, ChildProcess& saver)
{
    Snapshot shot;
    pollUntil(
        [&] {
            if (!saver.running())
                return true;
            shot = sway.screenshot();
            if (shot.empty() || !shot.litBounds(sway.outputs().front()))
                return false;
            return std::all_of(sway.outputs().begin(), sway.outputs().end(), [&](const PixelRect& output) {
                return shot.countOf(output, SwayCompositor::BackgroundRgb) == 0;
            });
        },
        DrawTimeoutMs);
    return shot;
}

// Every output black but for the stage in the middle of the first.
void expectBlackWithTheStageOnTheFirstOutput(const SwayCompositor& sway, const Snapshot& shot)
{
    ASSERT_FALSE(shot.empty());
    const PixelRect& first = sway.outputs().front();
    for (const PixelRect& output : sway.outputs())
        EXPECT_EQ(shot.countOf(output, SwayCompositor::BackgroundRgb), 0) << "the desktop shows at x " << output.x;
    const std::optional<PixelRect> lit = shot.litBounds(first);
    ASSERT_TRUE(lit) << "nothing drawn";
    EXPECT_TRUE(inside(*lit, stageOn(first)))
        << "drawn at " << lit->x << "," << lit->y << " " << lit->width << "x" << lit->height;
    for (size_t i = 1; i < sway.outputs().size(); ++i)
        EXPECT_FALSE(shot.litBounds(sway.outputs()[i])) << "output " << i + 1 << " is not black";
}

TEST(WaylandSaver, OnOneOutputTheStageIsCentredAndAKeyEndsItWithStatusZero)
{
    SwayCompositor sway({"1024x768"});
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
    const Snapshot shot = waitUntilCovered(sway, saver);
    ASSERT_TRUE(saver.running()) << saver.standardError();
    expectBlackWithTheStageOnTheFirstOutput(sway, shot);

    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
}

TEST(WaylandSaver, OnTwoOutputsBothGoBlackTheStageIsOnTheFirstAndAKeyOnTheSecondEndsIt)
{
    SwayCompositor sway({"1024x768", "800x600"});
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    // The output that has the focus is not the one the stage goes to.
    ASSERT_TRUE(sway.focusOutput(1));
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
    const Snapshot shot = waitUntilCovered(sway, saver);
    ASSERT_TRUE(saver.running()) << saver.standardError();
    expectBlackWithTheStageOnTheFirstOutput(sway, shot);

    sway.typeKey("Escape");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
}

TEST(WaylandSaver, ASecondCopyEndsAtOnceAndLeavesTheFirstRunning)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess first(saverPath(), {"/s"}, onWayland(sway, runtime));
    waitUntilCovered(sway, first);
    ASSERT_TRUE(first.running()) << first.standardError();

    ChildProcess second(saverPath(), {"/s"}, onWayland(sway, runtime));
    EXPECT_EQ(second.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << second.standardError();
    EXPECT_TRUE(first.running()) << "the running copy must be left alone";
    sway.typeKey("a");
    EXPECT_EQ(first.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << first.standardError();
}

TEST(WaylandSaver, AHostsWindowIsRefusedInOneLine)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string environmentWindow;
    };
    const Case cases[] = {
        {"-root", {"-root"}, ""},
        {"-window-id", {"-window-id", "0x200001"}, ""},
        {"XSCREENSAVER_WINDOW", {}, "0x200001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TemporaryDirectory runtime;
        auto environment = onWayland(sway, runtime);
        environment["XSCREENSAVER_WINDOW"] = c.environmentWindow;
        ChildProcess saver(saverPath(), c.args, environment);
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(NoHostWindowStatus));
        const std::string error = saver.standardError();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find("Wayland"), std::string::npos) << error;
        EXPECT_NE(error.find("X11"), std::string::npos) << error;
    }
}

} // namespace
} // namespace kazami::e2e
