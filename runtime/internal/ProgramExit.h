#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// The one way out of the process, whatever ends it. The process leaves at
// once, without tearing the toolkit down: what the window system was asked
// has been sent by then, tearing down would only make the user wait, and the
// Wayland platform's teardown can wait forever for its event thread. Every
// way out first removes the running copy's registration, so the copy stops
// counting, and the toolkit's runtime directory when the program made it,
// and writes out what standard output and standard error hold.
class ProgramExit {
public:
    enum class Cause {
        // The program ran and ended (End, its last form, a signal): what it
        // put on the clipboard is handed over first, and the sanitizer build
        // runs its leak check while the toolkit still holds what it owns.
        // After a signal the process dies of that signal instead of the
        // status.
        Ended,
        // The display went away, or the toolkit gave up on it: nothing more
        // goes to it.
        DisplayGone,
        // A step of the start-up cannot go on (no display, no host window).
        NotStarted,
    };

    // Ends the process with `status`, after `line` (when there is one) on
    // standard error. Only the first caller gets to speak: another thread
    // that comes here meanwhile waits for the end.
    [[noreturn]] static void leave(Cause cause, int status, const std::string& line = {});
};

} // namespace forms
