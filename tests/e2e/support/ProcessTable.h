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
// The running copies of the program that descend from `ancestor` (from
// anything with 0): a process of the program that another one started, as
// the sanitizers' leak check does at exit, is part of its parent's copy.
std::vector<pid_t> copiesRunning(const ProgramFile& program, pid_t ancestor = 0);
// The text of the process's entry ENTRY in /proc ("stat", "environ" ...):
// empty once the process is gone, and what was read until then when it ends
// during the read, never an exception.
std::string readProcEntry(pid_t pid, const char* entry);
// The process's parent, or 0 once it is gone.
pid_t parentOf(pid_t pid);
// The value of a variable in the environment the process was started with.
std::optional<std::string> environmentOf(pid_t pid, const std::string& variable);
// Every live process started with `variable` set to `value` in its
// environment: what a program started, daemons that left it included,
// carries the environment it was given.
std::vector<pid_t> processesStartedWith(const std::string& variable, const std::string& value);

} // namespace kazami::e2e
