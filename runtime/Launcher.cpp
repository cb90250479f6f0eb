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
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <vector>

namespace forms {
namespace {

// The toolkit runs threads of its own beside the program's: its reader of
// the window system's events and its connection to the session bus.
constexpr int ToolkitThreads = 2;
constexpr int NoThreadStatus = 1;
constexpr int NoAddressSpaceStatus = 1;
// The address space a start needs besides the stacks of the toolkit's
// threads, with room to spare. Measured by starting the dialog and the show
// under limits (prlimit --as) on a private Xvfb, with thread stacks of 8 MB
// and of 1 GB: where the limit leaves the room, the C library gives each of
// the toolkit's threads a heap of its own (64 MB of address space reserved),
// and a start took at most 226 MB beside its threads' stacks; where it does
// not, 98 MB. A limit that fits those heaps but not what follows them failed
// late, inside fontconfig after the window was up (FreeType maps the font
// files whole), so the need is the larger figure, and 30 MB above it are for
// other fonts, libraries and screens.
constexpr rlim_t AddressSpaceNeededMb = 256;
constexpr rlim_t BytesPerMb = 1024 * 1024;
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

// Empty when the limit on the process's address space leaves room for a
// start, else the line that says it does not. With too little, an
// allocation fails somewhere in the toolkit's libraries, some of which end
// the process at once (fontconfig, once the window is up); the user is told
// here instead, before anything is held. Each of the toolkit's threads takes
// a stack of the size that new threads get (the stack limit, by default).
std::string addressSpaceProblem(const std::string& name)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return {};
    std::size_t stackBytes = 0;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &stackBytes);
        pthread_attr_destroy(&defaults);
    }
    const rlim_t neededMb = AddressSpaceNeededMb + ToolkitThreads * ((stackBytes + BytesPerMb - 1) / BytesPerMb);
    const rlim_t limitMb = limit.rlim_cur / BytesPerMb;
    if (limitMb >= neededMb)
        return {};
    return name + ": too little address space to start (" + std::to_string(limitMb) + " MB; needs "
        + std::to_string(neededMb) + " MB)";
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
    if (const std::string line = addressSpaceProblem(name); !line.empty())
        ProgramExit::leave(ProgramExit::Cause::NotStarted, NoAddressSpaceStatus, line);
    if (const std::string problem = threadProblem(); !problem.empty())
        ProgramExit::leave(ProgramExit::Cause::NotStarted, NoThreadStatus,
                           name + ": cannot start the threads the window system needs (" + problem + ")");
    StartUp::run(argc, argv, commandLine(argc, argv), identity, main);
}

} // namespace forms
