#include "FakeInput.h"

#include "Desktop.h"
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace kazami::e2e {
namespace {

// Keys came with the protocol's fourth version.
constexpr unsigned KeyboardVersion = 4;
constexpr unsigned Released = 0;
constexpr unsigned Pressed = 1;

} // namespace

void FakeInput::announced(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version)
{
    auto* self = static_cast<FakeInput*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || self->input_)
        return;
    self->version_ = std::min<unsigned>(version, org_kde_kwin_fake_input_interface.version);
    self->input_ = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self->version_));
}

void FakeInput::withdrawn(void*, wl_registry*, unsigned) {}

FakeInput::FakeInput(const std::string& socketPath)
{
    display_ = wl_display_connect(socketPath.c_str());
    if (!display_)
        return;
    static const wl_registry_listener listener = {announced, withdrawn};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    if (wl_display_roundtrip(display_) < 0 || !input_)
        return;
    org_kde_kwin_fake_input_authenticate(input_, "kazami tests", "drives the desktop as its user would");
    if (!handled()) {
        org_kde_kwin_fake_input_destroy(input_);
        input_ = nullptr;
    }
}

FakeInput::~FakeInput()
{
    if (input_)
        org_kde_kwin_fake_input_destroy(input_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool FakeInput::move(double dx, double dy)
{
    if (!input_)
        return false;
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    return handled();
}

bool FakeInput::click()
{
    if (!input_)
        return false;
    for (const unsigned state : {Pressed, Released}) {
        org_kde_kwin_fake_input_button(input_, LeftButtonCode, state);
        if (!handled())
            return false;
    }
    return true;
}

bool FakeInput::typeKey(unsigned code)
{
    if (!input_ || version_ < KeyboardVersion)
        return false;
    for (const unsigned state : {Pressed, Released}) {
        org_kde_kwin_fake_input_keyboard_key(input_, code, state);
        if (!handled())
            return false;
    }
    return true;
}

bool FakeInput::handled() { return wl_display_roundtrip(display_) >= 0; }

} // namespace kazami::e2e
