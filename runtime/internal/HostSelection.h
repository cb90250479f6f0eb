#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// Where a screen saver host asks the program to draw, read from the command
// line and the environment as the X11 screen saver hosts give it: a window id
// in XSCREENSAVER_WINDOW, "-window-id N" (or "--window-id N", "--window-id=N"),
// or "-root" (the XSCREENSAVER_WINDOW window when there is one, else the root
// window). Knows nothing of the display; the run time checks the window exists.
class HostSelection {
public:
    enum class Kind { OwnWindow, Window, RootWindow, Invalid };

    Kind kind = Kind::OwnWindow;
    std::uint32_t windowId = 0;
    // For Invalid: what was wrong, as one line for standard error.
    std::string error;

    // A window id in decimal or in hexadecimal with "0x": a non-zero X
    // resource id. Anything else (signs, blanks inside, other characters, a
    // value beyond 32 bits) is not a window id.
    static std::optional<std::uint32_t> parseWindowId(const std::string& text);

    // args are the program's arguments without its own name; environmentWindow
    // is the value of XSCREENSAVER_WINDOW, or null when it is not set. The
    // configure switch alone on the command line opens the program's own
    // dialog, in a window of its own.
    static HostSelection choose(const std::vector<std::string>& args, const char* environmentWindow,
                                const std::string& configureSwitch);

    static constexpr const char* WindowVariable = "XSCREENSAVER_WINDOW";
};

} // namespace forms
