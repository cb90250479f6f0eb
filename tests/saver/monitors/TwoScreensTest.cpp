/*
 * Runs the saver on a two-screen layout under a virtual clock and checks the window that covers
 * the second screen: where it lies, that it is black, and that pointer movement or a key on it
 * ends the run. Each test hands runSaver a callback, which the clock calls at LookAtMs with that
 * window. The callback inspects or acts, and runSaver then returns the status of the application's
 * run. The module is registered before each test and unregistered after it.
 */
#include "Stage.h"
#include "TemporaryDirectory.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/SystemRoutines.h"
#include "saver/Form1.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kazami;

// The layout of two-screens.json: the primary screen and one to its right.
const QRect PrimaryScreen(0, 0, 800, 600);
const QRect SecondScreen(800, 0, 640, 480);
using testkit::TwipsPerPixel;
constexpr double StageWidth = testkit::StageWidthTwips;
constexpr double StageHeight = testkit::StageHeightTwips;
constexpr double LookAtMs = 1000;
constexpr double GiveUpMs = 2000;

bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only the three colour channels count.
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
        }
    }
    return true;
}

class TwoScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, but TearDown still runs.
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the test needs the two-screen layout";
        ASSERT_TRUE(forms::RegisterModule("kazami.scr", temp.path() + "/copies"));
    }
    void TearDown() override { forms::UnregisterModule(); }

    // The visible top-level window that is not the saver's own: the one
    // that covers the second screen.
    QWidget* coverOfSecondScreen() const
    {
        QWidget* form = Form1::instance().nativeWidget();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != form && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Runs the saver; at LookAtMs of show time `look` inspects the screens
    // and acts on the cover as a person would.
    int runSaver(const std::function<void(QWidget& cover)>& look)
    {
        clock.atMillis(LookAtMs, [this, look] {
            QWidget* cover = coverOfSecondScreen();
            if (!cover) {
                ADD_FAILURE() << "nothing covers the second screen";
                forms::End();
            }
            look(*cover);
        });
        // A saver that did not end when it should fails here instead of running for ever.
        clock.atMillis(GiveUpMs, [] {
            ADD_FAILURE() << "the saver was still running";
            forms::End();
        });
        return app.run([] { Form1::instance().Show(); });
    }

    kazami::testkit::TemporaryDirectory temp;
    testkit::VirtualClock clock;
    // Built from clock, so clock must be declared first: members are made in order of declaration
    // and destroyed in reverse.
    forms::Application app{clock};
};

TEST_F(TwoScreens, TheSecondScreenIsBlackAndTheStageIsCentredOnThePrimary)
{
    const int status = runSaver([](QWidget& cover) {
        EXPECT_EQ(cover.geometry(), SecondScreen);
        EXPECT_TRUE(allBlack(cover.grab().toImage()));
        Form1& saver = Form1::instance();
        EXPECT_EQ(saver.nativeWidget()->geometry(), PrimaryScreen);
        // On 800 pixels at 15 twips this is (12000 - 9600) / 2 = 1200 twips from the left; from
        // the top it is (9000 - 7200) / 2 = 900.
        EXPECT_DOUBLE_EQ(saver.Fbase.Left(), (PrimaryScreen.width() * TwipsPerPixel - StageWidth) / 2);
        EXPECT_DOUBLE_EQ(saver.Fbase.Top(), (PrimaryScreen.height() * TwipsPerPixel - StageHeight) / 2);
        forms::End();
    });
    EXPECT_EQ(status, 0);
}

TEST_F(TwoScreens, PointerMovementOnTheSecondScreenEndsTheSaver)
{
    const int status = runSaver([](QWidget& cover) {
        // Two different points, so that the pointer changes place on the cover wherever it was
        // before.
        QTest::mouseMove(&cover, QPoint(10, 10));
        QTest::mouseMove(&cover, QPoint(40, 30));
    });
    EXPECT_EQ(status, 0);
    // Virtual time must still stand at LookAtMs: a saver that ended only at some later timer would
    // leave the clock further on.
    EXPECT_EQ(clock.now(), static_cast<forms::Micros>(LookAtMs * forms::MicrosPerMilli))
        << "the saver went on after the pointer moved";
    EXPECT_EQ(app.pointerDisplayCount(), 0);
}

TEST_F(TwoScreens, AKeyOnTheSecondScreenEndsTheSaver)
{
    const int status = runSaver([](QWidget& cover) { QTest::keyClick(&cover, Qt::Key_A); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clock.now(), static_cast<forms::Micros>(LookAtMs * forms::MicrosPerMilli));
    EXPECT_EQ(app.pointerDisplayCount(), 0);
}

} // namespace
