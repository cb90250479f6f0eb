#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <functional>

namespace forms {

class XConnections;

// Hears that a window which the program shows was destroyed, by whoever did
// it. The watch goes over the program's own connection: asking the toolkit's
// connection for the window's events would replace the toolkit's own choice
// of events on it. A display that goes away destroys every window on its
// way out; that is the display's end, told by its own watch, and not heard
// here.
class WindowEndWatch {
public:
    // Starts watching `window` over the program's own connection among
    // `connections`, which outlive the watch; `onDestroyed` hears of its end
    // on the toolkit's thread, at most once. Watches nothing without that
    // connection.
    WindowEndWatch(XConnections& connections, std::uint32_t window, std::function<void()> onDestroyed);
    ~WindowEndWatch();
    WindowEndWatch(const WindowEndWatch&) = delete;
    WindowEndWatch& operator=(const WindowEndWatch&) = delete;

    std::uint32_t window() const { return window_; }

private:
    void read(const void* event);

    XConnections& connections_;
    std::uint32_t window_ = 0;
    std::function<void()> onDestroyed_;
};

} // namespace forms
