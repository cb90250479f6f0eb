/*
 * Sends pointer movement, clicks and keys to a compositor as Wayland requests on one bound global.
 * The constructor binds and authenticates; if either fails, input_ ends up null and the input
 * methods return false. Otherwise they follow their requests with a round trip and report its
 * result.
 */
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

} // namespace

FakeInput::FakeInput(const std::string& socketPath)
    : globals_(socketPath)
{
    const bool bound =
        globals_.bind([this](wl_registry* registry, unsigned name, const char* interface, unsigned version) {
            if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || input_)
                return;
            // The lower of the offered and the compiled-in version, as a bind may exceed neither:
            // offered 3, version_ is at most 3 and typeKey() refuses.
            version_ = std::min<unsigned>(version, org_kde_kwin_fake_input_interface.version);
            input_ = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version_));
        });
    if (!bound || !input_)
        return;
    org_kde_kwin_fake_input_authenticate(input_, "kazami tests", "drives the desktop as its user would");
    if (!globals_.roundTrip()) {
        org_kde_kwin_fake_input_destroy(input_);
        input_ = nullptr;
    }
}

FakeInput::~FakeInput()
{
    // globals_ is destroyed after this body, so the proxy goes before the object it was bound
    // through.
    if (input_)
        org_kde_kwin_fake_input_destroy(input_);
}

bool FakeInput::move(double dx, double dy)
{
    if (!input_)
        return false;
    // Wayland's fixed-point numbers count in 1/256: a dx of 1.5 is sent as 384.
    org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    return globals_.roundTrip();
}

bool FakeInput::click()
{
    if (!input_)
        return false;
    return pressThenRelease([this](unsigned state) {
        org_kde_kwin_fake_input_button(input_, LeftButtonCode, state);
        return globals_.roundTrip();
    });
}

bool FakeInput::typeKey(unsigned code)
{
    if (!input_ || version_ < KeyboardVersion)
        return false;
    return pressThenRelease([this, code](unsigned state) {
        org_kde_kwin_fake_input_keyboard_key(input_, code, state);
        return globals_.roundTrip();
    });
}

} // namespace kazami::e2e
