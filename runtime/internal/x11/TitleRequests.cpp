/*
 * Sets a window's title as two separate property changes, queued on the toolkit's connection and
 * sent by one flush, with the atom numbers kept between calls so that only the first call on a
 * connection looks them up.
 */
#include "internal/x11/TitleRequests.h"

#include "internal/TextProperty.h"
#include "internal/x11/Atoms.h"
#include "internal/x11/XConnections.h"

#include <xcb/xcb.h>

#include <vector>

namespace forms {
namespace {

// The unit is 8 bits, so the lengths given below count bytes, not characters: "é" in UTF-8 counts
// 2.
constexpr std::uint8_t BytesFormat = 8;

// A member left at XCB_ATOM_NONE makes write() skip the property that needs it.
struct TitleAtoms {
    xcb_connection_t* connection = nullptr;
    std::uint32_t compoundText = XCB_ATOM_NONE;
    std::uint32_t netWmName = XCB_ATOM_NONE;
    std::uint32_t utf8String = XCB_ATOM_NONE;
};

// The atoms are asked for once for the connection: titles change while a
// dialog opens, where a round trip each time would only add to its wait.
const TitleAtoms& atomsOf(xcb_connection_t* connection)
{
    static TitleAtoms atoms;
    if (atoms.connection != connection) {
        // The results are taken by position: the order of these names must match the order of the
        // members after `connection`.
        const std::vector<std::uint32_t> found =
            Atoms::of(connection, {"COMPOUND_TEXT", "_NET_WM_NAME", "UTF8_STRING"});
        atoms = {connection, found[0], found[1], found[2]};
    }
    return atoms;
}

} // namespace

void TitleRequests::write(const XConnections& connections, std::uint32_t window, const std::string& title)
{
    xcb_connection_t* connection = connections.toolkit();
    if (!connection || window == XCB_WINDOW_NONE)
        return;
    const TitleAtoms& atoms = atomsOf(connection);
    const TextProperty name = TextProperty::fromUtf8(title);
    // STRING is predefined by the protocol, so such a title is written even without a
    // COMPOUND_TEXT atom.
    const std::uint32_t type =
        name.type == TextProperty::Type::String ? std::uint32_t(XCB_ATOM_STRING) : atoms.compoundText;
    if (type != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, type, BytesFormat,
                            std::uint32_t(name.bytes.size()), name.bytes.data());
    if (atoms.netWmName != XCB_ATOM_NONE && atoms.utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.netWmName, atoms.utf8String, BytesFormat,
                            std::uint32_t(title.size()), title.data());
    // xcb only queues the changes; without this they could wait until something else flushes the
    // connection.
    xcb_flush(connection);
}

} // namespace forms
