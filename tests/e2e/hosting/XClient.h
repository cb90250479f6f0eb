#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace kazami::e2e {

// A rectangle of screen pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// What the tests see of the screen: a copy of the root window's pixels.
class Snapshot {
public:
    Snapshot() = default;
    Snapshot(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    // 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const { return pixels_[size_t(y) * width_ + x] & 0xFFFFFF; }
    // The smallest rectangle inside `area` that holds every pixel brighter
    // than black, or nothing when all of `area` is black.
    std::optional<PixelRect> litBounds(const PixelRect& area) const;
    int countOf(const PixelRect& area, std::uint32_t rgb) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// A small X client of the test's own, playing the part of a screen saver
// host: it makes windows for the saver to draw into and reads the screen.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const;
    // A mapped window filled with `rgb`; returns its id.
    std::uint32_t createWindow(const PixelRect& rect, std::uint32_t rgb);
    void destroyWindow(std::uint32_t window);
    bool windowExists(std::uint32_t window);
    Snapshot snapshot();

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
