#pragma once

#include "internal/RunTimeOnly.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_shm_pool;
struct wl_subcompositor;
struct wl_surface;
struct wp_viewporter;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_layer_shell_v1;

namespace forms {

// The program's own connection to the Wayland compositor, and the only
// place that holds it: where the show is drawn by surfaces of the run
// time's own (the toolkit then runs off the display, as inside a host's
// window on X11), they are made on this connection, and what the seat says
// (the pointer, the keyboard) comes in here. Opened before the toolkit
// starts; its descriptor is served by the run time's event wait. When the
// connection breaks, the display's watch ends the program.
class WaylandConnection {
public:
    WaylandConnection();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // The connection, or null when the show is not drawn on one of its own.
    static WaylandConnection* current();

    // Connects to the display that WAYLAND_DISPLAY names and learns what it
    // offers. Empty when it can draw the show itself, else why not (the
    // show then goes to the toolkit's own Wayland client).
    std::string open();
    // Starts serving the connection from the run time's event wait, once
    // the toolkit runs.
    void startReading();
    // Whether the connection has broken: the display has gone. No system call.
    bool broken() const { return broken_; }

    struct Output {
        wl_output* output = nullptr;
        std::uint32_t name = 0;
        // The current mode in device pixels, and the output's scale.
        QSize modeSize;
        int scale = 1;
        // The compositor has said all it says of the output at first.
        bool announced = false;
        QSize logicalSize() const;
    };
    // The outputs in the order the compositor announced them: the first is
    // where the stage goes.
    const std::vector<Output>& outputs() const { return outputs_; }

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    // Null where the compositor offers no layer shell.
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }

    // A buffer in shared memory holding a copy of `image` (any format; one
    // with an alpha channel keeps it), or
    // null when none could be made. The buffer's memory is the compositor's
    // to read; the program keeps no mapping of it.
    wl_buffer* makeBuffer(const QImage& image);
    // A picture in shared memory whose parts are buffers of their own over
    // the same memory, from the part's first pixel with the picture's
    // stride: a part then shows without a copy and without a viewport, as
    // an unscaled buffer that the compositor copies as it is. (sway 1.7's
    // pixman renderer does not apply a viewport's source offset: a picture
    // cropped that way showed its own first columns at the box's edge.)
    struct SharedPicture {
        wl_shm_pool* pool = nullptr;
        wl_buffer* whole = nullptr;
        QSize size;
        bool clear = false;
    };
    // Empty (no pool) when none could be made.
    SharedPicture sharePicture(const QImage& image);
    // A new buffer showing `part` of the picture, in its pixels; the caller
    // destroys it.
    static wl_buffer* partOf(const SharedPicture& picture, const QRect& part);
    static void release(SharedPicture& picture);
    // A buffer of `size` pixels of one colour (0xRRGGBB). A ground is as
    // large as the surface it fills, not one pixel that a viewport
    // stretches: a compositor that draws with the processor (sway's pixman
    // renderer) copies an unscaled buffer at a fraction of what it costs to
    // scale one, at every step that the ground lies under, and scaling a lone
    // pixel left the last column of an output undrawn there.
    // The rectangle `inner`, where not empty, is of the colour `innerRgb`.
    wl_buffer* makeColour(std::uint32_t rgb, QSize size, const QRect& inner = QRect(), std::uint32_t innerRgb = 0);
    // A buffer of one pixel through which everything shows: what maps a
    // surface that only holds others.
    wl_buffer* makeClear();
    // Tells the compositor that nothing shows through the surface's first
    // `size` pixels, so that it need not draw what lies beneath.
    void markOpaque(wl_surface* surface, QSize size);

    // Hides the pointer again where it rests on one of the program's
    // surfaces, while the program keeps it hidden: a compositor may give it
    // its own image back when the outputs change (sway, on an output
    // plugged in or gone), without the pointer entering anew.
    void hidePointerAgain();

    // Sends what is queued at the window system's next turn.
    void flushSoon();
    // Waits until the compositor has answered everything asked so far.
    bool roundTrip();
    // Calls `then` once the compositor has answered everything asked so
    // far, without waiting for it.
    void whenAnswered(std::function<void()> then);

    // What the seat reports, on the surfaces that the program made.
    struct PointerReport {
        wl_surface* surface = nullptr;
        // In the surface, in logical pixels.
        QPointF position;
        // The pointer entered the surface: a position, not a movement.
        bool entered = false;
    };
    struct KeyReport {
        int qtKey = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool pressed = false;
    };
    std::function<void(const PointerReport&)> onPointer;
    std::function<void(const KeyReport&)> onKey;
    // The keyboard left one of the program's surfaces for another client's.
    std::function<void(wl_surface*)> onKeyboardLost;
    // An output came while the show runs (a monitor plugged in), once the
    // compositor has described it; or one is going (unplugged, switched
    // off), told before the program lets go of it.
    std::function<void(wl_output*)> onOutputAdded;
    std::function<void(wl_output*)> onOutputRemoved;

    // Maps an xkb key symbol to the toolkit's key code.
    static int qtKeyOf(std::uint32_t keysym);

private:
    struct Seat;
    struct Answer;
    friend struct Answer;

    // A buffer in shared memory of that size, its rows written by `fill`.
    // With `keep`, the pool stays open there, for buffers of parts.
    wl_buffer* shareBuffer(QSize size, bool clear,
                           const std::function<void(unsigned char* rows, std::size_t stride)>& fill,
                           wl_shm_pool** keep = nullptr);
    static void sendPending();
    void dispatchIncoming();
    void lose();
    void addGlobal(std::uint32_t name, const char* interface, std::uint32_t version);
    void removeGlobal(std::uint32_t name);
    void bindSeat(std::uint32_t name, std::uint32_t version);

    // The registry's listener, the seat's and the input devices'.
    friend struct WaylandListeners;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::vector<Output> outputs_;
    std::vector<std::unique_ptr<Seat>> seats_;
    std::vector<std::unique_ptr<Answer>> answers_;
    xkb_context* xkb_ = nullptr;
    std::unique_ptr<QSocketNotifier> incoming_;
    bool flushPending_ = false;
    bool broken_ = false;
};

} // namespace forms
