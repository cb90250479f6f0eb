#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>

namespace forms {

class XConnections;

// Watches the pointer's devices as a Wayland compositor's X server
// (Xwayland) reports them raw, over the program's own connection: a
// device's own movement, whoever holds the pointer. A place that the server
// sets for the pointer by itself (where the compositor, handing it the
// pointer, says the pointer is) moves no device and comes with no such
// report. An X server of its own knows the pointer's place at all times:
// there the watch stays off.
class RawMotionWatch {
public:
    // Watches over the program's own connection among `connections`, which
    // outlive the watch; off without one.
    explicit RawMotionWatch(XConnections* connections);
    ~RawMotionWatch();
    RawMotionWatch(const RawMotionWatch&) = delete;
    RawMotionWatch& operator=(const RawMotionWatch&) = delete;

    // The server is a Wayland compositor's and reports raw movements: it
    // speaks the input extension's version 2.2 or later, which reports them
    // whoever holds the pointer.
    bool watching() const { return watching_; }
    // Whether a device has moved the pointer since the last call. What the
    // server has sent up to now is read first, at the cost of one round
    // trip: the report of a movement always goes out before the toolkit
    // hears of the pointer's new place.
    bool movedSinceAsked();

private:
    void deviceMoved(const void* event);

    XConnections* connections_ = nullptr;
    std::uint8_t extension_ = 0;
    unsigned movements_ = 0;
    bool watching_ = false;
};

} // namespace forms
