#pragma once

#include <string>
#include <vector>

namespace kazami::faults {

// A private directory (mode 0700, this user's) that is removed with
// everything in it when the object goes.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "kazami-faults");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return path_; }
    // The names of the entries directly inside it.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

} // namespace kazami::faults
