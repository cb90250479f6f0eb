#pragma once

#include "internal/RunTimeOnly.h"
#include "internal/WindowSystem.h"

#include <string>

namespace forms {

// Keeps the record of a module's running copies for the current user, one
// display at a time, in a directory only that user can reach.
//
// The full-screen copies of one display hold an election: each tries to take
// one lock, and the kernel gives it to exactly one of them however many start
// together. The others are outvoted for good, so a copy never decides by
// counting what it finds after the fact. The module's other windows (its
// dialog) each hold a lock on an entry of their own and are counted. Locks go
// with the process, so a copy that was killed stops counting at once; a dead
// copy's entry is cleared by the next count.
//
// Only this user's own regular files in the directory are ever opened, and
// never so that an open could wait; anything else under a name the registry
// uses is removed or passed over.
class ModuleRegistry {
public:
    enum class Role {
        // The show that covers the display: one per display.
        FullScreen,
        // Another window of the module, counted by the full-screen copies.
        Dialog,
    };

    ModuleRegistry(std::string directory, std::string displayKey);
    ~ModuleRegistry();
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // The per-user directory for a module: under `runtimeDirectory`
    // (XDG_RUNTIME_DIR) when the desktop provides one, otherwise under /tmp
    // with the user's id in its name.
    static std::string defaultDirectory(const std::string& moduleName, const char* runtimeDirectory);
    // The directory for the copies on a display: for a Wayland display the
    // one its socket lies in, when that is this user's, so that every copy
    // on the display meets there whatever XDG_RUNTIME_DIR it was given;
    // otherwise the default one.
    static std::string directoryFor(const std::string& moduleName, const WindowSystem::Environment& environment,
                                    const char* runtimeDirectory);

    // The display a copy with this environment runs on, as a file name part
    // that is the same however the display's name is written: for X11 the
    // host (none for this machine's local socket) and the display number
    // without the screen; for Wayland the compositor's socket.
    static std::string displayKey(const WindowSystem::Environment& environment, const char* runtimeDirectory);
    static std::string x11DisplayKey(const std::string& display);
    static std::string waylandDisplayKey(const char* name, const char* runtimeDirectory);

    // Registers this process as a running copy in `role`, for as long as this
    // object lives. A full-screen copy that finds the display's show taken is
    // registered as outvoted. On failure problem() says why, in a few words.
    bool registerCopy(Role role);
    const std::string& problem() const { return problem_; }
    // Whether this copy holds its entry or the display's show.
    bool registered() const { return lockFd_ >= 0 || outvoted_; }
    bool elected() const { return lockFd_ >= 0 && role_ == Role::FullScreen; }
    bool outvoted() const { return outvoted_; }
    // Another copy holds the display's show in an election held elsewhere
    // (on the X server): this copy gives up the show it may hold here and
    // counts as outvoted.
    void outvote();
    // The copies on this display that count against each other, this one
    // included when registered: the dialogs, the elected full-screen copy,
    // and an outvoted one itself.
    int usageCount() const;

    // Removes the entry at `path` if it is still the file open as `fd`, and
    // says whether it did. A copy that starts under the process id of a dead
    // one puts its own, locked file under the same name, and must never be
    // uncounted by a count that opened the dead one's file just before.
    static bool removeIfStillOpen(const std::string& path, int fd);

    // The name of the lock that elects a display's show, and of a dialog's
    // entry, inside the directory.
    static std::string showName(const std::string& displayKey);
    static std::string dialogName(const std::string& displayKey, long pid);

private:
    // On failure, `problem` (when given) says why.
    bool ensureDirectory(std::string* problem = nullptr) const;
    void removeForeignEntries() const;
    bool claimShow();
    bool registerDialog();
    int countDialogs() const;

    std::string directory_;
    std::string displayKey_;
    std::string lockPath_;
    std::string problem_;
    Role role_ = Role::FullScreen;
    int lockFd_ = -1;
    bool outvoted_ = false;
};

} // namespace forms
