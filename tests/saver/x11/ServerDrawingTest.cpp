#include "ChangeRecorder.h"
#include "TestAccess.h"
#include "ToolkitOnX.h"
#include "VirtualClock.h"
#include "XvfbServer.h"

#include "internal/DisplayLinks.h"
#include "internal/HostView.h"
#include "internal/HostWindow.h"
#include "internal/ServerDrawing.h"
#include "internal/widgets/BlackoutWindow.h"
#include "internal/widgets/ContainerWidget.h"
#include "internal/x11/ServerDisplay.h"
#include "internal/x11/XConnections.h"
#include "runtime/Application.h"
#include "runtime/Screen.h"
#include "saver/Form1.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using forms::ControlChange;
using forms::Property;
using kazami::Form1;

constexpr int ExposeTimeoutMs = 5000;
// More pictures than a whole show has.
constexpr int RefuseForever = 1000000;
// The poem stops with its last 280 pixel rows in view.
constexpr int PoemRowsLeftInView = 280;

constexpr std::uint32_t White = 0xFFFFFF;
// Larger than any screen of the tests.
constexpr QSize CoverSize(8192, 8192);

// A white window of another client (a host's window for a preview, or
// something on the desktop), made on a connection of the test's own.
class WhiteWindow {
public:
    explicit WhiteWindow(const QRect& rect)
        : connection_(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        id_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, static_cast<std::int16_t>(rect.x()),
                          static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                          static_cast<std::uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, &White);
        xcb_map_window(connection_, id_);
        kazami::testkit::roundTrip(connection_);
    }
    ~WhiteWindow()
    {
        // Gone, and what it covered exposed, before the next request of anyone else.
        xcb_destroy_window(connection_, id_);
        kazami::testkit::roundTrip(connection_);
        xcb_disconnect(connection_);
    }

    std::uint32_t id() const { return id_; }

private:
    xcb_connection_t* connection_;
    std::uint32_t id_ = 0;
};

// Lets the toolkit paint what is pending and waits until the server has
// done everything asked of it so far.
void settle(QWidget& window)
{
    if (forms::HostWindow* host = forms::DisplayLinks::forForms().host) {
        // The preview takes a fresh picture of the form now, not at its next
        // frame; the round trips below see it on the screen.
        if (forms::HostView* view = host->viewOf(&window))
            view->showFrame();
    } else {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, ExposeTimeoutMs));
    }
    kazami::testkit::settleToolkitAndServer();
}

struct ShowFrames {
    std::map<std::string, QImage> frames;
    bool onServer = false;
    // The sizes of the pictures that went up to the X server while the
    // first photograph slid across the stage, its captions' pages included.
    std::vector<QSize> slideUploads;
    // The photograph's height, in logical pixels.
    int slidePhotoHeight = 0;
};

// Plays the show from start-up to the end of the poem on the virtual clock
// and takes the screen at chosen moments: the title, a photograph half
// past the stage's left edge, the photograph in the middle with its
// caption, a shot at rest just after another window covered the screen and
// went, the poem at its end.
// With `refuseAfterTitle`, the X server refuses every picture from the
// title's moment on, as a server out of memory does.
ShowFrames playShow(bool serverDrawing, const WhiteWindow* preview = nullptr, bool refuseAfterTitle = false)
{
    forms::ServerDisplay::setEnabled(serverDrawing);
    // The host outlives the run time, as in the program.
    forms::XConnections& x11 = *forms::DisplayLinks::forForms().x11;
    std::unique_ptr<forms::HostWindow> host;
    if (preview) {
        forms::HostSelection selection;
        selection.kind = forms::HostSelection::Kind::Window;
        selection.windowId = preview->id();
        std::string error;
        host = forms::HostWindow::open(selection, x11, nullptr, error);
        EXPECT_TRUE(host) << error;
        if (!host)
            return {};
        forms::Screen::setMetrics(host->screenMetrics());
    }
    // The forms draw into the host as the program's do.
    const forms::DisplayLinks::Lending lent({&x11, host.get(), nullptr});
    kazami::testkit::VirtualClock clock;
    kazami::testkit::ChangeRecorder recorder;
    forms::Application app(clock);
    forms::TestAccess::setObserver(app, &recorder);
    ShowFrames result;
    Form1* form = nullptr;
    int photoShowings = 0;
    bool sawTitle3 = false;
    // From the first step of the first slide to the photograph's hiding.
    bool sliding = false;
    bool slid = false;

    const auto grabSoon = [&](const std::string& name) {
        clock.at(clock.now(), [&, name] {
            if (name == "shot") {
                // A window of another program comes over the whole screen and
                // goes: what it uncovers is painted again by whoever paints it.
                // The toolkit's reader thread hands the server's word of it
                // over in its own time, so the test waits, bounded, until the
                // screen is what it was; a part that nobody paints again never is.
                settle(*form->nativeWidget());
                const QImage before = kazami::testkit::grabScreens();
                {
                    const WhiteWindow cover(QRect(QPoint(0, 0), CoverSize));
                }
                // The wait's own verdict is not needed: the frames compared
                // below say whether the screen came back.
                static_cast<void>(QTest::qWaitFor(
                    [&] {
                        settle(*form->nativeWidget());
                        return kazami::testkit::grabScreens() == before;
                    },
                    ExposeTimeoutMs));
            }
            settle(*form->nativeWidget());
            result.frames[name] = kazami::testkit::grabScreens();
            result.onServer = static_cast<forms::ContainerWidget*>(form->Fbase.nativeWidget())->childrenOnServer();
            if (name == "title" && refuseAfterTitle)
                x11.serverDrawing()->refuseUploads(RefuseForever);
            if (name == "poem")
                forms::End();
        });
    };
    recorder.onChange = [&](const ControlChange& c) {
        if (!form || c.control != "photo")
            return;
        const forms::Image& photo = form->photo;
        if (c.property == Property::Visible && c.number != 0)
            ++photoShowings;
        if (photoShowings == 1 && c.property == Property::Picture && c.text == "pictures/title3.bmp" && !sawTitle3) {
            sawTitle3 = true;
            grabSoon("title");
        }
        if (photoShowings == 2 && c.property == Property::Visible && c.number == 0) {
            slid = true;
            sliding = false;
        }
        if (photoShowings == 2 && c.property == Property::Left) {
            sliding = !slid;
            if (sliding)
                result.slidePhotoHeight = form->photo.nativeWidget()->height();
            if (c.number == -photo.Width() / 2)
                grabSoon("slide-clipped");
            if (c.number == (form->Fbase.Width() - photo.Width()) / 2)
                grabSoon("slide-middle");
        }
        if (photoShowings == 6 && c.property == Property::Top && c.number + photo.Height() == form->Fbase.Height() / 2)
            grabSoon("shot");
        if (photoShowings == 11 && c.property == Property::Top
            && c.number == -photo.Height() + PoemRowsLeftInView * forms::Screen::TwipsPerPixelY())
            grabSoon("poem");
    };
    if (forms::ServerDisplay* display = x11.serverDrawing(); display && serverDrawing && !preview) {
        display->setUploadObserver([&](QSize size) {
            if (sliding)
                result.slideUploads.push_back(size);
        });
    }
    app.run([&] {
        form = &Form1::instance();
        form->Show();
    });
    if (forms::ServerDisplay* display = x11.serverDrawing()) {
        display->refuseUploads(0);
        display->setUploadObserver(nullptr);
    }
    forms::ServerDisplay::setEnabled(true);
    return result;
}

const char* const Moments[] = {"title", "slide-clipped", "slide-middle", "shot", "poem"};

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

int litPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0;
    }
    return count;
}

// How many pixels of either picture have no pixel of the same colour in the
// other within `reach` pixels each way; with a reach of 0, the pixels in which
// they differ, counted once for each picture.
int unmatchedPixels(const QImage& a, const QImage& b, int reach)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    const auto unmatchedIn = [reach](const QImage& from, const QImage& in) {
        int count = 0;
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                const QRgb p = from.pixel(x, y) & 0xFFFFFF;
                if ((in.pixel(x, y) & 0xFFFFFF) == p)
                    continue;
                bool found = false;
                for (int dy = -reach; dy <= reach && !found; ++dy) {
                    for (int dx = -reach; dx <= reach && !found; ++dx) {
                        const QPoint q(x + dx, y + dy);
                        found = in.rect().contains(q) && (in.pixel(q) & 0xFFFFFF) == p;
                    }
                }
                count += !found;
            }
        }
        return count;
    };
    return unmatchedIn(a, b) + unmatchedIn(b, a);
}

// The X server's drawing of the show and the toolkit's are the same at every
// chosen moment: pixel for pixel at a whole pixel ratio. At a fractional one
// both scale the same pictures onto device pixels that do not line up with
// the pictures' own, and pick their source pixels differently: the toolkit
// samples a picture afresh wherever it is painted, half a device pixel one
// way or the other, while the server shows one scaled copy of it, so that a
// moving picture keeps its look. There every pixel of either drawing has its
// equal in the other within one device pixel: the same pictures in the same
// places, none of them off by more (at 1.5, some tens of thousands of pixels
// differ, and all of them are matched so).
TEST(ServerDrawingTest, TheServerShowsTheStageExactlyAsTheToolkitPaintsIt)
{
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int reach = ratio == std::floor(ratio) ? 0 : 1;
    const ShowFrames toolkit = playShow(false);
    const ShowFrames server = playShow(true);
    EXPECT_FALSE(toolkit.onServer);
    ASSERT_TRUE(server.onServer) << "the X server did not take the stage";
    for (const char* moment : Moments) {
        SCOPED_TRACE(moment);
        ASSERT_EQ(toolkit.frames.count(moment), 1u);
        ASSERT_EQ(server.frames.count(moment), 1u);
        const QImage& expected = toolkit.frames.at(moment);
        const QImage& actual = server.frames.at(moment);
        EXPECT_GT(litPixels(expected), 0) << "nothing on the screen to compare";
        const int unmatched = unmatchedPixels(expected, actual, reach);
        if (unmatched != 0) {
            const QString base = QDir::temp().filePath(QStringLiteral("server-drawing-%1").arg(moment));
            expected.save(base + QStringLiteral("-toolkit.png"));
            actual.save(base + QStringLiteral("-server.png"));
        }
        EXPECT_EQ(unmatched, 0) << "of " << differingPixels(expected, actual) << " differing pixels; see "
                                << QDir::tempPath().toStdString() << "/server-drawing-" << moment << "-*.png";
    }
    // A picture that moves keeps one size: changing it would make the server
    // hold the picture scaled anew, a column more or less, step by step. So
    // the photograph went up when it appeared, and while it slides only its
    // caption's pages go up, each a picture of the caption's height.
    const int photoHeight = static_cast<int>(std::lround(server.slidePhotoHeight * ratio));
    std::string sizes;
    int photographs = 0;
    for (const QSize& size : server.slideUploads) {
        sizes += std::to_string(size.width()) + "x" + std::to_string(size.height()) + " ";
        photographs += size.height() == photoHeight;
    }
    EXPECT_GT(server.slidePhotoHeight, 0) << "the photograph never slid";
    EXPECT_EQ(photographs, 0) << "pictures that went up during the slide: " << sizes;
}

// An X server that can no longer hold the pictures (out of memory) gives
// the stage back to the toolkit mid-show: from then on the screen is what
// the toolkit paints, never the last picture the server held, nor black.
TEST(ServerDrawingTest, AServerThatRefusesPicturesLeavesTheStageToTheToolkit)
{
    // The title is still the server's, drawn within a device pixel of the
    // toolkit's at a fractional ratio, as above; a stale or black picture
    // later would be off by far more.
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int reach = ratio == std::floor(ratio) ? 0 : 1;
    const ShowFrames toolkit = playShow(false);
    const ShowFrames refused = playShow(true, nullptr, true);
    EXPECT_FALSE(refused.onServer) << "the stage stayed on a server that refuses its pictures";
    for (const char* moment : Moments) {
        SCOPED_TRACE(moment);
        ASSERT_EQ(refused.frames.count(moment), 1u);
        const QImage& expected = toolkit.frames.at(moment);
        const QImage& actual = refused.frames.at(moment);
        const int differing = unmatchedPixels(expected, actual, reach);
        if (differing != 0) {
            const QString base = QDir::temp().filePath(QStringLiteral("server-refused-%1").arg(moment));
            expected.save(base + QStringLiteral("-toolkit.png"));
            actual.save(base + QStringLiteral("-server.png"));
        }
        EXPECT_EQ(differing, 0) << "see " << QDir::tempPath().toStdString() << "/server-refused-" << moment << "-*.png";
    }
}

// The mean difference of two pictures per colour channel, in levels of 255,
// with `b` moved by the shift within `reach` pixels each way that matches
// them best; the margin that a shift would take outside is left out.
double meanDifference(const QImage& a, const QImage& b, int reach)
{
    double best = 255;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            double sum = 0;
            int count = 0;
            for (int y = reach; y < a.height() - reach; ++y) {
                for (int x = reach; x < a.width() - reach; ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x + dx, y + dy);
                    sum +=
                        std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                    ++count;
                }
            }
            best = std::min(best, sum / (3.0 * count));
        }
    }
    return best;
}

// In a preview smaller than the stage, both ways scale the same stage down
// into the host's window: the same picture in the same place, the smoothing
// aside.
TEST(ServerDrawingTest, APreviewShowsTheStageScaledAsTheToolkitDrawsIt)
{
    // Smoothing differs in its arithmetic (under 2 levels on average over
    // the preview), not in what is where: pictures two pixels off their
    // place already make 3 to 7.
    constexpr double MaxMeanDifference = 2.5;
    // At a fractional pixel ratio the toolkit scales each picture twice, up
    // to the ratio without smoothing as it paints the form, then down into
    // the preview, and may leave it half a device pixel from where the
    // server, which scales once and places on whole pixels, shows it. The
    // two are compared at their best alignment within one pixel, and differ
    // by 2.6 to 3.5 levels there.
    constexpr double MaxMeanDifferenceAtFractionalRatio = 4.0;
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const bool fractional = ratio != std::floor(ratio);
    const int reach = fractional ? 1 : 0;
    const double allowed = fractional ? MaxMeanDifferenceAtFractionalRatio : MaxMeanDifference;
    const QRect area(100, 80, 320, 240);
    WhiteWindow preview(area);
    const ShowFrames toolkit = playShow(false, &preview);
    const ShowFrames server = playShow(true, &preview);
    forms::Screen::setMetrics(std::nullopt);
    ASSERT_TRUE(server.onServer) << "the X server did not take the stage";
    for (const char* moment : Moments) {
        SCOPED_TRACE(moment);
        ASSERT_EQ(toolkit.frames.count(moment), 1u);
        ASSERT_EQ(server.frames.count(moment), 1u);
        const QImage expected = toolkit.frames.at(moment).copy(area);
        const QImage actual = server.frames.at(moment).copy(area);
        EXPECT_GT(litPixels(expected), 0) << "nothing in the preview to compare";
        const double difference = meanDifference(expected, actual, reach);
        if (difference > allowed) {
            const QString base = QDir::temp().filePath(QStringLiteral("server-preview-%1").arg(moment));
            expected.save(base + QStringLiteral("-toolkit.png"));
            actual.save(base + QStringLiteral("-server.png"));
        }
        EXPECT_LE(difference, allowed);
    }
}

// The black cover of another screen, put here over the only screen there is:
// it hides what was there and shows pure black either way.
TEST(ServerDrawingTest, ABlackCoverHidesTheDesktopOnBothPaths)
{
    for (const bool serverDrawing : {false, true}) {
        SCOPED_TRACE(serverDrawing ? "drawn by the server" : "painted by the toolkit");
        forms::ServerDisplay::setEnabled(serverDrawing);
        kazami::testkit::VirtualClock clock;
        forms::Application app(clock);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect device(screen->geometry().topLeft(), screen->geometry().size() * screen->devicePixelRatio());
        WhiteWindow desktop(device);
        {
            // Made as the desktop cover makes it: the server fills it where it can.
            forms::BlackoutWindow cover(screen, QString(), forms::DisplayLinks::forForms().x11);
            forms::ServerDrawing::fillBlack(cover, forms::DisplayLinks::forForms().x11);
            cover.showFullScreen();
            settle(cover);
            const QImage shot = kazami::testkit::grabScreens();
            EXPECT_EQ(litPixels(shot), 0);
        }
        forms::ServerDisplay::setEnabled(true);
    }
}

} // namespace

// The cases need a real X server of their own; the screen sizes (several,
// separated by commas, make one desktop; a size may end in its depth, as
// 1024x768x16) and the pixel ratio, through the
// toolkit's own variable, come from the test's environment.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* sizes = std::getenv("KAZAMI_TEST_SCREENS");
    std::vector<std::string> screens;
    std::istringstream list(sizes && *sizes ? sizes : "1024x768");
    for (std::string size; std::getline(list, size, ',');)
        screens.push_back(size);
    kazami::e2e::XvfbServer server(screens, screens.size() > 1);
    if (!kazami::testkit::pointToolkitAt(server))
        return 1;
    return kazami::testkit::runTestsOnToolkit(argc, argv);
}
