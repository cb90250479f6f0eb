#include "SaverStart.h"

#include <map>

namespace kazami::faults {
namespace {

// A caption as an extended regular expression that matches it exactly.
std::string exactly(const std::string& caption)
{
    std::string pattern = "^";
    for (char c : caption) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "( — .*)?$";
}

} // namespace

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
    const std::string command = "DISPLAY=" + display_ + " timeout " + std::to_string(timeoutSeconds)
        + " xdotool search --sync --all --onlyvisible --pid " + std::to_string(process_->pid()) + " --name '"
        + exactly(caption) + "' 2>/dev/null";
    return !e2e::captureOutput(command).empty();
}

bool SaverStart::hasWindow()
{
    const std::string command = "DISPLAY=" + display_ + " xdotool search --all --pid " + std::to_string(process_->pid())
        + " --name . 2>/dev/null";
    return !e2e::captureOutput(command).empty();
}

} // namespace kazami::faults
