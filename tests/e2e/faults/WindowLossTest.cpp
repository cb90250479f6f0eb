#include "SaverStart.h"
#include "TemporaryDirectory.h"

#include "ChildProcess.h"
#include "Polling.h"
#include "VisibleWindows.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kazami;
using namespace kazami::faults;

namespace {

constexpr int WindowTimeoutSeconds = 20;
constexpr int DrawTimeoutMs = 15000;
// A copy that did not leave at once has long passed its load step by then.
constexpr int StaysUpMs = 1000;
// The toolkit draws the stage again within a few frames; the bound only
// allows for a loaded machine.
constexpr int RedrawnWithinMs = 3000;

// The window named Form1 that the saver shows, as a user finds it.
std::optional<std::uint32_t> formWindow(const std::string& display, SaverStart& saver)
{
    const std::vector<std::uint32_t> ids =
        e2e::visibleWindowsOf(display, saver.process().pid(), "Form1", WindowTimeoutSeconds);
    if (ids.size() != 1)
        return std::nullopt;
    return ids.front();
}

// The children of a window that have the stage's size, by xwininfo.
std::vector<std::uint32_t> stageWindowsIn(const std::string& display, std::uint32_t window)
{
    const std::string tree =
        e2e::captureOutput("DISPLAY=" + display + " xwininfo -children -id " + std::to_string(window) + " 2>/dev/null");
    std::vector<std::uint32_t> found;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t id = line.find("0x");
        if (id == std::string::npos || line.find(" 640x480+") == std::string::npos)
            continue;
        found.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(id), nullptr, 16)));
    }
    return found;
}

bool stageLit(e2e::XClient& client)
{
    const e2e::Snapshot shot = client.snapshot();
    return !shot.empty() && shot.litBounds(e2e::StageOnDefaultScreen).has_value();
}

class WindowLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.running());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(saver.showsWindow("Form1", WindowTimeoutSeconds)) << saver.process().standardError();
        ASSERT_TRUE(e2e::pollUntil([&] { return stageLit(client); }, DrawTimeoutMs)) << "the show drew nothing";
        const std::optional<std::uint32_t> found = formWindow(x.display(), saver);
        ASSERT_TRUE(found) << "no single window named Form1";
        form = *found;
    }

    e2e::XvfbServer x;
    e2e::XClient client{x.display()};
    kazami::testkit::TemporaryDirectory copies;
    SaverStart saver{x.display(), copies.path(), {"/s"}};
    std::uint32_t form = 0;
};

// Another client destroys the show's own window: the show is over, as after
// a close, and the display's one show is free for the next start.
TEST_F(WindowLoss, TheShowsWindowDestroyedByAnotherClientEndsTheShowAndLetsTheDisplayGo)
{
    client.destroyWindow(form);
    const std::optional<int> status = saver.process().waitForExit(e2e::PromptExitMs);
    ASSERT_TRUE(status.has_value()) << "the show ran on without its window: " << saver.process().standardError();
    EXPECT_EQ(*status, 0) << saver.process().standardError();
    EXPECT_TRUE(e2e::pollUntil([&] { return !client.inputHeldElsewhere(); }, e2e::PromptExitMs))
        << "the keyboard and the pointer are still held";

    SaverStart next(x.display(), copies.path(), {"/s"});
    ASSERT_TRUE(next.showsWindow("Form1", WindowTimeoutSeconds)) << next.process().standardError();
    std::this_thread::sleep_for(std::chrono::milliseconds(StaysUpMs));
    EXPECT_TRUE(next.process().running()) << "the next show ended at once: " << next.process().standardError();
}

// Another client destroys only the window in which the X server shows the
// stage: the show goes on, and its picture is back at once.
TEST_F(WindowLoss, TheStagesWindowDestroyedByAnotherClientIsDrawnAgainAtOnce)
{
    const std::vector<std::uint32_t> stages = stageWindowsIn(x.display(), form);
    ASSERT_EQ(stages.size(), 1u) << "no single window of the stage's size in Form1";
    client.destroyWindow(stages.front());
    // The server fills the place with the form's black at once.
    ASSERT_TRUE(e2e::pollUntil([&] { return !client.windowExists(stages.front()); }, e2e::PromptExitMs));
    EXPECT_TRUE(e2e::pollUntil([&] { return stageLit(client); }, RedrawnWithinMs))
        << "the stage stayed black for " << RedrawnWithinMs << " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(StaysUpMs));
    EXPECT_TRUE(saver.process().running()) << saver.process().standardError();
}

} // namespace
