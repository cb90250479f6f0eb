#pragma once

#include <QImage>
#include <QRgb>
#include <QVector>

// Builds an adaptive palette for pictures that carry a palette of their own
// (the subtitle frames, the dialog picture) by median cut over their pixels.
class MedianCut {
public:
    static constexpr int PaletteSize = 256;

    // Returns exactly PaletteSize entries: `fixed` first, in order, then the
    // colours found in `sources`. Pixels where a mask is zero are not counted;
    // `masks` is either empty or holds one Grayscale8 mask per source.
    static QVector<QRgb> build(const QVector<QImage>& sources, const QVector<QRgb>& fixed,
                               const QVector<QImage>& masks = {});
};
