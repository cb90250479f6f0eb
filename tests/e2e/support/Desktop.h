#pragma once

#include "ChildProcess.h"
#include "Snapshot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class QImage;

namespace kazami::e2e {

// The X server that a Wayland compositor runs for its X clients, as a
// client finds it: the display's name and, where the server asks for one,
// the file with the cookie.
struct XwaylandServer {
    std::string display;
    std::string authority;
};

// A real Wayland desktop started headless for one test, as a GNOME or KDE
// session runs it: the compositor, its Xwayland, and the input and
// screenshots that its own interfaces give. One desktop kind per class; the
// tests that hold on every desktop take them through this face.
class Desktop {
public:
    virtual ~Desktop() = default;

    // How the tests name it: "KWin", "GNOME Shell".
    virtual std::string name() const = 0;
    // Up, with its Xwayland, its input and its screenshots ready.
    virtual bool running() const = 0;
    // What went wrong while starting, and the compositor's own log.
    virtual std::string diagnostics() const = 0;
    // Ends the compositor now, as a crash or a session's end does.
    virtual void stop() = 0;
    // What a client puts in WAYLAND_DISPLAY: the socket's full path, so
    // that the client may keep a runtime directory of its own.
    virtual const std::string& socketPath() const = 0;
    virtual const XwaylandServer& xwayland() const = 0;
    // Each output's place in the layout, left to right.
    virtual const std::vector<PixelRect>& outputs() const = 0;

    // A client of the compositor alone: no X display to fall back on, and
    // the runtime directory given, so that copies of other tests do not
    // count.
    std::map<std::string, std::string> waylandEnvironment(const std::string& runtimeDirectory) const;
    // A client as the desktop's session starts it: both displays set, as
    // GNOME and KDE Plasma set them, so that a program that takes X when it
    // can takes the compositor's Xwayland.
    std::map<std::string, std::string> sessionEnvironment(const std::string& runtimeDirectory) const;
    // Starts a program that stays, as the desktop's user starts it in the
    // session. Its environment is the test's with `environment` over it.
    std::unique_ptr<ChildProcess> startClient(const std::vector<std::string>& command,
                                              const std::map<std::string, std::string>& environment) const;

    // Which side of the desktop a window opens on: a Wayland client of the
    // compositor, or an X client of its Xwayland.
    enum class WindowSide { Wayland, X11 };
    // Opens the test window (TestWindow.cpp) in `rgb`, as a chat window or a
    // dialog pops up in the session, and returns once it says that it has
    // painted itself, or the time is up (then its standard error tells why).
    std::unique_ptr<ChildProcess> openWindow(WindowSide side, const std::string& runtimeDirectory,
                                             std::uint32_t rgb) const;
    // Puts the pointer at that place of the layout, by pushing it into a
    // corner first: the input interfaces move it only by so much.
    bool movePointerTo(int x, int y);

    // Whether the test can move the pointer and type keys there at all.
    virtual bool injectsInput() const { return true; }
    // Moves the pointer by that many pixels, clicks the left button where it
    // is, or types the key named as xkb names it ("a", "Escape", "Return",
    // "space"); false when the compositor refused it.
    virtual bool movePointer(double dx, double dy) = 0;
    virtual bool click() = 0;
    virtual bool typeKey(const std::string& key) = 0;
    // The whole layout, with the pointer as the compositor draws it; empty
    // when the screenshot failed.
    virtual Snapshot screenshot() const = 0;
};

// What the test window says once it has painted itself, got the keyboard,
// a key or a button (each on a line of its own).
constexpr const char* WindowPainted = "painted";
constexpr const char* WindowGotKey = "key ";
constexpr const char* WindowGotButton = "button";

// The path of the built test window (TestWindow.cpp), which a test opens
// on a desktop to see what a window opened there gets.
std::string testWindowPath();

// The Linux input code of a key named as xkb names it, for the compositors
// whose input interfaces take keys as a keyboard sends them.
std::optional<unsigned> inputKeyCode(const std::string& key);
// The left button's Linux input code.
constexpr unsigned LeftButtonCode = 0x110;

// A picture that a compositor gave, as the tests read screens.
Snapshot snapshotOf(const QImage& image);

// Makes the runtime directory of a compositor started for one test in its
// `home`, open to this user alone, as a login makes the user's; returns its
// path.
std::string makeRuntimeDirectory(const std::string& home);

// Makes the folder where X servers put their sockets, as a machine's boot
// does (with the sticky bit, open to every user), when it is missing: a
// bare container has none, and KWin then starts no Xwayland. Empty when it
// is there now, else why not.
std::string prepareX11SocketFolder();

// The Xwayland that `compositor` has started, once its window manager has
// taken the X screen: until then an X client would be drawn unmanaged.
std::optional<XwaylandServer> managedXwaylandOf(pid_t compositor);

} // namespace kazami::e2e
