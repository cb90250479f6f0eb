/*
 * Checks that an image control takes its size from its picture and that positions in twips land on
 * whole pixels, at 15, 12 and 20 twips per pixel. The parameter sets the screen metrics, and the
 * tests scale their expected twips by the same number. The control belongs to
 * TestForm::instance(), so each test first sets the picture or rectangle it relies on.
 */
#include "ScopedScreenMetrics.h"
#include "TestForm.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"

#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using kazami::test::TestForm;

// QPixmap needs the toolkit's application to exist, so call this from a test body, not from a
// static initialiser.
forms::Picture pictureOf(int width, int height, const char* name)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::red);
    return forms::Picture::fromPixmap(pixmap, name);
}

class ImageSize : public ::testing::TestWithParam<double> {
protected:
    // Declared first, so the metrics are set before the application is built and outlive it.
    kazami::testkit::ScopedScreenMetrics screen{1024, 768, GetParam()};
    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

TEST_P(ImageSize, CopiedPictureSetsTheSizeWhateverItWasBefore)
{
    const double tpp = GetParam();
    TestForm& form = TestForm::instance();
    forms::Image& display = form.image;
    // A size no step can produce: the largest, 1000 pixels at 20 twips, is 20000.
    display.setRect(forms::Rect{300, 450, 99999, 88888});

    struct Step {
        int width;
        int height;
    };
    // Larger, then smaller, then the same width with another height: each
    // copy replaces the size, never keeps the larger one.
    const Step steps[] = {{512, 41}, {31, 17}, {31, 1000}, {1, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        // The store lives for one step only, so the display enters the next one with a picture
        // whose source control is gone.
        forms::Image store(form.box, "store");
        store.setPicture(pictureOf(step.width, step.height, "store"));
        display.setPicture(store.picture());
        // 31 pixels are 465 twips at 15 per pixel, 372 at 12 and 620 at 20.
        EXPECT_DOUBLE_EQ(display.Width(), step.width * tpp);
        EXPECT_DOUBLE_EQ(display.Height(), step.height * tpp);
        EXPECT_DOUBLE_EQ(display.Left(), 300);
        EXPECT_DOUBLE_EQ(display.Top(), 450);
        // On the screen the picture keeps its pixel size at any twips per pixel.
        EXPECT_EQ(display.nativeWidget()->size(), QSize(step.width, step.height));
    }
}

TEST_P(ImageSize, AnEmptyPictureHasNoSize)
{
    TestForm& form = TestForm::instance();
    // A real picture first, so that the zeros below can only come from the empty one.
    form.image.setPicture(pictureOf(40, 30, "some"));
    form.image.setPicture(forms::Picture());
    EXPECT_DOUBLE_EQ(form.image.Width(), 0);
    EXPECT_DOUBLE_EQ(form.image.Height(), 0);
}

TEST_P(ImageSize, MoveKeepsHalfTwipsAndDrawsAtWholePixels)
{
    const double tpp = GetParam();
    TestForm& form = TestForm::instance();
    form.image.setPicture(pictureOf(20, 10, "some"));
    form.image.Move(-20 * tpp - tpp / 2, 3 * tpp + tpp / 2);
    EXPECT_DOUBLE_EQ(form.image.Left(), -20 * tpp - tpp / 2);
    EXPECT_DOUBLE_EQ(form.image.Top(), 3 * tpp + tpp / 2);
    // The halves round upwards: -20.5 pixels become -20, and 3.5 become 4.
    EXPECT_EQ(form.image.nativeWidget()->pos(), QPoint(-20, 4));
    // With only a left given, the top keeps its half twips and still draws at pixel 4.
    form.image.Move(7 * tpp);
    EXPECT_EQ(form.image.nativeWidget()->pos(), QPoint(7, 4));
    EXPECT_EQ(form.image.nativeWidget()->size(), QSize(20, 10));
}

INSTANTIATE_TEST_SUITE_P(TwipsPerPixel, ImageSize, ::testing::Values(15.0, 12.0, 20.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // Test names take no decimal point, hence the whole number; two
                             // values with the same whole part would clash.
                             return "At" + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
