/*
 * Speaks the virtual-pointer protocol by hand: static tables describe its requests, and generic
 * proxy calls send them by number. The constructor binds a seat and the manager from the registry
 * and asks for a device on that seat. Movements and clicks then go out as timed events, each
 * closed by a frame and a round trip, so a true result means the compositor has handled them.
 * Without a device both refuse.
 */
#include "VirtualPointer.h"

#include "Desktop.h"

#include <wayland-client.h>

#include <cstring>

namespace kazami::e2e {
namespace {

// The virtual-pointer protocol of wlroots compositors (version 1), written
// out as the client library's message tables: each request's name, the
// signature of its arguments and the interface of each object argument.
extern const wl_interface VirtualPointerInterface;

// As long as the longest signature that uses it, the five arguments of motion_absolute; a null
// entry marks an argument that names no interface.
const wl_interface* const NoObjects[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* const CreateArguments[] = {&wl_seat_interface, &VirtualPointerInterface};

// In "?on" the seat is an object that may be null and the device a new id, which is the order of
// CreateArguments.
const wl_message ManagerRequests[] = {
    {"create_virtual_pointer", "?on", const_cast<const wl_interface**>(CreateArguments)},
    {"destroy", "", nullptr},
};

// These are the protocol's request numbers, so they must keep the order of PointerRequests: Motion
// is 0 and Destroy is 8.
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

const wl_interface ManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, ManagerRequests, 0, nullptr};
const wl_interface VirtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, PointerRequests, 0, nullptr};

constexpr std::uint32_t CreateVirtualPointer = 0;
constexpr std::uint32_t DestroyManager = 1;
constexpr std::uint32_t ProtocolVersion = 1;
constexpr std::uint32_t SeatVersion = 1;
// Event times only need to grow.
constexpr unsigned TimeStepMs = 10;

} // namespace

VirtualPointer::VirtualPointer(const std::string& socketPath)
    : globals_(socketPath)
{
    globals_.bind([this](wl_registry* registry, unsigned name, const char* interface, unsigned) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_)
            seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, SeatVersion));
        else if (std::strcmp(interface, ManagerInterface.name) == 0 && !manager_)
            manager_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &ManagerInterface, ProtocolVersion));
    });
    if (!seat_ || !manager_)
        return;
    // The null after the seat holds the place of the new id, which the client library fills in
    // with the proxy it returns.
    pointer_ = wl_proxy_marshal_flags(manager_, CreateVirtualPointer, &VirtualPointerInterface, ProtocolVersion, 0,
                                      seat_, nullptr);
    // A refused request shows only as an error on the connection, which makes this round trip
    // fail.
    if (!globals_.roundTrip())
        pointer_ = nullptr;
}

VirtualPointer::~VirtualPointer()
{
    // The device goes before its manager, and all of them before globals_, whose destructor closes
    // the connection they live on.
    if (pointer_)
        wl_proxy_marshal_flags(pointer_, Destroy, nullptr, ProtocolVersion, WL_MARSHAL_FLAG_DESTROY);
    if (manager_)
        wl_proxy_marshal_flags(manager_, DestroyManager, nullptr, ProtocolVersion, WL_MARSHAL_FLAG_DESTROY);
    if (seat_)
        wl_seat_destroy(seat_);
}

bool VirtualPointer::move(double dx, double dy)
{
    if (!pointer_)
        return false;
    time_ += TimeStepMs;
    // Wayland's fixed-point numbers have 8 fractional bits: a dx of 1.5 travels as 384.
    wl_proxy_marshal_flags(pointer_, Motion, nullptr, ProtocolVersion, 0, time_, wl_fixed_from_double(dx),
                           wl_fixed_from_double(dy));
    return frame();
}

bool VirtualPointer::click()
{
    if (!pointer_)
        return false;
    // Press and release each get their own time and frame: after one move at 10, the press carries
    // 20 and the release 30.
    return pressThenRelease([this](unsigned state) {
        time_ += TimeStepMs;
        wl_proxy_marshal_flags(pointer_, Button, nullptr, ProtocolVersion, 0, time_, LeftButtonCode, state);
        return frame();
    });
}

bool VirtualPointer::frame()
{
    wl_proxy_marshal_flags(pointer_, Frame, nullptr, ProtocolVersion, 0);
    return globals_.roundTrip();
}

} // namespace kazami::e2e
