/*
 * Holds one connection and one registry; the static listener functions get the object back through
 * their data pointer and pass each global to the caller's function.
 */
#include "WaylandGlobals.h"

#include <wayland-client.h>

#include <utility>

namespace kazami::e2e {

WaylandGlobals::WaylandGlobals(const std::string& socketPath)
    : display_(wl_display_connect(socketPath.c_str()))
{
}

WaylandGlobals::~WaylandGlobals()
{
    if (registry_)
        wl_registry_destroy(registry_);
    // Disconnecting does not send what is still queued, such as the destroy requests of objects
    // bound here, hence the flush.
    if (display_) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool WaylandGlobals::bind(Announced announced)
{
    // A second call is refused, as the listener is set up once.
    if (!display_ || registry_)
        return false;
    // Must be stored before the round trip, during which announce() calls it.
    announced_ = std::move(announced);
    static const wl_registry_listener listener = {announce, withdraw};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    return roundTrip();
}

bool WaylandGlobals::roundTrip() { return display_ && wl_display_roundtrip(display_) >= 0; }

void WaylandGlobals::announce(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version)
{
    auto* self = static_cast<WaylandGlobals*>(data);
    if (self->announced_)
        self->announced_(registry, name, interface, version);
}

void WaylandGlobals::withdraw(void*, wl_registry*, unsigned) {}

bool pressThenRelease(const std::function<bool(unsigned state)>& send)
{
    for (const unsigned state : {InputPressed, InputReleased}) {
        if (!send(state))
            return false;
    }
    return true;
}

} // namespace kazami::e2e
