/*
 * Prepares an X display, bare or with a window manager, and lets tests find, await and click
 * windows on it. The searches are xdotool commands polled until they give an answer or time runs
 * out. SetUp makes the client that clickAt uses, so it must have succeeded first.
 */
#include "DesktopTest.h"

#include "Polling.h"

#include <sstream>

namespace kazami::e2e {

const Desktop Desktops[2] = {{"NoWindowManager", false}, {"Openbox", true}};

// GoogleTest puts this in the test's name, so it must be unique and hold only letters, digits and
// underscores.
std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; }

void DesktopTest::SetUp()
{
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    client = std::make_unique<XClient>(x.display());
    ASSERT_TRUE(client->connected());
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
    std::uint32_t id = 0;
    const bool found = pollUntil(
        [&] {
            std::istringstream ids(onDisplay("xdotool search --onlyvisible " + search));
            // Only the first id printed is read. A process that has ended also stops the wait,
            // leaving id at 0, which the return below turns into nullopt.
            return static_cast<bool>(ids >> id) || !process.running();
        },
        WindowTimeoutMs, PollMs);
    return found && id != 0 ? std::optional<std::uint32_t>(id) : std::nullopt;
}

std::optional<std::uint32_t> DesktopTest::windowOf(ChildProcess& process)
{
    return firstWindow("--pid " + std::to_string(process.pid()), process);
}

std::optional<std::uint32_t> DesktopTest::windowNamed(const std::string& caption, ChildProcess& process)
{
    // The caption lands unescaped in a quoted regular expression: it must hold no single quote,
    // and a dot matches any character.
    return firstWindow("--name '^" + caption + "$'", process);
}

bool DesktopTest::goneWithin(const std::string& caption, int timeoutMs)
{
    return pollUntil([&] { return onDisplay("xdotool search --onlyvisible --name '^" + caption + "$'").empty(); },
                     timeoutMs, PollMs);
}

void DesktopTest::clickAt(std::uint32_t window, int xTwips, int yTwips)
{
    const std::optional<PixelRect> place = client->placeOf(window);
    // A failure here leaves only clickAt; the calling test goes on unless it checks for it.
    ASSERT_TRUE(place);
    onDisplay("xdotool mousemove --sync " + std::to_string(place->x + static_cast<int>(xTwips / testkit::TwipsPerPixel))
              + " " + std::to_string(place->y + static_cast<int>(yTwips / testkit::TwipsPerPixel)) + " click 1");
}

} // namespace kazami::e2e
