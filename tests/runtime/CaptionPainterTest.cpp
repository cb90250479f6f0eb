/*
 * Checks how a caption is split into lines, measured and painted. The splitting cases run the
 * splitter alone on a table of strings. The other cases build a look, paint it into an off-screen
 * image and read back where the light text landed in each band of rows, one band to a text line.
 * White on black is what lets the ink helper tell glyphs from ground, and expected sizes come from
 * measuring other captions, not from fixed numbers.
 */
#include "LineInk.h"
#include "ScopedScreenMetrics.h"
#include "Stage.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/internal/CaptionPainter.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using forms::CaptionPainter;
using kazami::test::inkPerBand;
using kazami::test::LineInk;

using kazami::testkit::TwipsPerPixel;
// Glyph side bearings put a line's ink a pixel or two inside its box.
constexpr int EdgeTolerancePx = 3;

const forms::Font CaptionFont{"ＭＳ 明朝", 12, true};

struct LinesCase {
    const char* name;
    std::string caption;
    std::vector<std::string> lines;
};

// Names the case in a failure instead of dumping its bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class CaptionPainterLines : public ::testing::TestWithParam<LinesCase> {};

// Each expected list holds one entry more than the caption has breaks: "\ra\r\rb" has three breaks
// and gives four lines, two of them empty, and the empty caption gives one empty line.
TEST_P(CaptionPainterLines, SplitsAtEveryBreakAndKeepsEmptyLines)
{
    EXPECT_EQ(CaptionPainter::lines(GetParam().caption), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(CaptionPainter, CaptionPainterLines,
                         ::testing::Values(LinesCase{"Empty", "", {""}}, LinesCase{"NoBreak", "風見", {"風見"}},
                                           LinesCase{"LoneCarriageReturn", "風見\r街並", {"風見", "街並"}},
                                           LinesCase{
                                               "CarriageReturnLineFeedIsOneBreak", "風見\r\n街並", {"風見", "街並"}},
                                           LinesCase{"LoneLineFeed", "風見\n街並", {"風見", "街並"}},
                                           LinesCase{"LineFeedThenCarriageReturnIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                                           LinesCase{"TrailingBreakEndsWithAnEmptyLine", "風見\r", {"風見", ""}},
                                           LinesCase{"LeadingAndDoubleBreaks", "\ra\r\rb", {"", "a", "", "b"}}),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

class CaptionPainterTest : public ::testing::Test {
protected:
    static forms::LabelLook lookOf(const std::string& caption, forms::Alignment alignment, bool autoSize)
    {
        forms::LabelLook look;
        look.caption = caption;
        look.foreColor = forms::White;
        look.backColor = forms::Black;
        look.alignment = alignment;
        look.autoSize = autoSize;
        look.font = CaptionFont;
        return look;
    }

    // The image starts out blue so that a pixel the painter leaves alone can be told from the
    // black background: blue reads as 0x0000FF where the background reads as 0. Blue is still too
    // dark, at a grey level of about 39 by Qt's weights, to pass for ink.
    static QImage painted(const forms::LabelLook& look, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter painter(&image);
        CaptionPainter::paint(painter, look, size, QPalette());
        // The return hands the image over before the locals are destroyed, so the painter is ended
        // by hand first.
        painter.end();
        return image;
    }

    // The leftmost and rightmost lit pixel in each band of lineHeight rows.
    static std::vector<LineInk> inkPerLine(const QImage& image, int lineHeight)
    {
        // The division drops rows that fill no whole band: 50 rows at a line height of 16 give
        // three bands and leave two rows out.
        return inkPerBand(image, lineHeight, image.height() / lineHeight);
    }

    // The application is constructed from the clock, so the clock must be declared before it;
    // members are destroyed in reverse, which ends the application first.
    kazami::testkit::ScopedScreenMetrics screen{1024, 768, TwipsPerPixel};
    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

TEST_F(CaptionPainterTest, FittedSizeIsTheWidestLineByEveryLine)
{
    const QSize longLine = CaptionPainter::fittedSize(lookOf("風見の古い街並", forms::Alignment::Left, true));
    const QSize shortLine = CaptionPainter::fittedSize(lookOf("一", forms::Alignment::Left, true));
    ASSERT_GT(shortLine.width(), 0);
    ASSERT_GT(longLine.width(), shortLine.width());
    EXPECT_EQ(longLine.height(), shortLine.height());

    // The two breaks are of different kinds, and the carriage return with its line feed must add
    // one line height, not two.
    const QSize three = CaptionPainter::fittedSize(lookOf("一\r風見の古い街並\r\n一", forms::Alignment::Left, true));
    EXPECT_EQ(three, QSize(longLine.width(), 3 * shortLine.height()));
    // An empty caption still takes one line's height and no width.
    EXPECT_EQ(CaptionPainter::fittedSize(lookOf("", forms::Alignment::Left, true)), QSize(0, shortLine.height()));
}

TEST_F(CaptionPainterTest, EachAlignmentPlacesEveryLine)
{
    const forms::LabelLook sizing = lookOf("一\r風見の古い街並\r二行", forms::Alignment::Left, true);
    const QSize fitted = CaptionPainter::fittedSize(sizing);
    // A box wider than the caption, so that where a line sits shows.
    const QSize size(fitted.width() + 60, fitted.height());
    // The fitted height is three equal line heights, so the division is exact and each band covers
    // one line.
    const int lineHeight = fitted.height() / 3;

    for (const forms::Alignment alignment :
         {forms::Alignment::Left, forms::Alignment::Center, forms::Alignment::Right}) {
        SCOPED_TRACE("alignment " + std::to_string(static_cast<int>(alignment)));
        forms::LabelLook look = sizing;
        look.alignment = alignment;
        const std::vector<LineInk> ink = inkPerLine(painted(look, size), lineHeight);
        ASSERT_EQ(ink.size(), 3u);
        for (size_t i = 0; i < ink.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            // An empty band reports -1, which would pass the upper limit for left alignment, so it
            // is ruled out first.
            ASSERT_GE(ink[i].left, 0) << "nothing drawn";
            const int leftMargin = ink[i].left;
            // Columns count from 0, so the last one is width - 1: in a box 100 wide, ink that ends
            // at column 97 leaves a margin of 2.
            const int rightMargin = size.width() - 1 - ink[i].right;
            switch (alignment) {
            case forms::Alignment::Left: EXPECT_LE(leftMargin, EdgeTolerancePx); break;
            case forms::Alignment::Right: EXPECT_LE(rightMargin, EdgeTolerancePx); break;
            case forms::Alignment::Center:
                // Ink that sits d pixels off the middle gains d on one margin and loses d on the
                // other, so the margins differ by 2d and the limit is twice the tolerance.
                EXPECT_LE(std::abs(leftMargin - rightMargin), 2 * EdgeTolerancePx)
                    << "left margin " << leftMargin << ", right margin " << rightMargin;
                break;
            }
        }
    }
}

TEST_F(CaptionPainterTest, PaintsTheBackgroundOverTheWholeBox)
{
    const QSize size(80, 50);
    const QImage image = painted(lookOf("", forms::Alignment::Left, false), size);
    // The mask drops the top byte, which an RGB32 image reads back as 0xFF, so that black compares
    // equal to 0.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0u) << "pixel " << x << "," << y;
}

TEST_F(CaptionPainterTest, AFixedSizeWrapsALongLineAndAnAutoSizedOneDoesNot)
{
    const forms::LabelLook oneLine = lookOf("風見の古い街並", forms::Alignment::Left, false);
    const QSize fitted = CaptionPainter::fittedSize(oneLine);
    // Half the line's width and room for three lines.
    const QSize size(fitted.width() / 2, fitted.height() * 3);

    const std::vector<LineInk> wrapped = inkPerLine(painted(oneLine, size), fitted.height());
    EXPECT_GE(wrapped[0].left, 0);
    EXPECT_GE(wrapped[1].left, 0) << "the rest of the line goes below";

    forms::LabelLook autoSized = oneLine;
    autoSized.autoSize = true;
    // The box is still half as wide as the line, so the autoSize flag alone accounts for the empty
    // second band.
    const std::vector<LineInk> single = inkPerLine(painted(autoSized, size), fitted.height());
    EXPECT_GE(single[0].left, 0);
    EXPECT_LT(single[1].left, 0) << "an auto-sized caption keeps each line on one row";
}

} // namespace
