#include "internal/x11/DisplayElection.h"

#include "internal/x11/Atoms.h"
#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

#include <cctype>

namespace forms {
namespace {

constexpr const char* SelectionPrefix = "_";
constexpr const char* ShowSuffix = "_SHOW";

xcb_window_t ownerOf(xcb_connection_t* connection, xcb_atom_t selection)
{
    const XcbOwned<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr)};
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

std::string DisplayElection::showSelection(const std::string& moduleName)
{
    std::string name = SelectionPrefix;
    // The module name "my-app" gives "_MY_APP_SHOW". The unsigned type matters, because isalnum
    // and toupper are undefined for negative values other than EOF.
    for (unsigned char c : moduleName)
        name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    return name + ShowSuffix;
}

bool DisplayElection::available(const XConnections* connections)
{
    xcb_connection_t* connection = connections ? connections->own() : nullptr;
    return connection && xcb_connection_has_error(connection) == 0;
}

DisplayElection::DisplayElection(XConnections& connections, const std::string& selection)
    : connections_(connections)
{
    if (!available(&connections))
        return;
    xcb_connection_t* connection = connections.own();
    const xcb_atom_t atom = Atoms::of(connection, {selection.c_str()}).front();
    const xcb_window_t root = connections.defaultRoot(connection);
    if (atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return;
    // The owner is a window of this copy's that nobody sees.
    window_ = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    // Under the grab no other client's request is carried out between the
    // look and the taking.
    xcb_grab_server(connection);
    const xcb_window_t before = ownerOf(connection, atom);
    if (before == XCB_WINDOW_NONE)
        xcb_set_selection_owner(connection, window_, atom, XCB_CURRENT_TIME);
    const xcb_window_t after = ownerOf(connection, atom);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    if (xcb_connection_has_error(connection) != 0)
        outcome_ = Outcome::Failed;
    else if (after == window_)
        outcome_ = Outcome::Elected;
    else if (after != XCB_WINDOW_NONE)
        outcome_ = Outcome::Outvoted;
}

DisplayElection::~DisplayElection()
{
    xcb_connection_t* connection = connections_.own();
    if (window_ && connection && xcb_connection_has_error(connection) == 0) {
        xcb_destroy_window(connection, window_);
        xcb_flush(connection);
    }
}

} // namespace forms
