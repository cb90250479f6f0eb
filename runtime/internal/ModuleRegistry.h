#pragma once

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

    // Registers this process as a running copy, for as long as this object lives.
    bool registerCopy();
    bool registered() const { return lockFd_ >= 0; }
    // The number of copies running now, this one included when registered.
    int usageCount() const;

    const std::string& directory() const { return directory_; }

private:
    bool ensureDirectory() const;

    std::string directory_;
    std::string lockPath_;
    int lockFd_ = -1;
};

} // namespace forms
