#include "CaseName.h"
#include "ChildProcess.h"
#include "DesktopCases.h"
#include "Polling.h"
#include "ShowOnScreen.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Control changes the show makes after a window opened or a click, to be
// sure that the saver has read what the window system told it and gone on.
constexpr int ChangesAfterEach = 20;
constexpr int Clicks = 3;
constexpr double SmallMovement = 2;
const std::uint32_t WaylandWindowRgb = 0xFF8000;
const std::uint32_t XWindowRgb = 0x00C0FF;

class XwaylandSaver : public ::testing::TestWithParam<DesktopCase> {};

// The saver as a GNOME or KDE session starts it, with both displays set: the
// X path, on the compositor's Xwayland. The toolkit's platform is named, so
// that the case stays on the X path whichever display the start-up would
// prefer there.
std::map<std::string, std::string> onXwayland(const Desktop& desktop, const testkit::TemporaryDirectory& runtime)
{
    std::map<std::string, std::string> environment = desktop.sessionEnvironment(runtime.path());
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["KAZAMI_CHANGE_LOG"] = runtime.path() + "/changes.log";
    return environment;
}

// With the pointer moved before the show starts, a Wayland window and an X
// window open over it, as a chat window or a dialog pops up, and then the
// user's clicks change what has the focus and what lies on top: none of it
// moves the pointer, so the show goes on through all of it. Then the user's
// key, or one small movement of the pointer, ends it.
TEST_P(XwaylandSaver, WindowsOpeningAndClicksLeaveTheShowRunningAndAKeyOrOneMovementEndsIt)
{
    const struct {
        const char* name;
        std::function<bool(Desktop&)> end;
    } endings[] = {{"a key", [](Desktop& d) { return d.typeKey("a"); }},
                   {"one small movement", [](Desktop& d) { return d.movePointer(SmallMovement, 0); }}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::unique_ptr<Desktop> desktop = GetParam().start();
        KAZAMI_SKIP_UNLESS_RUNNING(*desktop);
        ASSERT_TRUE(desktop->movePointerTo(PointerX, PointerY));

        testkit::TemporaryDirectory runtime;
        const std::map<std::string, std::string> environment = onXwayland(*desktop, runtime);
        const std::string changes = environment.at("KAZAMI_CHANGE_LOG");
        ChildProcess saver(saverPath(), {"/s"}, environment);
        Snapshot shot;
        const bool shown = pollUntil(
            [&] {
                return !saver.running() || showsTheSaver(*desktop, shot = desktop->screenshot(), {PointerX, PointerY});
            },
            DrawTimeoutMs);
        ASSERT_TRUE(saver.running()) << "status " << saver.waitForExit(0).value_or(-1) << ": " << saver.standardError();
        ASSERT_TRUE(shown) << "the show is not on the screen: " << describeScreen(*desktop, shot);

        const auto stillRunsAfter = [&](const std::string& what) {
            const size_t seen = linesIn(changes);
            pollUntil([&] { return !saver.running() || linesIn(changes) >= seen + ChangesAfterEach; }, DrawTimeoutMs);
            EXPECT_TRUE(saver.running()) << what << " ended the show: " << saver.standardError();
            return saver.running();
        };
        const struct {
            const char* name;
            Desktop::WindowSide side;
            std::uint32_t rgb;
        } windows[] = {{"a Wayland window opening", Desktop::WindowSide::Wayland, WaylandWindowRgb},
                       {"an X window opening", Desktop::WindowSide::X11, XWindowRgb}};
        std::vector<std::unique_ptr<ChildProcess>> opened;
        for (const auto& w : windows) {
            opened.push_back(desktop->openWindow(w.side, runtime.path(), w.rgb));
            ASSERT_NE(opened.back()->standardError().find(WindowPainted), std::string::npos)
                << w.name << ": " << opened.back()->standardError();
            if (!stillRunsAfter(w.name))
                return;
        }
        for (int i = 0; i < Clicks; ++i) {
            ASSERT_TRUE(desktop->click());
            if (!stillRunsAfter("click " + std::to_string(i + 1)))
                return;
        }

        ASSERT_TRUE(ending.end(*desktop));
        EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, XwaylandSaver, ::testing::ValuesIn(desktopCases()), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
