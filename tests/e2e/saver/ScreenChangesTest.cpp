#include "CaseName.h"
#include "ChildProcess.h"
#include "Polling.h"
#include "Snapshot.h"
#include "Stage.h"
#include "TemporaryDirectory.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kazami::e2e {
namespace {

using testkit::StageHeight;
using testkit::StageWidth;
// The title block is centred on the stage, so its middle is the screen's
// middle; lettering that fades at its ends may shift it by a pixel or two.
constexpr double TolerancePx = 3;
// Bounds that only keep a broken build from hanging the suite. Every check
// below falls in the title scene, which lasts twenty seconds.
constexpr int DrawTimeoutMs = 10000;
constexpr int FollowTimeoutMs = 5000;
constexpr int ExitTimeoutMs = 10000;
constexpr int GrabTimeoutMs = 5000;
// A place of the pointer inside the smallest screen of the tests.
constexpr int PointerX = 5;
constexpr int PointerY = 5;
// A monitor that comes back a moment after the show started.
constexpr int MonitorBackAfterMs = 1500;

struct Size {
    int width = 0;
    int height = 0;
};

std::string describe(const std::optional<PixelRect>& rect)
{
    if (!rect)
        return "nothing";
    return std::to_string(rect->width) + "x" + std::to_string(rect->height) + "+" + std::to_string(rect->x) + "+"
        + std::to_string(rect->y);
}

PixelRect stageOn(const PixelRect& area)
{
    return {area.x + (area.width - StageWidth) / 2, area.y + (area.height - StageHeight) / 2, StageWidth, StageHeight};
}

// Whether the screen shows the show's title in the middle of `area`, with
// nothing lit anywhere else on the whole screen: a stage left where it was
// before the screen changed may still lie on the screen, but not around
// the new middle.
bool titleCentredOn(const Snapshot& shot, const PixelRect& area)
{
    if (shot.empty())
        return false;
    const std::optional<PixelRect> lit = shot.litBounds({0, 0, shot.width(), shot.height()});
    const PixelRect stage = stageOn(area);
    const auto near = [](double a, double b) { return std::abs(a - b) <= TolerancePx; };
    return lit && lit->x >= stage.x && lit->right() <= stage.right() && lit->y >= stage.y
        && lit->bottom() <= stage.bottom() && near(lit->x + lit->width / 2.0, area.x + area.width / 2.0)
        && near(lit->y + lit->height / 2.0, area.y + area.height / 2.0);
}

class ScreenChangesTest : public ::testing::Test {
protected:
    static constexpr const char* Done = "xrandr-done";

    // Starts the real saver on the test's X server, drawn by the X server or
    // painted by the toolkit.
    void startShow(bool toolkitDrawing = false)
    {
        std::map<std::string, std::string> environment = {{"DISPLAY", x->display()},
                                                          {"XDG_RUNTIME_DIR", runtime.path()},
                                                          {"QT_QPA_PLATFORM", "xcb"},
                                                          {"KAZAMI_CHANGE_LOG", ""},
                                                          {"KAZAMI_TOOLKIT_DRAWING", toolkitDrawing ? "1" : ""}};
        saver = std::make_unique<ChildProcess>(saverPath(), std::vector<std::string>{"/s"}, environment);
    }

    // A private X server of that size, with openbox on it or no window manager.
    void startServer(const std::string& size, bool windowManager = false)
    {
        manager.reset();
        modes_.clear();
        x = std::make_unique<XvfbServer>(std::vector<std::string>{size});
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        client = std::make_unique<XClient>(x->display());
        ASSERT_TRUE(client->connected());
        // The server lists its monitors only once a client has asked for its resources.
        xrandr("");
        if (windowManager) {
            manager = std::make_unique<WindowManager>(x->display());
            ASSERT_TRUE(manager->managing()) << manager->standardError();
        }
    }

    void xrandr(const std::string& arguments)
    {
        const std::string said =
            captureOutput("DISPLAY=" + x->display() + " xrandr " + arguments + " 2>&1 && echo " + Done);
        ASSERT_NE(said.find(Done), std::string::npos) << "xrandr " << arguments << ": " << said;
    }

    // Turns the output off, so that no monitor shows the screen. xrandr then
    // also asks for a screen of no size, which the server refuses, so its
    // status says nothing: the monitors it leaves are checked instead.
    void turnTheOutputOff()
    {
        captureOutput("DISPLAY=" + x->display() + " xrandr --output screen --off 2>&1");
        ASSERT_NE(monitors().find("Monitors: 0"), std::string::npos) << monitors();
    }

    std::string monitors() const { return captureOutput("DISPLAY=" + x->display() + " xrandr --listmonitors"); }

    // Gives the server's one output a mode of that size, once.
    void addMode(const Size& size)
    {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height) + "_test";
        if (!modes_.insert(name).second)
            return;
        // Any timings do for a virtual server, as long as each total lies past the size.
        constexpr int Clock = 60;
        std::ostringstream timings;
        timings << name << " " << Clock << " " << size.width << " " << size.width + 1 << " " << size.width + 2 << " "
                << size.width + 3 << " " << size.height << " " << size.height + 1 << " " << size.height + 2 << " "
                << size.height + 3;
        xrandr("--newmode " + timings.str());
        xrandr("--addmode screen " + name);
    }

    void setMode(const Size& size)
    {
        addMode(size);
        xrandr("--output screen --mode " + std::to_string(size.width) + "x" + std::to_string(size.height) + "_test");
    }

    // The saver's window that is mapped on the screen now.
    std::optional<std::uint32_t> shownWindow()
    {
        std::optional<std::uint32_t> found;
        pollUntil(
            [&] {
                std::istringstream ids(captureOutput("DISPLAY=" + x->display() + " xdotool search --onlyvisible --pid "
                                                     + std::to_string(saver->pid()) + " 2>/dev/null"));
                std::uint32_t id = 0;
                if (ids >> id)
                    found = id;
                return found.has_value() || !saver->running();
            },
            DrawTimeoutMs);
        return found;
    }

    // Waits until the title shows in the middle of `area`.
    void expectTitleCentredOn(const PixelRect& area)
    {
        Snapshot shot;
        const bool centred =
            pollUntil([&] { return titleCentredOn(shot = client->snapshot(), area); }, FollowTimeoutMs);
        EXPECT_TRUE(centred) << "expected the title in the middle of " << describe(area) << ", lit "
                             << describe(shot.empty() ? std::nullopt
                                                      : shot.litBounds({0, 0, shot.width(), shot.height()}))
                             << "\n"
                             << monitors() << saver->standardError();
    }

    void expectEndsWithStatusZero()
    {
        EXPECT_EQ(saver->waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver->standardError();
        EXPECT_EQ(saver->standardError(), "");
    }

    void typeKey() { captureOutput("DISPLAY=" + x->display() + " xdotool key a"); }

    std::unique_ptr<XvfbServer> x;
    std::unique_ptr<XClient> client;
    std::unique_ptr<WindowManager> manager;
    testkit::TemporaryDirectory runtime;
    std::unique_ptr<ChildProcess> saver;

private:
    std::set<std::string> modes_;
};

// With no monitor active (a laptop's lid shut and nothing plugged in) the X
// screen is still there: the show covers it, holds the keyboard and the
// pointer, ends on the first key or movement, and when a monitor comes, at
// whatever size, the stage is in its middle.
TEST_F(ScreenChangesTest, WithNoMonitorTheShowCoversTheScreenAndEndsOnInput)
{
    enum class Then { Key, Movement, MonitorBack };
    struct Case {
        const char* name;
        Then then;
        Size monitor;
    };
    const Case cases[] = {
        {"a key ends it", Then::Key, {}},
        {"a movement ends it", Then::Movement, {}},
        {"the monitor comes back at the screen's size", Then::MonitorBack, {1024, 768}},
        {"the monitor comes back smaller", Then::MonitorBack, {800, 600}},
    };
    for (const bool windowManager : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (windowManager ? ", under openbox" : ""));
            startServer("1024x768", windowManager);
            turnTheOutputOff();
            startShow();

            const std::optional<std::uint32_t> window = shownWindow();
            ASSERT_TRUE(window) << "no window of the show was mapped\n" << saver->standardError();
            EXPECT_EQ(describe(client->placeOf(*window)), "1024x768+0+0");
            EXPECT_TRUE(pollUntil([&] { return client->inputHeldElsewhere(); }, GrabTimeoutMs))
                << "the show does not hold the keyboard and the pointer\n"
                << saver->standardError();

            switch (c.then) {
            case Then::Key: typeKey(); break;
            case Then::Movement:
                // The window reported where the pointer was when it appeared, so
                // one small movement is enough.
                captureOutput("DISPLAY=" + x->display() + " xdotool mousemove_relative 2 0");
                break;
            case Then::MonitorBack:
                pollUntil([] { return false; }, MonitorBackAfterMs);
                if (c.monitor.width == 1024)
                    xrandr("--output screen --auto");
                else
                    setMode(c.monitor);
                expectTitleCentredOn({0, 0, c.monitor.width, c.monitor.height});
                EXPECT_TRUE(saver->running()) << saver->standardError();
                typeKey();
                break;
            }
            expectEndsWithStatusZero();
        }
    }
}

// Monitors that come and go mid-show: the first one unplugged leaves the
// show on the one that remains, with the stage in its middle, and with none
// left the show still holds the input and ends on a key.
TEST_F(ScreenChangesTest, MonitorsThatComeAndGoMidShowKeepTheStageOnTheFirst)
{
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "under openbox" : "no window manager");
        startServer("1664x768", windowManager);
        // The server's one screen split into two monitors: the primary on the
        // left and a smaller one to its right, which alone shows the output.
        xrandr("--setmonitor '*left' 1024/270x768/203+0+0 none");
        xrandr("--setmonitor right 640/170x480/127+1024+0 screen");
        const PixelRect left{0, 0, 1024, 768};
        const PixelRect right{1024, 0, 640, 480};
        startShow();
        ASSERT_TRUE(shownWindow()) << saver->standardError();
        {
            SCOPED_TRACE("two monitors");
            expectTitleCentredOn(left);
        }
        {
            SCOPED_TRACE("the primary unplugged");
            xrandr("--delmonitor left");
            expectTitleCentredOn(right);
        }
        {
            SCOPED_TRACE("a monitor plugged in on the left again, as the primary");
            xrandr("--setmonitor '*left' 1024/270x768/203+0+0 none");
            expectTitleCentredOn(left);
        }
        {
            SCOPED_TRACE("every monitor gone");
            xrandr("--delmonitor left");
            xrandr("--delmonitor right");
            turnTheOutputOff();
            const std::optional<std::uint32_t> window = shownWindow();
            ASSERT_TRUE(window) << saver->standardError();
            EXPECT_TRUE(pollUntil([&] { return client->inputHeldElsewhere(); }, GrabTimeoutMs))
                << saver->standardError();
            EXPECT_TRUE(saver->running()) << saver->standardError();
        }
        typeKey();
        expectEndsWithStatusZero();
    }
}

// Two monitors that show the same part of the screen (a projector that
// mirrors the laptop's panel): the black that covers the second stays below
// the show on the first, at the start and when a mirror is plugged in.
TEST_F(ScreenChangesTest, AMirroringMonitorDoesNotHideTheShow)
{
    startServer("1024x768");
    const PixelRect whole{0, 0, 1024, 768};
    xrandr("--setmonitor '*panel' 1024/270x768/203+0+0 none");
    xrandr("--setmonitor projector 1024/270x768/203+0+0 screen");
    startShow();
    ASSERT_TRUE(shownWindow()) << saver->standardError();
    expectTitleCentredOn(whole);
    xrandr("--delmonitor projector");
    xrandr("--setmonitor projector 1024/270x768/203+0+0 screen");
    expectTitleCentredOn(whole);
    typeKey();
    expectEndsWithStatusZero();
}

struct ResizeCase {
    std::string name;
    // The screen's size when the show starts, then the sizes RandR gives it
    // one after the other while the title shows.
    std::vector<Size> sizes;
    bool toolkitDrawing = false;
    bool windowManager = false;
};

class ScreenResizeTest : public ScreenChangesTest, public ::testing::WithParamInterface<ResizeCase> {};

// The stage goes back to the middle of the screen whenever the screen
// changes size, on both drawing paths.
TEST_P(ScreenResizeTest, TheStageIsCentredAgainAtEveryResize)
{
    const ResizeCase& c = GetParam();
    const Size& first = c.sizes.front();
    startServer("1920x1080", c.windowManager);
    setMode(first);
    // Where no screen of the table moves the pointer to keep it on the
    // screen, which would end the show.
    client->movePointer(PointerX, PointerY);
    startShow(c.toolkitDrawing);
    ASSERT_TRUE(shownWindow()) << saver->standardError();
    for (const Size& size : c.sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        if (&size != &first)
            setMode(size);
        expectTitleCentredOn({0, 0, size.width, size.height});
    }
    ASSERT_TRUE(saver->running()) << saver->standardError();
    typeKey();
    expectEndsWithStatusZero();
}

std::vector<ResizeCase> resizeCases()
{
    const ResizeCase cases[] = {
        {"made smaller", {{1024, 768}, {800, 600}}},
        {"made larger", {{1024, 768}, {1920, 1080}}},
        {"down to the stage's size and back", {{1024, 768}, {640, 480}, {1024, 768}}},
        {"sizes that halve to half pixels", {{1920, 1080}, {1023, 767}, {1281, 1023}}},
    };
    std::vector<ResizeCase> all;
    for (const bool manager : {false, true}) {
        for (const bool toolkit : {false, true}) {
            for (ResizeCase c : cases) {
                c.toolkitDrawing = toolkit;
                c.windowManager = manager;
                c.name += toolkit ? ", painted by the toolkit" : ", drawn by the X server";
                c.name += manager ? ", under openbox" : "";
                all.push_back(c);
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenResizeTest, ::testing::ValuesIn(resizeCases()), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
