#include "internal/ClipboardHandOver.h"

#include "internal/WindowSystem.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace forms {
namespace {

// Events that another client sent (as the manager's answer is) carry this bit.
constexpr std::uint8_t SentEventBit = 0x80;

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Whether the manager's answer to the request from `requestor` is among
// the events that arrived.
bool answered(xcb_connection_t* connection, xcb_window_t requestor)
{
    bool found = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if ((event->response_type & ~SentEventBit) == XCB_SELECTION_NOTIFY)
            found = found || reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == requestor;
        std::free(event);
    }
    return found;
}

} // namespace

void ClipboardHandOver::beforeLeaving()
{
    xcb_connection_t* toolkit = WindowSystem::x11Connection();
    if (!toolkit || xcb_connection_has_error(toolkit) || !QGuiApplication::clipboard()->ownsClipboard())
        return;
    // The request and the manager's answer go over a connection of our own,
    // while the toolkit's connection answers the manager's requests for the
    // clipboard's contents, as it does whenever another program pastes.
    Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return;
    const xcb_atom_t manager = atom(connection.get(), "CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = atom(connection.get(), "SAVE_TARGETS");
    const xcb_atom_t property = atom(connection.get(), "KAZAMI_CLIPBOARD_SAVED");
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), manager), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_window_t requestor = xcb_generate_id(connection.get());
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // With no list of targets on the property, the manager saves every
    // target the clipboard offers.
    xcb_convert_selection(connection.get(), requestor, manager, saveTargets, property, XCB_CURRENT_TIME);
    xcb_flush(connection.get());

    QEventLoop loop;
    QSocketNotifier answer(xcb_get_file_descriptor(connection.get()), QSocketNotifier::Read);
    QObject::connect(&answer, &QSocketNotifier::activated, &loop, [&] {
        if (answered(connection.get(), requestor) || xcb_connection_has_error(connection.get()))
            loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    if (!answered(connection.get(), requestor))
        loop.exec();
}

} // namespace forms
