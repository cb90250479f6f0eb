#include "internal/x11/ClipboardManagerRequests.h"

#include "internal/x11/Atoms.h"
#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

#include <vector>

namespace forms {
namespace {

// Events that another client sent (as the manager's answer is) carry this bit.
constexpr std::uint8_t SentEventBit = 0x80;

} // namespace

ClipboardManagerRequests::ClipboardManagerRequests(XConnections& connections)
    : connections_(connections)
{
}

ClipboardManagerRequests::~ClipboardManagerRequests()
{
    connections_.stopListening(this);
    xcb_connection_t* connection = connections_.own();
    if (requestor_ && connection && !xcb_connection_has_error(connection)) {
        xcb_destroy_window(connection, requestor_);
        xcb_flush(connection);
    }
}

bool ClipboardManagerRequests::available(const XConnections* connections)
{
    return connections && connections->toolkit() && connections->own() && !connections->broken();
}

bool ClipboardManagerRequests::ask(std::function<void()> onAnswer)
{
    xcb_connection_t* connection = connections_.own();
    if (!available(&connections_))
        return false;
    const std::vector<std::uint32_t> atoms =
        Atoms::of(connection, {"CLIPBOARD_MANAGER", "SAVE_TARGETS", "KAZAMI_CLIPBOARD_SAVED"});
    const xcb_atom_t manager = atoms[0];
    const XcbOwned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return false;
    onAnswer_ = std::move(onAnswer);
    // A display that goes away answers too: there is nothing left to wait for.
    connections_.listen(
        this, [this](const void* event) { read(event); }, [this] { answer(); });
    requestor_ = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor_, connections_.defaultRoot(connection), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // With no list of targets on the property, the manager saves every
    // target the clipboard offers.
    xcb_convert_selection(connection, requestor_, manager, atoms[1], atoms[2], XCB_CURRENT_TIME);
    xcb_flush(connection);
    return true;
}

bool ClipboardManagerRequests::answered()
{
    connections_.readOwnEvents();
    return answered_ || !connections_.own();
}

void ClipboardManagerRequests::read(const void* event)
{
    // A sent SelectionNotify arrives as 0x9F, and clearing 0x80 leaves 31, its plain type. The
    // property is not examined, so a refusal ends the wait as well.
    if ((static_cast<const xcb_generic_event_t*>(event)->response_type & ~SentEventBit) != XCB_SELECTION_NOTIFY
        || static_cast<const xcb_selection_notify_event_t*>(event)->requestor != requestor_)
        return;
    answer();
}

void ClipboardManagerRequests::answer()
{
    answered_ = true;
    if (onAnswer_)
        onAnswer_();
}

} // namespace forms
