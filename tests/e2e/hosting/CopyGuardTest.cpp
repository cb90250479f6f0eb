#include "HostedSaver.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

constexpr std::uint32_t White = 0xFFFFFF;
constexpr int WindowTimeoutSeconds = 15;
constexpr int DrawTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
constexpr int SimultaneousPairs = 20;

// Copies of the saver that share one user's record of running copies, the
// way the desktop's copies of one user do.
class CopyGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(client.connected());
    }

    std::map<std::string, std::string> environment(const std::string& display) const
    {
        return environment(display, runtime.path());
    }

    // An empty runtime directory leaves XDG_RUNTIME_DIR unset.
    static std::map<std::string, std::string> environment(const std::string& display, const std::string& runtimeDir)
    {
        return {{"DISPLAY", display},
                {"XDG_RUNTIME_DIR", runtimeDir},
                {"QT_QPA_PLATFORM", "xcb"},
                {"XSCREENSAVER_WINDOW", ""},
                {"KAZAMI_CHANGE_LOG", ""}};
    }

    std::unique_ptr<ChildProcess> fullScreen(const std::string& display)
    {
        return std::make_unique<ChildProcess>(saverPath(), std::vector<std::string>{"/s"}, environment(display));
    }

    std::unique_ptr<HostedSaver> hosted(std::uint32_t window)
    {
        return std::make_unique<HostedSaver>(server.display(),
                                             std::vector<std::string>{"-window-id", hexWindowId(window)},
                                             std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime.path()}});
    }

    // Whether the process shows the saver's full-screen window on `display`.
    static bool showsTheShow(ChildProcess& process, const std::string& display)
    {
        const std::string command = "DISPLAY=" + display + " timeout " + std::to_string(WindowTimeoutSeconds)
            + " xdotool search --sync --onlyvisible --pid " + std::to_string(process.pid())
            + " --name '^Form1' 2>/dev/null";
        return !captureOutput(command).empty() && process.running();
    }

    static void endRunning(ChildProcess& process)
    {
        process.signal(SIGTERM);
        EXPECT_EQ(process.waitForExit(ExitTimeoutMs), std::optional<int>(endedBy(SIGTERM))) << process.standardError();
    }

    XvfbServer server{{"1024x768"}};
    XClient client{server.display()};
    kazami::testkit::TemporaryDirectory runtime;
};

// Two copies started together must elect one: each counting the other
// would leave the screen without a show, both running would leave two.
TEST_F(CopyGuardTest, OfTwoFullScreenCopiesStartedTogetherExactlyOneRuns)
{
    for (int pair = 0; pair < SimultaneousPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        std::unique_ptr<ChildProcess> copies[] = {fullScreen(server.display()), fullScreen(server.display())};
        ASSERT_TRUE(pollUntil([&] { return !copies[0]->running() || !copies[1]->running(); }, ExitTimeoutMs))
            << "neither copy left";
        ChildProcess& left = copies[0]->running() ? *copies[1] : *copies[0];
        ChildProcess& stayed = copies[0]->running() ? *copies[0] : *copies[1];
        EXPECT_EQ(left.waitForExit(ExitTimeoutMs), std::optional<int>(0)) << left.standardError();
        ASSERT_TRUE(showsTheShow(stayed, server.display())) << "neither copy runs the show; " << stayed.standardError();
        endRunning(stayed);
    }
}

// Each copy keeps its record of copies where its environment says, and a
// host may give its copies no runtime directory at all: the display itself
// elects its one show, however many start together.
TEST_F(CopyGuardTest, CopiesWithDifferentOrNoRuntimeDirectoriesRunOneShowOnTheDisplay)
{
    constexpr int Rounds = 8;
    kazami::testkit::TemporaryDirectory another;
    const std::string directories[] = {runtime.path(), another.path(), ""};
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<std::unique_ptr<ChildProcess>> copies;
        for (const std::string& directory : directories)
            copies.push_back(std::make_unique<ChildProcess>(saverPath(), std::vector<std::string>{"/s"},
                                                            environment(server.display(), directory)));
        const auto running = [&] {
            int count = 0;
            for (const auto& copy : copies)
                count += copy->running() ? 1 : 0;
            return count;
        };
        ASSERT_TRUE(pollUntil([&] { return running() <= 1; }, ExitTimeoutMs)) << running() << " copies run";
        ChildProcess* stayed = nullptr;
        for (const auto& copy : copies) {
            if (copy->running())
                stayed = copy.get();
            else
                EXPECT_EQ(copy->waitForExit(ExitTimeoutMs), std::optional<int>(0)) << copy->standardError();
        }
        ASSERT_NE(stayed, nullptr) << "no copy runs the show";
        ASSERT_TRUE(showsTheShow(*stayed, server.display())) << stayed->standardError();
        EXPECT_EQ(running(), 1) << "a second show started late";
        endRunning(*stayed);
    }
}

// A host that runs one copy per monitor starts them together, each into
// its own window; starting and ending them is the host's business.
TEST_F(CopyGuardTest, HostedCopiesRunEachInItsWindow)
{
    const PixelRect areas[] = {{0, 0, 500, 380}, {512, 388, 500, 380}};
    const std::uint32_t windows[] = {client.createWindow(areas[0], White), client.createWindow(areas[1], White)};
    std::unique_ptr<HostedSaver> copies[] = {hosted(windows[0]), hosted(windows[1])};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("window " + std::to_string(i + 1));
        EXPECT_EQ(waitForDrawing(client, areas[i], White, DrawTimeoutMs).countOf(areas[i], White), 0)
            << "the window was left without a show; " << copies[i]->process().standardError();
    }
    for (auto& copy : copies) {
        ASSERT_TRUE(copy->process().running()) << copy->process().standardError();
        endRunning(copy->process());
    }
}

// A settings dialog's preview left open must not keep the idle daemon's
// full-screen show from starting, nor be ended by it.
TEST_F(CopyGuardTest, APreviewDoesNotStopTheFullScreenShow)
{
    const PixelRect area{600, 400, 320, 240};
    const std::unique_ptr<HostedSaver> preview = hosted(client.createWindow(area, White));
    ASSERT_EQ(waitForDrawing(client, area, White, DrawTimeoutMs).countOf(area, White), 0)
        << preview->process().standardError();
    const std::unique_ptr<ChildProcess> show = fullScreen(server.display());
    ASSERT_TRUE(showsTheShow(*show, server.display())) << "the show ended; " << show->standardError();
    EXPECT_TRUE(preview->process().running()) << preview->process().standardError();
    endRunning(*show);
    endRunning(preview->process());
}

// Only copies on one display count against each other, however the
// display's name is written.
TEST_F(CopyGuardTest, OnlyACopyOnTheSameDisplayCounts)
{
    XvfbServer other{{"800x600"}};
    ASSERT_TRUE(other.running());
    const std::string number = server.display().substr(server.display().find(':'));
    struct Case {
        const char* name;
        std::string display;
        bool runs;
    };
    const Case cases[] = {
        {"another display", other.display(), true},
        {"the same display with its screen number", number + ".0", false},
        {"the same display through its local socket", "unix" + number, false},
    };
    const std::unique_ptr<ChildProcess> first = fullScreen(server.display());
    ASSERT_TRUE(showsTheShow(*first, server.display())) << first->standardError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ChildProcess> second = fullScreen(c.display);
        if (c.runs) {
            EXPECT_TRUE(showsTheShow(*second, c.display)) << second->standardError();
            endRunning(*second);
        } else {
            EXPECT_EQ(second->waitForExit(ExitTimeoutMs), std::optional<int>(0)) << second->standardError();
        }
        EXPECT_TRUE(first->running()) << first->standardError();
    }
    endRunning(*first);
}

} // namespace
} // namespace kazami::e2e
