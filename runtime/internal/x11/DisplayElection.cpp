#include "internal/x11/DisplayElection.h"

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>

namespace forms {
namespace {

constexpr const char* SelectionPrefix = "_";
constexpr const char* ShowSuffix = "_SHOW";

template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name)
{
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr)};
    return reply.reply ? reply.reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t ownerOf(xcb_connection_t* connection, xcb_atom_t selection)
{
    const Freed<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr)};
    return reply.reply ? reply.reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

std::string DisplayElection::showSelection(const std::string& moduleName)
{
    std::string name = SelectionPrefix;
    for (unsigned char c : moduleName)
        name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    return name + ShowSuffix;
}

DisplayElection::DisplayElection(xcb_connection_t* connection, const std::string& selection)
    : connection_(connection)
{
    if (!connection_ || xcb_connection_has_error(connection_) != 0)
        return;
    const xcb_atom_t atom = internAtom(connection_, selection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (atom == XCB_ATOM_NONE || !screen)
        return;
    // The owner is a window of this copy's that nobody sees.
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Under the grab no other client's request is carried out between the
    // look and the taking.
    xcb_grab_server(connection_);
    const xcb_window_t before = ownerOf(connection_, atom);
    if (before == XCB_WINDOW_NONE)
        xcb_set_selection_owner(connection_, window_, atom, XCB_CURRENT_TIME);
    const xcb_window_t after = ownerOf(connection_, atom);
    xcb_ungrab_server(connection_);
    xcb_flush(connection_);
    if (xcb_connection_has_error(connection_) != 0)
        outcome_ = Outcome::Failed;
    else if (after == window_)
        outcome_ = Outcome::Elected;
    else if (after != XCB_WINDOW_NONE)
        outcome_ = Outcome::Outvoted;
}

DisplayElection::~DisplayElection()
{
    if (window_ && connection_ && xcb_connection_has_error(connection_) == 0) {
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
}

} // namespace forms
