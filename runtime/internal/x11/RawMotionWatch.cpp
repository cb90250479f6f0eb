#include "internal/x11/RawMotionWatch.h"

#include "internal/x11/XConnections.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace forms {
namespace {

// Raw events reach a client whoever holds the device from this version on.
constexpr std::uint16_t NeededMajor = 2;
constexpr std::uint16_t NeededMinor = 2;
constexpr std::uint8_t SentEventBit = 0x80;
// A Wayland compositor's X server names its devices after the compositor's
// seat: "xwayland-pointer:13", "xwayland-keyboard:13".
constexpr std::string_view WaylandDevicePrefix = "xwayland-";

// Whether the server is a Wayland compositor's, by the names of its input
// devices: the one trait that every version of it shows.
bool onWaylandCompositor(xcb_connection_t* connection)
{
    const std::unique_ptr<xcb_input_xi_query_device_reply_t, decltype(&std::free)> devices(
        xcb_input_xi_query_device_reply(connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL),
                                        nullptr),
        &std::free);
    if (!devices)
        return false;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        const std::string_view name(xcb_input_xi_device_info_name(it.data), it.data->name_len);
        if (name.substr(0, WaylandDevicePrefix.size()) == WaylandDevicePrefix)
            return true;
    }
    return false;
}

// The selection of raw movements on the root window, for every device, or
// of nothing.
void selectRawMotion(xcb_connection_t* connection, xcb_window_t root, bool select)
{
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection = {{XCB_INPUT_DEVICE_ALL, 1}, select ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
    xcb_input_xi_select_events(connection, root, 1, &selection.head);
}

} // namespace

RawMotionWatch::RawMotionWatch()
{
    XConnections* connections = XConnections::current();
    xcb_connection_t* connection = connections ? connections->own() : nullptr;
    if (!connection)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    const std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, NeededMajor, NeededMinor),
                                         nullptr),
        &std::free);
    if (!version || version->major_version < NeededMajor
        || (version->major_version == NeededMajor && version->minor_version < NeededMinor))
        return;
    if (!onWaylandCompositor(connection))
        return;
    extension_ = extension->major_opcode;
    connections->listen(this, [this](const void* event) { deviceMoved(event); });
    selectRawMotion(connection, connections->defaultRoot(connection), true);
    xcb_flush(connection);
    watching_ = true;
}

RawMotionWatch::~RawMotionWatch()
{
    XConnections* connections = XConnections::current();
    if (!watching_ || !connections)
        return;
    connections->stopListening(this);
    if (xcb_connection_t* connection = connections->own(); connection && !connections->broken()) {
        selectRawMotion(connection, connections->defaultRoot(connection), false);
        xcb_flush(connection);
    }
}

bool RawMotionWatch::movedSinceAsked()
{
    XConnections* connections = XConnections::current();
    xcb_connection_t* connection = connections ? connections->own() : nullptr;
    if (watching_ && connection && !connections->broken()) {
        // Everything the server sent before its answer waits in the
        // connection's queue once the answer is in.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        connections->readQueuedOwnEvents();
    }
    const bool moved = movements_ > 0;
    movements_ = 0;
    return moved;
}

void RawMotionWatch::deviceMoved(const void* event)
{
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(event);
    if ((generic->response_type & ~SentEventBit) == XCB_GE_GENERIC && generic->extension == extension_
        && generic->event_type == XCB_INPUT_RAW_MOTION)
        ++movements_;
}

} // namespace forms
