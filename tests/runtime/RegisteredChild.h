#pragma once

#include "TemporaryDirectory.h"

#include "runtime/internal/ModuleRegistry.h"

#include <string>
#include <sys/types.h>

namespace kazami::test {

// Another running copy: a child process that registers in a registry
// directory and then waits until it is killed. By default it is a
// full-screen copy on the display this process's environment names.
class RegisteredChild {
public:
    using Role = forms::ModuleRegistry::Role;

    explicit RegisteredChild(const std::string& directory, Role role = Role::FullScreen,
                             const std::string& displayKey = processDisplayKey());

    // The display key the run time gives this process's environment.
    static std::string processDisplayKey();
    ~RegisteredChild();
    RegisteredChild(const RegisteredChild&) = delete;
    RegisteredChild& operator=(const RegisteredChild&) = delete;

    // Whether the child was counted before it reported back: registered as
    // a dialog, or elected as a full-screen copy.
    bool registered() const { return registered_; }
    pid_t pid() const { return pid_; }
    // Kills the child with SIGKILL, as a crash or `kill -9` would, and reaps it.
    void kill();

private:
    pid_t pid_ = -1;
    bool registered_ = false;
};

} // namespace kazami::test
