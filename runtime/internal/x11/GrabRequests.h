#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>

namespace forms {

class XConnections;

// The keyboard and pointer grab, asked over the toolkit's connection among
// the program's connections for one of the toolkit's windows; with no
// connections there is nothing to grab.
class GrabRequests {
public:
    // What the server said to a grab.
    enum class Status {
        Taken,
        // Another client holds it.
        HeldElsewhere,
        // The window is not viewable: unmapped, or mapped inside an unmapped one.
        NotViewable,
        // Another client's grab has frozen the device.
        Frozen,
        // The server answered with a time older than the last grab's.
        InvalidTime,
        // No answer: the connection has broken.
        NoAnswer,
    };

    // Whether grabs can be asked for: the toolkit runs on X11.
    static bool available(const XConnections* connections);
    // Keys go to `window` whatever has the focus.
    static Status grabKeyboard(const XConnections* connections, std::uint32_t window);
    // Pointer moves and clicks reach `window`, or whichever window of ours
    // they are over, whatever else is on the screen.
    static Status grabPointer(const XConnections* connections, std::uint32_t window);
    static void release(const XConnections* connections, bool keyboard, bool pointer);
};

} // namespace forms
