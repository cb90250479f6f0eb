#pragma once

#include "Screen.h"

#include <optional>
#include <string_view>

namespace forms {

class XConnections;

// The root window of the X screen that the toolkit opens its windows on: the
// screen itself, as large as the server's frame buffer, whether or not any
// monitor shows it.
class RootWindow {
public:
    // The screen's size in pixels now, asked over the toolkit's connection
    // among `connections`; nothing off X11 or when the server does not
    // answer.
    static std::optional<Screen::PixelSize> size(const XConnections& connections);

    // The dots per inch that the desktop's X resources give its fonts
    // (`Xft.dpi`), read over the program's own connection before the toolkit
    // starts; nothing where the resources set none or there is no connection.
    static std::optional<double> resourceDpi(const XConnections& connections);
    // The same, read from the resources' text: a line `Xft.dpi:` with a
    // positive number after blanks; the last such line counts, as when the
    // resources are loaded.
    static std::optional<double> dpiIn(std::string_view resources);
};

} // namespace forms
