#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// The name that begins each of the program's own lines on standard error:
// the command as the user ran it, its last path part, so that the command
// on the PATH speaks as "kazami" and the hack's file as "kazami.scr". The
// module name, which the running copies count by and the toolkit knows the
// program by, stays the same whichever name started it.
class ProgramName {
public:
    // Takes the name from the program's path as it was run; an empty path
    // leaves the module name.
    static void set(const std::string& programPath, const std::string& moduleName);
    // The name set, or, where no start-up set one (a test driving the run
    // time in-process), the toolkit's application name.
    static std::string get();
};

} // namespace forms
