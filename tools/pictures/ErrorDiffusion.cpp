/*
 * Maps true-colour pixels to palette indices, either with error diffusion or by plain nearest
 * match. Both ways share nearestIndex() for the choice of entry; the diffusing one also carries
 * what the choice got wrong to pixels not yet visited, held in two row buffers that swap after
 * each line. The reduce() without a mask builds a full one and calls the other. Palettes must have
 * between 1 and 256 entries, because indices are stored in one byte and used to read the palette
 * back.
 */
#include "ErrorDiffusion.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The classic Floyd–Steinberg weights, in sixteenths.
constexpr float Ahead = 7.0f / 16.0f;
constexpr float BelowBehind = 3.0f / 16.0f;
constexpr float Below = 5.0f / 16.0f;
constexpr float BelowAhead = 1.0f / 16.0f;

// Error that has built up on a run of saturated pixels would otherwise bleed
// far into the next run; capping it keeps edges clean.
constexpr float ErrorLimit = 96.0f;

struct Rgbf {
    float r = 0, g = 0, b = 0;
};

float clampChannel(float value) { return std::clamp(value, 0.0f, 255.0f); }

float clampError(float value) { return std::clamp(value, -ErrorLimit, ErrorLimit); }

} // namespace

int ErrorDiffusion::nearestIndex(const QVector<QRgb>& palette, float red, float green, float blue)
{
    // A weighted distance that follows the eye's stronger response to green
    // and the shift of that weighting between dark and light reds.
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const QRgb entry = palette[i];
        const float meanRed = (red + float(qRed(entry))) * 0.5f;
        const float dr = red - float(qRed(entry));
        const float dg = green - float(qGreen(entry));
        const float db = blue - float(qBlue(entry));
        // The red weight grows from 2 to about 3 as the mean red rises, while the blue weight
        // falls from about 3 to 2; green stays at 4. Only comparisons matter, so no square root is
        // taken.
        const float distance =
            (2.0f + meanRed / 256.0f) * dr * dr + 4.0f * dg * dg + (2.0f + (255.0f - meanRed) / 256.0f) * db * db;
        // The strict comparison makes the lowest index win a tie, so repeated entries later in a
        // palette are not picked.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QImage ErrorDiffusion::reduce(const QImage& source, const QVector<QRgb>& palette)
{
    QImage everywhere(source.size(), QImage::Format_Grayscale8);
    everywhere.fill(0xFF);
    return reduce(source, palette, everywhere, 0);
}

QImage ErrorDiffusion::reduce(const QImage& source, const QVector<QRgb>& palette, const QImage& mask, int fixedIndex)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    QImage result(rgb.size(), QImage::Format_Indexed8);
    result.setColorTable(palette);

    // Two rows of pending error, padded by one pixel on each side.
    std::vector<Rgbf> current(width + 2), next(width + 2);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), Rgbf{});
        const bool leftToRight = (y % 2) == 0;
        const int step = leftToRight ? 1 : -1;
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const uchar* maskLine = mask.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int i = 0; i < width; ++i) {
            const int x = leftToRight ? i : width - 1 - i;
            // Error that neighbours have pushed onto such a pixel is dropped here, as nothing
            // reads it afterwards.
            if (maskLine[x] == 0) {
                out[x] = uchar(fixedIndex);
                continue;
            }
            const Rgbf& pending = current[x + 1];
            const float r = clampChannel(float(qRed(line[x])) + pending.r);
            const float g = clampChannel(float(qGreen(line[x])) + pending.g);
            const float b = clampChannel(float(qBlue(line[x])) + pending.b);
            const int index = nearestIndex(palette, r, g, b);
            out[x] = uchar(index);
            // The error is taken from the clamped colour, not the raw sum. With a palette of black
            // and white, a grey of 100 becomes black and leaves an error of 100, capped to 96; the
            // next pixel gets 96 * 7 / 16 = 42, so another 100 becomes 142 and turns white.
            const Rgbf error{clampError(r - float(qRed(palette[index]))), clampError(g - float(qGreen(palette[index]))),
                             clampError(b - float(qBlue(palette[index])))};
            auto spread = [&](std::vector<Rgbf>& row, int column, float weight) {
                row[column + 1].r += error.r * weight;
                row[column + 1].g += error.g * weight;
                row[column + 1].b += error.b * weight;
            };
            // "Ahead" follows the scan direction, so on odd lines it is the pixel to the left; the
            // weights add up to one.
            spread(current, x + step, Ahead);
            spread(next, x - step, BelowBehind);
            spread(next, x, Below);
            spread(next, x + step, BelowAhead);
        }
        // The errors gathered for the line below become the pending ones; the old buffer is
        // cleared at the top of the loop before reuse.
        std::swap(current, next);
    }
    return result;
}

QImage ErrorDiffusion::nearest(const QImage& source, const QVector<QRgb>& palette)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    QImage result(rgb.size(), QImage::Format_Indexed8);
    result.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = uchar(nearestIndex(palette, float(qRed(line[x])), float(qGreen(line[x])), float(qBlue(line[x]))));
    }
    return result;
}
