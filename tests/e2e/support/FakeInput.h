#pragma once

#include "WaylandGlobals.h"

#include <string>

struct org_kde_kwin_fake_input;

namespace kazami::e2e {

// Input sent through KWin's fake-input protocol, as a remote-desktop
// program sends it: a headless KWin has no devices of its own. KWin serves
// the protocol only to programs that its desktop files allow, unless it
// runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS set.
class FakeInput {
public:
    // `socketPath` is the compositor's socket, as WAYLAND_DISPLAY names it.
    explicit FakeInput(const std::string& socketPath);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool bound() const { return input_ != nullptr; }
    // Each returns once the compositor has handled the input.
    bool move(double dx, double dy);
    bool click();
    // A key by its Linux input code, pressed and released.
    bool typeKey(unsigned code);

private:
    WaylandGlobals globals_;
    org_kde_kwin_fake_input* input_ = nullptr;
    unsigned version_ = 0;
};

} // namespace kazami::e2e
