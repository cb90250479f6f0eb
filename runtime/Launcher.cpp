#include "Launcher.h"

#include "internal/ProgramExit.h"
#include "internal/ProgramName.h"
#include "internal/StartUp.h"
#include "internal/TerminationWatch.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <future>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace forms {
namespace {

// The toolkit runs threads of its own beside the program's: its reader of
// the window system's events and its connection to the session bus.
constexpr int ToolkitThreads = 2;
constexpr int NoThreadStatus = 1;
constexpr int UncaughtStatus = 1;

// The program's name, as it was run, for the last line of a program that
// cannot go on.
const char* programName = "";

// Empty when as many threads as the toolkit runs can run at once, else why
// not. A thread that the toolkit cannot make leaves it waiting for ever for
// that thread's answer (the bus's, as a window first appears): no window is
// ever shown, and the display's show is held all the while. A user at the
// limit of their processes, or with too little address space for a
// thread's stack, mostly meets that at the very start, and is told so here
// before anything is held. A thread that fails later, once the toolkit has
// taken more of the address space, ends the program as the toolkit warns of
// it (StartUp's handler of the toolkit's messages).
std::string threadProblem()
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> threads;
    std::string problem;
    try {
        for (int i = 0; i < ToolkitThreads; ++i)
            threads.emplace_back([released] { released.wait(); });
    } catch (const std::system_error& error) {
        problem = error.code().message();
    }
    release.set_value();
    for (std::thread& thread : threads)
        thread.join();
    return problem;
}

// What no code caught (above all the toolkit's std::bad_alloc when the
// address space runs out, which its code without exceptions passes straight
// on to std::terminate) ends the program with one line and a failure, as any
// step of the start that cannot go on does, instead of a core dump. Nothing
// here allocates: memory may be what is missing.
[[noreturn]] void endUncaught()
{
    const char* why = "an error that nothing handled";
    const std::exception_ptr error = std::current_exception();
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    } catch (const std::exception& other) {
        why = other.what();
    } catch (...) {
    }
    std::fprintf(stderr, "%s%scannot go on: %s\n", programName, *programName ? ": " : "", why);
    ProgramExit::leave(ProgramExit::Cause::NotStarted, UncaughtStatus);
}

// In place before the constructors of the program's own static objects,
// which may run out of memory too, and long before the program's first
// statement.
[[gnu::constructor(101)]] void handleUncaughtFromTheStart() { std::set_terminate(endUncaught); }

} // namespace

std::string Launcher::commandLine(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

int Launcher::run(int argc, char** argv, const Identity& identity, const std::function<void()>& main)
{
    // Before anything else: a host may stop a copy the moment it has started
    // it, and a line on a standard error whose reader has gone must never
    // end the program.
    TerminationWatch::catchSignals();
    std::signal(SIGPIPE, SIG_IGN);
    ProgramName::set(argc > 0 && argv[0] ? argv[0] : "", identity.moduleName);
    static const std::string name = ProgramName::get();
    programName = name.c_str();
    if (const std::string problem = threadProblem(); !problem.empty())
        ProgramExit::leave(ProgramExit::Cause::NotStarted, NoThreadStatus,
                           name + ": cannot start the threads the window system needs (" + problem + ")");
    StartUp::run(argc, argv, commandLine(argc, argv), identity, main);
}

} // namespace forms
