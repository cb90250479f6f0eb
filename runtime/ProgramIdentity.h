#pragma once

#include <string>

namespace forms {

// What the run time needs to know of the program it starts. It stands apart
// from the launcher so that the start-up's own steps can hold it without
// reaching back up to the launcher that runs them.
struct ProgramIdentity {
    // The module name: the running copies' registry and the toolkit's
    // application name. The lines on standard error begin with the name
    // the program was run by instead.
    std::string moduleName;
    // The whole command line that opens the settings dialog.
    std::string configureSwitch;
};

// Names the environment variable that asks for a record of every control change.
constexpr const char* ChangeLogVariable = "KAZAMI_CHANGE_LOG";
// Set, it lets the toolkit's warnings through to standard error.
constexpr const char* VerboseVariable = "KAZAMI_VERBOSE";

} // namespace forms
