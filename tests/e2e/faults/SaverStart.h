#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace kazami::faults {

// One start of the real saver on a given X server, as the window system
// would start it: the real platform, and a record of running copies in a
// directory of the test's choosing, so that copies started by other tests
// on the same machine never count as a second copy of this one.
class SaverStart {
public:
    SaverStart(const std::string& display, const std::string& copiesDirectory, const std::vector<std::string>& args);

    e2e::ChildProcess& process() { return *process_; }
    // Waits until the process has a top-level window whose name is `caption`
    // (the toolkit may add " — " and the program's name to it).
    bool showsWindow(const std::string& caption, int timeoutSeconds);
    // Whether the process has any top-level window with a name.
    bool hasWindow();

private:
    std::string display_;
    std::unique_ptr<e2e::ChildProcess> process_;
};

} // namespace kazami::faults
