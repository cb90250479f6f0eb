#pragma once

#include "runtime/Screen.h"

namespace kazami::testkit {

// The saver's stage as the tests measure it: 640 x 480 pixels, and in
// twips on a standard screen, where a pixel is 15 twips.
constexpr double TwipsPerPixel = forms::Screen::StandardTwipsPerPixel;
constexpr int StageWidth = 640;
constexpr int StageHeight = 480;
constexpr double StageWidthTwips = StageWidth * TwipsPerPixel;
constexpr double StageHeightTwips = StageHeight * TwipsPerPixel;

} // namespace kazami::testkit
