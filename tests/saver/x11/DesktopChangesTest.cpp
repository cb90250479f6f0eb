#include "ToolkitOnX.h"
#include "VirtualClock.h"
#include "XvfbServer.h"

#include "internal/widgets/BlackoutWindow.h"
#include "internal/x11/XConnections.h"
#include "runtime/Application.h"
#include "saver/Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using kazami::Form1;

// The X server's one screen, split by RandR monitors: the primary on the
// left, and room on the right for a monitor that the tests plug in.
const char* const ScreenSize = "1664x768";
const char* const PrimaryMonitor = "--setmonitor left 1024/270x768/203+0+0 screen";
const char* const PlugInMonitor = "--setmonitor right 640/170x480/127+1024+0 none";
const char* const UnplugMonitor = "--delmonitor right";
const QRect PluggedInScreen(1024, 0, 640, 480);

constexpr int ScreenChangeTimeoutMs = 5000;
constexpr double GiveUpMs = 10000;
constexpr int QuickGrabTriesMs = 2000;
// How long the toolkit may take, in real time, to deliver a movement.
constexpr qint64 DeliveryTimeoutMs = 5000;
const char* const GrabNotice = "another program holds the ";

// Notes that the toolkit delivered a pointer movement to one of the windows.
class MovementSeen : public QObject {
public:
    bool moved = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        moved = moved || event->type() == QEvent::MouseMove;
        return false;
    }
};

void xrandr(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xrandr " + arguments + " >/dev/null").c_str()), 0) << arguments;
}

// The run time's black covers of other screens that are up now.
std::vector<QWidget*> screenCovers()
{
    std::vector<QWidget*> covers;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<forms::BlackoutWindow*>(widget) && widget->isVisible())
            covers.push_back(widget);
    }
    return covers;
}

int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Another program on the desktop, on a connection of its own: one that holds
// the keyboard or the pointer for a while (a menu that is open, say), and
// moves the pointer as a person would.
class OtherProgram {
public:
    OtherProgram()
        : connection_(xcb_connect(nullptr, nullptr))
        , root_(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root)
    {
    }
    ~OtherProgram() { xcb_disconnect(connection_); }

    bool grabKeyboard()
    {
        const forms::XcbOwned<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            connection_,
            xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    bool grabPointer()
    {
        const forms::XcbOwned<xcb_grab_pointer_reply_t> reply(
            xcb_grab_pointer_reply(connection_,
                                   xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    // Takes the part of a window manager that never maps the windows it
    // is asked to: a manager that hangs, say.
    bool redirectMaps()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        const forms::XcbOwned<xcb_generic_error_t> error(xcb_request_check(
            connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)));
        return !error;
    }
    void release()
    {
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        sync();
    }
    // Whether the show holds both: a grab of ours would fail then.
    bool showHoldsBoth()
    {
        const bool keyboardFree = grabKeyboard();
        const bool pointerFree = grabPointer();
        release();
        return !keyboardFree && !pointerFree;
    }
    // Moves the pointer and lets the toolkit deliver the movement to the
    // show before the virtual clock goes on. The server has sent the motion
    // once the round trips are back, but the toolkit's reader thread hands
    // it over in its own time: the test waits for the delivery itself.
    void movePointer(int x, int y)
    {
        MovementSeen seen;
        qApp->installEventFilter(&seen);
        xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(x),
                         static_cast<std::int16_t>(y));
        sync();
        kazami::testkit::roundTrip(kazami::testkit::toolkitConnection());
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents();
        while (!seen.moved && waited.elapsed() < DeliveryTimeoutMs);
        qApp->removeEventFilter(&seen);
    }

private:
    void sync() { kazami::testkit::roundTrip(connection_); }

    xcb_connection_t* connection_;
    xcb_window_t root_;
};

class DesktopChanges : public ::testing::Test {
protected:
    // Runs the show until something ends it; a show still running at
    // GiveUpMs fails the test instead of running for ever.
    int runShow()
    {
        clock.atMillis(GiveUpMs, [] {
            ADD_FAILURE() << "the show was still running";
            forms::End();
        });
        return app.run([] { Form1::instance().Show(); });
    }

    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

// A monitor plugged in mid-show is black at once, as those there at the
// start are; unplugged, its cover goes instead of landing on the screens that remain.
TEST_F(DesktopChanges, AMonitorPluggedInMidShowIsCoveredAndItsCoverGoesWhenItIsUnplugged)
{
    clock.atMillis(1000, [] {
        EXPECT_TRUE(screenCovers().empty());
        xrandr(PlugInMonitor);
        EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, ScreenChangeTimeoutMs));
        const std::vector<QWidget*> covers = screenCovers();
        ASSERT_EQ(covers.size(), 1u) << "the new monitor is not covered";
        EXPECT_EQ(covers.front()->geometry(), PluggedInScreen);
    });
    clock.atMillis(2000, [] {
        xrandr(UnplugMonitor);
        EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, ScreenChangeTimeoutMs));
        EXPECT_TRUE(screenCovers().empty()) << "the cover of the unplugged monitor stayed up";
        forms::End();
    });
    EXPECT_EQ(runShow(), 0);
}

// Another program holds the keyboard and the pointer when the show starts:
// after the quick tries standard error says so once, the show runs, takes
// both as soon as they are free, and ends on a movement of the pointer.
TEST_F(DesktopChanges, AGrabHeldElsewhereIsToldOnceAndTakenWhenFreed)
{
    OtherProgram other;
    ASSERT_TRUE(other.grabKeyboard());
    ASSERT_TRUE(other.grabPointer());
    constexpr double ReleaseMs = QuickGrabTriesMs + 500;
    constexpr double LaterMs = ReleaseMs + 1500;
    clock.atMillis(ReleaseMs, [&] { other.release(); });
    clock.atMillis(LaterMs, [&] {
        EXPECT_TRUE(other.showHoldsBoth()) << "the show did not take the grab once it was free";
        other.movePointer(100, 100);
        other.movePointer(200, 150);
    });
    testing::internal::CaptureStderr();
    const int status = runShow();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clock.now(), static_cast<forms::Micros>(LaterMs * forms::MicrosPerMilli))
        << "the pointer's movement did not end the show";
    EXPECT_EQ(count(errors, GrabNotice), 1) << errors;
    EXPECT_EQ(count(errors, "keyboard and the pointer"), 1) << errors;
}

// Only the keyboard is held elsewhere: the show says so and still ends on
// a movement of the pointer, which it holds.
TEST_F(DesktopChanges, WithTheKeyboardHeldElsewhereAMovementStillEndsTheShow)
{
    OtherProgram other;
    ASSERT_TRUE(other.grabKeyboard());
    constexpr double MoveMs = QuickGrabTriesMs + 500;
    clock.atMillis(MoveMs, [&] {
        other.movePointer(100, 100);
        other.movePointer(200, 150);
    });
    testing::internal::CaptureStderr();
    const int status = runShow();
    const std::string errors = testing::internal::GetCapturedStderr();
    other.release();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clock.now(), static_cast<forms::Micros>(MoveMs * forms::MicrosPerMilli));
    EXPECT_EQ(count(errors, std::string(GrabNotice) + "keyboard;"), 1) << errors;
}

// A window manager that never maps the show's window: the grab cannot be
// had, and the line says why, not that another program holds the input.
TEST_F(DesktopChanges, AGrabRefusedForAWindowNobodyMappedSaysSo)
{
    auto other = std::make_unique<OtherProgram>();
    ASSERT_TRUE(other->redirectMaps());
    clock.atMillis(QuickGrabTriesMs + 500, [] { forms::End(); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(runShow(), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The manager goes with its connection, before the next test.
    other.reset();
    EXPECT_EQ(count(errors, "the show's window is not viewable yet, so it cannot hold the keyboard and the pointer;"),
              1)
        << errors;
    EXPECT_EQ(count(errors, GrabNotice), 0) << errors;
}

} // namespace

// The cases need a real X server of their own, whose screen RandR splits
// into monitors.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kazami::e2e::XvfbServer server({ScreenSize});
    if (!kazami::testkit::pointToolkitAt(server))
        return 1;
    // The server lists its monitors only once a client has asked for its resources.
    if (std::system("xrandr >/dev/null") != 0 || std::system((std::string("xrandr ") + PrimaryMonitor).c_str()) != 0) {
        std::fprintf(stderr, "xrandr could not set up the monitors\n");
        return 1;
    }
    return kazami::testkit::runTestsOnToolkit(argc, argv);
}
