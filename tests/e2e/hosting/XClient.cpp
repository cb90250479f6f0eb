/*
 * Wraps one xcb connection so that a test can act as an X client: it makes and changes windows on
 * the root, sends messages to them or to a window manager, and reads back pixels, geometry and
 * properties. Requests that have no reply are followed by sync(), so their effect has reached the
 * server before the caller goes on; queries wait for their own reply, which is freed here. The
 * root id and screen size are taken at connection, and snapshot() refreshes the size. A query that
 * gets no reply gives an empty, false or zero-like result instead of throwing.
 */
#include "XClient.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kazami::e2e {
namespace {

constexpr int BytesPerPixel = 4;
// A screen of 16 bits a pixel keeps 5 bits of red, 6 of green and 5 of
// blue in each, its rows padded to whole 32-bit words.
constexpr int ShortPixelDepth = 16;
constexpr int ShortPixelBytes = 2;
constexpr int RowPadBytes = 4;

// A 16-bit pixel's channels widened to 8 bits each, their top bits repeated
// below, as the server widens them: full white stays full white.
std::uint32_t widened(std::uint16_t p)
{
    // Repeating the top bits spreads each channel over the full 0 to 255. For 0x8410, red and blue
    // are 16 and become 128 | 4 = 132, green is 32 and becomes 128 | 2 = 130, so the result is
    // 0x848284.
    const std::uint32_t r = (p >> 11) & 0x1F;
    const std::uint32_t g = (p >> 5) & 0x3F;
    const std::uint32_t b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

} // namespace

XClient::XClient(const std::string& display)
{
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    // A failed connection is still a non-null object: connected() reports it, and the destructor
    // must release it. The root id stays 0 in that case, so callers check connected() first.
    if (xcb_connection_has_error(connection_))
        return;
    // The display string may name a screen, as ":1.0" does; the setup lists screens in order, so
    // the iterator is stepped to that number.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    rootWidth_ = it.data->width_in_pixels;
    rootHeight_ = it.data->height_in_pixels;
}

XClient::~XClient()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool XClient::connected() const { return connection_ && xcb_connection_has_error(connection_) == 0; }

std::uint32_t XClient::createWindow(const PixelRect& rect, std::uint32_t rgb)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    // No window manager runs: override-redirect keeps the place asked for.
    const std::uint32_t values[] = {rgb, 1};
    // The entries of `values` must follow the mask bits from lowest to highest: background pixel
    // first, then override-redirect.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, std::int16_t(rect.x), std::int16_t(rect.y),
                      std::uint16_t(rect.width), std::uint16_t(rect.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window);
    // A round trip: the window exists and is mapped once this returns.
    sync();
    return window;
}

void XClient::loadResources(const std::string& resources)
{
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        std::uint32_t(resources.size()), resources.data());
    sync();
}

std::uint32_t XClient::createInputOnlyWindow(const PixelRect& rect)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t overrideRedirect = 1;
    // An InputOnly window must have depth 0 and border width 0, and the server refuses a
    // background for it, so override-redirect is the one attribute given.
    xcb_create_window(connection_, 0, window, root_, std::int16_t(rect.x), std::int16_t(rect.y),
                      std::uint16_t(rect.width), std::uint16_t(rect.height), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(connection_, window);
    sync();
    return window;
}

void XClient::destroyWindow(std::uint32_t window)
{
    xcb_destroy_window(connection_, window);
    sync();
}

void XClient::resizeWindow(std::uint32_t window, int width, int height)
{
    const std::uint32_t values[] = {std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

bool XClient::windowExists(std::uint32_t window)
{
    xcb_generic_error_t* error = nullptr;
    // For an id with no window the server answers with an error and the reply is null. Both are
    // heap blocks owned by the caller, and freeing the null one does nothing.
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error);
    const bool exists = reply != nullptr;
    std::free(reply);
    std::free(error);
    return exists;
}

Snapshot XClient::snapshot()
{
    // RandR may have given the screen another size since the connection opened.
    if (xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr)) {
        rootWidth_ = geometry->width;
        rootHeight_ = geometry->height;
        std::free(geometry);
    }
    // The plane mask of all ones asks for every bit of each pixel. If the screen shrinks between
    // the two requests, the area no longer fits, the request fails and the snapshot is empty.
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0,
                                          std::uint16_t(rootWidth_), std::uint16_t(rootHeight_), ~0u),
                            nullptr);
    if (!reply)
        return {};
    const int length = xcb_get_image_data_length(reply);
    // The pixels start as zero, so whatever the reply is too short to cover stays black.
    std::vector<std::uint32_t> pixels(size_t(rootWidth_) * rootHeight_);
    if (reply->depth == ShortPixelDepth) {
        // Rounds the row up to whole words: 1023 pixels take 2046 bytes and are stored in 2048.
        // Without the padding each later row would be read from a shifted place.
        const int rowBytes = (rootWidth_ * ShortPixelBytes + RowPadBytes - 1) / RowPadBytes * RowPadBytes;
        const std::uint8_t* data = xcb_get_image_data(reply);
        for (int y = 0; y < rootHeight_ && (y + 1) * rowBytes <= length; ++y) {
            for (int x = 0; x < rootWidth_; ++x) {
                std::uint16_t p = 0;
                std::memcpy(&p, data + y * rowBytes + x * ShortPixelBytes, sizeof p);
                pixels[size_t(y) * rootWidth_ + x] = widened(p);
            }
        }
    } else if (length >= int(pixels.size()) * BytesPerPixel) {
        std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * BytesPerPixel);
    }
    std::free(reply);
    return Snapshot(rootWidth_, rootHeight_, std::move(pixels));
}

bool XClient::inputHeldElsewhere()
{
    // A grab that succeeds returns another status than "already grabbed", so holding just one
    // device, or getting no reply, counts as not held.
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    xcb_grab_pointer_reply_t* pointer =
        xcb_grab_pointer_reply(connection_,
                               xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    const bool held = keyboard && keyboard->status == XCB_GRAB_STATUS_ALREADY_GRABBED && pointer
        && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    std::free(keyboard);
    std::free(pointer);
    // Ungrabbing is done whatever the outcome, since one grab may have succeeded while the other
    // failed; for a device this client does not hold it has no effect.
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    sync();
    return held;
}

std::uint32_t XClient::atom(const char* name)
{
    // The 0 lets the server create the atom if nobody has named it yet, so XCB_ATOM_NONE comes
    // back just when the request fails.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t value = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The server handles a connection's requests in order, so a reply to this cheap query means all
// those sent before it are done. Waiting for the reply also flushes the output buffer.
void XClient::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

void XClient::requestClose(std::uint32_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    sync();
}

void XClient::askManagerToClose(std::uint32_t window)
{
    // The request comes from a pager or a taskbar, the kind of source a
    // manager always obeys.
    constexpr std::uint32_t PagerSource = 2;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = PagerSource;
    // The message goes to the root, where a manager listens with these masks; `event.window` tells
    // it which window is meant.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    sync();
}

void XClient::watchRootMessages()
{
    // A message sent to the root reaches this client if the sender's event mask includes
    // structure-notify. Several clients may select this mask at once, unlike
    // substructure-redirect, which a manager holds alone.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    sync();
}

int XClient::aboveRequests()
{
    constexpr std::uint8_t EventTypeMask = 0x7F;
    constexpr std::uint32_t AddState = 1;
    const std::uint32_t state = atom("_NET_WM_STATE");
    const std::uint32_t above[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STAYS_ON_TOP")};
    // Events the server sent before this reply are in the local queue once it returns, so the
    // polling below does not miss them.
    sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events made by another client's send request and must be masked off
        // before comparing types.
        if ((event->response_type & EventTypeMask) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const std::uint32_t* data = message->data.data32;
            // One message can name two states, in data[1] and data[2]; it counts once even if both
            // match.
            const bool names = std::find(std::begin(above), std::end(above), data[1]) != std::end(above)
                || std::find(std::begin(above), std::end(above), data[2]) != std::end(above);
            aboveRequests_ += message->type == state && data[0] == AddState && names;
        }
        std::free(event);
    }
    // The total is kept across calls while the queue is drained: two requests, then one more, give
    // 2 and then 3. Events of other kinds are discarded on the way.
    return aboveRequests_;
}

void XClient::movePointer(int x, int y)
{
    // No source window means the move is unconditional, and with the root as destination the
    // coordinates are screen positions.
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
    sync();
}

bool XClient::pointerVisible()
{
    constexpr std::uint32_t AlphaShift = 24;
    // XFixes expects a client to negotiate the version before its other requests; the answer
    // itself is not needed.
    std::free(xcb_xfixes_query_version_reply(
        connection_, xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    xcb_xfixes_get_cursor_image_reply_t* cursor =
        xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr);
    if (!cursor)
        return false;
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor);
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(cursor);
    const bool visible =
        std::any_of(pixels, pixels + count, [](std::uint32_t argb) { return (argb >> AlphaShift) != 0; });
    std::free(cursor);
    return visible;
}

std::optional<PixelRect> XClient::placeOf(std::uint32_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return std::nullopt;
    // Geometry gives x and y relative to the parent, which is the frame when a manager has
    // reparented the window. Translating the window's own (0, 0) to the root gives its place on
    // the screen.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    std::optional<PixelRect> place;
    if (origin)
        place = PixelRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    std::free(origin);
    std::free(geometry);
    return place;
}

std::optional<std::vector<std::uint32_t>> XClient::frameExtents(std::uint32_t window)
{
    constexpr std::uint32_t Sides = 4;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, Sides),
        nullptr);
    std::optional<std::vector<std::uint32_t>> extents;
    // A missing property still gets a reply, with format 0 and no data. The length asked for is in
    // 32-bit units, so four values must come back as 16 bytes; a shorter property gives nothing.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(Sides * sizeof(std::uint32_t))) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        extents = std::vector<std::uint32_t>(values, values + Sides);
    }
    std::free(reply);
    return extents;
}

} // namespace kazami::e2e
