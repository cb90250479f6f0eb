#include "internal/x11/ServerDisplay.h"

#include "internal/x11/XcbOwned.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace forms {
namespace {

constexpr std::uint8_t RowPadBits = 32;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;
constexpr std::uint32_t RgbMask = 0xFFFFFF;
constexpr int PixelBits16 = 16;

// The TrueColor layouts whose pixels the toolkit can make as they are on
// the server: those of 24-bit and 32-bit screens (8 bits a channel in 32
// bits), of 16-bit and 15-bit ones (in 16 bits), and of 30-bit ones (10
// bits a channel in 32 bits), red high or low.
struct Layout {
    std::uint8_t bitsPerPixel;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    QImage::Format pixels;
};
constexpr Layout Layouts[] = {
    {32, 0xFF0000, 0x00FF00, 0x0000FF, QImage::Format_RGB32},
    {16, 0xF800, 0x07E0, 0x001F, QImage::Format_RGB16},
    {16, 0x7C00, 0x03E0, 0x001F, QImage::Format_RGB555},
    {32, 0x3FF00000, 0x000FFC00, 0x000003FF, QImage::Format_RGB30},
    {32, 0x000003FF, 0x000FFC00, 0x3FF00000, QImage::Format_BGR30},
};
constexpr std::uint32_t RequestUnitBytes = 4;
// The fixed part of a PutImage request.
constexpr std::uint32_t PutImageHeaderBytes = 24;
// Pictures go up in strips of at most this size, so no single request holds
// up the connection for long and no whole-picture copy is made on the way.
constexpr std::uint32_t StripBytes = 64 * 1024;
// No drawable has this depth, so a pixmap asked for at it is refused.
constexpr std::uint8_t RefusedDepth = 0;

// The bits a pixel of a layout takes in memory (QPixelFormat counts only
// those that hold a channel, 15 for RGB555).
int bitsPerPixelOf(QImage::Format pixels)
{
    for (const Layout& layout : Layouts) {
        if (layout.pixels == pixels)
            return layout.bitsPerPixel;
    }
    return QImage::toPixelFormat(pixels).bitsPerPixel();
}

bool& enabledFlag()
{
    static bool enabled = true;
    return enabled;
}

std::uint16_t atLeastOne(int length) { return static_cast<std::uint16_t>(std::max(1, length)); }

// The top bit of an event's type tells that another client sent it.
constexpr std::uint8_t SentEventBit = 0x80;

// Every event the toolkit reads on its connection passes here first, on
// the toolkit's thread; the display takes those of its own windows.
class EventFilter : public QAbstractNativeEventFilter {
public:
    explicit EventFilter(ServerDisplay& display)
        : display_(display)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        return type == "xcb_generic_event_t" && display_.handleEvent(message);
    }

private:
    ServerDisplay& display_;
};

} // namespace

ServerDisplay::ServerDisplay(xcb_connection_t* connection, bool own)
    : connection_(connection)
    , own_(own)
    , maxRequestBytes_(xcb_get_maximum_request_length(connection) * RequestUnitBytes)
{
}

ServerDisplay::~ServerDisplay() = default;

void ServerDisplay::setEnabled(bool enabled) { enabledFlag() = enabled; }

bool ServerDisplay::enabled() { return enabledFlag(); }

void ServerDisplay::refuseUploads(int count) { refusedUploads_ = count; }

std::optional<QImage::Format> ServerDisplay::layoutOf(const Format& format) const
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;
    // The toolkit's pictures keep their rows at whole 32-bit words, as the
    // server's do at this padding.
    std::uint8_t bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == format.depth && it.data->scanline_pad == RowPadBits)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
            if (depth.data->depth != format.depth)
                continue;
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
                const xcb_visualtype_t& v = *visual.data;
                if (v.visual_id != format.visual || v._class != XCB_VISUAL_CLASS_TRUE_COLOR)
                    continue;
                for (const Layout& layout : Layouts) {
                    if (layout.bitsPerPixel == bitsPerPixel && v.red_mask == layout.red && v.green_mask == layout.green
                        && v.blue_mask == layout.blue)
                        return layout.pixels;
                }
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

std::optional<ServerDisplay::Format> ServerDisplay::formatOf(std::uint32_t window)
{
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection_, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection_, window);
    const XcbOwned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesAsked, nullptr));
    const XcbOwned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryAsked, nullptr));
    if (!attributes || !geometry)
        return std::nullopt;
    Format format{geometry->depth, attributes->visual};
    const std::optional<QImage::Format> pixels = layoutOf(format);
    if (!pixels)
        return std::nullopt;
    format.pixels = *pixels;
    return format;
}

std::uint32_t ServerDisplay::createWindow(std::uint32_t parent, const QRect& rect, const Format& format,
                                          std::uint32_t backPixel)
{
    const std::uint32_t id = xcb_generate_id(connection_);
    // The window selects no events: pointer input passes on to the
    // toolkit's window below it, as it does over a windowless control.
    const std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {backPixel, 0, 0};
    xcb_create_window(connection_, format.depth, id, parent, static_cast<std::int16_t>(rect.x()),
                      static_cast<std::int16_t>(rect.y()), atLeastOne(rect.width()), atLeastOne(rect.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, format.visual, mask, values);
    return id;
}

void ServerDisplay::destroyWindow(std::uint32_t window) { xcb_destroy_window(connection_, window); }

void ServerDisplay::moveResize(std::uint32_t window, const QRect& rect)
{
    const std::uint16_t mask =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    // Signed positions travel as 32-bit values of which the server reads 16 bits.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
                                    atLeastOne(rect.width()), atLeastOne(rect.height())};
    xcb_configure_window(connection_, window, mask, values);
}

void ServerDisplay::setMapped(std::uint32_t window, bool mapped)
{
    if (mapped)
        xcb_map_window(connection_, window);
    else
        xcb_unmap_window(connection_, window);
}

void ServerDisplay::setBackgroundPixel(std::uint32_t window, std::uint32_t pixel)
{
    xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXEL, &pixel);
}

void ServerDisplay::setBackgroundPixmap(std::uint32_t window, std::uint32_t pixmap)
{
    xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXMAP, &pixmap);
}

void ServerDisplay::repaint(std::uint32_t window) { xcb_clear_area(connection_, 0, window, 0, 0, 0, 0); }

void ServerDisplay::clear(std::uint32_t window, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    xcb_clear_area(connection_, 0, window, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                   static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()));
}

void ServerDisplay::watchExposures(std::uint32_t window, Exposed exposed)
{
    // The program's own connection hands its events out itself, to handleEvent.
    if (!own_ && !filter_ && QCoreApplication::instance()) {
        filter_ = std::make_unique<EventFilter>(*this);
        QCoreApplication::instance()->installNativeEventFilter(filter_.get());
    }
    const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    watches_.push_back(Watch{window, std::move(exposed)});
}

void ServerDisplay::forgetExposures(std::uint32_t window)
{
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(),
                                  [window](const Watch& watch) { return watch.window == window; }),
                   watches_.end());
}

bool ServerDisplay::handleEvent(const void* event)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & ~SentEventBit) != XCB_EXPOSE)
        return false;
    const auto* expose = static_cast<const xcb_expose_event_t*>(event);
    const auto watch =
        std::find_if(watches_.begin(), watches_.end(), [expose](const Watch& w) { return w.window == expose->window; });
    if (watch == watches_.end())
        return false;
    // The handler may stop watching; it runs on a copy of itself.
    const Exposed exposed = watch->exposed;
    exposed(QRect(expose->x, expose->y, expose->width, expose->height));
    // The last rectangle of an exposure: what it painted goes now, as the
    // toolkit's own painting would, not at the loop's next hand-over.
    if (expose->count == 0)
        flush();
    return true;
}

std::uint32_t ServerDisplay::createCopier(std::uint32_t drawable)
{
    const std::uint32_t gc = xcb_generate_id(connection_);
    // A copy from a pixmap has every source pixel; no event needs to say
    // which were missing, and none comes back for each copy.
    const std::uint32_t values[] = {0};
    xcb_create_gc(connection_, gc, drawable, XCB_GC_GRAPHICS_EXPOSURES, values);
    return gc;
}

void ServerDisplay::freeCopier(std::uint32_t copier) { xcb_free_gc(connection_, copier); }

void ServerDisplay::copy(std::uint32_t copier, std::uint32_t pixmap, const QPoint& from, std::uint32_t window,
                         const QRect& to)
{
    if (to.isEmpty())
        return;
    xcb_copy_area(connection_, pixmap, window, copier, static_cast<std::int16_t>(from.x()),
                  static_cast<std::int16_t>(from.y()), static_cast<std::int16_t>(to.x()),
                  static_cast<std::int16_t>(to.y()), static_cast<std::uint16_t>(to.width()),
                  static_cast<std::uint16_t>(to.height()));
}

std::vector<unsigned> ServerDisplay::putStrips(std::uint32_t gc, const QImage& image, const QRect& part,
                                               std::uint32_t drawable, const Format& format, bool checked)
{
    std::vector<unsigned> checks;
    const int bytesPerPixel = bitsPerPixelOf(format.pixels) / CHAR_BIT;
    // Rows padded to whole 32-bit words, as the server keeps them.
    const std::uint32_t rowBytes =
        ((static_cast<std::uint32_t>(part.width() * bytesPerPixel) + RowPadBits / CHAR_BIT - 1)
         / (RowPadBits / CHAR_BIT))
        * (RowPadBits / CHAR_BIT);
    const std::uint32_t room = std::min(StripBytes, maxRequestBytes_ - PutImageHeaderBytes);
    const int rowsPerStrip = static_cast<int>(std::max<std::uint32_t>(1, room / rowBytes));
    // Pixels already in the server's layout go as they are; others one
    // strip at a time, converted on the way, never as a whole copy.
    const bool serverLayout = (image.format() == format.pixels
                               || (format.pixels == QImage::Format_RGB32 && image.format() == QImage::Format_ARGB32))
        && part.x() == 0 && static_cast<std::uint32_t>(image.bytesPerLine()) == rowBytes;
    for (int top = part.top(); top <= part.bottom(); top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, part.bottom() + 1 - top);
        QImage strip;
        const uchar* bits = image.constScanLine(top);
        if (!serverLayout) {
            strip = image.copy(part.x(), top, part.width(), rows).convertToFormat(format.pixels);
            bits = strip.constBits();
        }
        const auto width = static_cast<std::uint16_t>(part.width());
        const auto height = static_cast<std::uint16_t>(rows);
        const auto x = static_cast<std::int16_t>(part.x());
        const auto y = static_cast<std::int16_t>(top);
        const std::uint32_t length = rowBytes * static_cast<std::uint32_t>(rows);
        if (checked)
            checks.push_back(xcb_put_image_checked(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, width, height,
                                                   x, y, 0, format.depth, length, bits)
                                 .sequence);
        else
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, width, height, x, y, 0, format.depth,
                          length, bits);
    }
    return checks;
}

std::optional<std::uint32_t> ServerDisplay::upload(const QImage& image, std::uint32_t drawable, const Format& format)
{
    const int width = image.width();
    const int height = image.height();
    const std::uint32_t pixmap = xcb_generate_id(connection_);
    // A refusal asked for by a test is a depth that no drawable has, which
    // the server answers with an error just as it answers a lack of memory.
    const bool refuse = refusedUploads_ > 0;
    if (refuse)
        --refusedUploads_;
    const std::uint8_t depth = refuse ? RefusedDepth : format.depth;
    // Every request that can fail is checked: a pixmap the server could not
    // make (BadAlloc when it is out of memory) must not be shown as if it held the picture.
    std::vector<unsigned> checks;
    checks.push_back(
        xcb_create_pixmap_checked(connection_, depth, pixmap, drawable, atLeastOne(width), atLeastOne(height))
            .sequence);
    if (width > 0 && height > 0) {
        const std::uint32_t gc = xcb_generate_id(connection_);
        checks.push_back(xcb_create_gc_checked(connection_, gc, pixmap, 0, nullptr).sequence);
        const std::vector<unsigned> strips = putStrips(gc, image, image.rect(), pixmap, format, true);
        checks.insert(checks.end(), strips.begin(), strips.end());
        checks.push_back(xcb_free_gc_checked(connection_, gc).sequence);
    }
    // One round trip answers them all: the first check waits for the
    // server, the others are answered by then.
    bool created = true;
    bool complete = true;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (const XcbOwned<xcb_generic_error_t> error{xcb_request_check(connection_, xcb_void_cookie_t{checks[i]})}) {
            complete = false;
            created = created && i != 0;
        }
    }
    if (complete) {
        if (uploadObserver_)
            uploadObserver_(image.size());
        return pixmap;
    }
    if (created)
        xcb_free_pixmap(connection_, pixmap);
    return std::nullopt;
}

void ServerDisplay::put(std::uint32_t copier, const QImage& image, const QRect& part, std::uint32_t window,
                        const Format& format)
{
    const QRect shown = part & image.rect();
    if (!shown.isEmpty())
        putStrips(copier, image, shown, window, format, false);
}

void ServerDisplay::freePixmap(std::uint32_t pixmap) { xcb_free_pixmap(connection_, pixmap); }

std::uint32_t ServerDisplay::pixelOf(const Format& format, std::uint32_t rgb)
{
    const std::uint32_t opaque = OpaqueAlpha | (rgb & RgbMask);
    if (format.pixels == QImage::Format_RGB32)
        return opaque;
    // One pixel converted as the pictures are, so that a window's background
    // and a picture's pixels of the same colour are the same on the server.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, opaque);
    pixel.convertTo(format.pixels);
    if (bitsPerPixelOf(format.pixels) == PixelBits16) {
        std::uint16_t value = 0;
        std::memcpy(&value, pixel.constBits(), sizeof value);
        return value;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, pixel.constBits(), sizeof value);
    return value;
}

void ServerDisplay::flush()
{
    flushPending_ = false;
    xcb_flush(connection_);
}

void ServerDisplay::sendPending()
{
    if (flushPending_)
        flush();
}

} // namespace forms
