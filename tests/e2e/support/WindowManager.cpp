#include "WindowManager.h"

#include "Polling.h"

#include <csignal>

namespace kazami::e2e {
namespace {

constexpr const char* Program = "/usr/bin/openbox";
constexpr int StartTimeoutMs = 15000;
constexpr int StopTimeoutMs = 5000;
constexpr int PollMs = 50;

} // namespace

WindowManager::WindowManager(const std::string& display)
    : display_(display)
{
    process_ = std::make_unique<ChildProcess>(Program, std::vector<std::string>{"--sm-disable"},
                                              std::map<std::string, std::string>{{"DISPLAY", display}});
    // A manager that runs has put the window of its check on the root
    // window, the sign every client reads.
    pollUntil(
        [this] {
            const std::string check =
                captureOutput("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            managing_ = check.find("window id") != std::string::npos;
            return managing_ || !process_->running();
        },
        StartTimeoutMs, PollMs);
}

WindowManager::~WindowManager()
{
    process_->signal(SIGTERM);
    process_->waitForExit(StopTimeoutMs);
}

std::string WindowManager::standardError() const { return process_->standardError(); }

} // namespace kazami::e2e
