#pragma once

#include "ProgramIdentity.h"

#include <functional>
#include <string>

namespace forms {

// Starts the program as the desktop runs it: checks that a display can be
// opened, registers the running copy, creates the toolkit and the run time on
// the steady clock, and runs the start-up procedure. The process ends there,
// with the program's exit status: run never returns.
class Launcher {
public:
    using Identity = ProgramIdentity;

    [[noreturn]] static int run(int argc, char** argv, const Identity& identity, const std::function<void()>& main);

    // The command line without the program's name: the arguments joined by single spaces.
    static std::string commandLine(int argc, char** argv);
};

} // namespace forms
