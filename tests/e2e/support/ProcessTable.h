#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kazami::e2e {

// What the tests read of the system's processes, from /proc.
//
// A program is known by its file, not by its path, so that a copy started in
// another view of the file system (a mount namespace, a bind mount) is found
// too.
struct ProgramFile {
    dev_t device = 0;
    ino_t inode = 0;
};
std::optional<ProgramFile> programFileAt(const std::string& path);

// Every live process that runs the program; a zombie runs nothing.
std::vector<pid_t> processesRunning(const ProgramFile& program);
// Those of them that descend from `ancestor`.
std::vector<pid_t> processesRunning(const ProgramFile& program, pid_t ancestor);
// The process's parent, or 0 once it is gone.
pid_t parentOf(pid_t pid);
// The value of a variable in the environment the process was started with.
std::optional<std::string> environmentOf(pid_t pid, const std::string& variable);

} // namespace kazami::e2e
