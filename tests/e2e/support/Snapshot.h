#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kazami::e2e {

// A rectangle of screen pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const PixelRect&) const = default;
};

// What the tests see of the screen: a copy of its pixels, from the root
// window of an X server or a Wayland compositor's screenshot.
class Snapshot {
public:
    Snapshot() = default;
    Snapshot(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    // 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const { return pixels_[size_t(y) * width_ + x] & 0xFFFFFF; }
    // The smallest rectangle inside `area` that holds every pixel brighter
    // than black, or nothing when all of `area` is black.
    std::optional<PixelRect> litBounds(const PixelRect& area) const;
    int countOf(const PixelRect& area, std::uint32_t rgb) const;
    // The smallest rectangle inside `area` that holds every pixel of
    // exactly that colour, or nothing when there is none.
    std::optional<PixelRect> boundsOf(const PixelRect& area, std::uint32_t rgb) const;

private:
    std::optional<PixelRect> boundsWhere(const PixelRect& area, const std::function<bool(std::uint32_t)>& counts) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace kazami::e2e
