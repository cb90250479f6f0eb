/*
 * Chooses palette colours by repeatedly halving groups of pixels. build() gathers the countable
 * pixels of all sources into one vector, and each Box is a range in it, so splitting only reorders
 * elements inside that range. measure() finds the channel along which a box spreads most, the loop
 * splits the heaviest box there, and average() turns each final box into one entry. Fixed colours
 * come first and keep their indices, which callers rely on.
 */
#include "MedianCut.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Colour = std::array<int, 3>;

// A half-open range [begin, end) of the colour vector, with the channel of greatest spread and
// that spread; `axis` and `range` are valid only after measure().
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    int axis = 0;
    int range = 0;
};

void measure(const std::vector<Colour>& colours, Box& box)
{
    Colour low{255, 255, 255}, high{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], colours[i][c]);
            high[c] = std::max(high[c], colours[i][c]);
        }
    }
    box.axis = 0;
    // Starting below zero lets a box of a single colour settle on channel 0 with range 0, which
    // the split loop reads as nothing left to divide.
    box.range = -1;
    for (int c = 0; c < 3; ++c) {
        if (high[c] - low[c] > box.range) {
            box.range = high[c] - low[c];
            box.axis = c;
        }
    }
}

QRgb average(const std::vector<Colour>& colours, const Box& box)
{
    std::array<long long, 3> sum{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += colours[i][c];
    // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3. The minimum of 1
    // avoids a division by zero.
    const long long count = std::max<long long>(1, (long long)(box.end - box.begin));
    return qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                int((sum[2] + count / 2) / count));
}

} // namespace

QVector<QRgb> MedianCut::build(const QVector<QImage>& sources, const QVector<QRgb>& fixed, const QVector<QImage>& masks)
{
    std::vector<Colour> colours;
    for (int s = 0; s < sources.size(); ++s) {
        const QImage rgb = sources[s].convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            const uchar* maskLine = masks.isEmpty() ? nullptr : masks[s].constScanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                if (maskLine && maskLine[x] == 0)
                    continue;
                const QRgb pixel = line[x];
                // Fixed colours already have an entry, so their pixels must not draw further ones.
                // The pixel is rebuilt with full alpha to make it comparable, so fixed colours
                // have to be opaque.
                if (fixed.contains(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel))))
                    continue;
                colours.push_back({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            }
        }
    }

    QVector<QRgb> palette = fixed;
    const int wanted = PaletteSize - int(fixed.size());
    std::vector<Box> boxes;
    if (!colours.empty()) {
        Box all{0, colours.size(), 0, 0};
        measure(colours, all);
        boxes.push_back(all);
    }
    while (int(boxes.size()) < wanted) {
        // Split the box whose colours spread furthest, weighted by how many
        // pixels it holds, so that large smooth areas get fine steps.
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            // The product needs 64 bits, since millions of pixels times a range of up to 255 can
            // exceed an int. A range of 10 over 1000 pixels outweighs a range of 200 over 20.
            const auto weight = [](const Box& box) { return (long long)box.range * (long long)(box.end - box.begin); };
            return weight(a) < weight(b);
        });
        // Covers the case of no countable pixels, and pictures with fewer distinct colours than
        // free entries.
        if (widest == boxes.end() || widest->range <= 0 || widest->end - widest->begin < 2)
            break;
        Box box = *widest;
        const int axis = box.axis;
        // With at least two pixels both halves are non-empty: five pixels split into two and
        // three. Pixels equal to the median may fall on both sides.
        const std::size_t middle = box.begin + (box.end - box.begin) / 2;
        std::nth_element(colours.begin() + long(box.begin), colours.begin() + long(middle),
                         colours.begin() + long(box.end),
                         [axis](const Colour& a, const Colour& b) { return a[axis] < b[axis]; });
        Box lower{box.begin, middle, 0, 0};
        Box upper{middle, box.end, 0, 0};
        measure(colours, lower);
        measure(colours, upper);
        *widest = lower;
        // Appending may move the vector's storage and invalidate `widest`, so the lower half is
        // stored through it first.
        boxes.push_back(upper);
    }
    for (const Box& box : boxes)
        palette.append(average(colours, box));
    // Unused entries repeat the first colour so that no stray colour can be
    // chosen by the quantiser.
    const QRgb filler = palette.isEmpty() ? qRgb(0, 0, 0) : palette.first();
    while (palette.size() < PaletteSize)
        palette.append(filler);
    return palette;
}
