#pragma once

#include <string>

namespace kazami::installtest {

struct CommandResult {
    // The exit status, or -1 when the command could not be run or was killed.
    int status = -1;
    // Standard output, and standard error too when the command line sends it there.
    std::string output;
};

// Runs a shell command line to completion.
CommandResult runCommand(const std::string& commandLine);

// The text in single quotes for the shell.
std::string shellQuoted(const std::string& text);

} // namespace kazami::installtest
