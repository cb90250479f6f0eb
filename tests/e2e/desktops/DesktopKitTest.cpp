#include "CaseName.h"
#include "ChildProcess.h"
#include "DesktopCases.h"
#include "Polling.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken installation from hanging the suite.
constexpr int DrawTimeoutMs = 20000;
constexpr int InputTimeoutMs = 10000;

class DesktopKit : public ::testing::TestWithParam<DesktopCase> {};

bool said(ChildProcess& window, const std::string& line)
{
    return pollUntil([&] { return window.standardError().find(line) != std::string::npos; }, InputTimeoutMs);
}

// What the other desktop tests stand on: a window opened in the session, on
// either side of the desktop, is on the screenshot where the compositor put
// it, and the pointer moved onto it, its click and a key typed reach it.
TEST_P(DesktopKit, AWindowOpenedOnEitherSideIsOnTheScreenshotAndGetsTheClickAndTheKey)
{
    const std::unique_ptr<Desktop> desktop = GetParam().start();
    KAZAMI_SKIP_UNLESS_RUNNING(*desktop);
    const struct {
        const char* name;
        Desktop::WindowSide side;
        std::uint32_t rgb;
    } windows[] = {{"a Wayland window", Desktop::WindowSide::Wayland, 0xFF8000},
                   {"an X window", Desktop::WindowSide::X11, 0x00C0FF}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        testkit::TemporaryDirectory runtime;
        const std::unique_ptr<ChildProcess> window = desktop->openWindow(w.side, runtime.path(), w.rgb);
        ASSERT_TRUE(window->running()) << window->standardError();
        ASSERT_NE(window->standardError().find(WindowPainted), std::string::npos) << window->standardError();
        std::optional<PixelRect> drawn;
        ASSERT_TRUE(pollUntil(
            [&] { return (drawn = desktop->screenshot().boundsOf(desktop->outputs().front(), w.rgb)).has_value(); },
            DrawTimeoutMs))
            << "the window is not on the screenshot";

        ASSERT_TRUE(desktop->movePointerTo(drawn->x + drawn->width / 2, drawn->y + drawn->height / 2));
        ASSERT_TRUE(desktop->click());
        // On KWin a click does not reach an X window: as the button goes
        // down, the window hears the pointer leave it for KWin's frame, which
        // keeps the click. The tests click X windows only on GNOME Shell.
        if (w.side == Desktop::WindowSide::Wayland || desktop->name() != "KWin") {
            EXPECT_TRUE(said(*window, WindowGotButton)) << window->standardError();
        }
        ASSERT_TRUE(desktop->typeKey("a"));
        EXPECT_TRUE(said(*window, WindowGotKey)) << window->standardError();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopKit, ::testing::ValuesIn(desktopCases()), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
