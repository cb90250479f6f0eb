#pragma once

#include <QImage>
#include <QRgb>
#include <QVector>

// Reduces a true-colour image to a palette with Floyd–Steinberg error
// diffusion, scanning in alternate directions so that the dither has no
// diagonal drift.
class ErrorDiffusion {
public:
    // Returns an Indexed8 image carrying `palette` as its colour table.
    static QImage reduce(const QImage& source, const QVector<QRgb>& palette);

    // As above, but pixels where `mask` (Grayscale8, same size) is zero take
    // `fixedIndex` exactly and neither receive nor pass on error.
    static QImage reduce(const QImage& source, const QVector<QRgb>& palette, const QImage& mask, int fixedIndex);

    // Maps every pixel to its nearest palette entry without dithering; the
    // right choice for tiny pictures such as the icon.
    static QImage nearest(const QImage& source, const QVector<QRgb>& palette);

    static int nearestIndex(const QVector<QRgb>& palette, float red, float green, float blue);
};
