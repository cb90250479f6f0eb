#include "internal/x11/Atoms.h"

#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

#include <cstring>

namespace forms {

std::vector<std::uint32_t> Atoms::of(xcb_connection_t* connection, std::initializer_list<const char*> names)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    for (const char* name : names)
        asked.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    std::vector<std::uint32_t> atoms;
    for (const xcb_intern_atom_cookie_t& cookie : asked) {
        const XcbOwned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE));
    }
    return atoms;
}

} // namespace forms
