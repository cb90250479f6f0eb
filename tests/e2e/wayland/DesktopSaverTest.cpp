#include "CaseName.h"
#include "ChildProcess.h"
#include "Desktop.h"
#include "GnomeShellCompositor.h"
#include "KWinCompositor.h"
#include "Polling.h"
#include "Snapshot.h"
#include "Stage.h"
#include "TemporaryDirectory.h"
#include "WestonCompositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken build from hanging the suite.
constexpr int DrawTimeoutMs = 30000;
constexpr int ExitTimeoutMs = 10000;
using testkit::StageHeight;
using testkit::StageWidth;
// Where the pointer waits, well outside the stage, and a box that holds the
// pointer's image drawn there.
constexpr int PointerX = 100;
constexpr int PointerY = 100;
constexpr int PointerBox = 32;
// Far enough to push the pointer into the layout's bottom right corner.
constexpr double ToTheFarCorner = 100000;
// The show's changes to wait for with the pointer still, to be sure the
// saver has read the pointer's entry and gone on.
constexpr int ChangesWithThePointerStill = 20;
// How long the compositor's pictures are searched for a window opened
// after the show: far beyond the frames a compositor needs to draw a window
// that has painted itself.
constexpr int LaterWindowDrawMs = 1500;
constexpr std::uint32_t LaterWindowRgb = 0x20D090;

struct DesktopCase {
    const char* name;
    std::function<std::unique_ptr<Desktop>()> start;
    // Whether the compositor offers the layer shell, so that the show can
    // keep windows opened after it below it.
    bool layered;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

const DesktopCase Desktops[] = {
    {"KWin", [] { return std::make_unique<KWinCompositor>(); }, true},
    {"GNOME Shell", [] { return std::make_unique<GnomeShellCompositor>(); }, false},
    {"weston", [] { return std::make_unique<WestonCompositor>(); }, false},
};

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

// The first output black but for the stage in its middle. The pointer is to
// be out of the stage: drawn over the bare desktop inside it, it would pass
// for the show.
bool showsTheSaver(const Desktop& desktop, const Snapshot& shot)
{
    if (shot.empty())
        return false;
    const PixelRect& output = desktop.outputs().front();
    const std::optional<PixelRect> lit = shot.litBounds(output);
    return lit && inside(*lit, stageOn(output));
}

// Puts the pointer at that place of the first output, coming from the
// bottom right corner: the top left one is GNOME's hot corner, which opens
// the Overview.
bool placePointer(Desktop& desktop, int x, int y)
{
    const PixelRect& output = desktop.outputs().front();
    return desktop.movePointer(ToTheFarCorner, ToTheFarCorner)
        && desktop.movePointer(x - (output.right() - 1), y - (output.bottom() - 1));
}

size_t changesIn(const std::string& path)
{
    std::ifstream file(path);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

class DesktopSaverTest : public ::testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override
    {
        desktop_ = GetParam().start();
        if (!desktop_->running())
            GTEST_SKIP() << GetParam().name << " cannot start here: " << desktop_->diagnostics();
    }

    // Starts the saver as a client of the compositor alone, with its record
    // of changes, and waits until it shows.
    std::unique_ptr<ChildProcess> startSaver()
    {
        auto environment = desktop_->waylandEnvironment(runtime_.path());
        environment["KAZAMI_CHANGE_LOG"] = changes();
        auto saver = std::make_unique<ChildProcess>(saverPath(), std::vector<std::string>{"/s"}, environment);
        pollUntil([&] { return !saver->running() || showsTheSaver(*desktop_, shot_ = desktop_->screenshot()); },
                  DrawTimeoutMs);
        return saver;
    }

    std::string changes() const { return runtime_.path() + "/changes.log"; }

    std::unique_ptr<Desktop> desktop_;
    testkit::TemporaryDirectory runtime_;
    Snapshot shot_;
};

// The pointer is hidden from the saver's first frame, although it has not
// moved; its entry into the show is where it is, not a movement, and the
// first movement after it, of one pixel, ends the show.
TEST_P(DesktopSaverTest, ThePointerIsHiddenFromTheFirstFrameAndTheFirstMovementEndsTheShow)
{
    if (!desktop_->injectsInput())
        GTEST_SKIP() << GetParam().name
                     << " offers no standard protocol to move its pointer, and its headless back end "
                        "has no seat: the pointer and its first movement cannot be tried there";
    ASSERT_TRUE(placePointer(*desktop_, PointerX, PointerY));
    const PixelRect pointerBox{PointerX, PointerY, PointerBox, PointerBox};
    // Over the desktop the pointer is drawn: what the check below looks for.
    ASSERT_TRUE(pollUntil([&] { return desktop_->screenshot().litBounds(pointerBox).has_value(); }, DrawTimeoutMs))
        << "the compositor draws no pointer in its pictures";

    const std::unique_ptr<ChildProcess> saver = startSaver();
    ASSERT_TRUE(saver->running()) << saver->standardError();
    ASSERT_TRUE(showsTheSaver(*desktop_, shot_)) << "the saver never showed";
    EXPECT_FALSE(shot_.litBounds(pointerBox)) << "the pointer is drawn over the saver";
    const size_t seen = changesIn(changes());
    pollUntil([&] { return !saver->running() || changesIn(changes()) >= seen + ChangesWithThePointerStill; },
              DrawTimeoutMs);
    ASSERT_TRUE(saver->running()) << "ended with the pointer still: " << saver->standardError();

    ASSERT_TRUE(desktop_->movePointer(1, 0));
    EXPECT_EQ(saver->waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver->standardError();
    EXPECT_EQ(saver->standardError(), "");
}

// Where the compositor offers the layer shell, a window that pops up while
// the show runs (a chat window, a dialog, from either side of the desktop)
// is neither drawn over the show nor given the keys: the next key ends it.
TEST_P(DesktopSaverTest, AWindowOpenedAfterTheShowIsNotDrawnOverItAndGetsNoKey)
{
    if (!GetParam().layered)
        GTEST_SKIP() << GetParam().name << " offers no layer shell: a window opened later may cover the show";
    struct Side {
        const char* name;
        Desktop::WindowSide side;
    };
    const Side sides[] = {{"a Wayland window", Desktop::WindowSide::Wayland},
                          {"an X window", Desktop::WindowSide::X11}};
    // KWin starts with the pointer in the middle of its output, inside the
    // stage, and draws it over its bare black desktop: a slow saver would
    // still be mapping its surface while that picture already passed for the
    // show, and a window opened then would rightly show until the show came.
    // Out of the stage the pointer is not taken for the show, and it is
    // hidden once the show's surface lies under it.
    ASSERT_TRUE(placePointer(*desktop_, PointerX, PointerY));
    const std::unique_ptr<ChildProcess> saver = startSaver();
    ASSERT_TRUE(saver->running()) << saver->standardError();
    ASSERT_TRUE(showsTheSaver(*desktop_, shot_)) << "the saver never showed";
    std::vector<std::unique_ptr<ChildProcess>> windows;
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        testkit::TemporaryDirectory windowRuntime;
        windows.push_back(desktop_->openWindow(side.side, windowRuntime.path(), LaterWindowRgb));
        ChildProcess& window = *windows.back();
        ASSERT_NE(window.standardError().find(WindowPainted), std::string::npos)
            << "the window never painted: " << window.standardError();
        const bool drawnOver = pollUntil(
            [&] {
                const Snapshot picture = desktop_->screenshot();
                return !picture.empty() && picture.countOf(desktop_->outputs().front(), LaterWindowRgb) > 0;
            },
            LaterWindowDrawMs);
        ASSERT_FALSE(drawnOver) << "the window is drawn over the show";
        ASSERT_TRUE(saver->running()) << saver->standardError();
    }

    ASSERT_TRUE(desktop_->typeKey("a"));
    EXPECT_EQ(saver->waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver->standardError();
    for (const auto& window : windows)
        EXPECT_EQ(window->standardError().find(WindowGotKey), std::string::npos) << window->standardError();
}

// On every desktop the show covers the whole first output, the stage in its
// middle and nothing of the desktop (a panel, a background) showing around
// it; when the compositor goes (a crash, the session's end) the saver ends
// with status 1 and one line, as it does when an X server goes.
TEST_P(DesktopSaverTest, TheShowCoversTheOutputAndEndsInOneLineWhenTheCompositorGoes)
{
    constexpr int LostDisplayStatus = 1;
    // Out of the stage, the pointer drawn over a bare desktop is not taken
    // for the show (weston's headless back end has none to move).
    if (desktop_->injectsInput()) {
        ASSERT_TRUE(placePointer(*desktop_, PointerX, PointerY));
    }
    const std::unique_ptr<ChildProcess> saver = startSaver();
    ASSERT_TRUE(saver->running()) << saver->standardError();
    ASSERT_TRUE(showsTheSaver(*desktop_, shot_)) << "the saver never covered the output";
    const PixelRect& output = desktop_->outputs().front();
    EXPECT_EQ(shot_.width(), output.right());
    EXPECT_EQ(shot_.height(), output.bottom());

    desktop_->stop();
    const std::optional<int> status = saver->waitForExit(ExitTimeoutMs);
    ASSERT_TRUE(status.has_value()) << "still running after the compositor went";
    EXPECT_EQ(*status, LostDisplayStatus);
    const std::string errors = saver->standardError();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
}

// On KWin with its output at scale 2 the stage is 640 x 480 of the output's
// logical pixels in its middle (1280 x 960 device pixels), the title
// spanning most of it, with nothing else lit; a key still ends the show.
TEST(DesktopScale, OnKWinAtScaleTwoTheStageKeepsItsLogicalSize)
{
    constexpr int Scale = 2;
    KWinCompositor kwin(1024, 768, 1, Scale);
    if (!kwin.running())
        GTEST_SKIP() << "KWin cannot start here: " << kwin.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, kwin.waylandEnvironment(runtime.path()));
    const PixelRect& output = kwin.outputs().front();
    const PixelRect stage{output.x + (output.width - StageWidth * Scale) / 2,
                          output.y + (output.height - StageHeight * Scale) / 2, StageWidth * Scale,
                          StageHeight * Scale};
    Snapshot shot;
    std::optional<PixelRect> lit;
    const bool shown = pollUntil(
        [&] {
            shot = kwin.screenshot();
            lit = shot.empty() ? std::nullopt : shot.litBounds(output);
            return !saver.running() || (lit && inside(*lit, stage) && lit->width > stage.width / 2);
        },
        DrawTimeoutMs);
    ASSERT_TRUE(saver.running()) << saver.standardError();
    EXPECT_TRUE(shown) << "screen " << shot.width() << "x" << shot.height() << ", lit "
                       << (lit ? std::to_string(lit->width) + "x" + std::to_string(lit->height) + "+"
                                   + std::to_string(lit->x) + "+" + std::to_string(lit->y)
                               : std::string("nothing"));
    ASSERT_TRUE(kwin.typeKey("a"));
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopSaverTest, ::testing::ValuesIn(Desktops), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
