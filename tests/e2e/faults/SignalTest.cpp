#include "Polling.h"
#include "SaverStart.h"
#include "TemporaryDirectory.h"
#include "TestSeed.h"
#include "VisibleWindows.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kazami;
using namespace kazami::faults;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int WindowTimeoutSeconds = 20;
constexpr int ExitTimeoutMs = 5000;
constexpr int CopiesPerSignal = 4;
// The moments fall in the title and the first slide, which begins 20 s in.
constexpr int LatestMomentMs = 22000;
constexpr int PollMs = 10;
// A copy that the guard does not stop has long passed its load step by then.
constexpr int StaysUpMs = 1000;

struct SignalCase {
    int signal;
    const char* name;
};

const SignalCase EndingSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

} // namespace

// Each copy has a display of its own, so they all run at once; every one
// gets its signal at its own random moment of the show, cleans up
// and dies of that signal, as its host expects to see.
TEST(Signals, EndTheShowAtAnyMomentAsThatSignal)
{
    std::mt19937 random(testSeed("Signals.EndTheShowAtAnyMomentAsThatSignal"));
    std::uniform_int_distribution<int> moment(0, LatestMomentMs);

    struct Copy {
        const SignalCase* signal;
        std::unique_ptr<e2e::XvfbServer> x;
        std::unique_ptr<kazami::testkit::TemporaryDirectory> copies;
        std::unique_ptr<SaverStart> saver;
        Clock::time_point due;
        bool sent = false;
    };
    std::vector<Copy> copies;
    for (const SignalCase& signal : EndingSignals) {
        for (int i = 0; i < CopiesPerSignal; ++i) {
            Copy copy;
            copy.signal = &signal;
            copy.x = std::make_unique<e2e::XvfbServer>();
            ASSERT_TRUE(copy.x->running());
            copy.copies = std::make_unique<kazami::testkit::TemporaryDirectory>();
            copy.saver =
                std::make_unique<SaverStart>(copy.x->display(), copy.copies->path(), std::vector<std::string>{"/s"});
            copies.push_back(std::move(copy));
        }
    }
    for (Copy& copy : copies) {
        ASSERT_TRUE(copy.saver->showsWindow("Form1", WindowTimeoutSeconds)) << copy.saver->process().standardError();
        copy.due = Clock::now() + std::chrono::milliseconds(moment(random));
    }

    size_t sent = 0;
    while (sent < copies.size()) {
        for (Copy& copy : copies) {
            if (!copy.sent && Clock::now() >= copy.due) {
                EXPECT_TRUE(copy.saver->process().running()) << "the show ended before its " << copy.signal->name;
                copy.saver->process().signal(copy.signal->signal);
                copy.sent = true;
                ++sent;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    for (Copy& copy : copies) {
        const std::optional<int> status = copy.saver->process().waitForExit(ExitTimeoutMs);
        ASSERT_TRUE(status.has_value()) << "still running after " << copy.signal->name;
        EXPECT_EQ(*status, e2e::endedBy(copy.signal->signal))
            << "after " << copy.signal->name << ": " << copy.saver->process().standardError();
        EXPECT_FALSE(copy.saver->hasWindow()) << "a window outlived the process";
    }
}

// The record of running copies is kept by the kernel's file locks: a copy
// that is killed outright stops counting at once.
TEST(Signals, AKilledCopyDoesNotStopTheNextStart)
{
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory shared;
    const std::vector<std::string> run = {"/s"};

    SaverStart first(x.display(), shared.path(), run);
    ASSERT_TRUE(first.showsWindow("Form1", WindowTimeoutSeconds)) << first.process().standardError();

    // While the first runs, a second copy leaves at once: the two really share the record.
    SaverStart second(x.display(), shared.path(), run);
    const std::optional<int> secondStatus = second.process().waitForExit(ExitTimeoutMs);
    ASSERT_TRUE(secondStatus.has_value()) << "a second copy kept running beside the first";
    EXPECT_EQ(*secondStatus, 0);

    first.process().signal(SIGKILL);
    ASSERT_TRUE(first.process().waitForExit(ExitTimeoutMs).has_value());

    SaverStart third(x.display(), shared.path(), run);
    EXPECT_TRUE(third.showsWindow("Form1", WindowTimeoutSeconds)) << third.process().standardError();
    std::this_thread::sleep_for(std::chrono::milliseconds(StaysUpMs));
    EXPECT_TRUE(third.process().running()) << "the copy after a killed one left: " << third.process().standardError();
}

// A host that starts a copy and stops it at once (a preview pane flicking
// through its list) may send the signal before the toolkit has started, or
// while it starts: whenever it comes, the copy ends of it at once, and what
// it leaves does not stop the next start.
TEST(Signals, ASignalInTheFirstMomentsEndsTheCopyOfThatSignal)
{
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory shared;
    constexpr int MomentsMs[] = {0, 2, 5, 10, 20, 40};
    const std::vector<std::string> forms[] = {{"/s"}, {"/c"}};
    for (const SignalCase& signal : EndingSignals) {
        for (const std::vector<std::string>& args : forms) {
            for (int moment : MomentsMs) {
                SCOPED_TRACE(std::string(signal.name) + " to " + args.front() + " after " + std::to_string(moment)
                             + " ms");
                SaverStart start(x.display(), shared.path(), args);
                std::this_thread::sleep_for(std::chrono::milliseconds(moment));
                start.process().signal(signal.signal);
                const std::optional<int> status = start.process().waitForExit(e2e::PromptExitMs);
                ASSERT_TRUE(status.has_value()) << "still running";
                EXPECT_EQ(*status, e2e::endedBy(signal.signal)) << start.process().standardError();
            }
        }
    }
    SaverStart next(x.display(), shared.path(), {"/s"});
    EXPECT_TRUE(next.showsWindow("Form1", WindowTimeoutSeconds)) << next.process().standardError();
    std::this_thread::sleep_for(std::chrono::milliseconds(StaysUpMs));
    EXPECT_TRUE(next.process().running())
        << "the start after the stopped ones left: " << next.process().standardError();
}

// A host that closed its end of the saver's standard error (its log, say):
// the line the saver writes there must not end it.
TEST(Signals, ALineOnAStandardErrorNobodyReadsDoesNotEndTheProgram)
{
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    kazami::testkit::TemporaryDirectory runtime;
    // Where the record of copies should be there is a file: the copy says
    // at once, on standard error, that it cannot count, and runs anyway.
    const std::string blocked = runtime.path() + "/kazami.scr.copies";
    ASSERT_TRUE(std::ofstream(blocked).good());

    int unread[2];
    ASSERT_EQ(pipe(unread), 0);
    close(unread[0]);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        dup2(unread[1], STDERR_FILENO);
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("KAZAMI_CHANGE_LOG");
        const std::string program = e2e::saverPath();
        execl(program.c_str(), program.c_str(), "/s", static_cast<char*>(nullptr));
        _exit(EXIT_FAILURE);
    }
    close(unread[1]);
    const auto status = [saver](int timeoutMs) -> std::optional<int> {
        int raw = 0;
        if (!e2e::pollUntil([&] { return waitpid(saver, &raw, WNOHANG) == saver; }, timeoutMs, PollMs))
            return std::nullopt;
        return WIFSIGNALED(raw) ? e2e::endedBy(WTERMSIG(raw)) : WEXITSTATUS(raw);
    };
    EXPECT_FALSE(e2e::visibleWindowsOf(x.display(), saver, "Form1", WindowTimeoutSeconds).empty()) << "no show";
    EXPECT_EQ(status(StaysUpMs), std::nullopt) << "the show ended";
    kill(saver, SIGTERM);
    const std::optional<int> ended = status(ExitTimeoutMs);
    if (!ended)
        kill(saver, SIGKILL);
    EXPECT_EQ(ended, std::optional<int>(e2e::endedBy(SIGTERM)));
    waitpid(saver, nullptr, 0);
}

// A display that stops answering during the show (a hung compositor, a
// stalled remote link; here the X server's process stopped): the clean-up
// after a signal asks the server for things and would wait for its answer,
// but the program is gone within three seconds all the same, of the signal.
TEST(Signals, EndTheShowWithinThreeSecondsWhileTheXServerDoesNotAnswer)
{
    constexpr int BoundMs = 3000;
    for (const SignalCase& signal : EndingSignals) {
        SCOPED_TRACE(signal.name);
        e2e::XvfbServer x;
        ASSERT_TRUE(x.running());
        kazami::testkit::TemporaryDirectory copies;
        SaverStart saver(x.display(), copies.path(), {"/s"});
        ASSERT_TRUE(saver.showsWindow("Form1", WindowTimeoutSeconds)) << saver.process().standardError();
        x.freeze();
        saver.process().signal(signal.signal);
        const std::optional<int> status = saver.process().waitForExit(BoundMs);
        x.thaw();
        ASSERT_TRUE(status.has_value()) << "still running " << BoundMs << " ms after the signal";
        EXPECT_EQ(*status, e2e::endedBy(signal.signal)) << saver.process().standardError();
    }
}
