#pragma once

#include <sys/resource.h>

namespace kazami::faults {

// Lets a crash leave a core file for as long as the object lives, so that
// the absence of one says something.
class CoreFilesAllowed {
public:
    CoreFilesAllowed();
    ~CoreFilesAllowed();
    CoreFilesAllowed(const CoreFilesAllowed&) = delete;
    CoreFilesAllowed& operator=(const CoreFilesAllowed&) = delete;

private:
    rlimit saved_{};
};

} // namespace kazami::faults
