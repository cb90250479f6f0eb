#include "internal/FrameExtents.h"

#include "internal/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace forms {
namespace {

constexpr int FrameSides = 4;
constexpr int AskAgainMs = 2;
constexpr std::uint32_t MaxSupportedAtoms = 4096;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply)
        value = reply->atom;
    std::free(reply);
    return value;
}

// The values of a 32-bit property, or none.
std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type, std::uint32_t count)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / sizeof(std::uint32_t));
    }
    std::free(reply);
    return values;
}

// A window manager runs when the window it names on the root names itself
// too; the root's list of what it supports outlives a manager that is gone.
bool managerAnswers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request)
{
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> named = property32(connection, root, check, XCB_ATOM_WINDOW, 1);
    if (named.size() != 1)
        return false;
    const std::vector<std::uint32_t> self = property32(connection, named[0], check, XCB_ATOM_WINDOW, 1);
    if (self.size() != 1 || self[0] != named[0])
        return false;
    const std::vector<std::uint32_t> supported =
        property32(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, MaxSupportedAtoms);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

// The root window of the display's default screen, where the toolkit opens its windows.
xcb_window_t defaultRoot(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return XCB_WINDOW_NONE;
    return it.data->root;
}

} // namespace

std::optional<QMargins> FrameExtents::request(QWidget& window)
{
    xcb_connection_t* connection = WindowSystem::x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = defaultRoot(connection);
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !managerAnswers(connection, root, request))
        return std::nullopt;
    // Only a window that exists can be asked about; without a manager to
    // answer, it is made at its usual time, when it is first shown.
    const auto id = static_cast<xcb_window_t>(window.winId());

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The answer is a property on the window; the toolkit's own event queue
    // is left alone while it comes.
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
    for (;;) {
        const std::vector<std::uint32_t> sides = property32(connection, id, extents, XCB_ATOM_CARDINAL, FrameSides);
        if (sides.size() == FrameSides)
            return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(AskAgainMs));
    }
}

} // namespace forms
