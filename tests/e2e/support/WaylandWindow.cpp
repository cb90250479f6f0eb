/*
 * Opens a plain window over raw Wayland and records what the compositor sends it. The constructor
 * connects, collects the globals, creates the surface with its toplevel role and commits it empty;
 * the configure event that answers makes the listener draw and attach the one buffer. The
 * listeners write into a shared State, which the queries read. Nothing runs in the background:
 * events are handled only during a round trip, so each query makes one first.
 */
#include "WaylandWindow.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kazami::e2e {
namespace {

constexpr int BytesPerPixel = 4;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;

} // namespace

// Its address is the data pointer of the listeners that keep something, so it must stay in place
// while the connection lives.
struct WaylandWindow::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    int width = 0;
    int height = 0;
    bool configured = false;
    bool hadKeyboard = false;
    int keys = 0;

    // Draws the buffer once in shared memory. On failure it leaves buffer null, so the next
    // configure event tries again.
    void fill()
    {
        const int stride = width * BytesPerPixel;
        // Widened before multiplying by the height. A window of 320 x 240 has a stride of 1280 and
        // 307200 bytes, or 76800 pixels.
        const auto size = static_cast<std::size_t>(stride) * height;
        const int fd = memfd_create("test-window", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
            return;
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return;
        }
        auto* pixels = static_cast<std::uint32_t*>(memory);
        for (std::size_t i = 0; i < size / BytesPerPixel; ++i)
            pixels[i] = OpaqueAlpha | Rgb;
        // The mapping, the pool and the descriptor can all go here: the buffer keeps the pool's
        // memory alive, and the library sends a duplicate of the descriptor.
        munmap(memory, size);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
    }
};

namespace {

using State = WaylandWindow::State;

// Binds the globals the window needs. The compositor is bound at version 4 because
// wl_surface_damage_buffer first appears there; of several seats the first is kept.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* s = static_cast<State*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        s->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        s->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s->seat)
        s->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {global, globalRemove};

// A client that leaves pings unanswered may be treated as hung.
void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {ping};

void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* s = static_cast<State*>(data);
    // The acknowledgement must precede the commit that it applies to.
    xdg_surface_ack_configure(surface, serial);
    if (!s->buffer)
        s->fill();
    // Later configure events attach the same buffer again, so the window keeps the size it was
    // built with.
    wl_surface_attach(s->surface, s->buffer, 0, 0);
    wl_surface_damage_buffer(s->surface, 0, 0, s->width, s->height);
    wl_surface_commit(s->surface);
    s->configured = true;
}
const xdg_surface_listener SurfaceListener = {surfaceConfigure};

void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevelClose(void*, xdg_toplevel*) {}
// Set by member name, so that events which newer protocol headers add stay null; objects bound at
// version 1 never receive them.
const xdg_toplevel_listener ToplevelListener = [] {
    xdg_toplevel_listener l{};
    l.configure = toplevelConfigure;
    l.close = toplevelClose;
    return l;
}();

// The descriptor belongs to the receiver and would leak if left open.
void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*)
{
    // Never reset, since the question is whether the window ever had the keyboard.
    static_cast<State*>(data)->hadKeyboard = true;
}
void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t pressed)
{
    // Releases are skipped: a key pressed and let go counts once.
    if (pressed == WL_KEYBOARD_KEY_STATE_PRESSED)
        ++static_cast<State*>(data)->keys;
}
void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
const wl_keyboard_listener KeyboardListener = [] {
    wl_keyboard_listener l{};
    l.keymap = keymap;
    l.enter = keyboardEnter;
    l.leave = keyboardLeave;
    l.key = key;
    l.modifiers = modifiers;
    return l;
}();

void capabilities(void* data, wl_seat* seat, std::uint32_t caps)
{
    auto* s = static_cast<State*>(data);
    // The seat may announce its capabilities repeatedly; a second keyboard object would count each
    // key twice.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
        s->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s->keyboard, &KeyboardListener, s);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener = {capabilities, seatName};

} // namespace

WaylandWindow::WaylandWindow(const std::string& socketPath, int width, int height)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.width = width;
    s.height = height;
    s.display = wl_display_connect(socketPath.c_str());
    if (!s.display)
        return;
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &RegistryListener, &s);
    wl_display_roundtrip(s.display);
    // Leaves configured false and keys at 0, so the queries still answer.
    if (!s.compositor || !s.shm || !s.wmBase)
        return;
    xdg_wm_base_add_listener(s.wmBase, &WmBaseListener, &s);
    // Added before the next round trip, as events that arrive on an object without a listener are
    // dropped.
    if (s.seat)
        wl_seat_add_listener(s.seat, &SeatListener, &s);
    s.surface = wl_compositor_create_surface(s.compositor);
    s.shellSurface = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
    xdg_surface_add_listener(s.shellSurface, &SurfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.shellSurface);
    xdg_toplevel_add_listener(s.toplevel, &ToplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "A window opened later");
    // This first commit carries no buffer: xdg-shell forbids attaching one before the first
    // configure event, which this commit asks for.
    wl_surface_commit(s.surface);
    serve();
}

WaylandWindow::~WaylandWindow()
{
    // Closing the connection makes the compositor drop the window and the client's other objects.
    if (state_->display)
        wl_display_disconnect(state_->display);
}

// One round trip sends what is queued and handles the events that came before the reply. Requests
// made by the listeners meanwhile, such as the one for the keyboard, may get their answers only in
// a later call.
void WaylandWindow::serve()
{
    if (state_->display)
        wl_display_roundtrip(state_->display);
}

bool WaylandWindow::shown()
{
    serve();
    return state_->configured;
}

int WaylandWindow::keysReceived()
{
    serve();
    return state_->keys;
}

bool WaylandWindow::hadKeyboard()
{
    serve();
    return state_->hadKeyboard;
}

} // namespace kazami::e2e
