#pragma once

#include <QImage>

#include <vector>

namespace kazami::test {

// Where a band of rows of a picture of text holds ink: the leftmost and the
// rightmost lit pixel, or -1 for both where the band is empty.
struct LineInk {
    int left = -1;
    int right = -1;
};

// The ink of each of `bandCount` bands of `bandHeight` rows from the top of
// the picture, counting a pixel as lit from a grey level of 128 up (the text
// is light on a dark ground).
std::vector<LineInk> inkPerBand(const QImage& picture, int bandHeight, int bandCount);

} // namespace kazami::test
