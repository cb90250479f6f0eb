#pragma once

#include "ChildProcess.h"
#include "Polling.h"
#include "TemporaryDirectory.h"
#include "XClient.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kazami::e2e {

// The saver started on a test's display the way a host starts it, with a
// copy count of its own so tests running side by side do not meet.
class HostedSaver {
public:
    HostedSaver(const std::string& display, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extraEnvironment = {},
                const std::string& program = saverPath());

    ChildProcess& process() { return *process_; }

private:
    kazami::testkit::TemporaryDirectory runtimeDirectory_;
    std::unique_ptr<ChildProcess> process_;
};

// Waits until the saver has drawn into `area`: no pixel of the host's
// colour `hostRgb` left and something lit inside it. Returns the snapshot.
Snapshot waitForDrawing(XClient& client, const PixelRect& area, std::uint32_t hostRgb, int timeoutMs);

std::string hexWindowId(std::uint32_t id);

} // namespace kazami::e2e
