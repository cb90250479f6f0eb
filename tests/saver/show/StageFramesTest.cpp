/*
 * Compares images of the stage, captured at named moments of the show, with the bitmaps that
 * should be on it. A test gets its frame with its photograph and caption areas, then checks the
 * picture with differences, the caption with inkIn and the rest of the stage with litOutside.
 * Pictures must match pixel for pixel, whereas lettering is judged by colour and by a least amount
 * of ink. All coordinates are pixels, so the same expectations serve both twip settings.
 */
#include "ShowRecording.h"
#include "Stage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using kazami::testkit::Frame;
using kazami::testkit::ShowRecording;
using kazami::testkit::StageHeight;
using kazami::testkit::StageWidth;

// Whole pixels of lettering a caption shows at the least.
constexpr int MinimumInk = 200;
// A channel above this is lit; a caption's other channels stay below it.
constexpr int LitChannel = 128;
// A channel from 64 to 127 is neither dark nor lit: green at 100 alone adds to no count in inkIn.
constexpr int DarkChannel = 64;

// Takes the name without its extension. The conversion to RGB32 makes pixel() report an opaque
// alpha, so colours can be compared as whole values.
QImage picture(const char* name)
{
    return QImage(QString(":/pictures/") + name + ".bmp").convertToFormat(QImage::Format_RGB32);
}

// Pixels of `frame` inside `area` (frame coordinates) that differ from the
// picture drawn there from its point `source`.
int differences(const QImage& frame, const QRect& area, const QImage& image, QPoint source = {})
{
    // The area must lie inside the frame and, moved to source, inside the image. With area from
    // (160, 0) and source (0, 720), frame pixel (160, 0) is compared with image pixel (0, 720).
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += frame.pixel(x, y) != image.pixel(source.x() + x - area.left(), source.y() + y - area.top());
    }
    return count;
}

// Pixels that are not black outside the given areas.
int litOutside(const QImage& frame, const std::vector<QRect>& areas)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            bool inside = false;
            for (const QRect& area : areas)
                inside = inside || area.contains(x, y);
            // Forcing the alpha to opaque lets the value be compared with qRgb, which sets it too.
            // With no areas given, the whole frame has to be black.
            count += !inside && qRgb(0, 0, 0) != (frame.pixel(x, y) | 0xFF000000u);
        }
    }
    return count;
}

// The lit pixels of a caption in each primary, and those with any other
// channel lit (a caption in one colour on black has none).
struct Ink {
    int green = 0;
    int red = 0;
    int mixed = 0;
};

Ink inkIn(const QImage& frame, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = frame.pixel(x, y);
            // Counts the channels that are not dark. A pixel of (0, 200, 0) is green ink, while
            // (0, 200, 80) has two such channels and is mixed; blue makes a pixel mixed even
            // alone.
            const int lit = (qRed(p) >= DarkChannel) + (qGreen(p) >= DarkChannel) + (qBlue(p) >= DarkChannel);
            ink.green += qGreen(p) >= LitChannel && lit == 1;
            ink.red += qRed(p) >= LitChannel && lit == 1;
            ink.mixed += lit > 1 || qBlue(p) >= DarkChannel;
        }
    }
    return ink;
}

void expectCentredAcross(const QRect& area)
{
    // A difference of 1 allows for the half pixel of an odd width: 343 wide would start at 148.5,
    // is drawn from 149, and gives 298 + 343 = 641.
    EXPECT_LE(std::abs(2 * area.left() + area.width() - StageWidth), 1) << area.left() << " " << area.width();
}

class StageFrames : public ::testing::TestWithParam<double> {
protected:
    const ShowRecording& r = ShowRecording::at(GetParam());

    const Frame& frame(const char* name)
    {
        const auto found = r.frames.find(name);
        if (found == r.frames.end()) {
            ADD_FAILURE() << "no frame " << name;
            // ADD_FAILURE does not leave the function, so a reference is still owed. The static
            // frame outlives the call and has the stage's size, so callers can go on reading
            // pixels.
            static const Frame none{QImage(StageWidth, StageHeight, QImage::Format_RGB32), {}, {}};
            return none;
        }
        EXPECT_EQ(found->second.image.size(), QSize(StageWidth, StageHeight)) << name;
        return found->second;
    }
};

TEST_P(StageFrames, ScreenIsBlackUntilTheFirstScene)
{
    // Looked up directly, not through frame(), so only the presence of an image is required and
    // not its size.
    const auto found = r.frames.find(ShowRecording::BeforeShowFrame);
    ASSERT_NE(found, r.frames.end());
    EXPECT_FALSE(found->second.image.isNull());
    EXPECT_EQ(litOutside(found->second.image, {}), 0);
}

TEST_P(StageFrames, TitleBlockStandsInTheMiddleOfTheStage)
{
    // Title 512 x 41 and subtitle 343 x 58: a block of 99 rows from row 190.5,
    // drawn from 191; the half columns and rows go right and down.
    QImage expected(StageWidth, StageHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before the two pictures are drawn.
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.drawImage(QPoint(64, 191), picture("title"));
    painter.drawImage(QPoint(149, 232), picture("title3"));
    painter.end();
    const QImage& stage = frame(ShowRecording::TitleFrame).image;
    // Covers the whole stage, so it also proves that everything around the block is black.
    EXPECT_EQ(differences(stage, expected.rect(), expected), 0);
}

TEST_P(StageFrames, SlideShowsAGreenCaptionBeneathThePhotograph)
{
    const Frame& start = frame(ShowRecording::SlideStartFrame);
    EXPECT_GE(inkIn(start.image, start.caption).green, MinimumInk);
    // The photograph starts wholly left of the stage, so the caption is the only thing that may be
    // lit.
    EXPECT_EQ(litOutside(start.image, {start.caption}), 0) << "the photograph shows at its first position";

    const Frame& middle = frame(ShowRecording::SlideMiddleFrame);
    const QImage photo1 = picture("photo1");
    // Half-way across, the 312-pixel photograph is centred: (640 - 312) / 2 = 164. Its top is
    // taken from the frame itself here and tested by the block's centring below.
    EXPECT_EQ(middle.photo, QRect(QPoint(164, middle.photo.top()), photo1.size()));
    EXPECT_EQ(middle.caption.top(), middle.photo.bottom() + 1);
    EXPECT_LE(std::abs(2 * middle.photo.top() + middle.photo.height() + middle.caption.height() - StageHeight), 1);
    expectCentredAcross(middle.caption);
    EXPECT_EQ(differences(middle.image, middle.photo, photo1), 0);
    const Ink ink = inkIn(middle.image, middle.caption);
    EXPECT_GE(ink.green, MinimumInk);
    EXPECT_EQ(ink.red + ink.mixed, 0);
    EXPECT_EQ(litOutside(middle.image, {middle.photo, middle.caption}), 0);
}

TEST_P(StageFrames, ShotRestsOnTheCentreLineAboveARedCaption)
{
    const Frame& shot = frame(ShowRecording::ShotFrame);
    const QImage shot1 = picture("shot1");
    // The picture is 320 x 209, so it stands at (640 - 320) / 2 = 160 and at row 240 - 209 = 31.
    EXPECT_EQ(shot.photo, QRect(QPoint(160, StageHeight / 2 - shot1.height()), shot1.size()));
    EXPECT_EQ(shot.caption.top(), StageHeight / 2);
    expectCentredAcross(shot.caption);
    EXPECT_EQ(differences(shot.image, shot.photo, shot1), 0);
    const Ink ink = inkIn(shot.image, shot.caption);
    EXPECT_GE(ink.red, MinimumInk);
    EXPECT_EQ(ink.green + ink.mixed, 0);
    EXPECT_EQ(litOutside(shot.image, {shot.photo, shot.caption}), 0);
}

TEST_P(StageFrames, PoemHoldsItsLast280RowsAboveAnEmptyLowerStage)
{
    constexpr int RowsInView = 280;
    const QImage poem = picture("poem");
    const QImage& stage = frame(ShowRecording::PoemFrame).image;
    // Left 159.5 pixels, drawn from column 160.
    const QRect inView(160, 0, poem.width(), RowsInView);
    // The poem has 1000 rows, so the view starts at its row 720.
    EXPECT_EQ(differences(stage, inView, poem, QPoint(0, poem.height() - RowsInView)), 0);
    EXPECT_EQ(litOutside(stage, {inView}), 0);
}

INSTANTIATE_TEST_SUITE_P(TwipsPerPixel, StageFrames, ::testing::Values(15.0, 12.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "At" + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
