#include "internal/x11/RawMotionWatch.h"

#include "internal/x11/XConnections.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <sys/uio.h>

namespace forms {
namespace {

// Raw events reach a client whoever holds the device from this version on.
constexpr std::uint16_t NeededMajor = 2;
constexpr std::uint16_t NeededMinor = 2;
constexpr std::uint8_t SentEventBit = 0x80;
constexpr std::size_t ProtocolUnit = 4;
// A Wayland compositor's X server names its devices after the compositor's
// seat: "xwayland-pointer:13", "xwayland-keyboard:13".
constexpr std::string_view WaylandDevicePrefix = "xwayland-";

// The input extension's few requests are sent through libxcb's own means
// for extensions, with the layouts that the extension's header gives: its
// library would be one more for every start of the program to load, for a
// watch that only Wayland desktops need.
xcb_extension_t InputExtension = {"XInputExtension", 0};

unsigned sendRequest(xcb_connection_t* connection, std::uint8_t opcode, void* request, std::size_t size, bool hasReply)
{
    // libxcb keeps the two parts before the request's own for itself.
    iovec parts[3] = {{}, {}, {request, size}};
    const xcb_protocol_request_t info = {1, &InputExtension, opcode, hasReply ? std::uint8_t(0) : std::uint8_t(1)};
    return xcb_send_request(connection, hasReply ? XCB_REQUEST_CHECKED : 0, parts + 2, &info);
}

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> replyTo(xcb_connection_t* connection, unsigned sequence)
{
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<Reply*>(xcb_wait_for_reply(connection, sequence, &error));
    std::free(error);
    return {reply, &std::free};
}

bool speaksNeededVersion(xcb_connection_t* connection)
{
    xcb_input_xi_query_version_request_t request = {};
    request.major_version = NeededMajor;
    request.minor_version = NeededMinor;
    const auto version = replyTo<xcb_input_xi_query_version_reply_t>(
        connection, sendRequest(connection, XCB_INPUT_XI_QUERY_VERSION, &request, sizeof request, true));
    return version
        && (version->major_version > NeededMajor
            || (version->major_version == NeededMajor && version->minor_version >= NeededMinor));
}

// Whether the server is a Wayland compositor's, by the names of its input
// devices: the one trait that every version of it shows.
bool onWaylandCompositor(xcb_connection_t* connection)
{
    xcb_input_xi_query_device_request_t request = {};
    request.deviceid = XCB_INPUT_DEVICE_ALL;
    const auto devices = replyTo<xcb_input_xi_query_device_reply_t>(
        connection, sendRequest(connection, XCB_INPUT_XI_QUERY_DEVICE, &request, sizeof request, true));
    if (!devices)
        return false;
    // Each device: its fixed part, its name padded to whole units, then its
    // classes, each as long as it says.
    const auto* at = reinterpret_cast<const std::uint8_t*>(devices.get() + 1);
    const std::uint8_t* const end = at + std::size_t(devices->length) * ProtocolUnit;
    for (unsigned i = 0; i < devices->num_infos; ++i) {
        if (at + sizeof(xcb_input_xi_device_info_t) > end)
            return false;
        const auto* info = reinterpret_cast<const xcb_input_xi_device_info_t*>(at);
        const auto* name = at + sizeof(xcb_input_xi_device_info_t);
        const std::size_t nameLength = info->name_len;
        if (name + nameLength > end)
            return false;
        if (std::string_view(reinterpret_cast<const char*>(name), nameLength).substr(0, WaylandDevicePrefix.size())
            == WaylandDevicePrefix)
            return true;
        at = name + (nameLength + ProtocolUnit - 1) / ProtocolUnit * ProtocolUnit;
        for (unsigned c = 0; c < info->num_classes; ++c) {
            if (at + sizeof(xcb_input_device_class_t) > end)
                return false;
            const std::size_t units = reinterpret_cast<const xcb_input_device_class_t*>(at)->len;
            if (units == 0)
                return false;
            at += units * ProtocolUnit;
        }
    }
    return false;
}

// The selection of raw movements on the root window, for every device, or
// of nothing.
void selectRawMotion(xcb_connection_t* connection, xcb_window_t root, bool select)
{
    struct {
        xcb_input_xi_select_events_request_t head;
        xcb_input_event_mask_t mask;
        std::uint32_t bits;
    } request = {};
    request.head.window = root;
    request.head.num_mask = 1;
    request.mask.deviceid = XCB_INPUT_DEVICE_ALL;
    request.mask.mask_len = 1;
    request.bits = select ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u;
    sendRequest(connection, XCB_INPUT_XI_SELECT_EVENTS, &request, sizeof request, false);
}

} // namespace

RawMotionWatch::RawMotionWatch(XConnections* connections)
    : connections_(connections)
{
    xcb_connection_t* connection = connections ? connections->own() : nullptr;
    if (!connection)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &InputExtension);
    if (!extension || !extension->present || !speaksNeededVersion(connection) || !onWaylandCompositor(connection))
        return;
    extension_ = extension->major_opcode;
    connections->listen(this, [this](const void* event) { deviceMoved(event); });
    selectRawMotion(connection, connections->defaultRoot(connection), true);
    xcb_flush(connection);
    watching_ = true;
}

RawMotionWatch::~RawMotionWatch()
{
    XConnections* connections = connections_;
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
    XConnections* connections = connections_;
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
