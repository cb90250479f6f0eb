#include "CaseName.h"
#include "ChildProcess.h"
#include "DesktopCases.h"
#include "GnomeShellCompositor.h"
#include "Polling.h"
#include "ShowOnScreen.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace kazami::e2e {
namespace {

// Control changes of the show during which every picture of the screen is
// looked at: many rounds of the shell's drawing, with no input sent.
constexpr size_t ChangesWatched = 40;
const std::uint32_t EarlierWindowRgb = 0x00C0FF;

// Which way the show reaches GNOME Shell: as a GNOME session starts it, with
// DISPLAY set, on mutter's Xwayland; or as a Wayland client alone.
struct ShowPath {
    const char* name;
    std::function<std::map<std::string, std::string>(const Desktop&, const std::string&)> environment;
};

void PrintTo(const ShowPath& path, std::ostream* out) { *out << path.name; }

const ShowPath Paths[] = {
    {"X path",
     [](const Desktop& d, const std::string& runtime) {
         auto environment = d.sessionEnvironment(runtime);
         environment["QT_QPA_PLATFORM"] = "xcb";
         return environment;
     }},
    {"Wayland path", [](const Desktop& d, const std::string& runtime) { return d.waylandEnvironment(runtime); }},
};

class GnomeShellOverShow : public ::testing::TestWithParam<ShowPath> {};

// The show starts while the user's window holds the focus, as at work:
// from its first picture on the screen holds the show alone, with nothing
// of the shell over it (no banner, no top bar), also after a notification
// of ordinary urgency arrives; and the show has the keyboard from the
// window: the user's next key ends it.
TEST_P(GnomeShellOverShow, NothingOfTheShellIsDrawnOverTheShowAndItTakesTheKeyboard)
{
    GnomeShellCompositor gnome;
    KAZAMI_SKIP_UNLESS_RUNNING(gnome);
    testkit::TemporaryDirectory runtime;
    const std::unique_ptr<ChildProcess> earlier =
        gnome.openWindow(Desktop::WindowSide::X11, runtime.path(), EarlierWindowRgb);
    ASSERT_NE(earlier->standardError().find(WindowPainted), std::string::npos) << earlier->standardError();
    std::optional<PixelRect> drawn;
    ASSERT_TRUE(pollUntil(
        [&] { return (drawn = gnome.screenshot().boundsOf(gnome.outputs().front(), EarlierWindowRgb)).has_value(); },
        DrawTimeoutMs));
    ASSERT_TRUE(gnome.movePointerTo(drawn->x + drawn->width / 2, drawn->y + drawn->height / 2));
    ASSERT_TRUE(gnome.click());
    ASSERT_TRUE(gnome.typeKey("a"));
    ASSERT_TRUE(
        pollUntil([&] { return earlier->standardError().find(WindowGotKey) != std::string::npos; }, ExitTimeoutMs))
        << earlier->standardError();
    ASSERT_TRUE(gnome.movePointerTo(PointerX, PointerY));

    std::map<std::string, std::string> environment = GetParam().environment(gnome, runtime.path());
    const std::string changes = runtime.path() + "/changes.log";
    environment["KAZAMI_CHANGE_LOG"] = changes;
    ChildProcess saver(saverPath(), {"/s"}, environment);
    Snapshot shot;
    ASSERT_TRUE(pollUntil(
        [&] {
            shot = gnome.screenshot();
            // The show's first picture: the window is gone, the stage lit.
            return !saver.running()
                || (!shot.empty() && shot.countOf(gnome.outputs().front(), EarlierWindowRgb) == 0
                    && shot.litBounds(stageOn(gnome.outputs().front())));
        },
        DrawTimeoutMs))
        << "the show never covered the window: " << describeScreen(gnome, shot);
    ASSERT_TRUE(saver.running()) << saver.standardError();

    const auto onlyTheShowFor = [&](const char* what) {
        const size_t seen = linesIn(changes);
        do {
            ASSERT_TRUE(darkAroundTheStage(gnome, shot, {PointerX, PointerY}))
                << what << ": something is drawn over the show: " << describeScreen(gnome, shot);
            shot = gnome.screenshot();
        } while (saver.running() && linesIn(changes) < seen + ChangesWatched);
        ASSERT_TRUE(saver.running()) << what << ": the show ended: " << saver.standardError();
    };
    onlyTheShowFor("from the first picture on");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(gnome.sendNotification("A message", "arrived while the show ran")) << gnome.diagnostics();
    shot = gnome.screenshot();
    onlyTheShowFor("after a notification");
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(gnome.typeKey("a"));
    EXPECT_EQ(saver.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << saver.standardError();
}

INSTANTIATE_TEST_SUITE_P(Paths, GnomeShellOverShow, ::testing::ValuesIn(Paths), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
