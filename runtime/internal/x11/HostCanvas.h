#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/x11/ServerDisplay.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>

namespace forms {

class XConnections;

// The program's own windows inside a host's window, where the toolkit runs
// off the display and makes none: a plain child of the host's window that
// covers it in black and lets all input through to it, as a child that
// only draws should, and in it the form's window, where the toolkit's
// picture of the form goes and the stage that the X server shows lives.
// Neither is a top-level window: they have no properties and no hints, and
// nothing is said of them to a window manager.
class HostCanvas {
public:
    // Makes the windows in `host`, covering its `size` in device pixels, and
    // shows them. Null where the display cannot be drawn on.
    static std::unique_ptr<HostCanvas> open(XConnections& connections, std::uint32_t host, QSize size);
    ~HostCanvas();
    HostCanvas(const HostCanvas&) = delete;
    HostCanvas& operator=(const HostCanvas&) = delete;

    // The host's new size, in device pixels.
    void resize(QSize size);
    // Where the form is shown in the host, in device pixels.
    void placeForm(const QRect& rect);
    // The window the form is shown in, the parent of a stage that the
    // server shows.
    std::uint32_t formWindow() const { return form_; }

    // The server fills the form's window with one colour (0xRRGGBB), and the
    // picture goes: everything on the form is the server's to show.
    void fillForm(std::uint32_t rgb);
    // Shows the toolkit's picture of the form, as large as the form's
    // window; only `changed` of it differs from what is shown. The canvas
    // keeps it, to paint again what the server could not keep.
    void showPicture(const QImage& picture, const QRect& changed);

private:
    HostCanvas(ServerDisplay& display, const ServerDisplay::Format& format);
    void paint(const QRect& part);

    ServerDisplay& display_;
    ServerDisplay::Format format_;
    // Where the pixels are not in a layout this code writes, the server
    // shows the form's colour alone.
    bool writable_ = false;
    std::uint32_t window_ = 0;
    std::uint32_t form_ = 0;
    std::uint32_t copier_ = 0;
    QImage picture_;
};

} // namespace forms
