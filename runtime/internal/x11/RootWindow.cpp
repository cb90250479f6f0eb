/*
 * Asks the X server for the present pixel size of a root window and for the font resolution
 * written in its resource text. Both queries first pair a connection with its root through one
 * helper, then block until the server replies. A missing connection, root or usable reply ends in
 * an empty optional. The resource text is parsed by a separate step that needs no server.
 */
#include "internal/x11/RootWindow.h"

#include "internal/x11/XConnections.h"
#include "internal/x11/XcbOwned.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace forms {
namespace {

// One of the program's connections and the root of the screen that DISPLAY
// names on it.
struct RootOn {
    xcb_connection_t* connection;
    xcb_window_t root;
};

// `which` selects the connection to use, so both callers share the null checks; a null
// `connections` is never dereferenced.
std::optional<RootOn> rootOn(const XConnections* connections, xcb_connection_t* (XConnections::*which)() const)
{
    xcb_connection_t* connection = connections ? (connections->*which)() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = connections->defaultRoot(connection);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    return RootOn{connection, root};
}

} // namespace

std::optional<Screen::PixelSize> RootWindow::size(const XConnections& connections)
{
    // The toolkit opens its windows on the screen that DISPLAY names.
    const std::optional<RootOn> on = rootOn(&connections, &XConnections::toolkit);
    if (!on)
        return std::nullopt;
    xcb_connection_t* connection = on->connection;
    const xcb_window_t root = on->root;
    // The setup gives the size the screen had when the connection opened;
    // RandR may have changed it since, so the server is asked.
    const XcbOwned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return Screen::PixelSize{geometry->width, geometry->height};
}

std::optional<double> RootWindow::resourceDpi(const XConnections& connections)
{
    const std::optional<RootOn> on = rootOn(&connections, &XConnections::own);
    if (!on)
        return std::nullopt;
    xcb_connection_t* connection = on->connection;
    const xcb_window_t root = on->root;
    // The resources are one string property of the root, of any length.
    constexpr std::uint32_t WholeProperty = std::numeric_limits<std::uint32_t>::max() / 4;
    // The length is counted in 4-byte units: 1073741823 of them make 4294967292 bytes, which still
    // fits 32 bits.
    const XcbOwned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, WholeProperty),
        nullptr));
    // A root without the property still gets a reply, with type None and format 0, so a null test
    // alone would not do.
    if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING)
        return std::nullopt;
    // The view points into the reply's memory and has no terminating zero; `reply` outlives the
    // parsing.
    return dpiIn(std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))));
}

std::optional<double> RootWindow::dpiIn(std::string_view resources)
{
    constexpr std::string_view Name = "Xft.dpi:";
    std::optional<double> dpi;
    while (!resources.empty()) {
        // A last line without a newline gives npos, cut here to the text's length; the clamp below
        // then leaves nothing, ending the loop.
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        if (line.substr(0, Name.size()) != Name)
            continue;
        line.remove_prefix(Name.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        double value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        const bool blanksAfter =
            std::all_of(rest, line.data() + line.size(), [](char c) { return c == ' ' || c == '\t'; });
        // "96 " passes and "96dpi" does not. from_chars also reads "inf" and "nan", which are
        // refused here. A refused line keeps the earlier value: 96 then 0 gives 96.
        if (error == std::errc() && blanksAfter && value > 0 && std::isfinite(value))
            dpi = value;
    }
    return dpi;
}

} // namespace forms
