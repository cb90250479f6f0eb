#pragma once

#include <string>
#include <vector>

namespace kazami::testkit {

// A private directory (mode 0700, this user's) that is removed with
// everything in it when the object goes.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "kazami-test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    // The names of the entries directly inside it.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

} // namespace kazami::testkit
