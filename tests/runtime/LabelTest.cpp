/*
 * Checks a label as part of a form: the size it takes for a caption, in twips, and where its text
 * is drawn, in pixels of a picture grabbed from its widget. Each case sets a caption on the form's
 * label, then reads the size or the ink. Expected sizes are multiples of a measured single line,
 * so no case depends on exact font metrics.
 */
#include "LineInk.h"
#include "ScopedScreenMetrics.h"
#include "Stage.h"
#include "TestForm.h"
#include "VirtualClock.h"

#include "runtime/Application.h"
#include "runtime/Screen.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kazami::test::inkPerBand;
using kazami::test::LineInk;
using kazami::test::TestForm;

using kazami::testkit::TwipsPerPixel;
// Glyph side bearings and rounding put a line's ink a pixel or two off the
// exact middle of its box.
constexpr int CentringTolerancePx = 2;

const forms::Font CaptionFont{"ＭＳ 明朝", 12, true};

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Auto-sizing is turned on last, after the rectangle whose corner the cases expect to keep
        // and the font that the size depends on.
        label().setRect(forms::Rect{1860, 1320, 435, 240});
        label().setFont(CaptionFont);
        label().setBackColor(forms::Black);
        label().setForeColor(forms::White);
        label().setAutoSize(true);
    }

    forms::Label& label() { return TestForm::instance().label; }

    // The size the label takes for one caption.
    std::pair<double, double> sizeFor(const std::string& caption)
    {
        // The size is read straight after the caption is set, with no event round between, so the
        // label has to resize within setCaption.
        label().setCaption(caption);
        return {label().Width(), label().Height()};
    }

    // The leftmost and rightmost lit pixel of each line band of the label.
    std::vector<LineInk> inkPerLine(int lineCount)
    {
        // The bands fit the lines only when the label is auto-sized and lineCount matches the
        // caption; otherwise a band would cut through a line.
        TestForm::instance().Show();
        const QImage picture = label().nativeWidget()->grab().toImage();
        return inkPerBand(picture, picture.height() / lineCount, lineCount);
    }

    kazami::testkit::ScopedScreenMetrics screen{1024, 768, TwipsPerPixel};
    kazami::testkit::VirtualClock clock;
    forms::Application app{clock};
};

TEST_F(LabelTest, AutoSizeTakesTheLongestLineAndAllLinesAndKeepsTheCorner)
{
    const auto [longWidth, lineHeight] = sizeFor("風見の古い街並");
    ASSERT_GT(longWidth, 0);
    ASSERT_GT(lineHeight, 0);

    struct Case {
        const char* caption;
        int lines;
    };
    // Empty lines count in full: "\r\r風見の古い街並" is three line heights tall, and a trailing break
    // adds a second line.
    const Case cases[] = {
        {"短い\r風見の古い街並\r行", 3}, {"風見の古い街並\r短い", 2},   {"\r\r風見の古い街並", 3},
        {"風見の古い街並\r", 2},         {"風見の古い街並\r\n短い", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto [width, height] = sizeFor(c.caption);
        EXPECT_DOUBLE_EQ(width, longWidth);
        EXPECT_DOUBLE_EQ(height, lineHeight * c.lines);
        EXPECT_DOUBLE_EQ(label().Left(), 1860);
        EXPECT_DOUBLE_EQ(label().Top(), 1320);
        // Sizes are whole pixels, so the drawn box is exactly the label's size.
        EXPECT_EQ(label().nativeWidget()->width() * TwipsPerPixel, width);
        EXPECT_EQ(label().nativeWidget()->height() * TwipsPerPixel, height);
    }
}

TEST_F(LabelTest, WithoutAutoSizeTheCaptionKeepsTheRectangle)
{
    const double lineHeight = sizeFor("一").second;
    label().setAutoSize(false);
    // Measuring the line height above resized the label, so the rectangle is set again once
    // auto-sizing is off.
    label().setRect(forms::Rect{1860, 1320, 435, 240});
    label().setCaption("風見の古い街並\r二行目\r三行目");
    EXPECT_DOUBLE_EQ(label().Width(), 435);
    EXPECT_DOUBLE_EQ(label().Height(), 240);
    // Turning auto-sizing back on must fit the caption already there, without a new setCaption.
    label().setAutoSize(true);
    EXPECT_DOUBLE_EQ(label().Height(), lineHeight * 3);
    EXPECT_DOUBLE_EQ(label().Left(), 1860);
}

TEST_F(LabelTest, CentredAlignmentCentresEveryLine)
{
    label().setAlignment(forms::Alignment::Center);
    label().setCaption("一\r風見の古い街並\r三行");
    // Taken from the widget and not from Width(), because the ink positions are in pixels and
    // Width() is in twips.
    const int width = label().nativeWidget()->width();
    const std::vector<LineInk> ink = inkPerLine(3);
    for (size_t i = 0; i < ink.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_GE(ink[i].left, 0) << "nothing drawn";
        const int leftMargin = ink[i].left;
        const int rightMargin = width - 1 - ink[i].right;
        EXPECT_LE(std::abs(leftMargin - rightMargin), 2 * CentringTolerancePx)
            << "left margin " << leftMargin << ", right margin " << rightMargin;
    }
    // The short lines really are narrower than the box: centring shows.
    EXPECT_GT(ink[0].left, width / 4);
}

TEST_F(LabelTest, LeftAlignmentStartsEveryLineAtTheLeftEdge)
{
    label().setAlignment(forms::Alignment::Left);
    label().setCaption("一\r風見の古い街並");
    const std::vector<LineInk> ink = inkPerLine(2);
    for (const LineInk& line : ink) {
        // A band without ink reports -1, which the limit below would accept.
        ASSERT_GE(line.left, 0);
        EXPECT_LE(line.left, CentringTolerancePx);
    }
}

} // namespace
