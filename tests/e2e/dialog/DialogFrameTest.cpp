#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using kazami::e2e::ChildProcess;
using kazami::e2e::PixelRect;

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int TwipsPerPixel = 15;
constexpr int WindowTimeoutMs = 20000;
constexpr int ExitTimeoutMs = 10000;
constexpr int PollMs = 50;
// Halving an odd number of pixels leaves one over, on either side.
constexpr int CentringTolerance = 2;

const char* const DialogCaption = "風見スクリーンセーバ";
const char* const ViewerCaption = "このプログラムについて";
constexpr int IntroductionButtonX = 3120 + 2895 / 2;
constexpr int IntroductionButtonY = 2640 + 495 / 2;

struct Desktop {
    const char* name;
    bool windowManager;
};

class DialogFrameTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.running());
        client = std::make_unique<kazami::e2e::XClient>(x.display());
        ASSERT_TRUE(client->connected());
        if (GetParam().windowManager) {
            manager = std::make_unique<kazami::e2e::WindowManager>(x.display());
            ASSERT_TRUE(manager->managing()) << manager->standardError();
        }
    }

    std::string onDisplay(const std::string& command) const
    {
        return kazami::e2e::captureOutput("DISPLAY=" + x.display() + " " + command + " 2>/dev/null");
    }

    std::optional<std::uint32_t> windowNamed(const std::string& caption, ChildProcess& process)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowTimeoutMs);
        while (std::chrono::steady_clock::now() < until && process.running()) {
            std::istringstream ids(onDisplay("xdotool search --onlyvisible --name '^" + caption + "$'"));
            std::uint32_t id = 0;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        }
        return std::nullopt;
    }

    // The whole window as the user sees it: the client area and the frame
    // the window manager put around it, once it has settled.
    std::optional<PixelRect> outerPlace(std::uint32_t window)
    {
        std::optional<PixelRect> last;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowTimeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            std::optional<PixelRect> place = client->placeOf(window);
            const auto extents = client->frameExtents(window);
            if (place && GetParam().windowManager == extents.has_value()) {
                if (extents) {
                    const std::uint32_t left = (*extents)[0], right = (*extents)[1], top = (*extents)[2],
                                        bottom = (*extents)[3];
                    EXPECT_GT(top, 0u) << "openbox gives a dialog a title bar";
                    place = PixelRect{place->x - int(left), place->y - int(top), place->width + int(left + right),
                                      place->height + int(top + bottom)};
                }
                if (last && last->x == place->x && last->y == place->y && last->width == place->width
                    && last->height == place->height)
                    return place;
                last = place;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        }
        return std::nullopt;
    }

    void expectCentred(std::uint32_t window)
    {
        const std::optional<PixelRect> outer = outerPlace(window);
        ASSERT_TRUE(outer);
        EXPECT_LE(std::abs(outer->x - (ScreenWidth - outer->right())), CentringTolerance)
            << "left " << outer->x << ", right " << ScreenWidth - outer->right();
        EXPECT_LE(std::abs(outer->y - (ScreenHeight - outer->bottom())), CentringTolerance)
            << "top " << outer->y << ", bottom " << ScreenHeight - outer->bottom();
    }

    kazami::e2e::XvfbServer x{{"1024x768"}};
    kazami::testkit::TemporaryDirectory runtime;
    std::unique_ptr<kazami::e2e::XClient> client;
    std::unique_ptr<kazami::e2e::WindowManager> manager;
};

// Under a window manager the frame is part of the window that is centred;
// with none, the window has no frame and its client area is centred.
TEST_P(DialogFrameTest, TheDialogAndTheViewerAreCentredAsWholeWindows)
{
    ChildProcess dialog(kazami::e2e::saverPath(), {"/c"},
                        {{"DISPLAY", x.display()}, {"XDG_RUNTIME_DIR", runtime.path()}, {"KAZAMI_CHANGE_LOG", ""}});
    const std::optional<std::uint32_t> about = windowNamed(DialogCaption, dialog);
    ASSERT_TRUE(about) << dialog.standardError();
    {
        SCOPED_TRACE("the about dialog");
        expectCentred(*about);
    }

    const std::optional<PixelRect> client = this->client->placeOf(*about);
    ASSERT_TRUE(client);
    onDisplay("xdotool mousemove --sync " + std::to_string(client->x + IntroductionButtonX / TwipsPerPixel) + " "
              + std::to_string(client->y + IntroductionButtonY / TwipsPerPixel) + " click 1");
    const std::optional<std::uint32_t> viewer = windowNamed(ViewerCaption, dialog);
    ASSERT_TRUE(viewer) << dialog.standardError();
    {
        SCOPED_TRACE("the text viewer");
        expectCentred(*viewer);
    }
    dialog.signal(SIGTERM);
    EXPECT_EQ(dialog.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << dialog.standardError();
}

const Desktop Desktops[] = {{"NoWindowManager", false}, {"Openbox", true}};

INSTANTIATE_TEST_SUITE_P(Desktops, DialogFrameTest, ::testing::ValuesIn(Desktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; });

} // namespace
