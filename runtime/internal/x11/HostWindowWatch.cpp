#include "internal/x11/HostWindowWatch.h"

#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace forms {
namespace {

// Events arrive with the "sent by another client" bit set in their type.
constexpr std::uint8_t EventTypeMask = 0x7F;

std::string hexId(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

} // namespace

std::unique_ptr<HostWindowWatch> HostWindowWatch::open(const HostSelection& selection, XConnections& connections,
                                                       std::string& error)
{
    xcb_connection_t* connection = connections.own();
    if (!connection) {
        error = "drawing into another program's window needs an X11 display";
        return nullptr;
    }
    const std::uint32_t id =
        selection.kind == HostSelection::Kind::RootWindow ? connections.defaultRoot(connection) : selection.windowId;

    // Watching first and measuring second leaves no moment in which the
    // window could go unnoticed.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_void_cookie_t watched = xcb_change_window_attributes_checked(connection, id, XCB_CW_EVENT_MASK, &mask);
    const xcb_get_geometry_cookie_t measured = xcb_get_geometry(connection, id);
    const xcb_get_window_attributes_cookie_t described = xcb_get_window_attributes(connection, id);
    const XcbOwned<xcb_generic_error_t> failure(xcb_request_check(connection, watched));
    const XcbOwned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, measured, nullptr));
    const XcbOwned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, described, nullptr));
    if (failure || !geometry || !attributes) {
        const std::string& display = connections.displayName();
        error = "there is no window " + hexId(id) + " on the display" + (display.empty() ? "" : " " + display);
        return nullptr;
    }
    // A window of class InputOnly takes input and shows nothing: there is
    // nothing to draw into.
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
        error = "the window " + hexId(id) + " is an InputOnly window, which cannot be drawn into";
        return nullptr;
    }
    return std::unique_ptr<HostWindowWatch>(
        new HostWindowWatch(connections, id, Size{geometry->width, geometry->height}));
}

HostWindowWatch::HostWindowWatch(XConnections& connections, std::uint32_t id, Size size)
    : connections_(connections)
    , id_(id)
    , size_(size)
{
}

HostWindowWatch::~HostWindowWatch() { connections_.stopListening(this); }

void HostWindowWatch::follow(std::function<void(const News&)> onNews)
{
    onNews_ = std::move(onNews);
    connections_.listen(
        this, [this](const void* event) { read(event); },
        [this] {
            if (onNews_)
                onNews_(News{true, true, std::nullopt});
        });
    // Events that arrived with the replies are already queued.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&connections = connections_] { connections.readOwnEvents(); },
        Qt::QueuedConnection);
}

void HostWindowWatch::read(const void* event)
{
    News news;
    const std::uint8_t type = static_cast<const xcb_generic_event_t*>(event)->response_type & EventTypeMask;
    if (type == XCB_DESTROY_NOTIFY && static_cast<const xcb_destroy_notify_event_t*>(event)->window == id_) {
        news.gone = true;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window != id_)
            return;
        news.resized = Size{configure->width, configure->height};
    } else {
        return;
    }
    if (news.gone) {
        // One round trip tells a host that closed its window from a display
        // that went away.
        xcb_connection_t* connection = connections_.own();
        if (!xcb_connection_has_error(connection)) {
            const XcbOwned<xcb_get_input_focus_reply_t> answer(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        news.displayGone = xcb_connection_has_error(connection) != 0;
    }
    if (onNews_)
        onNews_(news);
}

} // namespace forms
