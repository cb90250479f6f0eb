#include "Launcher.h"

#include "internal/StartUp.h"
#include "internal/TerminationWatch.h"

#include <csignal>
#include <string>

namespace forms {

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
    StartUp::run(argc, argv, commandLine(argc, argv), identity, main);
}

} // namespace forms
