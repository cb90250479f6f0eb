#include "DesktopTest.h"
#include "Polling.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Bounds on how long the window system may take; they only keep a broken
// build from hanging the suite.
constexpr int ExitTimeoutMs = 10000;
constexpr int GoneTimeoutMs = 10000;

// How the desktop asks: with no window manager the test's own X client sends
// the close message itself; under openbox the manager is asked to close the
// window, as a taskbar does, and sends it.
class CloseRequestTest : public DesktopTest {
protected:
    void close(std::uint32_t window)
    {
        if (managed())
            client->askManagerToClose(window);
        else
            client->requestClose(window);
    }

    // The show has started (its first scene is on the stage): a close now
    // comes while the saver sits in one of the show's waits.
    bool showRunning(ChildProcess& saver)
    {
        bool lit = false;
        pollUntil(
            [&] {
                const Snapshot screen = client->snapshot();
                lit = !screen.empty() && screen.litBounds({0, 0, screen.width(), screen.height()});
                return lit || !saver.running();
            },
            WindowTimeoutMs, PollMs);
        return lit;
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
    clickAt(*window, IntroductionButtonX, IntroductionButtonY);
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

INSTANTIATE_TEST_SUITE_P(Desktops, CloseRequestTest, ::testing::ValuesIn(Desktops), desktopName);

} // namespace
} // namespace kazami::e2e
