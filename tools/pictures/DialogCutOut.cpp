#include "DialogCutOut.h"

#include "Palettes.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The margin of grey around the cut-out and the radius of its corners, in
// pixels of the 115 x 85 picture.
constexpr qreal Margin = 3.0;
constexpr qreal CornerRadius = 13.0;
// How dark the print grows at its rim, as an alpha of black.
constexpr int RimShade = 90;
// A thin light edge, like the cut border of a print.
constexpr qreal EdgeWidth = 1.2;
constexpr int EdgeAlpha = 150;

QPainterPath outline(const QSize& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(Margin, Margin, size.width() - 2 * Margin, size.height() - 2 * Margin), CornerRadius,
                        CornerRadius);
    return path;
}

} // namespace

QImage DialogCutOut::mask(const QSize& size)
{
    QImage coverage(size, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline(size), Qt::white);
    }
    QImage result(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            out[x] = uchar(qAlpha(line[x]));
    }
    return result;
}

QImage DialogCutOut::compose(const QImage& photo)
{
    const QSize size = photo.size();
    QImage result(size, QImage::Format_RGB32);
    result.fill(Palettes::DialogGround);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath path = outline(size);
    painter.setClipPath(path);
    painter.drawImage(0, 0, photo);
    QRadialGradient shade(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() * 0.62);
    shade.setColorAt(0.55, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, RimShade));
    painter.fillRect(result.rect(), shade);
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 250, 235, EdgeAlpha), EdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return result;
}
