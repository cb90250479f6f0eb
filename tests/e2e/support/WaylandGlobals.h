#pragma once

#include <functional>
#include <string>

struct wl_display;
struct wl_registry;

namespace kazami::e2e {

// A test's own connection to a Wayland compositor and the compositor's
// registry of globals, as the input devices that the tests plug in need
// them. The objects bound through it go before it does.
class WaylandGlobals {
public:
    // Hears each global that the compositor announces, to bind it on the
    // registry where it is wanted.
    using Announced =
        std::function<void(wl_registry* registry, unsigned name, const char* interface, unsigned version)>;

    // `socketPath` is the compositor's socket, as WAYLAND_DISPLAY names it.
    explicit WaylandGlobals(const std::string& socketPath);
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    bool connected() const { return display_ != nullptr; }
    // Asks for the globals; `announced` hears each before this returns.
    // False when the compositor did not answer.
    bool bind(Announced announced);
    // Waits until the compositor has handled everything sent so far.
    bool roundTrip();

private:
    static void announce(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version);
    static void withdraw(void* data, wl_registry* registry, unsigned name);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    Announced announced_;
};

// The states of a button or a key as the Linux input codes have them.
constexpr unsigned InputReleased = 0;
constexpr unsigned InputPressed = 1;

// Sends a press and then a release through `send`, which says whether the
// compositor handled it; stops at the first it did not.
bool pressThenRelease(const std::function<bool(unsigned state)>& send);

} // namespace kazami::e2e
