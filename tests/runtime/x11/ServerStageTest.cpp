#include "CaseName.h"
#include "StageForm.h"
#include "ToolkitOnX.h"
#include "VirtualClock.h"
#include "XvfbServer.h"

#include "internal/DisplayLinks.h"
#include "internal/LaunchEnvironment.h"
#include "internal/widgets/ContainerWidget.h"
#include "internal/x11/ServerDisplay.h"
#include "internal/x11/XConnections.h"
#include "runtime/Application.h"
#include "runtime/Screen.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kazami::test::StageForm;

constexpr int ExposeTimeoutMs = 5000;

// The colours of the stage, as the forms write them and as the screen holds them.
constexpr forms::Color FormColor = forms::Yellow;
constexpr forms::Color BoxColor = forms::Green;
constexpr forms::Color ImageColor = forms::Red;
constexpr forms::Color LabelColor = 0x00FF0000;
constexpr QRgb FormRgb = 0xFFFF00;
constexpr QRgb BoxRgb = 0x00FF00;
constexpr QRgb ImageRgb = 0xFF0000;
constexpr QRgb LabelRgb = 0x0000FF;

// The stage in pixels: the box in the form, the image's size, the label in the box.
constexpr QRect BoxInForm(20, 20, 200, 150);
constexpr QSize ImageSize(40, 30);
constexpr QRect LabelInBox(100, 20, 40, 30);
constexpr QSize FormSize(320, 240);

// Lets the toolkit handle what is pending and waits until the server has
// done everything asked of it so far.
void settle(QWidget& window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, ExposeTimeoutMs));
    kazami::testkit::settleToolkitAndServer();
}

// A part of the screen, in the box's pixels, and the one colour it must have.
struct Expected {
    const char* what;
    QRect inBox;
    QRgb rgb;
};

struct MoveCase {
    const char* name;
    QPoint from;
    QPoint to;
    std::vector<Expected> expected;
};

// How many pixels of `area` (in screen pixels) are not `rgb`.
int pixelsOtherThan(const QImage& screen, const QRect& area, QRgb rgb)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += !screen.rect().contains(x, y) || (screen.pixel(x, y) & 0xFFFFFF) != rgb;
    }
    return count;
}

// Names a case in gtest's messages, not its bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

double twipsX(int pixels) { return pixels * forms::Screen::TwipsPerPixelX(); }
double twipsY(int pixels) { return pixels * forms::Screen::TwipsPerPixelY(); }

// The stage in its colours: the box in the form, the image at `imageAt` in
// the box, the label above it.
void layOut(StageForm& form, QPoint imageAt)
{
    form.setBorderStyle(forms::BorderStyle::None);
    form.setBackColor(FormColor);
    form.setRect(forms::Rect{0, 0, twipsX(FormSize.width()), twipsY(FormSize.height())});
    form.box.setBackColor(BoxColor);
    form.box.setRect(forms::Rect{twipsX(BoxInForm.x()), twipsY(BoxInForm.y()), twipsX(BoxInForm.width()),
                                 twipsY(BoxInForm.height())});
    QPixmap pixmap(ImageSize);
    pixmap.fill(QColor::fromRgb(ImageRgb));
    form.image.setPicture(forms::Picture::fromPixmap(pixmap, "image"));
    form.image.Move(twipsX(imageAt.x()), twipsY(imageAt.y()));
    form.label.setBackColor(LabelColor);
    form.label.setCaption("");
    form.label.setRect(forms::Rect{twipsX(LabelInBox.x()), twipsY(LabelInBox.y()), twipsX(LabelInBox.width()),
                                   twipsY(LabelInBox.height())});
}

bool drawnByServer(StageForm& form)
{
    return static_cast<forms::ContainerWidget*>(form.box.nativeWidget())->childrenOnServer();
}

// What the screen shows of the stage once everything asked of the server
// has been done, and who drew the box.
struct Seen {
    QImage screen;
    QPoint boxOnScreen;
    bool onServer = false;
};

Seen look(StageForm& form)
{
    settle(*form.nativeWidget());
    return Seen{kazami::testkit::grabScreens(), form.box.nativeWidget()->mapToGlobal(QPoint(0, 0)),
                drawnByServer(form)};
}

// What the screen shows once `shown` holds of it, or at the expose timeout.
// Where the toolkit paints again, its picture reaches the screen only after
// the server's expose has passed the toolkit's reader thread (QXcbEventQueue)
// to the main thread, which a loaded machine can delay past any fixed number
// of rounds; the server's own copies are done within a round trip.
template <typename Shown>
Seen lookUntil(StageForm& form, Shown shown)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ExposeTimeoutMs);
    Seen seen = look(form);
    while (!shown(seen) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        seen = look(form);
    }
    return seen;
}

// Shows the stage, its image at `imageAt`, on the run time's virtual clock,
// and runs each of `turns` on a turn of the clock of its own, the first once
// the form is shown: what the server does with one request is seen only on
// the next turn. The forms end after the last.
void onStageTurns(QPoint imageAt, const std::vector<std::function<void(StageForm&)>>& turns)
{
    kazami::testkit::VirtualClock clock;
    forms::Application app(clock);
    StageForm* form = nullptr;
    size_t next = 0;
    std::function<void()> turn = [&] {
        turns[next++](*form);
        if (next < turns.size())
            clock.at(clock.now(), turn);
        else
            forms::End();
    };
    app.run([&] {
        form = &StageForm::instance();
        layOut(*form, imageAt);
        form->Show();
        clock.at(clock.now(), turn);
    });
}

class ServerStageMove : public ::testing::TestWithParam<MoveCase> {};

// The image is painted into the box's window by the server and moved by
// copies: after one step, every part of the stage shows what the toolkit
// would paint there.
TEST_P(ServerStageMove, TheScreenShowsTheStageAfterTheImageMoves)
{
    const MoveCase& c = GetParam();
    Seen seen;
    onStageTurns(c.from,
                 {[&](StageForm& form) {
                      settle(*form.nativeWidget());
                      form.image.Move(twipsX(c.to.x()), twipsY(c.to.y()));
                  },
                  [&](StageForm& form) { seen = look(form); }});
    ASSERT_TRUE(seen.onServer) << "the X server did not take the stage";
    ASSERT_FALSE(seen.screen.isNull());
    for (const Expected& part : c.expected) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(pixelsOtherThan(seen.screen, part.inBox.translated(seen.boxOnScreen), part.rgb), 0);
    }
}

const MoveCase MoveCases[] = {
    {"a step to the right",
     {10, 60},
     {14, 60},
     {{"the image at its new place", {14, 60, 40, 30}, ImageRgb},
      {"the strip it left, cleared to the box's colour", {10, 60, 4, 30}, BoxRgb}}},
    {"a step down and left",
     {50, 60},
     {46, 65},
     {{"the image at its new place", {46, 65, 40, 30}, ImageRgb},
      {"the rows it left above", {50, 60, 40, 5}, BoxRgb},
      {"the column it left on the right", {86, 65, 4, 25}, BoxRgb}}},
    {"under the label",
     {70, 20},
     {80, 20},
     {{"the label, still above the image", LabelInBox, LabelRgb},
      {"the image where the label leaves it", {80, 20, 20, 30}, ImageRgb},
      {"the strip it left", {70, 20, 10, 30}, BoxRgb}}},
    {"past the box's edge",
     {150, 100},
     {180, 100},
     {{"the image inside the box", {180, 100, 20, 30}, ImageRgb},
      {"the form beside the box, clipped", {200, 100, 20, 30}, FormRgb},
      {"the strip it left", {150, 100, 30, 30}, BoxRgb}}},
};

INSTANTIATE_TEST_SUITE_P(ServerStageTest, ServerStageMove, ::testing::ValuesIn(MoveCases),
                         kazami::testkit::NameOfCase());

// While the server shows the picture, the image's hidden widget is not
// moved with it; when the box goes back to the toolkit (a frame is the
// toolkit's to draw), the toolkit draws the image where it moved to, not
// where its widget was when the server took the box.
TEST(ServerStageTest, TheToolkitTakesTheImageOverWhereItMovedOnTheServer)
{
    constexpr QPoint From(10, 60);
    constexpr QPoint To(60, 90);
    bool onServer = false;
    Seen seen;
    onStageTurns(
        From,
        {[&](StageForm& form) {
             settle(*form.nativeWidget());
             onServer = drawnByServer(form);
             form.image.Move(twipsX(To.x()), twipsY(To.y()));
             form.box.setBorderStyle(1);
         },
         [&](StageForm& form) {
             seen = lookUntil(form, [&](const Seen& now) {
                 return pixelsOtherThan(now.screen, QRect(To, ImageSize).translated(now.boxOnScreen), ImageRgb) == 0
                     && pixelsOtherThan(now.screen, QRect(From, ImageSize).translated(now.boxOnScreen), BoxRgb) == 0;
             });
         }});
    ASSERT_TRUE(onServer) << "the X server did not take the stage";
    ASSERT_FALSE(seen.onServer) << "the framed box stayed with the X server";
    ASSERT_FALSE(seen.screen.isNull());
    EXPECT_EQ(pixelsOtherThan(seen.screen, QRect(To, ImageSize).translated(seen.boxOnScreen), ImageRgb), 0)
        << "the image is not where it moved to";
    EXPECT_EQ(pixelsOtherThan(seen.screen, QRect(From, ImageSize).translated(seen.boxOnScreen), BoxRgb), 0)
        << "the image is still where it was";
}

// The forms draw through the connections lent to them and no others: an
// owner of connections made after the lent one takes nothing from them,
// and forms lent none leave the whole stage to the toolkit. Either way the
// image is on the screen where it was put.
TEST(ServerStageTest, TheFormsDrawThroughTheConnectionsLentToThem)
{
    struct Case {
        const char* name;
        bool lendNone;
        bool onServer;
    };
    const Case cases[] = {
        {"another owner made after the lent one", false, true},
        {"no connections lent", true, false},
    };
    constexpr QPoint At(10, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms::XConnections another;
        ASSERT_EQ(another.open(forms::LaunchEnvironment::fromProcess()), "");
        std::optional<forms::DisplayLinks::Lending> none;
        if (c.lendNone)
            none.emplace(forms::DisplayLinks{});
        Seen seen;
        onStageTurns(
            At, {[&](StageForm& form) {
                seen = lookUntil(form, [&](const Seen& now) {
                    return pixelsOtherThan(now.screen, QRect(At, ImageSize).translated(now.boxOnScreen), ImageRgb) == 0;
                });
            }});
        EXPECT_EQ(seen.onServer, c.onServer);
        ASSERT_FALSE(seen.screen.isNull());
        EXPECT_EQ(pixelsOtherThan(seen.screen, QRect(At, ImageSize).translated(seen.boxOnScreen), ImageRgb), 0)
            << "the image is not where it was put";
    }
}

} // namespace

// The cases need a real X server of their own, at a pixel ratio of 1, so
// that the form's pixels are the screen's; its depth comes from the test's
// environment (24 bits a pixel unless it says otherwise).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* depth = std::getenv("KAZAMI_TEST_DEPTH");
    kazami::e2e::XvfbServer server({std::string("1024x768x") + (depth && *depth ? depth : "24")}, false);
    if (!kazami::testkit::pointToolkitAt(server))
        return 1;
    unsetenv("QT_SCALE_FACTOR");
    return kazami::testkit::runTestsOnToolkit(argc, argv);
}
