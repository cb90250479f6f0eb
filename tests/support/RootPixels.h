#pragma once

// For the tests that read back what an X server shows: a screen's pixels in
// 8 bits a channel, whatever the depth the server keeps them at.

#include "internal/x11/XcbOwned.h"

#include <QImage>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>

namespace kazami::testkit {

// The layout in which the X server hands out a screen's pixels: its root
// visual's masks at its depth's bits a pixel, as a QImage format; invalid
// (and a failure of the test) for one that no test screen has.
inline QImage::Format rootLayout(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    std::uint32_t redMask = 0;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual)
                redMask = visual.data->red_mask;
        }
    }
    struct Known {
        int bitsPerPixel;
        std::uint32_t redMask;
        QImage::Format format;
    };
    const Known known[] = {
        {32, 0xFF0000, QImage::Format_RGB32},
        {16, 0xF800, QImage::Format_RGB16},
        {16, 0x7C00, QImage::Format_RGB555},
        {32, 0x3FF00000, QImage::Format_RGB30},
    };
    for (const Known& k : known) {
        if (k.bitsPerPixel == bitsPerPixel && k.redMask == redMask)
            return k.format;
    }
    ADD_FAILURE() << "a screen of " << bitsPerPixel << " bits a pixel, red " << std::hex << redMask;
    return QImage::Format_Invalid;
}

// A screen's root window as the server holds it (xcb GetImage), converted to
// 8 bits a channel (QImage::Format_RGB32); null where it could not be read.
inline QImage grabRoot(xcb_connection_t* connection, const xcb_screen_t* screen)
{
    const QImage::Format layout = rootLayout(xcb_get_setup(connection), screen);
    const forms::XcbOwned<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr));
    QImage image;
    if (reply && layout != QImage::Format_Invalid) {
        // The server pads every row to whole 32-bit words.
        constexpr int RowPadBits = 32;
        const int bytesPerLine =
            (screen->width_in_pixels * QImage(1, 1, layout).depth() + RowPadBits - 1) / RowPadBits * (RowPadBits / 8);
        // The copy owns its pixels; the reply's go with the reply.
        image = QImage(xcb_get_image_data(reply.get()), screen->width_in_pixels, screen->height_in_pixels, bytesPerLine,
                       layout)
                    .convertToFormat(QImage::Format_RGB32)
                    .copy();
    }
    return image;
}

} // namespace kazami::testkit
