#include "ThemeIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {

// The shapes are laid out on the window icon's grid of 32 x 32 units.
constexpr int DesignSide = 32;

struct Shape {
    // An SVG path of absolute M, L, C and Z commands.
    const char* path;
    QRgb colour;
};

// Back to front: the dish, the candle with its wax drip, its shade and the
// shadow on its edge, the wick, then the flame from its dark red rim to its
// white heart. The colours are the window icon's.
const Shape Shapes[] = {
    {"M7 29 C7 27.8 8 27.5 9 27.5 L23 27.5 C24 27.5 25 27.8 25 29 C25 30.2 24 30.5 23 30.5 L9 30.5 C8 30.5 7 30.2 7 "
     "29 Z",
     0xFF808000u},
    {"M8 28.6 L24 28.6 C24.6 28.6 24.6 29.4 24 29.4 L8 29.4 C7.4 29.4 7.4 28.6 8 28.6 Z", 0xFFFFFF00u},
    {"M12 15 C12 14.2 13 14 14 14 L18 14 C19 14 20 14.2 20 15 L20 28 L12 28 Z", 0xFFFFFFFFu},
    {"M12 15 C11 15.5 11 17.5 11 18.2 C11 19 12 19 12 18.2 Z", 0xFFFFFFFFu},
    {"M18 14.2 C19 14.3 20 14.5 20 15 L20 28 L18 28 Z", 0xFFC0C0C0u},
    {"M19.2 18.5 L20 18.5 L20 28 L19.2 28 Z", 0xFF808080u},
    {"M12 26.5 L19 26.5 L19 28 L12 28 Z", 0xFFC0C0C0u},
    {"M15.3 12.5 L16.7 12.5 L16.7 14.5 L15.3 14.5 Z", 0xFF808080u},
    {"M16 1 C17.5 4 20.5 6.5 20.5 9.5 C20.5 12 18.5 13.2 16 13.2 C13.5 13.2 11.5 12 11.5 9.5 C11.5 6.5 14.5 4 16 1 Z",
     0xFF800000u},
    {"M16 2.2 C17.3 5 19.7 7 19.7 9.6 C19.7 11.6 18 12.5 16 12.5 C14 12.5 12.3 11.6 12.3 9.6 C12.3 7 14.7 5 16 2.2 Z",
     0xFFFF0000u},
    {"M16 4 C17 6.2 18.8 8 18.8 9.8 C18.8 11.2 17.5 11.8 16 11.8 C14.5 11.8 13.2 11.2 13.2 9.8 C13.2 8 15 6.2 16 4 Z",
     0xFFFFFF00u},
    {"M16 6.8 C16.7 8 17.6 9 17.6 10 C17.6 10.8 16.9 11.2 16 11.2 C15.1 11.2 14.4 10.8 14.4 10 C14.4 9 15.3 8 16 6.8 Z",
     0xFFFFFFFFu},
};

// The path of an SVG path description made of absolute M, L, C and Z.
QPainterPath pathOf(const char* description)
{
    QPainterPath path;
    const QStringList words = QString::fromLatin1(description).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QChar command;
    QList<double> numbers;
    auto flush = [&] {
        if (command == QLatin1Char('M') && numbers.size() == 2)
            path.moveTo(numbers[0], numbers[1]);
        else if (command == QLatin1Char('L') && numbers.size() == 2)
            path.lineTo(numbers[0], numbers[1]);
        else if (command == QLatin1Char('C') && numbers.size() == 6)
            path.cubicTo(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        else
            return;
        numbers.clear();
    };
    for (const QString& word : words) {
        QString rest = word;
        if (rest[0].isLetter()) {
            if (rest[0] == QLatin1Char('Z'))
                path.closeSubpath();
            command = rest[0];
            rest = rest.mid(1);
            numbers.clear();
        }
        if (!rest.isEmpty()) {
            numbers.append(rest.toDouble());
            flush();
        }
    }
    return path;
}

// A premultiplied pixel as straight alpha, rounded to the nearest level.
// QImage::convertToFormat is not used for this step: its conversion from
// Format_ARGB32_Premultiplied divides by alpha through the processor's
// approximate reciprocal (RCPPS, refined once), whose low bits differ between
// processor makers, so the same coverage came out one level apart in a few
// edge pixels on one machine and another. Integer division is the same
// everywhere, which keeps the committed files reproducible.
QRgb straightAlpha(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    if (alpha == 0)
        return 0;
    const auto level = [alpha](int channel) { return (channel * 255 + alpha / 2) / alpha; };
    return qRgba(level(qRed(premultiplied)), level(qGreen(premultiplied)), level(qBlue(premultiplied)), alpha);
}

QString hexColour(QRgb colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')); }

} // namespace

const QList<int>& ThemeIcon::sizes()
{
    static const QList<int> all = {16, 22, 24, 32, 48, 64, 128, 256};
    return all;
}

QImage ThemeIcon::paint(int side)
{
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(double(side) / DesignSide, double(side) / DesignSide);
    for (const Shape& shape : Shapes)
        painter.fillPath(pathOf(shape.path), QColor::fromRgba(shape.colour));
    painter.end();
    // The rasteriser's coverage is integer arithmetic and the same on every
    // machine; only the conversion to straight alpha is done by hand.
    QImage straight(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < side; ++x)
            to[x] = straightAlpha(from[x]);
    }
    return straight;
}

QString ThemeIcon::svg()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                                  "viewBox=\"0 0 %1 %1\">\n")
                       .arg(DesignSide);
    for (const Shape& shape : Shapes)
        text += QStringLiteral("  <path fill=\"%1\" d=\"%2\"/>\n")
                    .arg(hexColour(shape.colour), QString::fromLatin1(shape.path));
    return text + QStringLiteral("</svg>\n");
}
