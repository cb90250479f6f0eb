#pragma once

#include "internal/WindowSystem.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractNativeEventFilter;
struct xcb_connection_t;

namespace forms {

// The X server as a place that keeps pictures and shows them: the drawing's
// requests, on the toolkit's own connection, for windows and pixmaps that
// the toolkit does not draw; where the toolkit runs off the display (inside
// a host's window), on the program's own connection, for every window the
// program shows. The connections' owner makes it, on X11 only. It writes
// the TrueColor layouts that a QImage format holds as the server keeps them
// (8 or 10 bits a channel in 32-bit pixels, 5 or 6 in 16-bit ones, in the
// client's byte order), which covers every screen the program accepts as
// servers set them up; on any other the toolkit's drawing is the path.
class ServerDisplay {
public:
    // The window layout that windows and pixmaps made for a parent share.
    struct Format {
        std::uint8_t depth = 0;
        std::uint32_t visual = 0;
        // The pixels' layout on the server, as the toolkit names it.
        QImage::Format pixels = QImage::Format_RGB32;
    };

    // The connections' owner holds the display (XConnections::drawing(), XConnections::serverDrawing()).
    ~ServerDisplay();
    ServerDisplay(const ServerDisplay&) = delete;
    ServerDisplay& operator=(const ServerDisplay&) = delete;
    // Whether the X server draws at all: the start-up turns it off where the
    // launch environment asks the toolkit to draw everything itself, and
    // tests draw the same scene both ways to compare them.
    static void setEnabled(bool enabled);
    static bool enabled();

    // The format of a window's pixels, when it is one that this code writes.
    std::optional<Format> formatOf(std::uint32_t window);

    std::uint32_t createWindow(std::uint32_t parent, const QRect& rect, const Format& format, std::uint32_t backPixel);
    void destroyWindow(std::uint32_t window);
    void moveResize(std::uint32_t window, const QRect& rect);
    void setMapped(std::uint32_t window, bool mapped);
    void setBackgroundPixel(std::uint32_t window, std::uint32_t pixel);
    void setBackgroundPixmap(std::uint32_t window, std::uint32_t pixmap);
    // Repaints a window with its background.
    void repaint(std::uint32_t window);
    // Fills part of a window with its background, telling nobody.
    void clear(std::uint32_t window, const QRect& rect);

    // The parts of a window that the server could not keep (it was covered,
    // resized or mapped anew) are handed to `exposed`, one rectangle at a
    // time, on the toolkit's thread, so that whoever paints the window
    // paints them again; the server has filled them with the background.
    using Exposed = std::function<void(const QRect&)>;
    void watchExposures(std::uint32_t window, Exposed exposed);
    void forgetExposures(std::uint32_t window);

    // What copies pixels into windows: clipped by the windows' children,
    // and sending no events back.
    std::uint32_t createCopier(std::uint32_t drawable);
    void freeCopier(std::uint32_t copier);
    // Copies a pixmap, from `from` on, into `to` of a window.
    void copy(std::uint32_t copier, std::uint32_t pixmap, const QPoint& from, std::uint32_t window, const QRect& to);

    // A pixmap with a copy of the picture; any QImage format is taken.
    // Nothing when the server could not make or fill it (out of memory, say).
    std::optional<std::uint32_t> upload(const QImage& image, std::uint32_t drawable, const Format& format);
    // Puts `part` of a picture into the same place of a window, with a
    // copier made for it; any QImage format is taken. Nothing comes back.
    void put(std::uint32_t copier, const QImage& image, const QRect& part, std::uint32_t window, const Format& format);
    // Tests make the server refuse the next `count` pictures, as a server
    // out of memory refuses them.
    void refuseUploads(int count);
    // Tests learn the size of every picture that goes up.
    void setUploadObserver(std::function<void(QSize)> observer) { uploadObserver_ = std::move(observer); }
    void freePixmap(std::uint32_t pixmap);

    // The pixel value of an opaque colour given as 0xRRGGBB in a window of
    // `format`, the same value that the colour takes in a picture converted
    // to it (QImage::convertToFormat).
    static std::uint32_t pixelOf(const Format& format, std::uint32_t rgb);

    // Sends what is queued now.
    void flush();
    // Sends what is queued when the run time next gives the window system
    // its turn (after a round of the toolkit's events, before a wait),
    // together with every other change made until then: as with the
    // toolkit's own painting, the screen never shows a state half-way
    // through a run of the program's statements.
    void flushSoon() { flushPending_ = true; }
    // The window system's turn: sends what flushSoon left queued, if anything.
    void sendPending();
    // Whether the connection is the program's own, whose events the
    // connections' owner hands out, not the toolkit.
    bool onOwnConnection() const { return own_; }

    // Hands an event of the toolkit's connection to the window that watches
    // it; false when no window here does.
    bool handleEvent(const void* event);

private:
    struct Watch {
        std::uint32_t window = 0;
        Exposed exposed;
    };

    friend class XConnections;
    // `own` when the connection is the program's own, whose events the
    // connections' owner hands out, not the toolkit.
    ServerDisplay(xcb_connection_t* connection, bool own);

    // The layout of a format's pixels, where this code can write them.
    std::optional<QImage::Format> layoutOf(const Format& format) const;
    // Sends `part` of a picture, a strip of rows at a time, each converted
    // to the server's layout on the way where it is not in it already.
    // Returns the requests' checks when `checked`.
    std::vector<unsigned> putStrips(std::uint32_t gc, const QImage& image, const QRect& part, std::uint32_t drawable,
                                    const Format& format, bool checked);

    xcb_connection_t* connection_ = nullptr;
    bool own_ = false;
    std::uint32_t maxRequestBytes_ = 0;
    bool flushPending_ = false;
    int refusedUploads_ = 0;
    std::function<void(QSize)> uploadObserver_;
    std::vector<Watch> watches_;
    // Installed with the first watch; leaving, it takes itself off the toolkit.
    std::unique_ptr<QAbstractNativeEventFilter> filter_;
};

} // namespace forms
