#pragma once

#include "TemporaryDirectory.h"

#include <string>
#include <sys/types.h>

namespace kazami::test {

// Another running copy: a child process that registers in a registry
// directory and then waits until it is killed.
class RegisteredChild {
public:
    explicit RegisteredChild(const std::string& directory);
    ~RegisteredChild();
    RegisteredChild(const RegisteredChild&) = delete;
    RegisteredChild& operator=(const RegisteredChild&) = delete;

    // Whether the child registered before it reported back.
    bool registered() const { return registered_; }
    pid_t pid() const { return pid_; }
    // Kills the child with SIGKILL, as a crash or `kill -9` would, and reaps it.
    void kill();

private:
    pid_t pid_ = -1;
    bool registered_ = false;
};

} // namespace kazami::test
