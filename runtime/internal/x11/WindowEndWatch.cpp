#include "internal/x11/WindowEndWatch.h"

#include "internal/x11/XConnections.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace forms {
namespace {

// Events arrive with the "sent by another client" bit set in their type.
constexpr std::uint8_t EventTypeMask = 0x7F;

} // namespace

WindowEndWatch::WindowEndWatch(XConnections& connections, std::uint32_t window, std::function<void()> onDestroyed)
    : connections_(connections)
    , window_(window)
    , onDestroyed_(std::move(onDestroyed))
{
    xcb_connection_t* connection = connections.own();
    if (!connection || xcb_connection_has_error(connection))
        return;
    // A window just made on the toolkit's connection exists on the server
    // only once the server has carried out what that connection sent: the
    // two connections' requests keep no order between them, and the server,
    // finding both with requests waiting, may well serve the program's own
    // first and refuse the choice of events below for a window it does not
    // know yet, leaving the window unwatched. The toolkit's answer to one
    // question says the server has done everything asked before it.
    if (xcb_connection_t* toolkit = connections.toolkit();
        toolkit && toolkit != connection && !xcb_connection_has_error(toolkit))
        std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    connections.listen(this, [this](const void* event) { read(event); });
    // Each client chooses its own events on a window: this choice leaves
    // the toolkit's as it was.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

WindowEndWatch::~WindowEndWatch() { connections_.stopListening(this); }

void WindowEndWatch::read(const void* event)
{
    const std::uint8_t type = static_cast<const xcb_generic_event_t*>(event)->response_type & EventTypeMask;
    if (type != XCB_DESTROY_NOTIFY || static_cast<const xcb_destroy_notify_event_t*>(event)->window != window_
        || !onDestroyed_)
        return;
    // One round trip tells a window destroyed by a client from a display
    // that went away, destroying its windows first.
    xcb_connection_t* connection = connections_.own();
    if (!xcb_connection_has_error(connection))
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (xcb_connection_has_error(connection))
        return;
    // The handler may end the watch.
    const std::function<void()> destroyed = std::move(onDestroyed_);
    onDestroyed_ = nullptr;
    destroyed();
}

} // namespace forms
