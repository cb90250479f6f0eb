#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using kazami::e2e::ChildProcess;
using kazami::e2e::captureOutput;
using kazami::e2e::saverPath;

// Bounds on how long the window system may take; they only keep a broken
// build from hanging the suite.
constexpr int WindowTimeoutMs = 20000;
constexpr int ExitTimeoutMs = 10000;
constexpr int GoneTimeoutMs = 10000;
constexpr int PollMs = 50;
constexpr int TwipsPerPixel = 15;

const char* const DialogCaption = "風見スクリーンセーバ";
const char* const ViewerCaption = "このプログラムについて";
// The centre of the dialog's introduction button, in twips from its client corner.
constexpr int IntroductionButtonX = 3120 + 2895 / 2;
constexpr int IntroductionButtonY = 2640 + 495 / 2;

// How the desktop asks: with no window manager the test's own X client sends
// the close message itself; under openbox the manager is asked to close the
// window (as its Close button or a taskbar does) and sends it.
struct Desktop {
    const char* name;
    bool windowManager;
};

class CloseRequestTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        client = std::make_unique<kazami::e2e::XClient>(x.display());
        ASSERT_TRUE(client->connected());
        if (GetParam().windowManager) {
            manager = std::make_unique<kazami::e2e::WindowManager>(x.display());
            ASSERT_TRUE(manager->managing()) << manager->standardError();
        }
    }

    std::map<std::string, std::string> environment() const
    {
        return {{"DISPLAY", x.display()}, {"XDG_RUNTIME_DIR", runtime.path()}, {"KAZAMI_CHANGE_LOG", ""}};
    }

    std::string onDisplay(const std::string& command) const
    {
        return captureOutput("DISPLAY=" + x.display() + " " + command + " 2>/dev/null");
    }

    std::optional<std::uint32_t> firstWindow(const std::string& search, ChildProcess& process)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowTimeoutMs);
        while (std::chrono::steady_clock::now() < until && process.running()) {
            std::istringstream ids(onDisplay("xdotool search --onlyvisible " + search));
            std::uint32_t id = 0;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> windowOf(ChildProcess& process)
    {
        return firstWindow("--pid " + std::to_string(process.pid()), process);
    }

    std::optional<std::uint32_t> windowNamed(const std::string& caption, ChildProcess& process)
    {
        return firstWindow("--name '^" + caption + "$'", process);
    }

    bool goneWithin(const std::string& caption, int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (onDisplay("xdotool search --onlyvisible --name '^" + caption + "$'").empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        }
        return false;
    }

    // The show has started (its first scene is on the stage): a close now
    // comes while the saver sits in one of the show's waits.
    bool showRunning(ChildProcess& saver)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowTimeoutMs);
        while (std::chrono::steady_clock::now() < until && saver.running()) {
            const kazami::e2e::Snapshot screen = client->snapshot();
            if (!screen.empty() && screen.litBounds({0, 0, screen.width(), screen.height()}))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        }
        return false;
    }

    void close(std::uint32_t window)
    {
        if (GetParam().windowManager)
            client->askManagerToClose(window);
        else
            client->requestClose(window);
    }

    // The closed copy must not be counted any more: the next start is the
    // saver itself, not a second copy that ends at once.
    void expectTheNextStartShowsTheSaver()
    {
        ChildProcess next(saverPath(), {"/s"}, environment());
        ASSERT_TRUE(windowOf(next)) << "the next start ended: " << next.standardError();
        onDisplay("xdotool key Escape");
        EXPECT_EQ(next.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << next.standardError();
    }

    kazami::e2e::XvfbServer x{{"1024x768"}};
    kazami::testkit::TemporaryDirectory runtime;
    std::unique_ptr<kazami::e2e::XClient> client;
    std::unique_ptr<kazami::e2e::WindowManager> manager;
};

TEST_P(CloseRequestTest, ClosingTheSaverEndsItAsAKeyDoes)
{
    ChildProcess saver(saverPath(), {"/s"}, environment());
    const std::optional<std::uint32_t> window = windowOf(saver);
    ASSERT_TRUE(window) << saver.standardError();
    ASSERT_TRUE(showRunning(saver)) << saver.standardError();
    close(*window);
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    EXPECT_EQ(saver.standardError(), "");
    expectTheNextStartShowsTheSaver();
}

TEST_P(CloseRequestTest, ClosingTheDialogEndsTheProgram)
{
    ChildProcess dialog(saverPath(), {"/c"}, environment());
    const std::optional<std::uint32_t> window = windowNamed(DialogCaption, dialog);
    ASSERT_TRUE(window) << dialog.standardError();
    close(*window);
    EXPECT_EQ(dialog.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << dialog.standardError();
    expectTheNextStartShowsTheSaver();
}

TEST_P(CloseRequestTest, ClosingTheViewerGoesBackToTheDialog)
{
    ChildProcess dialog(saverPath(), {"/c"}, environment());
    const std::optional<std::uint32_t> window = windowNamed(DialogCaption, dialog);
    ASSERT_TRUE(window) << dialog.standardError();
    const std::optional<kazami::e2e::PixelRect> place = client->placeOf(*window);
    ASSERT_TRUE(place);
    onDisplay("xdotool mousemove --sync " + std::to_string(place->x + IntroductionButtonX / TwipsPerPixel) + " "
              + std::to_string(place->y + IntroductionButtonY / TwipsPerPixel) + " click 1");
    const std::optional<std::uint32_t> viewer = windowNamed(ViewerCaption, dialog);
    ASSERT_TRUE(viewer) << dialog.standardError();

    close(*viewer);
    EXPECT_TRUE(goneWithin(ViewerCaption, GoneTimeoutMs));
    EXPECT_TRUE(dialog.running());
    EXPECT_TRUE(windowNamed(DialogCaption, dialog)) << "the dialog must stay";

    close(*window);
    EXPECT_EQ(dialog.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << dialog.standardError();
    expectTheNextStartShowsTheSaver();
}

const Desktop Desktops[] = {{"NoWindowManager", false}, {"Openbox", true}};

INSTANTIATE_TEST_SUITE_P(Desktops, CloseRequestTest, ::testing::ValuesIn(Desktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; });

} // namespace
