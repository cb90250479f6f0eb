#pragma once

#include "internal/RunTimeOnly.h"

#include <string>

namespace forms {

// Counts the running copies of a module for the current user. Each copy holds
// a lock on a file of its own in a directory only that user can reach; the
// kernel drops the lock with the process, so a copy that was killed stops
// counting at once, and its file is cleared by the next count.
class ModuleRegistry {
public:
    explicit ModuleRegistry(std::string directory);
    ~ModuleRegistry();
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // The per-user directory for a module: under XDG_RUNTIME_DIR when the
    // desktop provides one, otherwise under /tmp with the user's id in its name.
    static std::string defaultDirectory(const std::string& moduleName);

    // Registers this process as a running copy, for as long as this object
    // lives. On failure problem() says why, in a few words.
    bool registerCopy();
    const std::string& problem() const { return problem_; }
    bool registered() const { return lockFd_ >= 0; }
    // The number of copies running now, this one included when registered.
    int usageCount() const;

    // Removes the entry at `path` if it is still the file open as `fd`, and
    // says whether it did. A copy that starts under the process id of a dead
    // one puts its own, locked file under the same name, and must never be
    // uncounted by a count that opened the dead one's file just before.
    static bool removeIfStillOpen(const std::string& path, int fd);

private:
    // On failure, `problem` (when given) says why.
    bool ensureDirectory(std::string* problem = nullptr) const;

    std::string directory_;
    std::string lockPath_;
    std::string problem_;
    int lockFd_ = -1;
};

} // namespace forms
