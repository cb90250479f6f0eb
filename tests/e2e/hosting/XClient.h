#pragma once

#include "Snapshot.h"

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace kazami::e2e {

// A small X client of the test's own, playing the part of a screen saver
// host: it makes windows for the saver to draw into and reads the screen.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;
    xcb_connection_t* connection() const { return connection_; }
    // A mapped window filled with `rgb`; returns its id.
    std::uint32_t createWindow(const PixelRect& rect, std::uint32_t rgb);
    // A mapped window of class InputOnly, which takes input and shows
    // nothing (as a host's transparent shield over its screen does).
    std::uint32_t createInputOnlyWindow(const PixelRect& rect);
    void destroyWindow(std::uint32_t window);
    // Gives a window a new size, its top left corner staying where it is, as
    // a host does when it resizes its preview pane.
    void resizeWindow(std::uint32_t window, int width, int height);
    bool windowExists(std::uint32_t window);
    // The whole screen at the size it has now, as 0xRRGGBB pixels, from a
    // screen of 24 bits a pixel or of 16.
    Snapshot snapshot();
    // Whether another client holds both the keyboard and the pointer: a grab
    // of this client's fails for each. Whatever it took, it lets go at once.
    bool inputHeldElsewhere();

    // Asks a window's client to close it, as a window manager does for a
    // Close button: WM_DELETE_WINDOW in a WM_PROTOCOLS message.
    void requestClose(std::uint32_t window);
    // Asks the window manager to close a window, as a taskbar or a pager
    // does (_NET_CLOSE_WINDOW); the manager then sends the close message.
    void askManagerToClose(std::uint32_t window);
    // Starts listening to what clients ask of a window manager on the root
    // window (the _NET_WM_STATE messages, say), for aboveRequests().
    void watchRootMessages();
    // How many requests to put a window into the band above the others
    // (_NET_WM_STATE adding ABOVE or STAYS_ON_TOP) came since watching began.
    int aboveRequests();
    // Puts the pointer at a place on the screen.
    void movePointer(int x, int y);
    // Whether the pointer can be seen where it is: its cursor has a pixel
    // that is not fully transparent.
    bool pointerVisible();
    // A window's rectangle on the screen, without any frame around it.
    std::optional<PixelRect> placeOf(std::uint32_t window);
    // The frame a window manager put around a window, from its
    // _NET_FRAME_EXTENTS: left, right, top, bottom; nothing without one.
    std::optional<std::vector<std::uint32_t>> frameExtents(std::uint32_t window);

    // Loads the desktop's X resources (the root's RESOURCE_MANAGER), as xrdb
    // does: they last while this client or another stays connected.
    void loadResources(const std::string& resources);

private:
    std::uint32_t atom(const char* name);
    void sync();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
    int aboveRequests_ = 0;
};

} // namespace kazami::e2e
