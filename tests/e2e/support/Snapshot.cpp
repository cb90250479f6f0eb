/*
 * Scans a rectangle of a copied screen for pixels that pass a test, and gives back their bounding
 * box or their number. litBounds and boundsOf only choose the test; boundsWhere does the scan. The
 * area is clipped to the image, so it may reach past an edge.
 */
#include "Snapshot.h"

#include <algorithm>

namespace kazami::e2e {
namespace {

constexpr std::uint32_t RgbMask = 0xFFFFFF;
// Every channel at most this is black to the eye (and to the tests).
constexpr std::uint32_t DarkLimit = 0x10;

bool lit(std::uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) > DarkLimit || ((rgb >> 8) & 0xFF) > DarkLimit || (rgb & 0xFF) > DarkLimit;
}

} // namespace

Snapshot::Snapshot(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width)
    , height_(height)
    , pixels_(std::move(pixels))
{
}

std::optional<PixelRect> Snapshot::litBounds(const PixelRect& area) const
{
    return boundsWhere(area, [](std::uint32_t rgb) { return lit(rgb); });
}

std::optional<PixelRect> Snapshot::boundsOf(const PixelRect& area, std::uint32_t rgb) const
{
    // pixel() has dropped the top byte, so a colour given as 0xFF2A4D69 would match nothing
    // without the mask.
    return boundsWhere(area, [rgb](std::uint32_t pixel) { return pixel == (rgb & RgbMask); });
}

std::optional<PixelRect> Snapshot::boundsWhere(const PixelRect& area,
                                               const std::function<bool(std::uint32_t)>& counts) const
{
    // The box starts inside out, each edge beyond the opposite side of the area, so that the first
    // match sets all four. If right is still left of left at the end, nothing matched.
    int left = area.right();
    int top = area.bottom();
    int right = area.x - 1;
    int bottom = area.y - 1;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y) {
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x) {
            if (!counts(pixel(x, y)))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return std::nullopt;
    // Both edges are inclusive, hence the 1: matches from x 3 to x 7 are 5 wide.
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

int Snapshot::countOf(const PixelRect& area, std::uint32_t rgb) const
{
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min(height_, area.bottom()); ++y) {
        for (int x = std::max(0, area.x); x < std::min(width_, area.right()); ++x)
            count += pixel(x, y) == (rgb & RgbMask);
    }
    return count;
}

} // namespace kazami::e2e
