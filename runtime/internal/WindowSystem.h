#pragma once

#include "internal/RunTimeOnly.h"

#include <functional>
#include <string>

namespace forms {

// Which window system the program talks to. Decided once, before the toolkit
// starts, from the environment; everything that only X11 has (stacking
// bands, input grabs, drawing into a host's window) asks here rather than
// testing the toolkit's platform itself.
//
// An X display is taken whenever there is one, a Wayland desktop's included:
// only X11 lets a window stay above panels and docks, hold the keyboard and
// the pointer, and draw inside the window of a screen saver host. Without an
// X display, a Wayland display is taken when there is one. QT_QPA_PLATFORM,
// when set, decides instead; as for the toolkit, it may be a list of
// platforms separated by semicolons, of which the first that can be reached
// is taken.
//
// Inside a host's window on X11 the toolkit runs on its off-screen platform
// and makes no X window at all: a window the toolkit makes is a top-level
// window to it, which it announces to the window manager with messages to
// the root window that a host (a screen locker) takes for a fault. The run
// time shows what the toolkit draws there through X windows of its own.
class WindowSystem {
public:
    enum class Kind { X11, Wayland, Other };

    struct Environment {
        const char* platform = nullptr; // QT_QPA_PLATFORM
        const char* display = nullptr; // DISPLAY
        const char* waylandDisplay = nullptr; // WAYLAND_DISPLAY
    };

    struct Choice {
        Kind kind = Kind::Other;
        // What QT_QPA_PLATFORM is to hold for the toolkit; empty to leave
        // it as it is.
        std::string platform;
    };
    // Whether a display of that kind can be opened now.
    using Reachable = std::function<bool(Kind)>;

    // `reachable` is asked only where a list leaves a choice. With no entry
    // that can be reached the first entry is taken, so that the user hears
    // what is wrong with the display asked for first.
    static Choice choose(const Environment& environment, const Reachable& reachable);
    // The toolkit platform to ask for; empty for Other (the one the
    // environment names is used as it stands).
    static const char* toolkitPlatform(Kind kind);
    // The same choice for a program that draws inside a host's window: on
    // X11 the toolkit stays off the display.
    static Choice inHost(const Choice& choice);
    static constexpr const char* OffDisplayPlatform = "offscreen";
    // Set (to anything but 0), the toolkit draws everything itself: no
    // picture goes to the X server or the compositor to be moved there.
    static constexpr const char* ToolkitDrawingVariable = "KAZAMI_TOOLKIT_DRAWING";

    // Where a Wayland client finds the display named `name` (the default one
    // when there is no name): the name itself when it is an absolute path,
    // else the name in `runtimeDirectory`. Empty when neither gives a place.
    static std::string waylandSocketPath(const char* name, const char* runtimeDirectory);
    static constexpr const char* DefaultWaylandDisplay = "wayland-0";
    // Connects to a display's socket and hangs up at once: 0 when it
    // accepts, else why not, as an errno value (ENOENT for no socket,
    // ECONNREFUSED for one that nobody serves, ENAMETOOLONG for a path that
    // cannot be a socket's).
    static int socketAnswer(const std::string& path);

    // The window system that the program's windows are on: the one the
    // start-up chose, else the running toolkit's. A fact of the process, as
    // the toolkit's platform (QGuiApplication::platformName) is, decided
    // once before anything asks.
    static Kind current();
    static bool isX11() { return current() == Kind::X11; }
    // The start-up's choice, which stands even where the toolkit itself
    // runs off the display.
    static void setChosen(Kind kind);
};

} // namespace forms
