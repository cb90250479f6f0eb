#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace forms {

class ServerDisplay;
struct LaunchEnvironment;

// Every connection the program has to the X server, and the only place that
// knows them. There are two, and no more are opened:
// - the program's own, opened first, before the toolkit starts: it proves
//   that the display answers (the toolkit aborts with a core dump when it
//   cannot reach it) and keeps the server from resetting until the toolkit
//   is connected (an X server with no other client resets when its last one
//   leaves). It then stays open for the display's election of its show,
//   whose selection lasts as long as the process, and for what is watched
//   apart from the toolkit: the host's window, for its size and its end
//   (over the toolkit's connection, asking for those events would replace
//   the toolkit's own choice of events on that window, and they would reach
//   the toolkit's handling of it), and the clipboard manager's answer at the
//   end of the program;
// - the toolkit's, over which everything concerning the toolkit's own
//   windows goes, in order with the toolkit's requests: the stage the server
//   shows, the keyboard and pointer grab, the question of frame extents.
//   Inside a host's window the toolkit runs off the display and has none;
//   the program's own connection then carries the drawing as well, in
//   windows of the program's own.
// The start-up makes one owner, opens its connection and hands the owner to
// whatever needs a connection (the forms get it through DisplayLinks); a
// test that drives the X server in-process makes one of its own and hands
// that on the same way. Nothing finds the owner by itself.
class XConnections {
public:
    XConnections();
    ~XConnections();
    XConnections(const XConnections&) = delete;
    XConnections& operator=(const XConnections&) = delete;

    // Opens the program's own connection to the display that DISPLAY names
    // in the launch environment. Empty when it answers, else what is wrong,
    // as the user would read it.
    std::string open(const LaunchEnvironment& launch);
    // The name of the display that open reached, as DISPLAY gives it.
    const std::string& displayName() const { return displayName_; }
    // Empty when the toolkit can paint on that display's screen, else why
    // not: it paints nothing on a screen of fewer than MinimumDepth bits a
    // pixel, and says nothing of it either.
    std::string colourProblem() const;
    static constexpr int MinimumDepth = 15;
    // Takes the toolkit's connection once the toolkit runs, when it runs on
    // X11; it goes with the toolkit. One owner at a time attaches: the
    // toolkit's leaving and the loop's hand-over call plain functions, which
    // find the owner that attached.
    void attachToolkit();
    // The toolkit runs off the display: the drawing goes over the program's
    // own connection. Called before the toolkit starts.
    void drawWithoutToolkit() { drawsOnOwn_ = true; }

    // Whether a connection in use has broken: the display has gone. Costs no
    // system call.
    bool broken() const;

    // What follows is the X wing's own.

    // The toolkit's connection, or null before it is attached, on another
    // window system, or once the toolkit has gone.
    xcb_connection_t* toolkit() const { return toolkit_; }
    // The program's own connection, or null when it is not open.
    xcb_connection_t* own() const { return own_; }
    // The root window of the screen that DISPLAY names, where the toolkit
    // opens its windows, on `connection`.
    std::uint32_t defaultRoot(xcb_connection_t* connection) const;

    // The drawing on the connection that shows the program's windows (the
    // toolkit's, or the program's own where the toolkit runs off the
    // display), made when first asked for; null where that connection is
    // not usable.
    ServerDisplay* drawing();
    // The drawing where the X server draws at all: null where the toolkit
    // draws everything itself (turned off by the environment or by tests),
    // or where drawing() is.
    ServerDisplay* serverDrawing();

    // Every event that arrives on the program's own connection (an
    // xcb_generic_event_t) is handed to each listener, on the toolkit's
    // thread, until it stops listening; `onBroken` hears once that the
    // connection has broken.
    using Listener = std::function<void(const void* event)>;
    void listen(const void* key, Listener listener, std::function<void()> onBroken = {});
    void stopListening(const void* key);
    // Hands what has arrived on the program's own connection to the
    // listeners now: the events that came in with a reply wait in the
    // connection's queue, where the toolkit's wake-up does not see them.
    void readOwnEvents();
    // The same for the events already in that queue only, without reading
    // the connection: no system call.
    void readQueuedOwnEvents();

private:
    struct Listening {
        const void* key = nullptr;
        Listener listener;
        std::function<void()> onBroken;
    };

    // Calls `call` with each listener that still listens when its turn comes.
    void eachListener(const std::function<void(const Listening&)>& call) const;

    // Hands the events of the program's own connection to the listeners:
    // those that reading the connection brings, or with `queuedOnly` those
    // already in its queue.
    void handOutEvents(bool queuedOnly);
    static void toolkitLeaving();
    // The window system's turn, which the run time's loop gives after a
    // round of the toolkit's events and before a wait.
    static void sendPending();
    void stopReadingOwnEvents();
    void dropDrawing();

    std::string displayName_;
    xcb_connection_t* own_ = nullptr;
    xcb_connection_t* toolkit_ = nullptr;
    // The screen that DISPLAY names.
    int screenNumber_ = 0;
    std::unique_ptr<ServerDisplay> drawing_;
    std::vector<Listening> listeners_;
    std::unique_ptr<QSocketNotifier> ownEvents_;
    bool ownBroken_ = false;
    bool drawsOnOwn_ = false;
};

} // namespace forms
