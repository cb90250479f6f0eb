#include "CaseName.h"
#include "HostedSaver.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace kazami::e2e {
namespace {

constexpr std::uint32_t White = 0xFFFFFF;
using testkit::StageHeight;
using testkit::StageWidth;
constexpr int HostLeft = 40;
constexpr int HostTop = 30;
constexpr int DrawTimeoutMs = 15000;
// How long the picture may take to follow a resize.
constexpr int FollowTimeoutMs = 5000;
constexpr int EndTimeoutMs = PromptExitMs;
constexpr int RedShift = 16;
constexpr int GreenShift = 8;
constexpr int ChannelMask = 0xFF;
// A quarter of full brightness in the brightest channel.
constexpr int ClearLightLevel = 0x40;
// The title's four frames change every 100 ms.
constexpr int TitleRoundsMs = 1000;
// Smoothing may light a pixel beside a scaled picture's edge, and the
// picture's place and size are each rounded once.
constexpr int TolerancePx = 3;

struct Size {
    int width = 0;
    int height = 0;
};

struct ResizeCase {
    std::string name;
    // The host's size when the saver starts, then the sizes it is given one
    // after the other while the title shows.
    std::vector<Size> sizes;
    bool toolkitDrawing = false;
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c) { return out << c.name; }

// The stage, scaled down to fit a window smaller than itself and never up,
// in the window's middle.
PixelRect fittedStage(const PixelRect& host)
{
    const double scale = std::min({1.0, double(host.width) / StageWidth, double(host.height) / StageHeight});
    const int width = int(std::lround(StageWidth * scale));
    const int height = int(std::lround(StageHeight * scale));
    return {host.x + (host.width - width) / 2, host.y + (host.height - height) / 2, width, height};
}

// The smallest rectangle that holds every clearly lit pixel of `area`. The
// title's lettering fades into black at its edges, and scaled down with
// smoothing, the faintest of those pixels turn black: counting only clear
// light keeps the measure the same at every scale.
std::optional<PixelRect> clearlyLitBounds(const Snapshot& shot, const PixelRect& area)
{
    int left = area.right();
    int top = area.bottom();
    int right = area.x;
    int bottom = area.y;
    for (int y = area.y; y < area.bottom(); ++y) {
        for (int x = area.x; x < area.right(); ++x) {
            const std::uint32_t p = shot.pixel(x, y);
            const int brightest =
                std::max({int(p >> RedShift) & ChannelMask, int(p >> GreenShift) & ChannelMask, int(p) & ChannelMask});
            if (brightest < ClearLightLevel)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right <= left)
        return std::nullopt;
    return PixelRect{left, top, right - left, bottom - top};
}

std::string describe(const std::optional<PixelRect>& r)
{
    if (!r)
        return "nothing lit";
    std::ostringstream out;
    out << r->width << "x" << r->height << " at " << r->x << "," << r->y;
    return out.str();
}

// The title block as one round of its frames lights it clearly: its lettering
// is drawn in steps, and each frame lights a part of it.
std::optional<PixelRect> titleBlock(XClient& client, const PixelRect& host)
{
    std::optional<PixelRect> block;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TitleRoundsMs);
    while (std::chrono::steady_clock::now() < until) {
        const Snapshot shot = client.snapshot();
        const auto lit = shot.empty() ? std::nullopt : clearlyLitBounds(shot, host);
        if (!lit)
            continue;
        if (!block) {
            block = lit;
            continue;
        }
        const int right = std::max(block->right(), lit->right());
        const int bottom = std::max(block->bottom(), lit->bottom());
        block->x = std::min(block->x, lit->x);
        block->y = std::min(block->y, lit->y);
        block->width = right - block->x;
        block->height = bottom - block->y;
    }
    return block;
}

// Whether the picture has followed the host: the host covered, with nothing
// of its own colour left, and what is lit inside the fitted stage and around
// the host's middle. A picture left where it was before the resize may still
// lie inside the stage, but not around the middle.
bool followed(const Snapshot& shot, const PixelRect& host)
{
    if (shot.empty() || shot.countOf(host, White) != 0)
        return false;
    const auto lit = clearlyLitBounds(shot, host);
    const PixelRect stage = fittedStage(host);
    const auto near = [](double a, double b) { return std::abs(a - b) <= TolerancePx; };
    return lit && lit->x >= stage.x - 1 && lit->right() <= stage.right() + 1 && lit->y >= stage.y - 1
        && lit->bottom() <= stage.bottom() + 1 && near(lit->x + lit->width / 2.0, host.x + host.width / 2.0)
        && near(lit->y + lit->height / 2.0, host.y + host.height / 2.0);
}

// The title block, relative to its host's corner, as a saver started in a
// host of `size` shows it, unresized: the picture a resized host has to show.
// Lettering fades at its ends, so the width that shows clearly depends on the
// scale and the smoothing; a fresh start at the same size measures it as the
// same drawing path does.
std::optional<PixelRect> freshTitle(const Size& size, bool toolkitDrawing)
{
    static std::map<std::tuple<int, int, bool>, std::optional<PixelRect>> measured;
    const auto key = std::make_tuple(size.width, size.height, toolkitDrawing);
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    XvfbServer server({"1280x1024"});
    XClient client(server.display());
    const PixelRect host{HostLeft, HostTop, size.width, size.height};
    const std::uint32_t window = client.createWindow(host, White);
    std::map<std::string, std::string> environment;
    if (toolkitDrawing)
        environment["KAZAMI_TOOLKIT_DRAWING"] = "1";
    HostedSaver saver(server.display(), {"-window-id", hexWindowId(window)}, environment);
    std::optional<PixelRect> block;
    if (pollUntil([&] { return followed(client.snapshot(), host); }, DrawTimeoutMs))
        block = titleBlock(client, host);
    if (block) {
        block->x -= host.x;
        block->y -= host.y;
    }
    saver.process().signal(SIGTERM);
    saver.process().waitForExit(EndTimeoutMs);
    return measured[key] = block;
}

class HostResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// A host may resize its window at any time, a preview pane with its dialog
// say: the stage is fitted again each time, growing or shrinking, with one
// scale for both axes and in the window's middle, on both drawing paths.
TEST_P(HostResizeTest, TheStageIsFittedAgainAtEveryResize)
{
    const ResizeCase& c = GetParam();
    const std::optional<PixelRect> fullSize = freshTitle({StageWidth, StageHeight}, c.toolkitDrawing);
    ASSERT_TRUE(fullSize) << "the title did not show at full size";

    XvfbServer server({"1280x1024"});
    ASSERT_TRUE(server.running());
    XClient client(server.display());
    ASSERT_TRUE(client.connected());
    PixelRect host{HostLeft, HostTop, c.sizes.front().width, c.sizes.front().height};
    const std::uint32_t window = client.createWindow(host, White);
    std::map<std::string, std::string> environment;
    if (c.toolkitDrawing)
        environment["KAZAMI_TOOLKIT_DRAWING"] = "1";
    HostedSaver saver(server.display(), {"-window-id", hexWindowId(window)}, environment);

    for (const Size& size : c.sizes) {
        if (size.width != host.width || size.height != host.height) {
            host.width = size.width;
            host.height = size.height;
            client.resizeWindow(window, size.width, size.height);
        }
        const PixelRect stage = fittedStage(host);
        const double scale = double(stage.width) / StageWidth;
        SCOPED_TRACE("host " + std::to_string(host.width) + "x" + std::to_string(host.height) + ", stage "
                     + describe(stage));
        Snapshot shot;
        const bool followedHost = pollUntil([&] { return followed(shot = client.snapshot(), host); }, FollowTimeoutMs);
        ASSERT_TRUE(followedHost) << "lit " << describe(shot.empty() ? std::nullopt : clearlyLitBounds(shot, host))
                                  << ", white pixels " << shot.countOf(host, White) << "\n"
                                  << saver.process().standardError();
        std::optional<PixelRect> block = titleBlock(client, host);
        ASSERT_TRUE(block);
        block->x -= host.x;
        block->y -= host.y;
        const std::optional<PixelRect> fresh = freshTitle(size, c.toolkitDrawing);
        ASSERT_TRUE(fresh) << "the title did not show in a host started at this size";
        SCOPED_TRACE("title " + describe(block) + ", started at this size " + describe(fresh) + ", at full size "
                     + describe(fullSize));
        // One scale for both axes: the height follows the stage's.
        EXPECT_NEAR(block->height, fullSize->height * scale, TolerancePx);
        EXPECT_NEAR(block->y + block->height / 2.0, host.height / 2.0, TolerancePx);
        EXPECT_NEAR(block->x + block->width / 2.0, host.width / 2.0, TolerancePx);
        EXPECT_NEAR(block->x, fresh->x, TolerancePx);
        EXPECT_NEAR(block->y, fresh->y, TolerancePx);
        EXPECT_NEAR(block->width, fresh->width, TolerancePx);
        EXPECT_NEAR(block->height, fresh->height, TolerancePx);
    }

    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
}

std::vector<ResizeCase> resizeCases()
{
    const ResizeCase cases[] = {
        {"a full-size host shrunk below the stage", {{800, 600}, {320, 240}}},
        {"a preview widened and made lower", {{320, 240}, {480, 200}}},
        {"a preview made narrower", {{320, 240}, {200, 240}}},
        {"a preview grown past the stage", {{320, 240}, {900, 700}}},
        {"a full-size host grown", {{640, 480}, {1000, 720}}},
        {"a full-size host made smaller, still larger than the stage", {{800, 600}, {700, 500}}},
        {"shrunk, widened, then given its size back", {{800, 600}, {320, 240}, {600, 240}, {800, 600}}},
    };
    std::vector<ResizeCase> all;
    for (const bool toolkit : {false, true}) {
        for (ResizeCase c : cases) {
            c.toolkitDrawing = toolkit;
            c.name += toolkit ? ", painted by the toolkit" : ", drawn by the X server";
            all.push_back(c);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, HostResizeTest, ::testing::ValuesIn(resizeCases()), testkit::NameOfCase());

} // namespace
} // namespace kazami::e2e
