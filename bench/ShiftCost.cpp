// The cost to the X server of shifting a picture it holds, one pixel every
// 30 ms, in one of three ways; the caller reads the server's processor time.
// "move": the picture is the background of a child window that a configure
// request moves (the way the stage shows it). "copy": the picture is copied
// from its pixmap into the stage window, and only the strip it left is cleared.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s move|copy steps\n", argv[0]);
        return 2;
    }
    const bool copy = std::strcmp(argv[1], "copy") == 0;
    // "background": the stage's own background is a stage-size pixmap; the
    // picture is copied into it, the strip it left filled, and the window
    // repainted from it where anything changed, so exposures need no client.
    const bool background = std::strcmp(argv[1], "background") == 0;
    const int steps = std::atoi(argv[2]);
    // The stage, a picture about as large as the slides' photographs, and
    // the slides' pace.
    constexpr int StageW = 640, StageH = 480, PicW = 400, PicH = 300, Top = 90;
    constexpr long StepNs = 30L * 1000 * 1000;
    constexpr long NanosPerSecond = 1000L * 1000 * 1000;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t stage = xcb_generate_id(c);
    const std::uint32_t stageValues[] = {screen->black_pixel};
    xcb_create_window(c, screen->root_depth, stage, screen->root, 0, 0, StageW, StageH, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, stageValues);
    xcb_map_window(c, stage);
    const std::uint32_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, stage, PicW, PicH);
    const std::uint32_t gc = xcb_generate_id(c);
    const std::uint32_t gcValues[] = {0};
    xcb_create_gc(c, gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    std::vector<std::uint32_t> row(PicW);
    for (int y = 0; y < PicH; ++y) {
        for (int x = 0; x < PicW; ++x)
            row[x] = 0xFF000000u | (x * 0x010203u + y * 0x030201u);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, PicW, 1, 0, y, 0, screen->root_depth, PicW * 4,
                      reinterpret_cast<const std::uint8_t*>(row.data()));
    }
    std::uint32_t sprite = 0;
    std::uint32_t stagePixmap = 0;
    const std::uint32_t fillGc = xcb_generate_id(c);
    if (background) {
        stagePixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, stagePixmap, stage, StageW, StageH);
        const std::uint32_t fillValues[] = {screen->black_pixel, 0};
        xcb_create_gc(c, fillGc, stagePixmap, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, fillValues);
        const xcb_rectangle_t all{0, 0, StageW, StageH};
        xcb_poly_fill_rectangle(c, stagePixmap, fillGc, 1, &all);
        xcb_change_window_attributes(c, stage, XCB_CW_BACK_PIXMAP, &stagePixmap);
        xcb_clear_area(c, 0, stage, 0, 0, 0, 0);
    }
    if (!copy && !background) {
        sprite = xcb_generate_id(c);
        const std::uint32_t values[] = {pixmap, 0};
        xcb_create_window(c, screen->root_depth, sprite, stage, -PicW, Top, PicW, PicH, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c, sprite);
    }
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < steps; ++i) {
        next.tv_nsec += StepNs;
        if (next.tv_nsec >= NanosPerSecond) {
            next.tv_nsec -= NanosPerSecond;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const int x = -PicW + (i % (StageW + PicW));
        if (background) {
            xcb_copy_area(c, pixmap, stagePixmap, gc, 0, 0, x, Top, PicW, PicH);
            if (x > 0) {
                const xcb_rectangle_t strip{static_cast<std::int16_t>(x - 1), Top, 1, PicH};
                xcb_poly_fill_rectangle(c, stagePixmap, fillGc, 1, &strip);
            }
            xcb_clear_area(c, 0, stage, x - 1, Top, PicW + 1, PicH);
        } else if (copy) {
            xcb_copy_area(c, pixmap, stage, gc, 0, 0, x, Top, PicW, PicH);
            // The column the picture has left, back to the stage's colour.
            if (x > 0)
                xcb_clear_area(c, 0, stage, x - 1, Top, 1, PicH);
        } else {
            const std::uint32_t values[] = {static_cast<std::uint32_t>(x)};
            xcb_configure_window(c, sprite, XCB_CONFIG_WINDOW_X, values);
        }
        xcb_flush(c);
    }
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
