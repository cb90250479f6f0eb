#include "internal/x11/FrameExtentsRequests.h"

#include "internal/x11/Atoms.h"
#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace forms {
namespace {

constexpr std::uint32_t FrameSides = 4;
constexpr std::uint32_t MaxSupportedAtoms = 4096;

// The values of a 32-bit property, or none.
std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type, std::uint32_t count)
{
    const XcbOwned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr));
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(std::uint32_t));
    }
    return values;
}

} // namespace

FrameExtentsRequests::FrameExtentsRequests(const XConnections* connections)
{
    connection_ = connections ? connections->toolkit() : nullptr;
    if (!connection_)
        return;
    root_ = connections->defaultRoot(connection_);
    const std::vector<std::uint32_t> atoms =
        Atoms::of(connection_,
                  {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    check_ = atoms[0];
    supported_ = atoms[1];
    request_ = atoms[2];
    extents_ = atoms[3];
}

// A window manager runs when the window it names on the root names itself
// too; the root's list of what it supports outlives a manager that is gone.
bool FrameExtentsRequests::managerAnswers() const
{
    if (!connection_ || root_ == XCB_WINDOW_NONE)
        return false;
    const std::vector<std::uint32_t> named = property32(connection_, root_, check_, XCB_ATOM_WINDOW, 1);
    if (named.size() != 1)
        return false;
    // The named window may be destroyed already; its request then fails and leaves this list
    // empty, which counts as no manager.
    const std::vector<std::uint32_t> self = property32(connection_, named[0], check_, XCB_ATOM_WINDOW, 1);
    if (self.size() != 1 || self[0] != named[0])
        return false;
    const std::vector<std::uint32_t> supported =
        property32(connection_, root_, supported_, XCB_ATOM_ATOM, MaxSupportedAtoms);
    return std::find(supported.begin(), supported.end(), request_) != supported.end();
}

void FrameExtentsRequests::ask(std::uint32_t window) const
{
    if (!connection_)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request_;
    // The event is sent to the root, where a window manager listens with these masks; the window
    // asked about travels inside the message.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

std::optional<FrameExtentsRequests::Sides> FrameExtentsRequests::answer(std::uint32_t window) const
{
    if (!connection_)
        return std::nullopt;
    const std::vector<std::uint32_t> sides = property32(connection_, window, extents_, XCB_ATOM_CARDINAL, FrameSides);
    // The property's order is that of Sides: 4, 4, 24, 4 gives a top of 24. A shorter list is
    // refused whole.
    if (sides.size() != FrameSides)
        return std::nullopt;
    return Sides{int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
}

} // namespace forms
