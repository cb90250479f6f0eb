/*
 * Brings up an X display for each test, with a window manager where the parameter asks for one,
 * and drives it through xdotool command lines. The window lookups share one polling loop, whose
 * window id a test can pass on to clickAt. SetUp has to succeed first, since clickAt uses the
 * client it creates.
 */
#include "DesktopTest.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace kazami::e2e {

const Desktop Desktops[2] = {{"NoWindowManager", false}, {"Openbox", true}};

std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; }

void DesktopTest::SetUp()
{
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    client = std::make_unique<XClient>(x.display());
    ASSERT_TRUE(client->connected());
    // Without a window manager the pointer stays null, so tests check managed() before using it.
    if (managed()) {
        manager = std::make_unique<WindowManager>(x.display());
        ASSERT_TRUE(manager->managing()) << manager->standardError();
    }
}

std::map<std::string, std::string> DesktopTest::environment() const
{
    return {{"DISPLAY", x.display()}, {"XDG_RUNTIME_DIR", runtime.path()}, {"KAZAMI_CHANGE_LOG", ""}};
}

std::string DesktopTest::onDisplay(const std::string& command) const
{
    return captureOutput("DISPLAY=" + x.display() + " " + command + " 2>/dev/null");
}

std::optional<std::uint32_t> DesktopTest::firstWindow(const std::string& search, ChildProcess& process)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowTimeoutMs);
    // A process that has exited ends the wait early, instead of using up the whole timeout.
    while (std::chrono::steady_clock::now() < until && process.running()) {
        std::istringstream ids(onDisplay("xdotool search --onlyvisible " + search));
        std::uint32_t id = 0;
        // Reading fails on empty output, so no match means another poll; of several ids the first
        // is taken.
        if (ids >> id)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return std::nullopt;
}

std::optional<std::uint32_t> DesktopTest::windowOf(ChildProcess& process)
{
    return firstWindow("--pid " + std::to_string(process.pid()), process);
}

std::optional<std::uint32_t> DesktopTest::windowNamed(const std::string& caption, ChildProcess& process)
{
    // The anchors demand the whole title, so a longer one that merely contains the caption does
    // not match.
    return firstWindow("--name '^" + caption + "$'", process);
}

bool DesktopTest::goneWithin(const std::string& caption, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A timeout of zero returns false without searching.
    while (std::chrono::steady_clock::now() < until) {
        if (onDisplay("xdotool search --onlyvisible --name '^" + caption + "$'").empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return false;
}

void DesktopTest::clickAt(std::uint32_t window, int xTwips, int yTwips)
{
    const std::optional<PixelRect> place = client->placeOf(window);
    ASSERT_TRUE(place);
    // Twips become pixels by integer division, added to the window's place on the screen: the
    // introduction button's 4567, 2887 gives an offset of 304, 192.
    onDisplay("xdotool mousemove --sync " + std::to_string(place->x + xTwips / TwipsPerPixel) + " "
              + std::to_string(place->y + yTwips / TwipsPerPixel) + " click 1");
}

} // namespace kazami::e2e
