/*
 * Starts the saver as a child process with its own environment, then finds its windows by process
 * id on the same display.
 */
#include "SaverStart.h"

#include "VisibleWindows.h"

#include <map>

namespace kazami::faults {

SaverStart::SaverStart(const std::string& display, const std::string& copiesDirectory,
                       const std::vector<std::string>& args)
    : display_(display)
{
    const std::map<std::string, std::string> environment = {
        {"DISPLAY", display},
        // The test runner asks for the headless platform; the saver must meet a real X server.
        {"QT_QPA_PLATFORM", ""},
        {"XDG_RUNTIME_DIR", copiesDirectory},
        {"KAZAMI_CHANGE_LOG", ""},
    };
    process_ = std::make_unique<e2e::ChildProcess>(e2e::saverPath(), args, environment);
}

bool SaverStart::showsWindow(const std::string& caption, int timeoutSeconds)
{
    return !e2e::visibleWindowsOf(display_, process_->pid(), caption, timeoutSeconds).empty();
}

bool SaverStart::hasWindow()
{
    // With --all a window must match both the process id and the name; the pattern "." needs at
    // least one character, so nameless windows are passed over.
    const std::string command = "DISPLAY=" + display_ + " xdotool search --all --pid " + std::to_string(process_->pid())
        + " --name . 2>/dev/null";
    return !e2e::captureOutput(command).empty();
}

} // namespace kazami::faults
