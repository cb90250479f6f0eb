#include "ChildProcess.h"
#include "CopyWatch.h"
#include "Polling.h"
#include "ProcessTable.h"
#include "Snapshot.h"
#include "Stage.h"
#include "SwayCompositor.h"
#include "SwayIdleLog.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken build from hanging the suite.
constexpr int IdleStartTimeoutMs = 15000;
constexpr int ExitTimeoutMs = 10000;
using testkit::StageHeight;
using testkit::StageWidth;
// The idle time, in seconds, after which swayidle starts the show.
const char* const IdleSeconds = "1";

// The first output black with the stage lit in its middle and nothing of the
// desktop left.
bool showsTheSaver(const SwayCompositor& sway, const Snapshot& shot)
{
    if (shot.empty())
        return false;
    const PixelRect& output = sway.outputs().front();
    const PixelRect stage{output.x + (output.width - StageWidth) / 2, output.y + (output.height - StageHeight) / 2,
                          StageWidth, StageHeight};
    const std::optional<PixelRect> lit = shot.litBounds(output);
    return lit && lit->x >= stage.x && lit->y >= stage.y && lit->right() <= stage.right()
        && lit->bottom() <= stage.bottom() && shot.countOf(output, SwayCompositor::BackgroundRgb) == 0;
}

// swayidle as a user's session starts it, with the line the README gives and
// a timeout of a second, plus its debug output, which says how each show
// ended. Each round: idle starts the show, a key ends it with status 0; then
// the next idle second starts it again. Never do two copies run at once.
TEST(SwayIdle, StartsTheShowAfterASecondOfIdleAKeyEndsItAndTheNextIdleSecondStartsItAgain)
{
    SwayCompositor sway;
    ASSERT_TRUE(sway.running()) << sway.diagnostics();
    testkit::TemporaryDirectory runtime;
    ASSERT_TRUE(sway.giveToDesktopUser(runtime.path()));
    const std::map<std::string, std::string> environment = sway.saverEnvironment(runtime.path());
    const std::unique_ptr<ChildProcess> swayidle =
        sway.startClient({"/usr/bin/swayidle", "-d", "-w", "timeout", IdleSeconds, saverPath() + " /s"}, environment);
    const std::optional<ProgramFile> saver = programFileAt(saverPath());
    ASSERT_TRUE(saver);
    CopyWatch copies(*saver, swayidle->pid());

    const struct {
        const char* name;
        const char* key;
    } rounds[] = {{"the first idle second", "a"}, {"the next idle second", "Escape"}};
    pid_t previous = 0;
    for (size_t round = 0; round < std::size(rounds); ++round) {
        SCOPED_TRACE(rounds[round].name);
        pid_t show = 0;
        ASSERT_TRUE(pollUntil(
            [&] {
                const std::vector<pid_t> now = copies.running();
                show = now.size() == 1 && now.front() != previous ? now.front() : 0;
                return show != 0 || !swayidle->running();
            },
            IdleStartTimeoutMs));
        ASSERT_TRUE(swayidle->running()) << swayidle->standardError();
        Snapshot shot;
        EXPECT_TRUE(pollUntil([&] { return showsTheSaver(sway, shot = sway.screenshot()); }, IdleStartTimeoutMs))
            << "not the saver on the screen; " << swayidle->standardError();

        sway.typeKey(rounds[round].key);
        ASSERT_TRUE(
            pollUntil([&] { return swayidleExitStatuses(swayidle->standardError()).size() > round; }, ExitTimeoutMs))
            << swayidle->standardError();
        EXPECT_EQ(swayidleExitStatuses(swayidle->standardError()).back(), 0) << swayidle->standardError();
        EXPECT_TRUE(pollUntil([&] { return copies.running().empty(); }, PromptExitMs));
        previous = show;
    }
    EXPECT_EQ(copies.most(), 1u) << "two shows ran at once; " << swayidle->standardError();
    EXPECT_EQ(copies.seen().size(), std::size(rounds));

    swayidle->signal(SIGTERM);
    EXPECT_TRUE(swayidle->waitForExit(ExitTimeoutMs));
}

} // namespace
} // namespace kazami::e2e
