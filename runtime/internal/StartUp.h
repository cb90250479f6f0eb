#pragma once

#include "internal/RunTimeOnly.h"

#include "ProgramIdentity.h"

#include <functional>
#include <string>

namespace forms {

// The program's start: the steps that lead from the process's arguments and
// environment to the program's start-up procedure and the event loop, in
// the order in which run calls them. A step that cannot go on ends the
// process there, with its status and one line on standard error.
class StartUp {
public:
    // Runs the steps, the program's start-up procedure and then the event
    // loop, and ends the process with the program's status.
    [[noreturn]] static void run(int argc, char** argv, const std::string& commandLine, const ProgramIdentity& identity,
                                 const std::function<void()>& main);

    static constexpr int NoDisplayStatus = 1;
    static constexpr int NoHostWindowStatus = 2;
};

} // namespace forms
