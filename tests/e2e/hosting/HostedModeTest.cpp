#include "HostedSaver.h"
#include "Stage.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace kazami::e2e {
namespace {

constexpr std::uint32_t White = 0xFFFFFF;
using testkit::StageHeight;
using testkit::StageWidth;
constexpr int DrawTimeoutMs = 15000;
constexpr int EndTimeoutMs = PromptExitMs;
constexpr int BadIdStatus = 2;
// The toolkit's connection and the program's own.
constexpr int MostConnections = 2;

// What is lit in the host lies in the stage, in the host's middle.
void expectLitInStage(const Snapshot& shot, const PixelRect& host)
{
    const PixelRect stage{host.x + (host.width - StageWidth) / 2, host.y + (host.height - StageHeight) / 2, StageWidth,
                          StageHeight};
    const auto lit = shot.litBounds(host);
    ASSERT_TRUE(lit);
    EXPECT_GE(lit->x, stage.x);
    EXPECT_GE(lit->y, stage.y);
    EXPECT_LE(lit->right(), stage.right());
    EXPECT_LE(lit->bottom(), stage.bottom());
}

class HostedModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(client.connected());
    }

    XvfbServer server{{"1024x768"}, false, XvfbServer::Connections::Recorded};
    XClient client{server.display()};
};

TEST_F(HostedModeTest, DrawsTheStageCentredInTheHostWindowAndEndsAtOnceOnSigterm)
{
    const PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, White);
    HostedSaver saver(server.display(), {"--root"}, {{"XSCREENSAVER_WINDOW", hexWindowId(window)}});

    const Snapshot shot = waitForDrawing(client, host, White, DrawTimeoutMs);
    ASSERT_EQ(shot.countOf(host, White), 0) << "the host window is not covered: " << saver.process().standardError();
    expectLitInStage(shot, host);
    // Nothing is drawn outside the host.
    EXPECT_FALSE(shot.litBounds({0, 0, 1024, host.y}));

    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
}

// MATE's screen saver starts its themes with no XDG_RUNTIME_DIR. The toolkit
// then made a runtime directory of its own in the temporary folder, said so,
// and left it there after every start; now the temporary folder is as it
// was once the saver has gone.
TEST_F(HostedModeTest, WithNoRuntimeDirectoryTheTemporaryFolderIsLeftAsItWas)
{
    const PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, White);
    testkit::TemporaryDirectory temporary;
    {
        HostedSaver saver(
            server.display(), {"--root"},
            {{"XSCREENSAVER_WINDOW", hexWindowId(window)}, {"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary.path()}});
        ASSERT_EQ(waitForDrawing(client, host, White, DrawTimeoutMs).countOf(host, White), 0)
            << saver.process().standardError();
        saver.process().signal(SIGTERM);
        EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
        EXPECT_EQ(saver.process().standardError(), "");
    }
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
}

// On a screen of 16 bits a pixel the X server shows the stage in the host's
// window in the screen's own layout: the host is covered and the title lit
// in the stage's place.
TEST(HostedModeOnAShortPixelScreen, ShowsTheStage)
{
    XvfbServer server({"1024x768x16"});
    ASSERT_TRUE(server.running());
    XClient client(server.display());
    ASSERT_TRUE(client.connected());
    const PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, White);
    HostedSaver saver(server.display(), {"-window-id", hexWindowId(window)});

    const Snapshot shot = waitForDrawing(client, host, White, DrawTimeoutMs);
    ASSERT_EQ(shot.countOf(host, White), 0) << "the host window is not covered: " << saver.process().standardError();
    expectLitInStage(shot, host);
    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
    EXPECT_EQ(saver.process().standardError(), "");
}

// The host owns the pointer over its window: a hosted saver hides the
// pointer over no window but its own, which let the input through anyway.
TEST_F(HostedModeTest, TheHostsPointerIsLeftAsTheHostSetIt)
{
    const PixelRect host{100, 50, 800, 600};
    const std::uint32_t window = client.createWindow(host, White);
    client.movePointer(host.x + host.width / 2, host.y + host.height / 2);
    ASSERT_TRUE(client.pointerVisible()) << "the host window shows the display's own pointer";
    HostedSaver saver(server.display(), {"-window-id", hexWindowId(window)});
    ASSERT_EQ(waitForDrawing(client, host, White, DrawTimeoutMs).countOf(host, White), 0)
        << saver.process().standardError();
    EXPECT_TRUE(client.pointerVisible());
    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
}

TEST_F(HostedModeTest, APreviewSmallerThanTheStageShowsTheWholeStageScaledDown)
{
    // The same show, drawn full size and into a quarter-size preview: the
    // preview's picture is half as wide and high, in the preview's middle.
    const PixelRect full{0, 0, 800, 600};
    const std::uint32_t fullWindow = client.createWindow(full, White);
    std::optional<PixelRect> fullLit;
    {
        HostedSaver saver(server.display(), {"-window-id", std::to_string(fullWindow)});
        // The title comes in parts (its picture, then the subtitle below
        // it): what is compared is the title once two looks agree.
        std::optional<PixelRect> before;
        pollUntil(
            [&] {
                before = fullLit;
                fullLit = waitForDrawing(client, full, White, DrawTimeoutMs).litBounds(full);
                return fullLit && before && *fullLit == *before;
            },
            DrawTimeoutMs);
        ASSERT_TRUE(fullLit) << saver.process().standardError();
    }
    client.destroyWindow(fullWindow);

    const PixelRect preview{500, 400, 320, 240};
    const std::uint32_t previewWindow = client.createWindow(preview, White);
    HostedSaver saver(server.display(), {"-window-id", hexWindowId(previewWindow)});
    // The first frames may come before the title: wait for a picture that
    // no longer touches the preview's sides. A clipped, unscaled stage would
    // always reach both, and the checks below would fail on it.
    Snapshot shot;
    std::optional<PixelRect> lit;
    std::optional<PixelRect> before;
    pollUntil(
        [&] {
            before = lit;
            shot = waitForDrawing(client, preview, White, DrawTimeoutMs);
            lit = shot.litBounds(preview);
            return lit && before && *lit == *before && lit->x > preview.x && lit->right() < preview.right();
        },
        DrawTimeoutMs);
    ASSERT_EQ(shot.countOf(preview, White), 0) << saver.process().standardError();
    ASSERT_TRUE(lit);
    EXPECT_NEAR(double(lit->width) / fullLit->width, 0.5, 0.08);
    EXPECT_NEAR(double(lit->height) / fullLit->height, 0.5, 0.08);
    EXPECT_NEAR(lit->x + lit->width / 2.0, preview.x + preview.width / 2.0, 6);
    // Clipped instead of scaled, the title would reach both sides.
    EXPECT_GT(lit->x, preview.x);
    EXPECT_LT(lit->right(), preview.right());

    saver.process().signal(SIGTERM);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
}

// Stacking is the host's business: a hosted saver, full size or scaled into
// a preview, never asks to be kept above other windows.
TEST_F(HostedModeTest, NeverAsksToBeKeptAboveOtherWindows)
{
    client.watchRootMessages();
    struct Case {
        const char* name;
        PixelRect host;
    };
    const Case cases[] = {{"full size", {100, 50, 800, 600}}, {"a preview, scaled", {500, 400, 320, 240}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t window = client.createWindow(c.host, White);
        {
            HostedSaver saver(server.display(), {"-window-id", hexWindowId(window)});
            ASSERT_TRUE(waitForDrawing(client, c.host, White, DrawTimeoutMs).litBounds(c.host))
                << saver.process().standardError();
            saver.process().signal(SIGTERM);
            EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
        }
        EXPECT_EQ(client.aboveRequests(), 0);
        client.destroyWindow(window);
    }
}

TEST_F(HostedModeTest, EndsWhenTheHostWindowGoes)
{
    const PixelRect host{0, 0, 640, 480};
    const std::uint32_t window = client.createWindow(host, White);
    HostedSaver saver(server.display(), {}, {{"XSCREENSAVER_WINDOW", std::to_string(window)}});
    ASSERT_TRUE(waitForDrawing(client, host, White, DrawTimeoutMs).litBounds(host));

    client.destroyWindow(window);
    EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), 0) << saver.process().standardError();
}

// The X server keeps a record of the connections each process opens: a show
// of its own and a show in a host's window (whose end and size the saver
// watches) open no more than two over the whole run, from the start to the
// exit.
TEST_F(HostedModeTest, OpensAtMostTwoConnectionsToTheXServer)
{
    const PixelRect screen{0, 0, 1024, 768};
    struct Case {
        const char* name;
        PixelRect area;
        bool hosted;
    };
    const Case cases[] = {{"a show of its own", screen, false},
                          {"a show in a host's window", {100, 50, 800, 600}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A show of its own covers this window, and the whole screen with it.
        const std::uint32_t window = client.createWindow(c.area, White);
        HostedSaver saver(server.display(),
                          c.hosted ? std::vector<std::string>{"-window-id", hexWindowId(window)}
                                   : std::vector<std::string>{"/s"});
        ASSERT_EQ(waitForDrawing(client, c.area, White, DrawTimeoutMs).countOf(c.area, White), 0)
            << saver.process().standardError();
        saver.process().signal(SIGTERM);
        EXPECT_EQ(saver.process().waitForExit(EndTimeoutMs), endedBy(SIGTERM));
        const int opened = server.connectionsOpenedBy(saver.process().pid());
        EXPECT_GE(opened, 1) << "the server kept no record of the saver's connections";
        EXPECT_LE(opened, MostConnections);
        client.destroyWindow(window);
    }
}

// A window that the saver cannot draw into is refused as one that is not
// there: an InputOnly window shows nothing of what is drawn into it.
TEST_F(HostedModeTest, AWindowIdThatIsNoNumberNoWindowOrNoWindowToDrawIntoIsRefusedInOneLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string environment;
        std::string says;
    };
    const std::string inputOnly = hexWindowId(client.createInputOnlyWindow({0, 0, 400, 300}));
    const Case cases[] = {
        {{"-window-id", "blue"}, "", "not a window id"},
        {{"--window-id"}, "", "needs a window id"},
        {{"-root"}, "0x12zz", "not a window id"},
        {{"/s"}, "-5", "not a window id"},
        {{"-window-id", "0x1fffff0"}, "", "no window 0x1fffff0"},
        {{"-window-id", inputOnly}, "", inputOnly + " is an InputOnly window"},
        {{"-root"}, inputOnly, inputOnly + " is an InputOnly window"},
    };
    for (const Case& c : cases) {
        HostedSaver saver(server.display(), c.args, {{"XSCREENSAVER_WINDOW", c.environment}});
        const auto status = saver.process().waitForExit(DrawTimeoutMs);
        const std::string error = saver.process().standardError();
        SCOPED_TRACE(error);
        EXPECT_EQ(status, BadIdStatus);
        EXPECT_NE(error.find(c.says), std::string::npos);
        EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line";
    }
}

} // namespace
} // namespace kazami::e2e
