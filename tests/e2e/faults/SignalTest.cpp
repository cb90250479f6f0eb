#include "SaverStart.h"
#include "TemporaryDirectory.h"
#include "TestSeed.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <thread>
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

// Each copy has its own record of running copies, so they all run at once;
// every one gets its signal at its own random moment of the show.
TEST(Signals, EndTheShowAtAnyMomentWithStatusZero)
{
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    std::mt19937 random(testSeed("Signals.EndTheShowAtAnyMomentWithStatusZero"));
    std::uniform_int_distribution<int> moment(0, LatestMomentMs);

    struct Copy {
        const SignalCase* signal;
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
            copy.copies = std::make_unique<kazami::testkit::TemporaryDirectory>();
            copy.saver = std::make_unique<SaverStart>(x.display(), copy.copies->path(), std::vector<std::string>{"/s"});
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
        EXPECT_EQ(*status, 0) << "after " << copy.signal->name << ": " << copy.saver->process().standardError();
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
