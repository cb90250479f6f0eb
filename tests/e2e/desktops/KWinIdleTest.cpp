#include "ChildProcess.h"
#include "CopyWatch.h"
#include "KWinCompositor.h"
#include "Polling.h"
#include "ProcessTable.h"
#include "ShowOnScreen.h"
#include "SwayIdleLog.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kazami::e2e {
namespace {

// Bounds that only keep a broken build from hanging the suite.
constexpr int IdleStartTimeoutMs = 30000;
// The idle time, in seconds, after which swayidle starts the show.
const char* const IdleSeconds = "1";

// swayidle on KDE Plasma's compositor, with the line that the README gives
// and a timeout of a second, in the session's environment (so the show runs
// on KWin's Xwayland, as in a Plasma session). Each round: idle starts the
// show and input ends it with status 0, a key the first time and a pointer
// movement the next; then the next idle second starts it again. Never do two
// copies run at once.
TEST(KWinIdle, SwayidleStartsTheShowAfterASecondOfIdleInputEndsItAndTheNextIdleSecondStartsItAgain)
{
    KWinCompositor kwin;
    if (!kwin.running())
        GTEST_SKIP() << kwin.name() << " cannot start on this machine: " << kwin.diagnostics();
    // The pointer waits outside the stage, where KWin draws it at first.
    ASSERT_TRUE(kwin.movePointerTo(PointerX, PointerY));
    testkit::TemporaryDirectory runtime;
    const std::map<std::string, std::string> environment = kwin.sessionEnvironment(runtime.path());
    const std::unique_ptr<ChildProcess> swayidle =
        kwin.startClient({"/usr/bin/swayidle", "-d", "-w", "timeout", IdleSeconds, saverPath() + " /s"}, environment);
    const std::optional<ProgramFile> saver = programFileAt(saverPath());
    ASSERT_TRUE(saver);
    CopyWatch copies(*saver, swayidle->pid());

    const struct {
        const char* name;
        std::function<bool()> input;
    } rounds[] = {
        {"the first idle second, then a key", [&] { return kwin.typeKey("a"); }},
        {"the next idle second, then a movement", [&] { return kwin.movePointer(3, 0) && kwin.movePointer(3, 0); }}};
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
            IdleStartTimeoutMs))
            << swayidle->standardError();
        ASSERT_TRUE(swayidle->running()) << swayidle->standardError();
        // Input is sent once the show is on the screen: sent before its
        // window is there, it would reach nothing of the saver's.
        Snapshot shot;
        ASSERT_TRUE(pollUntil(
            [&] {
                return showsTheSaver(kwin, shot = kwin.screenshot(), {PointerX, PointerY});
            },
            IdleStartTimeoutMs))
            << "the show is not on the screen: " << describeScreen(kwin, shot);

        ASSERT_TRUE(rounds[round].input());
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
