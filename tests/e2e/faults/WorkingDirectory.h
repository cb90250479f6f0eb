#pragma once

#include <string>

namespace kazami::faults {

// Makes a folder the working directory for as long as the object lives: a
// program started then leaves its core file there, should it crash.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool entered() const { return entered_; }

private:
    std::string previous_;
    bool entered_ = false;
};

} // namespace kazami::faults
