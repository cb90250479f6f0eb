#include "DesktopTest.h"
#include "Polling.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kazami::e2e {
namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int ExitTimeoutMs = 10000;
// Halving an odd number of pixels leaves one over, on either side.
constexpr int CentringTolerance = 2;

class DialogFrameTest : public DesktopTest {
protected:
    // The whole window as the user sees it: the client area and the frame
    // the window manager put around it, once it has settled.
    std::optional<PixelRect> outerPlace(std::uint32_t window)
    {
        std::optional<PixelRect> last;
        std::optional<PixelRect> settled;
        pollUntil(
            [&] {
                std::optional<PixelRect> place = client->placeOf(window);
                const auto extents = client->frameExtents(window);
                if (!place || managed() != extents.has_value())
                    return false;
                if (extents) {
                    const int left = int((*extents)[0]), right = int((*extents)[1]), top = int((*extents)[2]),
                              bottom = int((*extents)[3]);
                    EXPECT_GT(top, 0) << "openbox gives a dialog a title bar";
                    place = PixelRect{place->x - left, place->y - top, place->width + left + right,
                                      place->height + top + bottom};
                }
                if (last && last->x == place->x && last->y == place->y && last->width == place->width
                    && last->height == place->height)
                    settled = place;
                last = place;
                return settled.has_value();
            },
            WindowTimeoutMs, PollMs);
        return settled;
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
};

// Under a window manager the frame is part of the window that is centred;
// with none, the window has no frame and its client area is centred.
TEST_P(DialogFrameTest, TheDialogAndTheViewerAreCentredAsWholeWindows)
{
    ChildProcess dialog(saverPath(), {"/c"}, environment());
    const std::optional<std::uint32_t> about = windowNamed(DialogCaption, dialog);
    ASSERT_TRUE(about) << dialog.standardError();
    {
        SCOPED_TRACE("the about dialog");
        expectCentred(*about);
    }
    clickAt(*about, IntroductionButtonX, IntroductionButtonY);
    const std::optional<std::uint32_t> viewer = windowNamed(ViewerCaption, dialog);
    ASSERT_TRUE(viewer) << dialog.standardError();
    {
        SCOPED_TRACE("the text viewer");
        expectCentred(*viewer);
    }
    dialog.signal(SIGTERM);
    EXPECT_EQ(dialog.waitForExit(ExitTimeoutMs), std::optional<int>(endedBy(SIGTERM))) << dialog.standardError();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogFrameTest, ::testing::ValuesIn(Desktops), desktopName);

} // namespace
} // namespace kazami::e2e
