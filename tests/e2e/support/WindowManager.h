#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace kazami::e2e {

// A real window manager (openbox) on a test's X server, as a desktop runs
// one: it frames, places and closes windows. Gone with the object.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether it started and announced itself on the display.
    bool managing() const { return managing_; }
    std::string standardError() const;

private:
    std::string display_;
    std::unique_ptr<ChildProcess> process_;
    bool managing_ = false;
};

} // namespace kazami::e2e
