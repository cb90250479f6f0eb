#include "internal/x11/GrabRequests.h"

#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

namespace forms {
namespace {

constexpr std::uint16_t PointerEvents =
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

xcb_connection_t* connection(const XConnections* connections) { return connections ? connections->toolkit() : nullptr; }

GrabRequests::Status statusOf(const std::uint8_t* status)
{
    // The status arrives by pointer so that a missing reply can be told from success, whose code
    // in the protocol is 0.
    if (!status)
        return GrabRequests::Status::NoAnswer;
    switch (*status) {
    case XCB_GRAB_STATUS_SUCCESS: return GrabRequests::Status::Taken;
    case XCB_GRAB_STATUS_ALREADY_GRABBED: return GrabRequests::Status::HeldElsewhere;
    case XCB_GRAB_STATUS_NOT_VIEWABLE: return GrabRequests::Status::NotViewable;
    case XCB_GRAB_STATUS_FROZEN: return GrabRequests::Status::Frozen;
    case XCB_GRAB_STATUS_INVALID_TIME: return GrabRequests::Status::InvalidTime;
    default: return GrabRequests::Status::NoAnswer;
    }
}

} // namespace

bool GrabRequests::available(const XConnections* connections) { return connection(connections) != nullptr; }

GrabRequests::Status GrabRequests::grabKeyboard(const XConnections* connections, std::uint32_t window)
{
    xcb_connection_t* c = connection(connections);
    if (!c)
        return Status::NoAnswer;
    const XcbOwned<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    return statusOf(reply ? &reply->status : nullptr);
}

GrabRequests::Status GrabRequests::grabPointer(const XConnections* connections, std::uint32_t window)
{
    xcb_connection_t* c = connection(connections);
    if (!c)
        return Status::NoAnswer;
    const XcbOwned<xcb_grab_pointer_reply_t> reply(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 1, window, PointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    return statusOf(reply ? &reply->status : nullptr);
}

void GrabRequests::release(const XConnections* connections, bool keyboard, bool pointer)
{
    xcb_connection_t* c = connection(connections);
    if (!c)
        return;
    if (keyboard)
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    if (pointer)
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
}

} // namespace forms
