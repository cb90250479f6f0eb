/*
 * Takes a picture from any size and colour depth to the bytes of its bitmap: fit() crops and
 * scales, reduce() brings it to the palette its kind calls for, and encode() writes the matching
 * bit depth. The same kind must go to reduce() and encode(), since the indexed encoder expects an
 * Indexed8 image. Subtitles and pictures on black use inkMask() so that their ground stays free of
 * dither.
 */
#include "PictureReducer.h"

#include "BmpWriter.h"
#include "DialogCutOut.h"
#include "ErrorDiffusion.h"
#include "MedianCut.h"
#include "Palettes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int IndexedBits = 8;
constexpr int IconBits = 4;
// The ground indices match the place of each colour in its palette: MedianCut puts the fixed
// colour first, and the show palette begins with black.
constexpr int DialogGroundIndex = 0;
constexpr int SubtitleBlackIndex = 0;
constexpr int ShowBlackIndex = 0;

// Marks the pixels that are not the pure black ground: only those are
// dithered.
QImage inkMask(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage mask(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = (line[x] & 0x00FFFFFFu) == 0 ? 0 : 0xFF;
    }
    return mask;
}

} // namespace

QImage PictureReducer::fit(const QImage& source, const QSize& size)
{
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::black);
    {
        // Painting onto black gives transparent areas a defined colour. The painter's block ends
        // before `flat` is read again.
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
    }
    const double targetAspect = double(size.width()) / double(size.height());
    const double sourceAspect = double(flat.width()) / double(flat.height());
    QRect crop = flat.rect();
    if (sourceAspect > targetAspect) {
        // Cuts the longer side equally at both ends. Fitting 400 x 300 to 115 x 85 takes the other
        // branch: the height becomes 400 / 1.353, rounded to 296, and the crop starts at row 2.
        // The minimum of 1 keeps extreme shapes from giving an empty crop.
        const int width = std::max(1, int(std::lround(flat.height() * targetAspect)));
        crop = QRect((flat.width() - width) / 2, 0, width, flat.height());
    } else if (sourceAspect < targetAspect) {
        const int height = std::max(1, int(std::lround(flat.width() / targetAspect)));
        crop = QRect(0, (flat.height() - height) / 2, flat.width(), height);
    }
    return flat.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureReducer::reduce(const QImage& picture, PictureKind kind)
{
    switch (kind) {
    case PictureKind::Banner: return picture.convertToFormat(QImage::Format_RGB32);
    case PictureKind::Show: return ErrorDiffusion::reduce(picture, Palettes::show());
    case PictureKind::Dialog: {
        const QImage composed = DialogCutOut::compose(picture);
        const QImage mask = DialogCutOut::mask(picture.size());
        // The palette is built from the composed picture, so the darkened rim and light edge get
        // entries too. The mask keeps pure ground out of the count here and pins it to index 0 in
        // the next step.
        const QVector<QRgb> palette = MedianCut::build({composed}, {Palettes::DialogGround}, {mask});
        return ErrorDiffusion::reduce(composed, palette, mask, DialogGroundIndex);
    }
    case PictureKind::Icon: return ErrorDiffusion::nearest(picture, Palettes::vga16());
    case PictureKind::Subtitle: return reduceSubtitle({picture}).first();
    }
    return {};
}

QImage PictureReducer::reduceOnBlack(const QImage& picture)
{
    return ErrorDiffusion::reduce(picture, Palettes::show(), inkMask(picture), ShowBlackIndex);
}

QVector<QImage> PictureReducer::reduceSubtitle(const QVector<QImage>& frames)
{
    const QRgb black = qRgb(0, 0, 0);
    // One palette is built over all frames together, so an index means the same colour in each of
    // them.
    const QVector<QRgb> palette = MedianCut::build(frames, {black});
    QVector<QImage> reduced;
    for (const QImage& frame : frames)
        reduced.append(ErrorDiffusion::reduce(frame, palette, inkMask(frame), SubtitleBlackIndex));
    return reduced;
}

QByteArray PictureReducer::encode(const QImage& reduced, PictureKind kind)
{
    switch (kind) {
    case PictureKind::Banner: return BmpWriter::encodeTrueColour(reduced);
    case PictureKind::Icon: return BmpWriter::encodeIndexed(reduced, IconBits);
    case PictureKind::Show:
    case PictureKind::Dialog:
    case PictureKind::Subtitle: return BmpWriter::encodeIndexed(reduced, IndexedBits);
    }
    return {};
}
