#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <string>

namespace forms {

class XConnections;

// A title on one of the toolkit's windows, as a window manager reads it:
// WM_NAME as the ICCCM has it written (STRING or COMPOUND_TEXT, see
// TextProperty) and _NET_WM_NAME in UTF-8, as the EWMH has it. Written over
// the toolkit's connection, so that it comes after the toolkit's own writing
// of the same properties.
class TitleRequests {
public:
    // Writes over the toolkit's connection among `connections`; does
    // nothing where the toolkit has none.
    static void write(const XConnections& connections, std::uint32_t window, const std::string& title);
};

} // namespace forms
