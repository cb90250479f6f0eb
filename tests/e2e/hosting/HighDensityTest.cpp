#include "HostedSaver.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

namespace kazami::e2e {
namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int Ratio = 2;
// The font resolution at which a desktop draws one device pixel per point of its layout.
constexpr int UnscaledDpi = 96;
// The stage in device pixels.
constexpr int StageWidth = testkit::StageWidth * Ratio;
constexpr int StageHeight = testkit::StageHeight * Ratio;
constexpr int DrawTimeoutMs = 15000;
constexpr int EndTimeoutMs = PromptExitMs;

// At a pixel ratio of 2 the stage keeps its 640 x 480 logical size (1280 x
// 960 device pixels, centred), and its pictures are drawn sharp: every
// picture pixel becomes a block of 2 x 2 equal device pixels. So it is in a
// show of its own and in a host's window as large as the screen, where the
// toolkit draws off the screen and the run time's own windows show it. The
// ratio comes from the toolkit's own variable, or from the desktop's font
// resolution in its X resources, as a desktop at twice the size sets it.
TEST(HighDensityTest, TheStageKeepsItsLogicalSizeAndItsPicturesStaySharp)
{
    struct Case {
        const char* mode;
        bool fromResources;
    };
    for (const Case& c : {Case{"/s", false}, Case{"-root", false}, Case{"/s", true}, Case{"-root", true}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.fromResources ? ", Xft.dpi" : ", QT_SCALE_FACTOR"));
        XvfbServer server({"1920x1080"});
        ASSERT_TRUE(server.running());
        XClient client(server.display());
        ASSERT_TRUE(client.connected());
        if (c.fromResources)
            client.loadResources("Xft.dpi:\t" + std::to_string(Ratio * UnscaledDpi) + "\n");
        std::map<std::string, std::string> environment;
        if (!c.fromResources)
            environment["QT_SCALE_FACTOR"] = std::to_string(Ratio);
        HostedSaver saver(server.display(), {c.mode}, environment);

        const PixelRect screen{0, 0, ScreenWidth, ScreenHeight};
        const PixelRect stage{(ScreenWidth - StageWidth) / 2, (ScreenHeight - StageHeight) / 2, StageWidth,
                              StageHeight};
        Snapshot shot;
        std::optional<PixelRect> lit;
        pollUntil([&] { return (lit = (shot = client.snapshot()).litBounds(screen)).has_value(); }, DrawTimeoutMs);
        ASSERT_TRUE(lit) << saver.process().standardError();
        EXPECT_GE(lit->x, stage.x);
        EXPECT_LE(lit->right(), stage.right());
        EXPECT_GE(lit->y, stage.y);
        EXPECT_LE(lit->bottom(), stage.bottom());
        // The title spans most of the stage's width, not a quarter-size patch.
        EXPECT_GT(lit->width, StageWidth / 2);
        EXPECT_NEAR(lit->x + lit->width / 2.0, ScreenWidth / 2.0, Ratio * 2);

        int blocks = 0;
        int blurred = 0;
        for (int y = stage.y; y + 1 < stage.bottom(); y += Ratio) {
            for (int x = stage.x; x + 1 < stage.right(); x += Ratio) {
                const std::uint32_t p = shot.pixel(x, y);
                if (p == 0)
                    continue;
                ++blocks;
                if (shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p || shot.pixel(x + 1, y + 1) != p)
                    ++blurred;
            }
        }
        EXPECT_GT(blocks, 0);
        EXPECT_EQ(blurred, 0) << "of " << blocks << " lit blocks";

        saver.process().signal(SIGTERM);
        EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
    }
}

} // namespace
} // namespace kazami::e2e
