#pragma once

#include "WaylandGlobals.h"

#include <string>

struct wl_proxy;
struct wl_seat;

namespace kazami::e2e {

// A pointer device plugged into a wlroots compositor's seat through its
// virtual-pointer protocol, as a remote-desktop program would plug one in:
// a headless compositor has no mouse of its own. The device stays in the
// seat until the object goes, so that clients keep the pointer they bound.
class VirtualPointer {
public:
    // `socketPath` is the compositor's socket, as WAYLAND_DISPLAY names it.
    explicit VirtualPointer(const std::string& socketPath);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    bool plugged() const { return pointer_ != nullptr; }
    // Moves the pointer by that many pixels; returns once the compositor has
    // handled the movement.
    bool move(double dx, double dy);
    // Presses and releases the left button where the pointer is.
    bool click();

private:
    // Ends one event of the device and waits until the compositor has it.
    bool frame();

    WaylandGlobals globals_;
    wl_seat* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* pointer_ = nullptr;
    unsigned time_ = 0;
};

} // namespace kazami::e2e
