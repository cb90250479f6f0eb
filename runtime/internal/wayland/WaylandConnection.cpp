/*
 * Connects the program to a Wayland compositor, binds the interfaces it needs and makes the
 * shared-memory buffers shown on its surfaces. Incoming data reaches dispatchIncoming through a
 * socket notifier, runs the listeners, and goes on as pointer, key, output and keyboard-loss
 * callbacks with the toolkit's own types. Outgoing requests gather in the client library's buffer:
 * flushSoon sets a mark, and sendPending empties the buffer when the application hands over. open
 * must succeed before startReading is called, because it binds the globals and makes the
 * connection the current one. A failed read or write ends in lose, which marks the connection
 * broken and tells the display watch.
 */
#include "internal/wayland/WaylandConnection.h"

#include "Application.h"
#include "internal/DisplayWatch.h"
#include "internal/RunTimeKeys.h"
#include "internal/WindowSystem.h"

#include "internal/wayland/LayerShell.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace forms {
namespace {

// Set at the end of a successful open and cleared by that connection's destructor. sendPending is
// a plain static function and finds its connection through this pointer.
WaylandConnection* currentConnection = nullptr;

// The versions the program speaks: the events a listener below handles are
// those of these versions, and a compositor that offers less is bound at
// what it offers.
constexpr std::uint32_t CompositorVersion = 4;
// Raising this means filling more entries of the pointer and keyboard listeners first: an event
// whose entry is null ends the program.
constexpr std::uint32_t SeatVersion = 5;
// Version 2 brings the done and scale events; outputDone needs the first to announce an output.
constexpr std::uint32_t OutputVersion = 2;
constexpr std::uint32_t WmBaseVersion = 2;
constexpr std::uint32_t LayerShellVersion = 4;
constexpr std::uint32_t PlainVersion = 1;

constexpr int BytesPerPixel = 4;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;
// The kernel's key codes are the xkb key codes less this.
constexpr std::uint32_t EvdevToXkb = 8;
constexpr std::size_t TypedTextBytes = 16;

// The lower of the two versions is bound: 7 offered and 5 spoken gives 5, 3 offered and 5 spoken
// gives 3. Asking for more than was offered is a protocol error.
std::uint32_t capped(std::uint32_t offered, std::uint32_t spoken) { return std::min(offered, spoken); }

// Lets go of an object bound at the version the compositor offered: the
// request that tells the compositor came with a later version than the
// object itself, and sent on an older one it is a protocol error, which
// ends the connection. Before it, the object is only forgotten.
void letGo(wl_output* output)
{
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}
void letGo(wl_pointer* pointer)
{
    // A pointer has the version of the seat it came from, so the answer depends on the compositor
    // and has to be asked of the object at run time.
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}
void letGo(wl_keyboard* keyboard)
{
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}
void letGo(wl_seat* seat)
{
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}

// The keys whose toolkit code is not the character they type.
const std::array<std::pair<std::uint32_t, int>, 27> NamedKeys = {{
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_Pause, Qt::Key_Pause},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Prior, Qt::Key_PageUp},
    {XKB_KEY_Next, Qt::Key_PageDown},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_Menu, Qt::Key_Menu},
}};

constexpr int FunctionKeyCount = 24;

} // namespace

// The mode in pixels divided by the scale, so 3840 x 2160 at scale 2 gives 1920 x 1080. A scale
// below 1 counts as 1, which also keeps the division from failing.
QSize WaylandConnection::Output::logicalSize() const
{
    const int by = std::max(1, scale);
    return QSize(modeSize.width() / by, modeSize.height() / by);
}

// One seat with its devices and keyboard state. Its address is the data of the seat, pointer and
// keyboard listeners, so it must not move while they live: the connection holds it through a
// unique_ptr, and a growing list moves just that pointer.
struct WaylandConnection::Seat {
    WaylandConnection* connection = nullptr;
    wl_seat* seat = nullptr;
    std::uint32_t name = 0;
    // Null while the seat has no such device; capabilities makes and drops both as the compositor
    // announces them.
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The surface the pointer is on, or null after it left. Motion events do not name a surface,
    // so they are reported for this one.
    wl_surface* pointerSurface = nullptr;
    // The serial of the pointer's last entry, which a change of its image
    // must name.
    std::uint32_t enterSerial = 0;
    // Both stay null until a keymap has arrived and compiled; until then keys are dropped and no
    // modifier counts as held.
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;

    // The devices go before the seat they came from. The connection clears its seats before it
    // disconnects, since these releases still need the display.
    ~Seat()
    {
        if (state)
            xkb_state_unref(state);
        if (keymap)
            xkb_keymap_unref(keymap);
        if (pointer)
            letGo(pointer);
        if (keyboard)
            letGo(keyboard);
        if (seat)
            letGo(seat);
    }

    Qt::KeyboardModifiers modifiers() const
    {
        Qt::KeyboardModifiers held;
        if (!state)
            return held;
        const auto active = [this](const char* name) {
            // The library answers 1 for held, 0 for not held and a negative number when the keymap
            // has no modifier of that name. Comparing with 0 makes an unknown modifier count as
            // not held.
            return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (active(XKB_MOD_NAME_SHIFT))
            held |= Qt::ShiftModifier;
        if (active(XKB_MOD_NAME_CTRL))
            held |= Qt::ControlModifier;
        if (active(XKB_MOD_NAME_ALT))
            held |= Qt::AltModifier;
        if (active(XKB_MOD_NAME_LOGO))
            held |= Qt::MetaModifier;
        return held;
    }
};

// The listeners, as the client library calls them: plain functions that
// find the connection through their data.
struct WaylandListeners {
    using Seat = WaylandConnection::Seat;

    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version)
    {
        static_cast<WaylandConnection*>(data)->addGlobal(name, interface, version);
    }
    static void globalRemove(void* data, wl_registry*, std::uint32_t name)
    {
        static_cast<WaylandConnection*>(data)->removeGlobal(name);
    }

    // An unanswered ping makes the compositor take the program for hung. The pong is only queued
    // here; the flushSoon at the end of dispatchIncoming gets it sent.
    static void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

    // Finds the record by its protocol object. The listener's data is the connection and not the
    // record, because the records lie in a vector and move when it grows or loses one. Null when
    // the output is not in the list.
    static WaylandConnection::Output* outputOf(void* data, wl_output* output)
    {
        auto* connection = static_cast<WaylandConnection*>(data);
        for (WaylandConnection::Output& known : connection->outputs_) {
            if (known.output == output)
                return &known;
        }
        return nullptr;
    }
    // The library calls through the listener's entry for each event that comes, and a null entry
    // ends the program. Events of no interest therefore still need an empty function, here and
    // below.
    static void geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         const char*, const char*, std::int32_t)
    {
    }
    static void mode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width, std::int32_t height,
                     std::int32_t)
    {
        // An output may list several modes; the one flagged as current gives the size.
        if (WaylandConnection::Output* known = outputOf(data, output); known && (flags & WL_OUTPUT_MODE_CURRENT))
            known->modeSize = QSize(width, height);
    }
    // The compositor sends done after a batch of properties, so size and scale are in place when
    // the output is announced. Later batches, after a change of mode for example, update the
    // record without a second announcement.
    static void outputDone(void* data, wl_output* output)
    {
        WaylandConnection::Output* known = outputOf(data, output);
        if (!known || known->announced)
            return;
        // Set before the callback, and the record is not touched after it, so the callback may
        // cause changes to the list of outputs.
        known->announced = true;
        auto* connection = static_cast<WaylandConnection*>(data);
        if (connection->onOutputAdded)
            connection->onOutputAdded(output);
    }
    static void scale(void* data, wl_output* output, std::int32_t factor)
    {
        if (WaylandConnection::Output* known = outputOf(data, output))
            known->scale = factor;
    }

    // The event carries the full set of devices the seat has now, not a difference. Comparing each
    // bit with the pointer held makes a device when its bit appears and drops it when the bit
    // goes; the same set sent twice changes nothing.
    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps)
    {
        auto* s = static_cast<Seat*>(data);
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s->pointer) {
            s->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(s->pointer, &pointerListener(), s);
        } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s->pointer) {
            letGo(s->pointer);
            s->pointer = nullptr;
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
            s->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s->keyboard, &keyboardListener(), s);
        } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s->keyboard) {
            letGo(s->keyboard);
            s->keyboard = nullptr;
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    // Passes a position on in the surface's own coordinates. The wire format has 8 bits of
    // fraction, so a raw 384 becomes 1.5. Nothing is reported when no surface is known, as for a
    // motion after a leave.
    static void reportPointer(Seat* s, wl_surface* surface, wl_fixed_t x, wl_fixed_t y, bool entered)
    {
        WaylandConnection* connection = s->connection;
        if (connection->onPointer && surface)
            connection->onPointer({surface, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)), entered});
    }
    static void enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y)
    {
        auto* s = static_cast<Seat*>(data);
        s->pointerSurface = surface;
        s->enterSerial = serial;
        // The pointer takes the cursor of the surface it enters: none, so
        // that it is hidden from the first frame on.
        if (Application::exists() && Application::current().pointerDisplayCount() < 0)
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        reportPointer(s, surface, x, y, true);
        // The cursor request and whatever the callback asked for still lie in the client's buffer.
        s->connection->flushSoon();
    }
    static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*)
    {
        static_cast<Seat*>(data)->pointerSurface = nullptr;
    }
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        auto* s = static_cast<Seat*>(data);
        reportPointer(s, s->pointerSurface, x, y, false);
    }
    static void button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, std::uint32_t) {}
    static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    // Filled by field name from a zeroed struct, so it compiles against protocol headers with more
    // events; those entries stay null and are not called, because the seat is bound at no more
    // than SeatVersion. The listener is static because the library keeps its address, not a copy.
    static const wl_pointer_listener& pointerListener()
    {
        static const wl_pointer_listener listener = [] {
            wl_pointer_listener l{};
            l.enter = enter;
            l.leave = leave;
            l.motion = motion;
            l.button = button;
            l.axis = axis;
            l.frame = frame;
            l.axis_source = axisSource;
            l.axis_stop = axisStop;
            l.axis_discrete = axisDiscrete;
            return l;
        }();
        return listener;
    }

    // Takes over the keyboard layout, sent as text in a file descriptor that the receiver must
    // close on each path. The old keymap and state are replaced only once the new text has
    // compiled, so an unusable one leaves the former layout working.
    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
    {
        auto* s = static_cast<Seat*>(data);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !s->connection->xkb_) {
            close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping outlives the descriptor, so it can be closed before the text is read and
        // before the check for failure.
        close(fd);
        if (text == MAP_FAILED)
            return;
        xkb_keymap* keymap = xkb_keymap_new_from_string(s->connection->xkb_, static_cast<const char*>(text),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        if (!keymap)
            return;
        if (s->state)
            xkb_state_unref(s->state);
        if (s->keymap)
            xkb_keymap_unref(s->keymap);
        s->keymap = keymap;
        // A fresh state has no modifier held; the next modifiers event fills it in.
        s->state = xkb_state_new(keymap);
    }
    static void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    // The surface is null when the program has already destroyed it, and then there is nobody to
    // tell.
    static void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface)
    {
        WaylandConnection* connection = static_cast<Seat*>(data)->connection;
        if (connection->onKeyboardLost && surface)
            connection->onKeyboardLost(surface);
        connection->flushSoon();
    }
    // Turns a key event into the toolkit's key code, the held modifiers and the text typed.
    // Presses and releases both pass here, told apart by the last field. Without a keymap a code
    // has no meaning, so the event is dropped.
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state)
    {
        auto* s = static_cast<Seat*>(data);
        WaylandConnection* connection = s->connection;
        if (!s->state || !connection->onKey)
            return;
        // The kernel's code 30, for instance, is looked up as 38.
        const xkb_keycode_t keycode = code + EvdevToXkb;
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(s->state, keycode);
        // The library cuts text that does not fit and ends it with a zero byte, so the buffer can
        // be read as a C string; a key that types nothing leaves it empty.
        std::array<char, TypedTextBytes> typed{};
        xkb_state_key_get_utf8(s->state, keycode, typed.data(), typed.size());
        connection->onKey({WaylandConnection::qtKeyOf(keysym), s->modifiers(), QString::fromUtf8(typed.data()),
                           state == WL_KEYBOARD_KEY_STATE_PRESSED});
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                          std::uint32_t locked, std::uint32_t group)
    {
        auto* s = static_cast<Seat*>(data);
        // The compositor has already worked out the masks and the layout group, so the state is
        // set from them as they are. Key events must not also be fed into this state: the library
        // wants one way or the other. The group goes in as the locked layout, with the other two
        // layout parts 0.
        if (s->state)
            xkb_state_update_mask(s->state, depressed, latched, locked, 0, 0, group);
    }
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    static const wl_keyboard_listener& keyboardListener()
    {
        static const wl_keyboard_listener listener = [] {
            wl_keyboard_listener l{};
            l.keymap = keymap;
            l.enter = keyboardEnter;
            l.leave = keyboardLeave;
            l.key = key;
            l.modifiers = modifiers;
            l.repeat_info = repeatInfo;
            return l;
        }();
        return listener;
    }

    static const wl_registry_listener registry;
    static const xdg_wm_base_listener wmBase;
    static const wl_output_listener output;
    static const wl_seat_listener seat;
};

// Filled by position, so the functions must stand in the order of the protocol's events.
const wl_registry_listener WaylandListeners::registry = {global, globalRemove};
const xdg_wm_base_listener WaylandListeners::wmBase = {ping};
const wl_output_listener WaylandListeners::output = [] {
    wl_output_listener l{};
    l.geometry = geometry;
    l.mode = mode;
    l.done = outputDone;
    l.scale = scale;
    return l;
}();
const wl_seat_listener WaylandListeners::seat = {capabilities, seatName};

// A callback waiting for the compositor to have handled what was sent before it. The connection
// owns it; it goes when the answer comes or when the connection ends, and in the second case its
// function is not called.
struct WaylandConnection::Answer {
    WaylandConnection* connection = nullptr;
    wl_callback* callback = nullptr;
    std::function<void()> then;

    ~Answer()
    {
        if (callback)
            wl_callback_destroy(callback);
    }

    static void done(void* data, wl_callback*, std::uint32_t)
    {
        auto* answer = static_cast<Answer*>(data);
        // Erasing the entry below destroys this object, so the function is moved out first. It
        // runs last, when the list is settled, because it may itself call whenAnswered and add to
        // the list.
        std::function<void()> then = std::move(answer->then);
        std::vector<std::unique_ptr<Answer>>& answers = answer->connection->answers_;
        answers.erase(
            std::remove_if(answers.begin(), answers.end(), [answer](const auto& held) { return held.get() == answer; }),
            answers.end());
        if (then)
            then();
    }
    static const wl_callback_listener listener;
};

const wl_callback_listener WaylandConnection::Answer::listener = {done};

WaylandConnection::WaylandConnection() = default;

WaylandConnection::~WaylandConnection()
{
    if (currentConnection == this)
        currentConnection = nullptr;
    // The notifier goes first, as it watches the socket that the disconnect at the end closes.
    incoming_.reset();
    if (!display_)
        return;
    // Answers and seats hold protocol objects that are destroyed through the display, so they are
    // cleared while it is still open.
    answers_.clear();
    seats_.clear();
    for (const Output& output : outputs_)
        letGo(output.output);
    if (layerShell_)
        zwlr_layer_shell_v1_destroy(layerShell_);
    if (wmBase_)
        xdg_wm_base_destroy(wmBase_);
    if (viewporter_)
        wp_viewporter_destroy(viewporter_);
    if (subcompositor_)
        wl_subcompositor_destroy(subcompositor_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    if (xkb_)
        xkb_context_unref(xkb_);
    wl_display_disconnect(display_);
}

WaylandConnection* WaylandConnection::current() { return currentConnection; }

// Returns an empty string on success, otherwise the reason for the failure. What was bound before
// a failure stays in the members, and the destructor lets go of it.
std::string WaylandConnection::open()
{
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return "cannot connect";
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &WaylandListeners::registry, this);
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The first trip brings the globals, the second what the bound ones
    // say of themselves (the outputs' modes, the seats' devices).
    if (!roundTrip() || !roundTrip())
        return "the display did not answer";
    if (!compositor_ || !subcompositor_ || !shm_ || !viewporter_)
        return "the compositor offers no surfaces in shared memory with sub-surfaces and viewports";
    // One of the two shells is enough.
    if (!layerShell_ && !wmBase_)
        return "the compositor offers no shell";
    // An output's size stays empty until its current mode arrives, so the first one is checked for
    // having told it.
    if (outputs_.empty() || outputs_.front().modeSize.isEmpty())
        return "the compositor names no output";
    // Set last, so that current() does not give out a connection that failed to open.
    currentConnection = this;
    return {};
}

void WaylandConnection::startReading()
{
    // A second call does nothing, so the hand-over is registered once for a connection.
    if (incoming_ || !display_)
        return;
    const int fd = wl_display_get_fd(display_);
    incoming_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(incoming_.get(), &QSocketNotifier::activated, [this] { dispatchIncoming(); });
    Application::addHandOver(&WaylandConnection::sendPending, RunTimeKeys::key());
}

// Called for each global the registry names, at the start and whenever one appears later. Of the
// single interfaces the first is bound and later offers are passed over; outputs and seats are
// bound as often as they come.
void WaylandConnection::addGlobal(std::uint32_t name, const char* interface, std::uint32_t version)
{
    const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
    const auto bind = [&](const wl_interface& known, std::uint32_t spoken) {
        return wl_registry_bind(registry_, name, &known, capped(version, spoken));
    };
    if (is(wl_compositor_interface) && !compositor_) {
        compositor_ = static_cast<wl_compositor*>(bind(wl_compositor_interface, CompositorVersion));
    } else if (is(wl_subcompositor_interface) && !subcompositor_) {
        subcompositor_ = static_cast<wl_subcompositor*>(bind(wl_subcompositor_interface, PlainVersion));
    } else if (is(wl_shm_interface) && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, PlainVersion));
    } else if (is(wp_viewporter_interface) && !viewporter_) {
        viewporter_ = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, PlainVersion));
    } else if (is(xdg_wm_base_interface) && !wmBase_) {
        wmBase_ = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, WmBaseVersion));
        xdg_wm_base_add_listener(wmBase_, &WaylandListeners::wmBase, this);
    } else if (is(zwlr_layer_shell_v1_interface) && !layerShell_) {
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, LayerShellVersion));
    } else if (is(wl_output_interface)) {
        auto* output = static_cast<wl_output*>(bind(wl_output_interface, OutputVersion));
        // The size is empty and the scale 1 until the output's own events arrive, which takes
        // another trip to the compositor.
        outputs_.push_back(Output{output, name, {}, 1, false});
        wl_output_add_listener(output, &WaylandListeners::output, this);
    } else if (is(wl_seat_interface)) {
        bindSeat(name, version);
    }
}

void WaylandConnection::bindSeat(std::uint32_t name, std::uint32_t version)
{
    auto seat = std::make_unique<Seat>();
    seat->connection = this;
    seat->name = name;
    seat->seat =
        static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, capped(version, SeatVersion)));
    wl_seat_add_listener(seat->seat, &WaylandListeners::seat, seat.get());
    seats_.push_back(std::move(seat));
}

// The registry tells just the number of what went. It is looked up among outputs and seats; for
// any other global nothing happens.
void WaylandConnection::removeGlobal(std::uint32_t name)
{
    // An output or a seat may go while the show runs; the rest lasts.
    const auto output =
        std::find_if(outputs_.begin(), outputs_.end(), [name](const Output& o) { return o.name == name; });
    if (output != outputs_.end()) {
        wl_output* const going = output->output;
        // Out of the list before the callback, so that a look at the outputs there no longer finds
        // it. The object itself is let go after the callback, which still needs it to tell which
        // output went.
        outputs_.erase(output);
        if (onOutputRemoved)
            onOutputRemoved(going);
        letGo(going);
    }
    seats_.erase(std::remove_if(seats_.begin(), seats_.end(), [name](const auto& seat) { return seat->name == name; }),
                 seats_.end());
}

// Makes a buffer over an anonymous memory file and has `fill` write the pixels, once and before
// the return. Null for an empty size or when the system refuses memory. With `keep` the pool is
// handed to the caller, who must destroy it; `keep` is left untouched when no pool was made.
wl_buffer* WaylandConnection::shareBuffer(QSize size, bool clear,
                                          const std::function<void(unsigned char* rows, std::size_t stride)>& fill,
                                          wl_shm_pool** keep)
{
    if (!shm_ || size.isEmpty())
        return nullptr;
    const auto stride = static_cast<std::size_t>(size.width()) * BytesPerPixel;
    // A pool kept for parts holds one row more than the picture: the
    // compositor checks that a buffer's offset and its height's whole rows
    // fit in the pool, and a part that starts to the right of the first
    // column and runs to the last row reaches past the picture's last row.
    const std::size_t rows = static_cast<std::size_t>(size.height()) + (keep ? 1 : 0);
    const std::size_t bytes = stride * rows;
    const int fd = memfd_create("kazami-picture", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory != MAP_FAILED) {
            fill(static_cast<unsigned char*>(memory), stride);
            // The pixels live in the file, not in this mapping, so the program can drop its view
            // before the compositor has opened its own.
            munmap(memory, bytes);
            // 32-bit pixels in the client's byte order, as the toolkit's
            // RGB32 and premultiplied ARGB32 hold them: the layouts the
            // protocol calls XRGB8888 and ARGB8888.
            wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
            buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), static_cast<std::int32_t>(stride),
                                               clear ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
            if (keep)
                *keep = pool;
            else
                wl_shm_pool_destroy(pool);
        }
    }
    // The pool has its own hold on the file by now, so this descriptor is no longer needed.
    close(fd);
    return buffer;
}

// Copies the image into a new buffer that the caller must destroy. Images without an alpha channel
// get the opaque format, which spares the compositor the blending.
wl_buffer* WaylandConnection::makeBuffer(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const bool clear = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return shareBuffer(pixels.size(), clear, [&pixels](unsigned char* rows, std::size_t stride) {
        // After the conversion a pixel takes 4 bytes, so a row of the image is exactly one stride
        // long and can be copied whole.
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * stride, pixels.constScanLine(y), stride);
    });
}

// Like makeBuffer, but the pool is kept so that partOf can make buffers of parts without copying
// pixels. On failure the result is empty; otherwise the caller gives it back through release.
WaylandConnection::SharedPicture WaylandConnection::sharePicture(const QImage& image)
{
    SharedPicture shared;
    if (image.isNull())
        return shared;
    const bool clear = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    shared.whole = shareBuffer(
        pixels.size(), clear,
        [&pixels](unsigned char* rows, std::size_t stride) {
            for (int y = 0; y < pixels.height(); ++y)
                std::memcpy(rows + static_cast<std::size_t>(y) * stride, pixels.constScanLine(y), stride);
        },
        &shared.pool);
    if (!shared.whole) {
        release(shared);
        return SharedPicture{};
    }
    shared.size = pixels.size();
    shared.clear = clear;
    return shared;
}

// A buffer that looks into the shared picture's memory, for the caller to destroy. The part is
// clipped to the picture, and null comes back when nothing is left of it.
wl_buffer* WaylandConnection::partOf(const SharedPicture& picture, const QRect& part)
{
    const QRect inside = part & QRect(QPoint(0, 0), picture.size);
    if (!picture.pool || inside.isEmpty())
        return nullptr;
    const std::int32_t stride = picture.size.width() * BytesPerPixel;
    // The stride stays that of the whole picture, so the rows line up. In a picture 100 wide and
    // 50 high, the part at (10, 40) of 20 x 10 starts at 40 * 400 + 40 = 16040. Ten whole rows on
    // ends at 20040, beyond the picture's 20000 bytes but within the 20400 of the pool with its
    // extra row.
    const std::int32_t offset = inside.y() * stride + inside.x() * BytesPerPixel;
    return wl_shm_pool_create_buffer(picture.pool, offset, inside.width(), inside.height(), stride,
                                     picture.clear ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
}

// Parts already made stay usable, as the protocol keeps a pool's memory until its last buffer is
// gone. The record is emptied, so releasing it twice does no harm.
void WaylandConnection::release(SharedPicture& picture)
{
    if (picture.whole)
        wl_buffer_destroy(picture.whole);
    if (picture.pool)
        wl_shm_pool_destroy(picture.pool);
    picture = SharedPicture{};
}

wl_buffer* WaylandConnection::makeColour(std::uint32_t rgb, QSize size, const QRect& inner, std::uint32_t innerRgb)
{
    // Written straight into the shared memory: a ground is as large as an
    // output, and a picture of it in the program's own memory would only
    // be copied and thrown away.
    const std::uint32_t outer = OpaqueAlpha | rgb;
    const std::uint32_t within = OpaqueAlpha | innerRgb;
    // Clipped so that the inner fill stays within the rows. At size 8 x 4, an inner rectangle at
    // (6, 1) of 5 x 2 becomes columns 6 to 7 in rows 1 to 2. When the two do not meet, the result
    // ends above its own top and no row matches.
    const QRect hole = inner & QRect(QPoint(0, 0), size);
    return shareBuffer(size, false, [&](unsigned char* rows, std::size_t stride) {
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::size_t>(y) * stride);
            std::fill(row, row + size.width(), outer);
            if (y >= hole.top() && y <= hole.bottom())
                std::fill(row + hole.left(), row + hole.left() + hole.width(), within);
        }
    });
}

// A single transparent pixel, which a viewport can stretch to any size.
wl_buffer* WaylandConnection::makeClear()
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    return makeBuffer(pixel);
}

// Tells the compositor that nothing behind this area shows through, so it need not draw it. The
// region is copied by the request and can go at once; the setting takes effect with the surface's
// next commit.
void WaylandConnection::markOpaque(wl_surface* surface, QSize size)
{
    wl_region* opaque = wl_compositor_create_region(compositor_);
    wl_region_add(opaque, 0, 0, size.width(), size.height());
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);
}

// For a pointer that is already on one of the surfaces: the request names the serial of its last
// entry. Seats whose pointer is elsewhere are passed over, since enter hides the cursor when they
// come.
void WaylandConnection::hidePointerAgain()
{
    if (!Application::exists() || Application::current().pointerDisplayCount() >= 0)
        return;
    for (const auto& seat : seats_) {
        if (seat->pointer && seat->pointerSurface)
            wl_pointer_set_cursor(seat->pointer, seat->enterSerial, nullptr, 0, 0);
    }
    flushSoon();
}

void WaylandConnection::flushSoon() { flushPending_ = true; }

void WaylandConnection::sendPending()
{
    WaylandConnection* connection = current();
    if (!connection || !connection->flushPending_ || connection->broken_)
        return;
    // Cleared before the flush, so that a full socket can set it again below.
    connection->flushPending_ = false;
    // A full socket takes the rest at the next turn; a broken one is a lost display.
    if (wl_display_flush(connection->display_) >= 0)
        return;
    if (errno == EAGAIN)
        connection->flushPending_ = true;
    else
        connection->lose();
}

bool WaylandConnection::roundTrip()
{
    if (wl_display_roundtrip(display_) < 0) {
        broken_ = true;
        return false;
    }
    return true;
}

// Runs `then` once the compositor has handled the requests made so far. It does not wait: the call
// comes later, out of the dispatching of events.
void WaylandConnection::whenAnswered(std::function<void()> then)
{
    auto answer = std::make_unique<Answer>();
    answer->connection = this;
    answer->then = std::move(then);
    answer->callback = wl_display_sync(display_);
    wl_callback_add_listener(answer->callback, &Answer::listener, answer.get());
    answers_.push_back(std::move(answer));
    flushSoon();
}

void WaylandConnection::dispatchIncoming()
{
    if (broken_)
        return;
    // The library refuses to prepare a read while events are still queued, so those are dispatched
    // first.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            lose();
    }
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0)
        lose();
    // The listeners that just ran may have made requests.
    flushSoon();
}

// The mark stops further reading and sending. The notifier is switched off because a closed socket
// keeps reporting itself readable and would wake the event loop without end.
void WaylandConnection::lose()
{
    broken_ = true;
    if (incoming_)
        incoming_->setEnabled(false);
    if (const DisplayWatch* watch = DisplayWatch::current())
        watch->lost();
}

// Maps a key symbol to the toolkit's code. Small letters come first because the toolkit names
// letter keys by their capitals: b is one past a and gives Key_B. F1 to F24 follow by the same
// offset, then the table, then the printable characters. A symbol outside these, such as an
// accented letter, gives Key_unknown, though key() still reports its text.
int WaylandConnection::qtKeyOf(std::uint32_t keysym)
{
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return Qt::Key_A + static_cast<int>(keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_F1 && keysym < XKB_KEY_F1 + FunctionKeyCount)
        return Qt::Key_F1 + static_cast<int>(keysym - XKB_KEY_F1);
    for (const auto& [sym, key] : NamedKeys) {
        if (sym == keysym)
            return key;
    }
    // The printable Latin-1 symbols are their characters, as the toolkit's
    // codes for them are (the capital letters and the digits among them).
    if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_asciitilde)
        return static_cast<int>(keysym);
    return Qt::Key_unknown;
}

} // namespace forms
