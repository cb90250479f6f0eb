#include "Stage.h"
#include "saver/Form1.h"

#include <gtest/gtest.h>

namespace {

// Photograph 1 on the 640-pixel stage at 15 twips to the pixel: the slide
// covers W + w = 14280 twips, so every quarter of it is a whole position.
constexpr double StageWidth = kazami::testkit::StageWidthTwips;
constexpr double PhotoWidth = 4680;
constexpr double Step = 15;

double positionAt(double part) { return part * (StageWidth + PhotoWidth) - PhotoWidth; }

struct PageCase {
    int pages;
    double part;
    double offset;
    int page;
};

// The part of the slide done, p, and a position one step either side: with
// two pages the half-way point still shows page 1; with three the quarter
// still shows page 1 and three quarters already page 3 (ties to even).
const PageCase PageCases[] = {
    {2, 0.0, 0, 1},      {2, 0.0, Step, 1},   {2, 0.25, 0, 1},    {2, 0.5, -Step, 1}, {2, 0.5, 0, 1},
    {2, 0.5, Step, 2},   {2, 0.75, 0, 2},     {2, 1.0, -Step, 2}, {2, 1.0, 0, 2},     {3, 0.0, 0, 1},
    {3, 0.0, Step, 1},   {3, 0.25, -Step, 1}, {3, 0.25, 0, 1},    {3, 0.25, Step, 2}, {3, 0.5, 0, 2},
    {3, 0.75, -Step, 2}, {3, 0.75, 0, 3},     {3, 0.75, Step, 3}, {3, 1.0, -Step, 3}, {3, 1.0, 0, 3},
};

TEST(CaptionPageChoice, FollowsThePartOfTheSlideDoneWithTiesToEven)
{
    for (const PageCase& c : PageCases) {
        const double x = positionAt(c.part) + c.offset;
        EXPECT_EQ(kazami::Form1::CaptionPageAt(x, PhotoWidth, StageWidth, c.pages), c.page)
            << c.pages << " pages, p = " << c.part << ", x = " << x;
    }
}

TEST(CaptionPageChoice, StaysWithinThePagesOverEveryPositionOfEverySlide)
{
    // The four slides' widths at 15 twips to the pixel; none ends on a half twip.
    const double widths[] = {4680, 6090, 6060, 5805};
    for (int pages = 2; pages <= kazami::Form1::MaxPages; ++pages) {
        for (const double w : widths) {
            int previous = 1;
            for (double x = -w; x <= StageWidth; x += Step) {
                const int page = kazami::Form1::CaptionPageAt(x, w, StageWidth, pages);
                ASSERT_GE(page, previous) << "w = " << w << ", x = " << x;
                ASSERT_LE(page, previous + 1) << "w = " << w << ", x = " << x;
                previous = page;
            }
            EXPECT_EQ(previous, pages) << "w = " << w;
        }
    }
}

} // namespace
