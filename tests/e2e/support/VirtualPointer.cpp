/*
 * Drives a wlroots virtual pointer through libwayland's generic proxy calls, with the message
 * tables written out by hand. The constructor connects, lets announced() collect the seat and the
 * manager, then creates the device; if a step fails, pointer_ stays null and move() and click()
 * return false. Each of those queues a request stamped from the shared time_ and ends it with
 * frame(), which blocks until the compositor has handled it.
 */
#include "VirtualPointer.h"

#include <wayland-client.h>

#include <cstring>

namespace kazami::e2e {
namespace {

// The virtual-pointer protocol of wlroots compositors (version 1), written
// out as the client library's message tables: each request's name, the
// signature of its arguments and the interface of each object argument.
extern const wl_interface VirtualPointerInterface;

// One entry per argument, null where it is not an object; five cover the longest signature,
// "uuuuu".
const wl_interface* const NoObjects[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* const CreateArguments[] = {&wl_seat_interface, &VirtualPointerInterface};

// A request's position here is its opcode. In "?on" the seat may be null and the new object's id
// follows.
const wl_message ManagerRequests[] = {
    {"create_virtual_pointer", "?on", const_cast<const wl_interface**>(CreateArguments)},
    {"destroy", "", nullptr},
};

// These are opcodes too, so the order must match PointerRequests: Button is 2, Destroy is 8.
enum PointerRequest : std::uint32_t {
    Motion,
    MotionAbsolute,
    Button,
    Axis,
    Frame,
    AxisSource,
    AxisStop,
    AxisDiscrete,
    Destroy
};

const wl_message PointerRequests[] = {
    {"motion", "uff", const_cast<const wl_interface**>(NoObjects)},
    {"motion_absolute", "uuuuu", const_cast<const wl_interface**>(NoObjects)},
    {"button", "uuu", const_cast<const wl_interface**>(NoObjects)},
    {"axis", "uuf", const_cast<const wl_interface**>(NoObjects)},
    {"frame", "", nullptr},
    {"axis_source", "u", const_cast<const wl_interface**>(NoObjects)},
    {"axis_stop", "uu", const_cast<const wl_interface**>(NoObjects)},
    {"axis_discrete", "uufi", const_cast<const wl_interface**>(NoObjects)},
    {"destroy", "", nullptr},
};

// The numbers are the version, the count of requests and, after the table, the count of events; a
// request added to a table must be counted here.
const wl_interface ManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, ManagerRequests, 0, nullptr};
const wl_interface VirtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, PointerRequests, 0, nullptr};

constexpr std::uint32_t CreateVirtualPointer = 0;
constexpr std::uint32_t DestroyManager = 1;
constexpr std::uint32_t ProtocolVersion = 1;
constexpr std::uint32_t SeatVersion = 1;
// The left button's code in the kernel's input event codes (BTN_LEFT).
constexpr std::uint32_t LeftButton = 0x110;
constexpr std::uint32_t Released = 0;
constexpr std::uint32_t Pressed = 1;
// Event times only need to grow.
constexpr unsigned TimeStepMs = 10;

} // namespace

void VirtualPointer::announced(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned)
{
    auto* self = static_cast<VirtualPointer*>(data);
    // The first seat announced wins; later ones are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, SeatVersion));
    else if (std::strcmp(interface, ManagerInterface.name) == 0 && !self->manager_)
        self->manager_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &ManagerInterface, ProtocolVersion));
}

void VirtualPointer::withdrawn(void*, wl_registry*, unsigned) {}

VirtualPointer::VirtualPointer(const std::string& socketPath)
{
    display_ = wl_display_connect(socketPath.c_str());
    if (!display_)
        return;
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static const wl_registry_listener listener = {announced, withdrawn};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The announcements arrive during this round trip, so both members are settled when it
    // returns.
    wl_display_roundtrip(display_);
    if (!seat_ || !manager_)
        return;
    // The null after the seat holds the place of the new object's id, which libwayland fills in.
    pointer_ = wl_proxy_marshal_flags(manager_, CreateVirtualPointer, &VirtualPointerInterface, ProtocolVersion, 0,
                                      seat_, nullptr);
    if (wl_display_roundtrip(display_) < 0)
        pointer_ = nullptr;
}

VirtualPointer::~VirtualPointer()
{
    // The flag frees the proxy along with sending its request.
    if (pointer_)
        wl_proxy_marshal_flags(pointer_, Destroy, nullptr, ProtocolVersion, WL_MARSHAL_FLAG_DESTROY);
    if (manager_)
        wl_proxy_marshal_flags(manager_, DestroyManager, nullptr, ProtocolVersion, WL_MARSHAL_FLAG_DESTROY);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_) {
        // Requests are only buffered until now, and disconnecting does not send them.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool VirtualPointer::move(double dx, double dy)
{
    if (!pointer_)
        return false;
    time_ += TimeStepMs;
    // Distances travel as 24.8 fixed point: 2 pixels become 512.
    wl_proxy_marshal_flags(pointer_, Motion, nullptr, ProtocolVersion, 0, time_, wl_fixed_from_double(dx),
                           wl_fixed_from_double(dy));
    return frame();
}

bool VirtualPointer::click()
{
    if (!pointer_)
        return false;
    // Press and release each get their own time and frame: a first click is stamped 10 and 20.
    for (const std::uint32_t state : {Pressed, Released}) {
        time_ += TimeStepMs;
        wl_proxy_marshal_flags(pointer_, Button, nullptr, ProtocolVersion, 0, time_, LeftButton, state);
        if (!frame())
            return false;
    }
    return true;
}

bool VirtualPointer::frame()
{
    wl_proxy_marshal_flags(pointer_, Frame, nullptr, ProtocolVersion, 0);
    return wl_display_roundtrip(display_) >= 0;
}

} // namespace kazami::e2e
