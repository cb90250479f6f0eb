/*
 * Scans the bands pixel by pixel and widens a band's bounds at a lit pixel.
 */
#include "LineInk.h"

#include <algorithm>

namespace kazami::test {
namespace {

constexpr int InkThreshold = 128;

} // namespace

std::vector<LineInk> inkPerBand(const QImage& picture, int bandHeight, int bandCount)
{
    std::vector<LineInk> ink(bandCount);
    // QImage::pixel needs valid coordinates, so the picture must have at least bandCount *
    // bandHeight rows.
    for (int y = 0; y < bandCount * bandHeight; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < InkThreshold)
                continue;
            LineInk& line = ink[y / bandHeight];
            if (line.left < 0 || x < line.left)
                line.left = x;
            line.right = std::max(line.right, x);
        }
    }
    return ink;
}

} // namespace kazami::test
