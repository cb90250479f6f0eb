#include "ScopedScreenMetrics.h"
#include "Stage.h"
#include "TestForm.h"
#include "VirtualClock.h"

#include "runtime/Application.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

using kazami::test::TestForm;

using kazami::testkit::TwipsPerPixel;
constexpr int FormWidthPx = 200;
constexpr int FormHeightPx = 120;
constexpr int BoxWidthPx = 40;
constexpr int BoxHeightPx = 30;
// The child image sticks out past the box's right and bottom edges.
constexpr int ImageWidthPx = 60;
constexpr int ImageHeightPx = 40;
constexpr int ImageLeftInBoxPx = 20;
constexpr int ImageTopInBoxPx = 5;

double twips(int pixels) { return pixels * TwipsPerPixel; }

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestForm& form = TestForm::instance();
        form.setBorderStyle(forms::BorderStyle::None);
        form.setBackColor(forms::Black);
        form.setClientSize(twips(FormWidthPx), twips(FormHeightPx));
        form.box.setBackColor(forms::Green);
        form.box.setRect(forms::Rect{twips(10), twips(10), twips(BoxWidthPx), twips(BoxHeightPx)});
        form.label.setVisible(false);
        QPixmap pixmap(ImageWidthPx, ImageHeightPx);
        pixmap.fill(Qt::red);
        form.image.setPicture(forms::Picture::fromPixmap(pixmap, "red"));
        form.image.Move(twips(ImageLeftInBoxPx), twips(ImageTopInBoxPx));
        form.Show();
    }

    // What the form shows, as one picture of its client area.
    static QImage rendered() { return TestForm::instance().nativeWidget()->grab().toImage(); }

    // Checks that the box with its top left corner at the given form pixel
    // shows its own ground, the inside part of the image, and nothing of the
    // image past its edges.
    static void expectBoxAt(const QImage& picture, int boxLeft, int boxTop)
    {
        const int boxRight = boxLeft + BoxWidthPx;
        const int boxBottom = boxTop + BoxHeightPx;
        const int imageLeft = boxLeft + ImageLeftInBoxPx;
        const int imageTop = boxTop + ImageTopInBoxPx;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool inBox = x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom;
                const bool inImage =
                    x >= imageLeft && x < imageLeft + ImageWidthPx && y >= imageTop && y < imageTop + ImageHeightPx;
                const QRgb expected = !inBox ? qRgb(0, 0, 0) : inImage ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
                const QRgb actual = picture.pixel(x, y) & 0xFFFFFF;
                ASSERT_EQ(actual, expected & 0xFFFFFF) << "pixel " << x << "," << y << (inBox ? " inside" : " outside")
                                                       << " the box" << (inImage ? ", under the image" : "");
            }
        }
    }

    kazami::testkit::ScopedScreenMetrics screen{1024, 768, TwipsPerPixel};
    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

TEST_F(PictureBoxTest, ClipsItsChildAndPlacesItRelativeToTheBox)
{
    const QImage picture = rendered();
    ASSERT_EQ(picture.size(), QSize(FormWidthPx, FormHeightPx));
    expectBoxAt(picture, 10, 10);
}

TEST_F(PictureBoxTest, MovingTheBoxMovesItsChildWithIt)
{
    TestForm& form = TestForm::instance();
    form.box.setRect(forms::Rect{twips(120), twips(70), twips(BoxWidthPx), twips(BoxHeightPx)});
    // The child's own position does not change: it is the box's that moved.
    EXPECT_DOUBLE_EQ(form.image.Left(), twips(ImageLeftInBoxPx));
    EXPECT_DOUBLE_EQ(form.image.Top(), twips(ImageTopInBoxPx));
    expectBoxAt(rendered(), 120, 70);
}

} // namespace
