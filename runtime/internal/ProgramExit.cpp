#include "internal/ProgramExit.h"

#include "internal/ClipboardHandOver.h"
#include "internal/DisplayLinks.h"
#include "internal/RunningCopy.h"
#include "internal/TerminationWatch.h"
#include "internal/ToolkitRuntimeDirectory.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KAZAMI_SANITIZED 1
#else
#define KAZAMI_SANITIZED 0
#endif

namespace forms {
namespace {

// The toolkit may report a lost display on its own event thread while the
// main thread notices it too, or ends.
std::atomic_flag leaving = ATOMIC_FLAG_INIT;

} // namespace

void ProgramExit::leave(Cause cause, int status, const std::string& line)
{
    if (leaving.test_and_set()) {
        // Another thread is ending the process already.
        for (;;)
            pause();
    }
    if (!line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    if (cause == Cause::Ended)
        ClipboardHandOver::beforeLeaving(DisplayLinks::forForms().x11);
    RunningCopy::leave();
    ToolkitRuntimeDirectory::remove();
    std::fflush(nullptr);
#if KAZAMI_SANITIZED
    if (cause == Cause::Ended)
        __lsan_do_leak_check();
#endif
    // A host that ended the program with a signal reads how it died.
    if (const int signal = TerminationWatch::endingSignal(); signal && cause == Cause::Ended)
        TerminationWatch::dieOf(signal);
    std::_Exit(status);
}

} // namespace forms
