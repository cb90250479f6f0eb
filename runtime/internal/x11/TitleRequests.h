#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <string>

namespace forms {

// A title on one of the toolkit's windows, as a window manager reads it:
// WM_NAME as the ICCCM has it written (STRING or COMPOUND_TEXT, see
// TextProperty) and _NET_WM_NAME in UTF-8, as the EWMH has it. Written over
// the toolkit's connection, so that it comes after the toolkit's own writing
// of the same properties.
class TitleRequests {
public:
    // Does nothing where the toolkit has no connection to an X server.
    static void write(std::uint32_t window, const std::string& title);
};

} // namespace forms
