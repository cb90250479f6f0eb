#pragma once

#include <functional>
#include <string>

namespace forms {

// Starts the program as the desktop runs it: checks that a display can be
// opened, registers the running copy, creates the toolkit and the run time on
// the steady clock, and runs the start-up procedure. The process ends there,
// with the program's exit status: run never returns.
class Launcher {
public:
    // What the run time needs to know of the program it starts.
    struct Identity {
        // The module name: the running copies' registry, the toolkit's
        // application name and the prefix of every line on standard error.
        std::string moduleName;
        // The whole command line that opens the settings dialog.
        std::string configureSwitch;
    };

    [[noreturn]] static int run(int argc, char** argv, const Identity& identity, const std::function<void()>& main);

    // The command line without the program's name: the arguments joined by single spaces.
    static std::string commandLine(int argc, char** argv);

    // Names the environment variable that asks for a record of every control change.
    static constexpr const char* ChangeLogVariable = "KAZAMI_CHANGE_LOG";
    // Set, it lets the toolkit's warnings through to standard error.
    static constexpr const char* VerboseVariable = "KAZAMI_VERBOSE";
};

} // namespace forms
