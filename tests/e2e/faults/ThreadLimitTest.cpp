#include "TemporaryDirectory.h"

#include "ChildProcess.h"
#include "Polling.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kazami;

namespace {

constexpr int WindowTimeoutMs = 20000;
constexpr int ExitTimeoutMs = 5000;
// The address space a copy may have, from far too little upwards, each
// limit a twentieth above the one before, until a copy runs.
constexpr long SmallestAddressSpaceKb = 32 * 1024;
constexpr double AddressSpaceStep = 1.05;
constexpr int MostAddressSpaceSteps = 60;
const char* const ProgramLinePrefix = "kazami.scr: ";
// What the dynamic loader says when it cannot map the program's libraries:
// the program's own code never ran.
const char* const LoaderFailure = "error while loading shared libraries";
constexpr int LoaderFailureStatus = 127;
// What the C++ library's own handler says of an exception that nothing
// caught. The program puts its own handler in place before its first static
// object is made, so this line comes only from a toolkit library's start,
// before the program's own code ran at all.
const char* const StockTerminateLine = "terminate called after throwing an instance of 'std::bad_alloc'";
constexpr int AbortStatus = 128 + SIGABRT;
// What the OpenMP library that the toolkit's libraries load says when its
// own initialiser finds no memory: it runs before the program's code, which
// never ran either. Where in the address space each library lands moves with
// every library the program links, so that one of the limits below may fall
// there.
const char* const OpenMpStartLine = "\nlibgomp: Out of memory";
constexpr int OpenMpFailureStatus = 1;
const char* const Prlimit = "/usr/bin/prlimit";
const char* const Setpriv = "/usr/bin/setpriv";
const char* const Useradd = "/usr/sbin/useradd";
const char* const Userdel = "/usr/sbin/userdel";

bool windowShown(const std::string& display, pid_t pid)
{
    return !e2e::captureOutput("DISPLAY=" + display + " xdotool search --all --onlyvisible --pid " + std::to_string(pid)
                               + " --name . 2>/dev/null")
                .empty();
}

enum class Fate { Ran, EndedWithOneLine, NeverReachedTheProgram };

// Whatever fails, a copy either ends at once with status 1 and one line of
// its own, or runs: shows its window and ends on a signal. A copy that does
// neither holds the display's show while it shows nothing.
::testing::AssertionResult endsWithOneLineOrRuns(e2e::ChildProcess& copy, const std::string& display, Fate& fate)
{
    bool shown = false;
    e2e::pollUntil([&] { return !copy.running() || (shown = windowShown(display, copy.pid())); }, WindowTimeoutMs);
    const std::string error = copy.standardError();
    if (shown) {
        copy.signal(SIGTERM);
        const std::optional<int> status = copy.waitForExit(ExitTimeoutMs);
        if (status == e2e::endedBy(SIGTERM)) {
            fate = Fate::Ran;
            return ::testing::AssertionSuccess();
        }
        // A thread that fails once the window is up ends the copy as well.
        if (status == 1 && copy.standardError().rfind(ProgramLinePrefix, 0) == 0
            && std::count(error.begin(), error.end(), '\n') <= 1) {
            fate = Fate::EndedWithOneLine;
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
            << "showed its window, then after SIGTERM "
            << (status ? "status " + std::to_string(*status) : "still running") << ": " << copy.standardError();
    }
    const std::optional<int> status = copy.waitForExit(0);
    if (!status)
        return ::testing::AssertionFailure()
            << "neither ended nor showed a window in " << WindowTimeoutMs << " ms: " << error;
    if ((*status == LoaderFailureStatus && error.find(LoaderFailure) != std::string::npos)
        || (*status == AbortStatus && error.rfind(StockTerminateLine, 0) == 0)
        || (*status == OpenMpFailureStatus && error.rfind(OpenMpStartLine, 0) == 0)) {
        fate = Fate::NeverReachedTheProgram;
        return ::testing::AssertionSuccess();
    }
    if (*status == 1 && error.rfind(ProgramLinePrefix, 0) == 0 && std::count(error.begin(), error.end(), '\n') == 1) {
        fate = Fate::EndedWithOneLine;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "ended with status " << *status << " and this on standard error:\n"
                                         << error;
}

std::vector<std::string> withLimit(const std::string& limit, std::vector<std::string> command)
{
    command.insert(command.begin(), {limit, "--"});
    return command;
}

std::map<std::string, std::string> environmentFor(const std::string& display, const std::string& runtimeDirectory)
{
    return {{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtimeDirectory}, {"KAZAMI_CHANGE_LOG", ""}};
}

struct StartCase {
    const char* name;
    const char* argument;
};

const StartCase Starts[] = {{"the show", "/s"}, {"the dialog", "/c"}};

struct StackCase {
    const char* name;
    // The stack that each new thread is given, or 0 for the system's own.
    long stackKb;
    // Address space set aside beyond the limits tried, for two threads' stacks.
    long reservedKb;
};

// With the system's stacks, the limits run through the program's libraries,
// its first threads and the toolkit's data. With huge stacks, two threads at
// the very start fit in the limit while the toolkit's threads, made once it
// has taken more of the address space, do not.
constexpr long HugeStackKb = 1024L * 1024;
const StackCase Stacks[] = {
    {"the system's thread stacks", 0, 0},
    {"thread stacks of a gigabyte", HugeStackKb, 2 * HugeStackKb},
};

// Too little address space for a thread's stack, for the toolkit's data or
// for the program's libraries: from far too little up to enough, every copy
// ends with one line and status 1, or runs.
TEST(ThreadLimit, WithLittleAddressSpaceEveryStartEndsWithOneLineOrRuns)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than any of these limits";
#endif
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    for (const StackCase& stack : Stacks) {
        SCOPED_TRACE(stack.name);
        for (const StartCase& start : Starts) {
            SCOPED_TRACE(start.name);
            kazami::testkit::TemporaryDirectory copies;
            int endedWithOneLine = 0;
            bool ran = false;
            double excessKb = SmallestAddressSpaceKb;
            for (int step = 0; step < MostAddressSpaceSteps && !ran; ++step, excessKb *= AddressSpaceStep) {
                const long limitKb = stack.reservedKb + static_cast<long>(excessKb);
                SCOPED_TRACE("address space " + std::to_string(limitKb) + " kB");
                std::vector<std::string> command =
                    withLimit("--as=" + std::to_string(limitKb * 1024), {e2e::saverPath(), start.argument});
                if (stack.stackKb)
                    command.insert(command.begin(), "--stack=" + std::to_string(stack.stackKb * 1024));
                e2e::ChildProcess copy(Prlimit, command, environmentFor(x.display(), copies.path()));
                Fate fate = Fate::NeverReachedTheProgram;
                ASSERT_TRUE(endsWithOneLineOrRuns(copy, x.display(), fate));
                ran = fate == Fate::Ran;
                endedWithOneLine += fate == Fate::EndedWithOneLine;
            }
            EXPECT_TRUE(ran) << "no copy ran with up to " << static_cast<long>(excessKb) << " kB";
            // The limits passed through the program's own failures on the way.
            EXPECT_GT(endedWithOneLine, 0);
        }
    }
}

// An ordinary account made for the test, removed again with it.
class TestUser {
public:
    TestUser()
        : name_("kzthreads" + std::to_string(getpid()))
    {
        const std::string command = std::string(Useradd) + " -M -N -r -s /usr/sbin/nologin " + name_ + " 2>&1";
        error_ = e2e::captureOutput(command);
        if (const passwd* user = getpwnam(name_.c_str())) {
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
        }
    }
    ~TestUser()
    {
        if (uid_ >= 0)
            e2e::captureOutput(std::string(Userdel) + " " + name_ + " 2>&1");
    }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    bool exists() const { return uid_ >= 0; }
    const std::string& error() const { return error_; }
    uid_t uid() const { return static_cast<uid_t>(uid_); }

    // `command` run as this user.
    std::vector<std::string> running(std::vector<std::string> command) const
    {
        command.insert(
            command.begin(),
            {Setpriv, "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--clear-groups"});
        return command;
    }

private:
    std::string name_;
    std::string error_;
    long uid_ = -1;
    long gid_ = -1;
};

// A user at the limit of their processes, where every thread counts as one:
// with none or one thread to be had beside the program's own, a copy ends
// with one line and status 1 rather than wait for ever for a thread that was
// never made; with no limit, the same user's copy runs.
TEST(ThreadLimit, AUserAtTheirProcessLimitGetsOneLineAndTheDisplayStaysFree)
{
    if (geteuid() != 0 || access(Useradd, X_OK) != 0)
        GTEST_SKIP() << "a process limit binds only an ordinary user, and making one for the test needs root and "
                     << Useradd;
    TestUser user;
    ASSERT_TRUE(user.exists()) << user.error();
    e2e::XvfbServer x;
    ASSERT_TRUE(x.running());
    for (const StartCase& start : Starts) {
        SCOPED_TRACE(start.name);
        kazami::testkit::TemporaryDirectory copies;
        ASSERT_EQ(chown(copies.path().c_str(), user.uid(), static_cast<gid_t>(-1)), 0);
        // The copy is the user's only process: a limit of 1 leaves no
        // thread at all, 2 leaves one.
        for (const int processes : {1, 2}) {
            SCOPED_TRACE(std::to_string(processes) + " processes");
            e2e::ChildProcess copy(
                Prlimit,
                withLimit("--nproc=" + std::to_string(processes), user.running({e2e::saverPath(), start.argument})),
                environmentFor(x.display(), copies.path()));
            Fate fate = Fate::Ran;
            ASSERT_TRUE(endsWithOneLineOrRuns(copy, x.display(), fate));
            EXPECT_EQ(fate, Fate::EndedWithOneLine) << copy.standardError();
        }
        // The display's show is free for the next start, and the same user
        // with no limit runs it: the failures above are the limit's.
        const std::vector<std::string> asUser = user.running({e2e::saverPath(), start.argument});
        e2e::ChildProcess unlimited(asUser.front(), {asUser.begin() + 1, asUser.end()},
                                    environmentFor(x.display(), copies.path()));
        Fate fate = Fate::EndedWithOneLine;
        ASSERT_TRUE(endsWithOneLineOrRuns(unlimited, x.display(), fate));
        EXPECT_EQ(fate, Fate::Ran) << unlimited.standardError();
    }
}

} // namespace
