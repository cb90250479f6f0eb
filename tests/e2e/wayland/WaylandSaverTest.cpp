#include "ChildProcess.h"
#include "Polling.h"
#include "Snapshot.h"
#include "Stage.h"
#include "SwayCompositor.h"
#include "TemporaryDirectory.h"
#include "WaylandWindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken build from hanging the suite.
constexpr int DrawTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
// The title scene lasts about twenty seconds; the bound is far beyond it.
constexpr int TitleSceneTimeoutMs = 90000;
using testkit::StageHeight;
using testkit::StageWidth;
using testkit::TwipsPerPixel;
constexpr int NoHostWindowStatus = 2;
// Where the pointer waits, well outside the stage, and a box that holds the
// pointer's image drawn there.
constexpr int PointerX = 100;
constexpr int PointerY = 100;
constexpr int PointerBox = 32;
// Far enough to push the pointer into the layout's top left corner.
constexpr double ToTheCorner = -10000;
// Control changes the show makes after a click, to be sure the saver has
// read the click and gone on.
constexpr int ChangesAfterClick = 20;
// A window as large as a chat window or a dialog, opened after the show.
constexpr int LaterWindowWidth = 400;
constexpr int LaterWindowHeight = 300;
// How long the compositor is given to draw a window opened after the show:
// far beyond the frames it needs.
constexpr int LaterWindowDrawMs = 1500;
// The title block is centred on the stage; lettering that fades at its ends
// may shift its lit middle by a pixel or two.
constexpr double CentreTolerancePx = 3;
// Steps of one pixel that the record of a place may lag the screen by.
constexpr int SlideInMarginPx = 4;

std::map<std::string, std::string> onWayland(const SwayCompositor& sway, const testkit::TemporaryDirectory& runtime)
{
    return sway.saverEnvironment(runtime.path());
}

// Where the saver started with onWaylandLoggingChanges writes a line for
// each control change of the show.
std::string changeLogIn(const testkit::TemporaryDirectory& runtime) { return runtime.path() + "/changes.log"; }

// The saver on this compositor alone, writing its control changes to
// changeLogIn(runtime).
std::map<std::string, std::string> onWaylandLoggingChanges(const SwayCompositor& sway,
                                                           const testkit::TemporaryDirectory& runtime)
{
    std::map<std::string, std::string> environment = onWayland(sway, runtime);
    environment["KAZAMI_CHANGE_LOG"] = changeLogIn(runtime);
    return environment;
}

// The stage in the middle of an output, in device pixels: 640 x 480 of the
// output's logical pixels.
PixelRect stageOn(const PixelRect& output, double scale = 1)
{
    const int width = static_cast<int>(std::lround(StageWidth * scale));
    const int height = static_cast<int>(std::lround(StageHeight * scale));
    return {output.x + (output.width - width) / 2, output.y + (output.height - height) / 2, width, height};
}

bool inside(const PixelRect& inner, const PixelRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

std::string describe(const std::optional<PixelRect>& rect)
{
    if (!rect)
        return "nothing";
    return std::to_string(rect->width) + "x" + std::to_string(rect->height) + "+" + std::to_string(rect->x) + "+"
        + std::to_string(rect->y);
}

// The output `area` is the whole screenshot and shows the title in its
// middle, with no desktop showing: a stage left where it was before the
// output changed may still lie on it, but not around its new middle.
bool titleCentredOn(const Snapshot& shot, const PixelRect& area, double scale = 1)
{
    if (shot.empty() || shot.width() != area.right() || shot.height() != area.bottom()
        || shot.countOf(area, SwayCompositor::BackgroundRgb) != 0)
        return false;
    const std::optional<PixelRect> lit = shot.litBounds(area);
    const auto near = [scale](double a, double b) { return std::abs(a - b) <= CentreTolerancePx * scale; };
    // The title spans most of the stage's width: a stage drawn at 640 x 480
    // device pixels on a scaled output would be centred too, but smaller.
    return lit && inside(*lit, stageOn(area, scale)) && lit->width > stageOn(area, scale).width / 2
        && near(lit->x + lit->width / 2.0, area.x + area.width / 2.0)
        && near(lit->y + lit->height / 2.0, area.y + area.height / 2.0);
}

// Every output black but for the stage in the middle of the first: no
// desktop, no pointer, nothing lit outside the stage.
bool showsTheSaver(const SwayCompositor& sway, const Snapshot& shot)
{
    if (shot.empty())
        return false;
    const std::vector<PixelRect>& outputs = sway.outputs();
    const std::optional<PixelRect> lit = shot.litBounds(outputs.front());
    return lit && inside(*lit, stageOn(outputs.front()))
        && std::all_of(
               outputs.begin(), outputs.end(),
               [&](const PixelRect& output) { return shot.countOf(output, SwayCompositor::BackgroundRgb) == 0; })
        && std::none_of(outputs.begin() + 1, outputs.end(),
                        [&](const PixelRect& output) { return shot.litBounds(output).has_value(); });
}

// Waits until the screen shows the saver, or the saver ends, or the time is
// up; returns the last screenshot.
Snapshot waitForTheSaver(const SwayCompositor& sway, ChildProcess& saver)
{
    Snapshot shot;
    pollUntil([&] { return !saver.running() || showsTheSaver(sway, shot = sway.screenshot()); }, DrawTimeoutMs);
    return shot;
}

// The screen once the title lies in the middle of an output, or when the
// saver ended or the time was up.
struct CentredTitle {
    Snapshot shot;
    bool centred = false;
};

CentredTitle waitForTheTitleCentredOn(const SwayCompositor& sway, ChildProcess& saver, const PixelRect& output,
                                      double scale = 1)
{
    CentredTitle seen;
    seen.centred =
        pollUntil([&] { return !saver.running() || titleCentredOn(seen.shot = sway.screenshot(), output, scale); },
                  DrawTimeoutMs);
    return seen;
}

// What the screen shows of `output` when the title is not in its middle,
// for a failure's message.
std::string describeOutput(const Snapshot& shot, const PixelRect& output)
{
    std::ostringstream text;
    text << "screen " << shot.width() << "x" << shot.height() << ", lit "
         << describe(shot.empty() ? std::nullopt : shot.litBounds(output)) << ", "
         << (shot.empty() ? 0 : shot.countOf(output, SwayCompositor::BackgroundRgb)) << " pixels of the desktop show";
    return text.str();
}

// A key typed on the show ends it with status 0, and it has said nothing.
void expectAKeyEndsTheShowQuietly(const SwayCompositor& sway, ChildProcess& saver)
{
    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
}

// What is wrong with the screen when it does not show the saver.
void expectTheSaver(const SwayCompositor& sway, const Snapshot& shot)
{
    ASSERT_FALSE(shot.empty());
    const PixelRect& first = sway.outputs().front();
    for (const PixelRect& output : sway.outputs())
        EXPECT_EQ(shot.countOf(output, SwayCompositor::BackgroundRgb), 0) << "the desktop shows at x " << output.x;
    const std::optional<PixelRect> lit = shot.litBounds(first);
    ASSERT_TRUE(lit) << "nothing drawn";
    EXPECT_TRUE(inside(*lit, stageOn(first)))
        << "screen " << shot.width() << "x" << shot.height() << ", the first output " << describe(first)
        << ", drawn at " << lit->x << "," << lit->y << " " << lit->width << "x" << lit->height;
    for (size_t i = 1; i < sway.outputs().size(); ++i)
        EXPECT_FALSE(shot.litBounds(sway.outputs()[i])) << "output " << i + 1 << " is not black";
}

// Every lit block of `by` x `by` device pixels on the stage, from its
// corner, is of one colour: the picture's pixels were enlarged, not
// blended with their neighbours.
void expectSharpBlocks(const Snapshot& shot, const PixelRect& stage, int by)
{
    int blocks = 0;
    int blurred = 0;
    for (int y = stage.y; y + by <= stage.bottom(); y += by) {
        for (int x = stage.x; x + by <= stage.right(); x += by) {
            const std::uint32_t p = shot.pixel(x, y);
            if (p == 0)
                continue;
            ++blocks;
            bool even = true;
            for (int dy = 0; dy < by; ++dy) {
                for (int dx = 0; dx < by; ++dx)
                    even = even && shot.pixel(x + dx, y + dy) == p;
            }
            blurred += even ? 0 : 1;
        }
    }
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(blurred, 0) << "of " << blocks << " lit blocks";
}

TEST(WaylandSaver, EveryOutputGoesBlackWithTheStageOnTheFirstAndAKeyEndsItWithStatusZero)
{
    struct Case {
        const char* name;
        std::vector<std::string> outputs;
        size_t focusedOutput;
        const char* key;
    };
    // The output that has the focus is not always the one the stage goes to;
    // keys typed there reach the saver too.
    const Case cases[] = {
        {"one output", {"1024x768"}, 0, "a"},
        {"two outputs, the second focused", {"1024x768", "800x600"}, 1, "Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwayCompositor sway(c.outputs);
        ASSERT_TRUE(sway.running()) << sway.diagnostics();
        ASSERT_TRUE(sway.focusOutput(c.focusedOutput));
        testkit::TemporaryDirectory runtime;
        ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
        const Snapshot shot = waitForTheSaver(sway, saver);
        ASSERT_TRUE(saver.running()) << saver.standardError();
        expectTheSaver(sway, shot);

        sway.typeKey(c.key);
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
        EXPECT_EQ(saver.standardError(), "");
    }
}

size_t linesIn(const std::string& path)
{
    std::ifstream file(path);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

TEST(WaylandSaver, ThePointerIsHiddenAClickAloneLeavesItRunningAndAMovementEndsIt)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    ASSERT_TRUE(sway.movePointer(ToTheCorner, ToTheCorner));
    ASSERT_TRUE(sway.movePointer(PointerX, PointerY));
    const PixelRect pointerBox{PointerX, PointerY, PointerBox, PointerBox};
    // Over the desktop the pointer is drawn: what the check below looks for.
    ASSERT_LT(sway.screenshot().countOf(pointerBox, SwayCompositor::BackgroundRgb), PointerBox * PointerBox);

    testkit::TemporaryDirectory runtime;
    auto environment = onWaylandLoggingChanges(sway, runtime);
    const std::string changes = changeLogIn(runtime);
    ChildProcess saver(saverPath(), {"/s"}, environment);
    const Snapshot shot = waitForTheSaver(sway, saver);
    ASSERT_TRUE(saver.running()) << saver.standardError();
    EXPECT_FALSE(shot.litBounds(pointerBox)) << "the pointer is drawn over the saver";

    ASSERT_TRUE(sway.click());
    const size_t seen = linesIn(changes);
    pollUntil([&] { return !saver.running() || linesIn(changes) >= seen + ChangesAfterClick; }, DrawTimeoutMs);
    EXPECT_TRUE(saver.running()) << "a click ended the saver: " << saver.standardError();

    ASSERT_TRUE(sway.movePointer(2, 0));
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

// The last value that the record of changes gives a control's property, in
// the run time's units (twips for a place or a size).
std::optional<double> lastValue(const std::string& path, const std::string& control, const std::string& property)
{
    std::ifstream file(path);
    std::optional<double> value;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string time, name, what;
        double number = 0;
        if (fields >> time >> name >> what >> number && name == control && what == property)
            value = number;
    }
    return value;
}

bool firstSlideShown(const std::string& changes)
{
    const std::optional<double> caption = lastValue(changes, "bun", "Visible");
    return caption && *caption != 0;
}

// A saver on a sway of its own, with its record of changes.
struct FirstSlide {
    SwayCompositor sway;
    testkit::TemporaryDirectory runtime;
    std::string changes = changeLogIn(runtime);
    std::unique_ptr<ChildProcess> saver;
};

// Starts the saver and waits until its first slide shows; a fatal failure
// where the compositor, the saver or the slide never came.
void runToTheFirstSlide(FirstSlide& run)
{
    ASSERT_TRUE(run.sway.running()) << run.sway.diagnostics();
    run.saver = std::make_unique<ChildProcess>(saverPath(), std::vector<std::string>{"/s"},
                                               onWaylandLoggingChanges(run.sway, run.runtime));
    ChildProcess& saver = *run.saver;
    expectTheSaver(run.sway, waitForTheSaver(run.sway, saver));
    ASSERT_TRUE(pollUntil([&] { return !saver.running() || firstSlideShown(run.changes); }, TitleSceneTimeoutMs))
        << "the first slide never came";
    ASSERT_TRUE(saver.running()) << saver.standardError();
}

// The first slide reuses the title's image control, at another place and
// size: where the title was, beside the sliding photograph, nothing of it
// stays on the screen.
TEST(WaylandSaver, WhatAPictureLeftIsDrawnAgain)
{
    FirstSlide run;
    ASSERT_NO_FATAL_FAILURE(runToTheFirstSlide(run));
    SwayCompositor& sway = run.sway;
    ChildProcess& saver = *run.saver;
    const std::string& changes = run.changes;
    // The photograph slides to the right: read after the picture, its last
    // place bounds what the picture may show of it.
    const Snapshot shot = sway.screenshot();
    const std::optional<double> left = lastValue(changes, "photo", "Left");
    const std::optional<double> top = lastValue(changes, "photo", "Top");
    const std::optional<double> width = lastValue(changes, "photo", "Width");
    const std::optional<double> height = lastValue(changes, "photo", "Height");
    ASSERT_TRUE(left && top && width && height);
    const PixelRect stage = stageOn(sway.outputs().front());
    const int photoTop = stage.y + static_cast<int>(*top / TwipsPerPixel);
    const int photoRight = stage.x + static_cast<int>(std::ceil((*left + *width) / TwipsPerPixel));
    const PixelRect besideThePhoto{photoRight, photoTop, stage.right() - photoRight,
                                   static_cast<int>(*height / TwipsPerPixel)};
    ASSERT_FALSE(shot.empty());
    EXPECT_FALSE(shot.litBounds(besideThePhoto))
        << "lit beside the photograph: " << describe(shot.litBounds(besideThePhoto));
    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

// The photograph slides in from the box's left edge: what shows of it there
// is its right-hand part, the part that lies inside the box, not its first
// columns. The screen's first column of the box is found among the
// photograph's columns that its place before and after the screenshot allows.
TEST(WaylandSaver, APictureReachingPastTheBoxShowsThePartInsideIt)
{
    const QImage photo = QImage(QString::fromUtf8(KAZAMI_SOURCE_DIR "/assets/pictures/photo1.bmp"))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(photo.isNull());
    FirstSlide run;
    ASSERT_NO_FATAL_FAILURE(runToTheFirstSlide(run));
    SwayCompositor& sway = run.sway;
    ChildProcess& saver = *run.saver;
    const std::string& changes = run.changes;
    const auto pixels = [&](const char* property) {
        const std::optional<double> twips = lastValue(changes, "photo", property);
        return twips ? std::optional<int>(static_cast<int>(std::lround(*twips / TwipsPerPixel))) : std::nullopt;
    };
    // A few columns in, well before the whole photograph is.
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::optional<int> left = pixels("Left");
            return !saver.running() || (left && *left > -photo.width() + 3 * SlideInMarginPx);
        },
        DrawTimeoutMs))
        << "the photograph did not come into the box";
    const std::optional<int> before = pixels("Left");
    const Snapshot shot = sway.screenshot();
    const std::optional<int> after = pixels("Left");
    const std::optional<int> top = pixels("Top");
    const std::optional<int> width = pixels("Width");
    const std::optional<int> height = pixels("Height");
    ASSERT_TRUE(before && after && top && width && height);
    ASSERT_EQ(QSize(*width, *height), photo.size()) << "the photograph is shown at another size";
    // Far enough in that its first columns and the ones inside differ.
    ASSERT_LT(*after, -SlideInMarginPx) << "the photograph was already inside the box";
    ASSERT_FALSE(shot.empty());
    const PixelRect stage = stageOn(sway.outputs().front());
    const auto screenColumnIs = [&](int column) {
        for (int y = 0; y < photo.height(); ++y) {
            if (shot.pixel(stage.x, stage.y + *top + y) != (photo.pixel(column, y) & 0xFFFFFF))
                return false;
        }
        return true;
    };
    // The record is written when the saver next waits: a place read before
    // the screenshot may be a step or two old.
    std::optional<int> found;
    for (int column = -*after - SlideInMarginPx; column <= -*before + SlideInMarginPx && !found; ++column) {
        if (column >= 0 && column < photo.width() && screenColumnIs(column))
            found = column;
    }
    EXPECT_TRUE(found) << "the box's left edge shows none of the photograph's columns " << -*after << " to " << -*before
                       << (screenColumnIs(0) ? " (it shows the photograph's first column)" : "");
    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

// A window that pops up while the show runs (a chat window, a dialog) is
// neither drawn over the stage nor given the keys: the next key still ends
// the show.
TEST(WaylandSaver, AWindowOpenedAfterTheShowIsNotDrawnOverItAndGetsNoKey)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
    expectTheSaver(sway, waitForTheSaver(sway, saver));

    WaylandWindow later(sway.socketPath(), LaterWindowWidth, LaterWindowHeight);
    ASSERT_TRUE(pollUntil([&] { return later.shown(); }, DrawTimeoutMs)) << "the window never appeared";
    const PixelRect& output = sway.outputs().front();
    Snapshot shot;
    const bool drawnOver = pollUntil(
        [&] {
            shot = sway.screenshot();
            return !shot.empty() && shot.countOf(output, WaylandWindow::Rgb) > 0;
        },
        LaterWindowDrawMs);
    EXPECT_FALSE(drawnOver) << "the window is drawn over the show";
    ASSERT_TRUE(saver.running()) << saver.standardError();

    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(later.keysReceived(), 0);
    EXPECT_EQ(saver.standardError(), "");
}

// The pointer's entry into the show is where it is, not a movement: the
// first movement after it ends the show, however small, wherever the
// pointer rests, the stage or the black around it.
TEST(WaylandSaver, TheFirstMovementEndsTheShow)
{
    struct Case {
        const char* name;
        double x;
        double y;
        double dx;
        double dy;
    };
    const Case cases[] = {
        {"over the black, one pixel right", PointerX, PointerY, 1, 0},
        {"over the stage, one pixel up", 512, 384, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwayCompositor sway;
        ASSERT_TRUE(sway.running()) << sway.diagnostics();
        ASSERT_TRUE(sway.movePointer(ToTheCorner, ToTheCorner));
        ASSERT_TRUE(sway.movePointer(c.x, c.y));
        testkit::TemporaryDirectory runtime;
        auto environment = onWaylandLoggingChanges(sway, runtime);
        const std::string changes = changeLogIn(runtime);
        ChildProcess saver(saverPath(), {"/s"}, environment);
        expectTheSaver(sway, waitForTheSaver(sway, saver));
        // The show has gone on well past its first frames, with the pointer still.
        const size_t seen = linesIn(changes);
        pollUntil([&] { return !saver.running() || linesIn(changes) >= seen + ChangesAfterClick; }, DrawTimeoutMs);
        ASSERT_TRUE(saver.running()) << "ended with the pointer still: " << saver.standardError();

        ASSERT_TRUE(sway.movePointer(c.dx, c.dy));
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    }
}

TEST(WaylandSaver, ASecondCopyEndsAtOnceAndLeavesTheFirstRunning)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess first(saverPath(), {"/s"}, onWayland(sway, runtime));
    waitForTheSaver(sway, first);
    ASSERT_TRUE(first.running()) << first.standardError();

    ChildProcess second(saverPath(), {"/s"}, onWayland(sway, runtime));
    EXPECT_EQ(second.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << second.standardError();
    EXPECT_TRUE(first.running()) << "the running copy must be left alone";
    sway.typeKey("a");
    EXPECT_EQ(first.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << first.standardError();
}

// The first output changes its mode mid-show, growing and shrinking: the
// stage goes back to its middle each time, and a key still ends the show.
TEST(WaylandSaver, TheStageIsCentredAgainWhenTheOutputChangesSize)
{
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{1920, 1080}, {800, 600}, {1023, 767}, {1024, 768}};
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
    expectTheSaver(sway, waitForTheSaver(sway, saver));
    for (const Size& size : sizes) {
        const std::string mode = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(mode);
        sway.run({"swaymsg", "output", "HEADLESS-1", "mode", mode});
        const PixelRect output{0, 0, size.width, size.height};
        const CentredTitle seen = waitForTheTitleCentredOn(sway, saver, output);
        ASSERT_TRUE(saver.running()) << saver.standardError();
        EXPECT_TRUE(seen.centred) << describeOutput(seen.shot, output);
    }
    expectAKeyEndsTheShowQuietly(sway, saver);
}

// One change of the outputs made while the show runs, named for a
// failure's message.
struct OutputChange {
    const char* name;
    std::function<bool(SwayCompositor&)> change;
};

// With the show on the screen of `sway`, makes each change in turn: after
// each, the saver runs and every output is black, with the stage on the
// first. Then a key typed on the first output ends the show, which has
// said nothing.
void expectTheShowThroughChanges(SwayCompositor& sway, ChildProcess& saver, const std::vector<OutputChange>& changes)
{
    expectTheSaver(sway, waitForTheSaver(sway, saver));
    for (const OutputChange& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_TRUE(change.change(sway));
        const Snapshot shot = waitForTheSaver(sway, saver);
        ASSERT_TRUE(saver.running()) << saver.standardError();
        expectTheSaver(sway, shot);
    }
    ASSERT_TRUE(sway.focusOutput(0));
    expectAKeyEndsTheShowQuietly(sway, saver);
}

// Monitors plugged in while the show runs (a dock, a projector) are black
// at once, and the stage stays where it is; a key still ends the show,
// which has said nothing.
TEST(WaylandSaver, OutputsPluggedInWhileTheShowRunsAreCoveredAtOnce)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
    expectTheShowThroughChanges(
        sway, saver,
        {
            {"a second output plugged in", [](SwayCompositor& s) { return s.plugOutput("800x600"); }},
            {"a third plugged in", [](SwayCompositor& s) { return s.plugOutput("1280x720"); }},
        });
}

// Monitors unplugged while the show runs: the one that goes takes its
// surface with it and nothing breaks; when it is the one that holds the
// stage, the stage goes on, centred on the output of those that remain that
// was plugged in first; one plugged in is black at once. The pointer, which
// rests on the first output, stays hidden through every change. A key
// still ends the show, which has said nothing.
TEST(WaylandSaver, OutputsUnpluggedWhileTheShowRunsTakeTheirSurfacesAndTheStageMovesToOneThatRemains)
{
    const std::unique_ptr<SwayCompositor> sway = SwayCompositor::withWindowedOutputs(2);
    ASSERT_TRUE(sway->running()) << sway->diagnostics();
    ASSERT_TRUE(sway->movePointer(ToTheCorner, ToTheCorner));
    ASSERT_TRUE(sway->movePointer(PointerX, PointerY));
    testkit::TemporaryDirectory runtime;
    ChildProcess saver(saverPath(), {"/s"}, onWayland(*sway, runtime));
    expectTheShowThroughChanges(
        *sway, saver,
        {
            {"the black output unplugged", [](SwayCompositor& s) { return s.unplugOutput(1); }},
            {"an output plugged in", [](SwayCompositor& s) { return s.plugOutput(""); }},
            {"the stage's output unplugged", [](SwayCompositor& s) { return s.unplugOutput(0); }},
            {"another plugged in after that", [](SwayCompositor& s) { return s.plugOutput(""); }},
        });
}

// Plugged in, an output takes the keyboard, and the compositor gives it
// back to the show, which asks for it: the show asks once, not again and
// again at every answer, which kept both the saver and the compositor busy
// for the rest of the show. The client library's own record of the
// requests counts them.
TEST(WaylandSaver, AnOutputPluggedInTakesTheKeyboardBackOnce)
{
    // Each plug may take the keyboard away a few times; a tug of war asks
    // thousands of times in the same span.
    constexpr int MostAsks = 8;
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    auto environment = onWaylandLoggingChanges(sway, runtime);
    const std::string changes = changeLogIn(runtime);
    environment["WAYLAND_DEBUG"] = "client";
    ChildProcess saver(saverPath(), {"/s"}, environment);
    expectTheSaver(sway, waitForTheSaver(sway, saver));
    ASSERT_TRUE(sway.plugOutput("800x600"));
    expectTheSaver(sway, waitForTheSaver(sway, saver));
    const size_t seen = linesIn(changes);
    pollUntil([&] { return !saver.running() || linesIn(changes) >= seen + ChangesAfterClick; }, DrawTimeoutMs);
    ASSERT_TRUE(saver.running());
    const std::string requests = saver.standardError();
    int asks = 0;
    for (size_t at = requests.find("set_keyboard_interactivity"); at != std::string::npos;
         at = requests.find("set_keyboard_interactivity", at + 1))
        ++asks;
    EXPECT_LE(asks, MostAsks);
    sway.typeKey("a");
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0));
}

// On a scaled output (a HiDPI monitor at 2, a laptop's at 1.5), before the
// show starts or while it runs, the stage is 640 x 480 of the output's
// logical pixels in its middle, the black covers every device pixel of it,
// and at a whole scale the pictures are drawn sharp: each picture pixel a
// block of equal device pixels, not smeared into its neighbours.
TEST(WaylandSaver, OnAScaledOutputTheStageKeepsItsLogicalSizeAndTheCoverFillsTheOutput)
{
    struct Case {
        const char* name;
        const char* mode;
        double scale;
        bool beforeTheStart;
    };
    const Case cases[] = {
        {"scale 2 before the start", "2048x1536", 2, true},
        {"scale 1.5 before the start", "1536x1152", 1.5, true},
        {"scale 2 while it runs", "2048x1536", 2, false},
        {"scale 1.5 while it runs", "1536x1152", 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwayCompositor sway;
        ASSERT_TRUE(sway.running()) << sway.diagnostics();
        if (c.beforeTheStart) {
            ASSERT_TRUE(sway.scaleOutput(0, c.mode, c.scale));
        }
        testkit::TemporaryDirectory runtime;
        ChildProcess saver(saverPath(), {"/s"}, onWayland(sway, runtime));
        if (!c.beforeTheStart) {
            expectTheSaver(sway, waitForTheSaver(sway, saver));
            ASSERT_TRUE(sway.scaleOutput(0, c.mode, c.scale));
        }
        const PixelRect& output = sway.outputs().front();
        const CentredTitle seen = waitForTheTitleCentredOn(sway, saver, output, c.scale);
        ASSERT_TRUE(saver.running()) << saver.standardError();
        EXPECT_TRUE(seen.centred) << describeOutput(seen.shot, output);
        if (seen.centred && c.scale == std::floor(c.scale)) {
            expectSharpBlocks(seen.shot, stageOn(output, c.scale), static_cast<int>(c.scale));
        }
        expectAKeyEndsTheShowQuietly(sway, saver);
    }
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
