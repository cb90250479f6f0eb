/*
 * The floor of the benchmark: the least work that the first slide of the
 * show can cost on an X server. It does the slide's essential step and
 * nothing else, the cheapest way the server offers: the photograph, held in
 * a pixmap on the server, is copied one pixel further into the stage window
 * every 30 ms, and the one-pixel strip it left is cleared to the window's
 * background; both requests go out in one flush. One ppoll on the X socket,
 * with the time left to the next step, is the only wait, so a step costs
 * three system calls (the ppoll, and libxcb's poll and writev of the flush).
 *
 * No toolkit, no caption, no input handling beyond the exposures: what the
 * saver spends above this program is what its design costs, not the work.
 * The slide repeats from the left edge until the program is killed.
 *
 * Usage: bench-floor PICTURE.bmp [LINES] (an uncompressed 8-bit or 24-bit BMP).
 *
 * With LINES, every step also reads that many cache lines of the program's
 * own memory, one after the other in a fixed shuffled order, so that no
 * prefetcher guesses the next. After 30 ms of sleep they are cold again, as
 * the code and data that a larger program runs through in its step are: the
 * benchmark runs this beside the plain floor to price such a line.
 */
#define _GNU_SOURCE
#include <xcb/xcb.h>

#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The stage of the show, centred on the screen, and the slide's pace. */
enum { StageWidth = 640, StageHeight = 480, StepPixels = 1 };
static const long StepNanoseconds = 30L * 1000 * 1000;
static const long NanosecondsPerSecond = 1000L * 1000 * 1000;
/* The photograph's top on the stage: about where the first slide's
 * photograph stands above its caption. The cost does not depend on it. */
enum { PictureTop = 110 };

/* A cache line, and the seed of the lines' order, fixed so that every run
 * reads them alike. */
enum { CacheLineBytes = 64, ColdOrderSeed = 7 };
enum { MaxColdLines = 1 << 16, DecimalBase = 10 };

/* The extra lines a step reads: each line holds the address of the next. */
struct ColdLines {
    void** first;
    void* memory;
};

/* Links `count` lines of fresh memory into one chain in shuffled order;
 * 0 when the memory cannot be had. */
static int makeColdLines(long count, struct ColdLines* lines)
{
    lines->first = NULL;
    lines->memory = NULL;
    if (count <= 0)
        return 0;
    char* memory = aligned_alloc(CacheLineBytes, (size_t)count * CacheLineBytes);
    long* order = malloc((size_t)count * sizeof *order);
    if (!memory || !order) {
        free(memory);
        free(order);
        return -1;
    }
    for (long i = 0; i < count; ++i)
        order[i] = i;
    srand(ColdOrderSeed);
    for (long i = count - 1; i > 0; --i) {
        const long j = rand() % (i + 1);
        const long kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
    for (long i = 0; i < count; ++i) {
        void** line = (void**)(memory + order[i] * CacheLineBytes);
        *line = i + 1 < count ? (void*)(memory + order[i + 1] * CacheLineBytes) : NULL;
    }
    lines->first = (void**)(memory + order[0] * CacheLineBytes);
    lines->memory = memory;
    free(order);
    return 0;
}

/* Reads every line; the count keeps the reads from being left out. */
static long readColdLines(const struct ColdLines* lines)
{
    long read = 0;
    for (void* const* line = (void* const*)lines->first; line; line = (void* const*)*line)
        ++read;
    return read;
}

/* The parts of a BMP file that the reader needs. */
enum {
    BmpFileHeaderBytes = 14,
    BmpInfoMinBytes = 40,
    BmpPaletteEntryBytes = 4,
    BmpRowAlignment = 4,
    BmpMaxSide = 4096,
    BmpMaxPaletteEntries = 256
};
enum { ServerBytesPerPixel = 4, StripRows = 32 };
static const uint32_t OpaqueAlpha = 0xFF000000u;

struct Picture {
    int width;
    int height;
    uint32_t* pixels; /* top row first, 0xAARRGGBB */
};

static uint32_t readLe(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

/* Reads an uncompressed 8-bit (palette) or 24-bit BMP; 0 on success. */
static int readBmp(const char* path, struct Picture* picture)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return -1;
    unsigned char header[BmpFileHeaderBytes + BmpInfoMinBytes];
    int result = -1;
    unsigned char* data = NULL;
    if (fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'B' || header[1] != 'M')
        goto done;
    const uint32_t dataOffset = readLe(header + 10, 4);
    const uint32_t infoBytes = readLe(header + 14, 4);
    const int32_t width = (int32_t)readLe(header + 18, 4);
    const int32_t rawHeight = (int32_t)readLe(header + 22, 4);
    const uint32_t bitsPerPixel = readLe(header + 28, 2);
    const uint32_t compression = readLe(header + 30, 4);
    uint32_t paletteEntries = readLe(header + 46, 4);
    const int bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    if (infoBytes < BmpInfoMinBytes || compression != 0 || width <= 0 || width > BmpMaxSide || height <= 0
        || height > BmpMaxSide || (bitsPerPixel != 8 && bitsPerPixel != 24))
        goto done;
    if (bitsPerPixel == 8 && paletteEntries == 0)
        paletteEntries = BmpMaxPaletteEntries;
    if (paletteEntries > BmpMaxPaletteEntries)
        goto done;
    uint32_t palette[BmpMaxPaletteEntries] = {0};
    if (bitsPerPixel == 8) {
        unsigned char entry[BmpPaletteEntryBytes];
        if (fseek(file, BmpFileHeaderBytes + (long)infoBytes, SEEK_SET) != 0)
            goto done;
        for (uint32_t i = 0; i < paletteEntries; ++i) {
            if (fread(entry, 1, sizeof entry, file) != sizeof entry)
                goto done;
            palette[i] = OpaqueAlpha | ((uint32_t)entry[2] << 16) | ((uint32_t)entry[1] << 8) | entry[0];
        }
    }
    const size_t rowBytes =
        ((size_t)width * (bitsPerPixel / 8) + BmpRowAlignment - 1) / BmpRowAlignment * BmpRowAlignment;
    data = malloc(rowBytes * (size_t)height);
    picture->pixels = malloc(sizeof(uint32_t) * (size_t)width * (size_t)height);
    if (!data || !picture->pixels || fseek(file, (long)dataOffset, SEEK_SET) != 0
        || fread(data, 1, rowBytes * (size_t)height, file) != rowBytes * (size_t)height)
        goto done;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = data + rowBytes * (size_t)(bottomUp ? height - 1 - y : y);
        uint32_t* out = picture->pixels + (size_t)y * (size_t)width;
        for (int32_t x = 0; x < width; ++x) {
            if (bitsPerPixel == 8) {
                out[x] = palette[row[x]];
            } else {
                const unsigned char* p = row + 3 * x;
                out[x] = OpaqueAlpha | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
            }
        }
    }
    picture->width = width;
    picture->height = height;
    result = 0;
done:
    free(data);
    if (result != 0) {
        free(picture->pixels);
        picture->pixels = NULL;
    }
    fclose(file);
    return result;
}

static long long nowNanoseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * NanosecondsPerSecond + now.tv_nsec;
}

struct Slide {
    xcb_connection_t* connection;
    xcb_window_t stage;
    xcb_pixmap_t pixmap;
    xcb_gcontext_t copier;
    int width;
    int height;
    int left; /* the photograph's left edge on the stage, in pixels */
};

/* The photograph where it stands now, over the part of the stage asked for. */
static void paint(const struct Slide* slide, int x, int y, int width, int height)
{
    xcb_clear_area(slide->connection, 0, slide->stage, (int16_t)x, (int16_t)y, (uint16_t)width, (uint16_t)height);
    xcb_copy_area(slide->connection, slide->pixmap, slide->stage, slide->copier, 0, 0, (int16_t)slide->left, PictureTop,
                  (uint16_t)slide->width, (uint16_t)slide->height);
}

/* One step: the photograph one pixel further, the strip it left cleared. */
static void step(struct Slide* slide)
{
    slide->left += StepPixels;
    if (slide->left > StageWidth)
        slide->left = -slide->width;
    xcb_copy_area(slide->connection, slide->pixmap, slide->stage, slide->copier, 0, 0, (int16_t)slide->left, PictureTop,
                  (uint16_t)slide->width, (uint16_t)slide->height);
    xcb_clear_area(slide->connection, 0, slide->stage, (int16_t)(slide->left - StepPixels), PictureTop, StepPixels,
                   (uint16_t)slide->height);
    xcb_flush(slide->connection);
}

/* Handles what the server sent; 0 while the connection lasts. */
static int readEvents(struct Slide* slide)
{
    xcb_generic_event_t* event;
    int painted = 0;
    while ((event = xcb_poll_for_event(slide->connection))) {
        if ((event->response_type & 0x7F) == XCB_EXPOSE) {
            const xcb_expose_event_t* expose = (const xcb_expose_event_t*)event;
            if (expose->window == slide->stage) {
                paint(slide, expose->x, expose->y, expose->width, expose->height);
                painted = 1;
            }
        }
        free(event);
    }
    if (painted)
        xcb_flush(slide->connection);
    return xcb_connection_has_error(slide->connection);
}

int main(int argc, char** argv)
{
    char* end = NULL;
    const long coldCount = argc == 3 ? strtol(argv[2], &end, DecimalBase) : 0;
    if ((argc != 2 && argc != 3) || (argc == 3 && (*end != '\0' || coldCount < 0 || coldCount > MaxColdLines))) {
        fprintf(stderr, "usage: %s PICTURE.bmp [LINES]\n", argv[0]);
        return 2;
    }
    struct ColdLines cold;
    if (makeColdLines(coldCount, &cold) != 0) {
        fprintf(stderr, "%s: no memory for %ld lines\n", argv[0], coldCount);
        return 1;
    }
    struct Picture picture = {0, 0, NULL};
    if (readBmp(argv[1], &picture) != 0) {
        fprintf(stderr, "%s: cannot read the picture %s\n", argv[0], argv[1]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;

    /* A black window over the whole screen, the stage centred in it. */
    const xcb_window_t cover = xcb_generate_id(connection);
    const uint32_t coverValues[] = {screen->black_pixel, 1};
    xcb_create_window(connection, screen->root_depth, cover, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, coverValues);
    struct Slide slide = {connection,
                          xcb_generate_id(connection),
                          xcb_generate_id(connection),
                          xcb_generate_id(connection),
                          picture.width,
                          picture.height,
                          -picture.width};
    const uint32_t stageValues[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(
        connection, screen->root_depth, slide.stage, cover, (int16_t)((screen->width_in_pixels - StageWidth) / 2),
        (int16_t)((screen->height_in_pixels - StageHeight) / 2), StageWidth, StageHeight, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, stageValues);

    /* The photograph goes up once, in strips that fit any request size. */
    xcb_create_pixmap(connection, screen->root_depth, slide.pixmap, slide.stage, (uint16_t)picture.width,
                      (uint16_t)picture.height);
    const uint32_t copierValues[] = {0};
    xcb_create_gc(connection, slide.copier, slide.pixmap, XCB_GC_GRAPHICS_EXPOSURES, copierValues);
    for (int top = 0; top < picture.height; top += StripRows) {
        const int rows = picture.height - top < StripRows ? picture.height - top : StripRows;
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, slide.pixmap, slide.copier, (uint16_t)picture.width,
                      (uint16_t)rows, 0, (int16_t)top, 0, screen->root_depth,
                      (uint32_t)(picture.width * rows * ServerBytesPerPixel),
                      (const uint8_t*)(picture.pixels + (size_t)top * (size_t)picture.width));
    }
    free(picture.pixels);
    xcb_map_window(connection, slide.stage);
    xcb_map_window(connection, cover);
    xcb_flush(connection);

    struct pollfd socket = {xcb_get_file_descriptor(connection), POLLIN, 0};
    long long next = nowNanoseconds() + StepNanoseconds;
    for (;;) {
        const long long left = next - nowNanoseconds();
        if (left > 0) {
            const struct timespec timeout = {(time_t)(left / NanosecondsPerSecond),
                                             (long)(left % NanosecondsPerSecond)};
            const int ready = ppoll(&socket, 1, &timeout, NULL);
            if (ready > 0) {
                if (readEvents(&slide) != 0)
                    return 1;
                continue;
            }
        }
        step(&slide);
        /* A volatile store, so that the reads cannot be left out. */
        volatile long lastRead = readColdLines(&cold);
        (void)lastRead;
        /* The steps keep their times; a late one does not push the rest. */
        next += StepNanoseconds;
    }
}
