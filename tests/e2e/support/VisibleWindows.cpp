/*
 * Runs xdotool in a shell under a time limit and turns the window numbers it prints, one a line,
 * into ids.
 */
#include "VisibleWindows.h"

#include "ChildProcess.h"

#include <sstream>

namespace kazami::e2e {
namespace {

// A caption as an extended regular expression that matches it exactly, or
// followed by " — " and the program's name.
std::string exactly(const std::string& caption)
{
    // Characters special to a regular expression get a backslash, so "Show (1)" becomes "^Show
    // \(1\)( — .*)?$" and does not match "Show (1) copy".
    std::string pattern = "^";
    for (char c : caption) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "( — .*)?$";
}

} // namespace

std::vector<std::uint32_t> visibleWindowsOf(const std::string& display, pid_t pid, const std::string& caption,
                                            int timeoutSeconds)
{
    // When the time runs out xdotool is ended, and without output the list stays empty.
    const std::string found = captureOutput("DISPLAY=" + display + " timeout " + std::to_string(timeoutSeconds)
                                            + " xdotool search --sync --all --onlyvisible --pid " + std::to_string(pid)
                                            + " --name '" + exactly(caption) + "' 2>/dev/null");
    std::vector<std::uint32_t> ids;
    std::istringstream lines(found);
    for (std::string line; std::getline(lines, line);) {
        // Base 0 reads decimal as well as 0x-prefixed numbers.
        if (!line.empty())
            ids.push_back(static_cast<std::uint32_t>(std::stoul(line, nullptr, 0)));
    }
    return ids;
}

} // namespace kazami::e2e
