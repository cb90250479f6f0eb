#include "internal/x11/HostCanvas.h"

#include "internal/x11/XConnections.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace forms {
namespace {

constexpr std::uint32_t Black = 0x000000;

// The windows take no input: with an empty input region the server looks
// past them, to the host's window, for the window under the pointer, as it
// does for every window inside them.
void passInput(xcb_connection_t* connection, std::uint32_t window)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                         nullptr);
}

} // namespace

std::unique_ptr<HostCanvas> HostCanvas::open(XConnections& connections, std::uint32_t host, QSize size)
{
    ServerDisplay* display = connections.drawing();
    if (!display)
        return nullptr;
    const std::optional<ServerDisplay::Format> known = display->formatOf(host);
    // A window of a layout that this code cannot write still covers the
    // host, in the host's own format.
    ServerDisplay::Format format;
    if (known)
        format = *known;
    else {
        format.depth = XCB_COPY_FROM_PARENT;
        format.visual = XCB_COPY_FROM_PARENT;
    }
    std::unique_ptr<HostCanvas> canvas(new HostCanvas(*display, format));
    canvas->writable_ = known.has_value();
    const QRect covered(QPoint(0, 0), size);
    canvas->window_ = display->createWindow(host, covered, format, ServerDisplay::pixelOf(format, Black));
    passInput(connections.own(), canvas->window_);
    canvas->form_ = display->createWindow(canvas->window_, covered, format, ServerDisplay::pixelOf(format, Black));
    canvas->copier_ = display->createCopier(canvas->form_);
    HostCanvas* const self = canvas.get();
    display->watchExposures(canvas->form_, [self](const QRect& exposed) { self->paint(exposed); });
    display->setMapped(canvas->form_, true);
    display->setMapped(canvas->window_, true);
    display->flushSoon();
    return canvas;
}

HostCanvas::HostCanvas(ServerDisplay& display, const ServerDisplay::Format& format)
    : display_(display)
    , format_(format)
{
}

HostCanvas::~HostCanvas()
{
    display_.forgetExposures(form_);
    display_.freeCopier(copier_);
    // The form's window and every stage window in it go with this one.
    display_.destroyWindow(window_);
    display_.flush();
}

void HostCanvas::resize(QSize size)
{
    display_.moveResize(window_, QRect(QPoint(0, 0), size));
    display_.flushSoon();
}

void HostCanvas::placeForm(const QRect& rect)
{
    display_.moveResize(form_, rect);
    display_.flushSoon();
}

void HostCanvas::fillForm(std::uint32_t rgb)
{
    picture_ = QImage();
    display_.setBackgroundPixel(form_, ServerDisplay::pixelOf(format_, rgb));
    display_.repaint(form_);
    display_.flushSoon();
}

void HostCanvas::showPicture(const QImage& picture, const QRect& changed)
{
    if (picture_.isNull())
        display_.setBackgroundPixel(form_, ServerDisplay::pixelOf(format_, Black));
    picture_ = picture;
    paint(changed);
    display_.flushSoon();
}

void HostCanvas::paint(const QRect& part)
{
    if (writable_ && !picture_.isNull())
        display_.put(copier_, picture_, part, form_, format_);
}

} // namespace forms
