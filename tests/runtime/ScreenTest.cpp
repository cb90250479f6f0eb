#include "ScopedScreenMetrics.h"

#include "runtime/Screen.h"

#include <gtest/gtest.h>

namespace {

struct TwipsCase {
    double twipsPerPixel;
    double twips;
    int pixels;
};

// Positions computed by floating-point division hold half twips; a half
// pixel is drawn at the next pixel to the right (or below), negatives included.
const TwipsCase TwipsCases[] = {
    {15, 0, 0},        {15, 15, 1},       {15, 7.4, 0},        {15, 7.5, 1},    {15, 22.5, 2},
    {15, 2872.5, 192}, {15, 2152.5, 144}, {15, -7.4, 0},       {15, -7.5, 0},   {15, -7.6, -1},
    {15, -15, -1},     {15, -6600, -440}, {15, -6607.5, -440}, {15, 9600, 640}, {12, 6, 1},
    {12, 5.5, 0},      {12, -6, 0},       {12, 7680, 640},     {20, 10, 1},     {20, -30, -1},
};

class TwipsToPixels : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixels, RoundsHalvesRightAndDown)
{
    const TwipsCase& c = GetParam();
    // Distinct X and Y scales show that each axis uses its own.
    const kazami::testkit::ScopedScreenMetrics screen(1024, 768, c.twipsPerPixel, c.twipsPerPixel * 2);
    EXPECT_EQ(forms::Screen::toPixelsX(c.twips), c.pixels);
    EXPECT_EQ(forms::Screen::toPixelsY(c.twips * 2), c.pixels);
}

// "At15_minus_7_5" for -7.5 twips at 15 twips to the pixel.
std::string twipsCaseName(const ::testing::TestParamInfo<TwipsCase>& info)
{
    const TwipsCase& c = info.param;
    std::string twips = std::to_string(c.twips);
    twips.erase(twips.find_last_not_of('0') + 1);
    if (twips.back() == '.')
        twips.pop_back();
    for (char& ch : twips)
        ch = ch == '.' ? '_' : ch;
    if (twips.front() == '-')
        twips = "minus_" + twips.substr(1);
    return "At" + std::to_string(static_cast<int>(c.twipsPerPixel)) + "_" + twips;
}

INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixels, ::testing::ValuesIn(TwipsCases), twipsCaseName);

TEST(ScreenMetrics, SizeInTwipsFollowsTheOverrideAndItsRemoval)
{
    forms::Screen::setMetrics(forms::Screen::Metrics{1023, 767, 15, 12});
    EXPECT_DOUBLE_EQ(forms::Screen::Width(), 1023 * 15.0);
    EXPECT_DOUBLE_EQ(forms::Screen::Height(), 767 * 12.0);
    EXPECT_DOUBLE_EQ(forms::Screen::TwipsPerPixelX(), 15.0);
    EXPECT_DOUBLE_EQ(forms::Screen::TwipsPerPixelY(), 12.0);
    forms::Screen::setMetrics(std::nullopt);
    // The measured screen of the product: the standard 15 twips to the pixel.
    EXPECT_DOUBLE_EQ(forms::Screen::TwipsPerPixelX(), forms::Screen::StandardTwipsPerPixel);
    EXPECT_GT(forms::Screen::Width(), 0.0);
}

// The tests' screens nest: the inner one gives back the outer one, and the
// last one the measured screen.
TEST(ScopedScreenMetrics, ANestedScreenGivesBackTheOneAroundIt)
{
    const double measuredWidth = forms::Screen::Width();
    {
        const kazami::testkit::ScopedScreenMetrics outer(1024, 768, 15);
        {
            const kazami::testkit::ScopedScreenMetrics inner(800, 600, 12, 20);
            EXPECT_DOUBLE_EQ(forms::Screen::Width(), 800 * 12.0);
            EXPECT_DOUBLE_EQ(forms::Screen::TwipsPerPixelY(), 20.0);
        }
        EXPECT_DOUBLE_EQ(forms::Screen::Width(), 1024 * 15.0);
        EXPECT_DOUBLE_EQ(forms::Screen::TwipsPerPixelY(), 15.0);
    }
    EXPECT_DOUBLE_EQ(forms::Screen::Width(), measuredWidth);
}

} // namespace
