#pragma once

#include <QImage>
#include <QString>

// The program's icon for desktop icon themes: the memorial candle of the
// window icon, drawn from shapes so that it stays smooth at every size, on a
// transparent ground. The same shapes give the raster sizes and the
// scalable file.
class ThemeIcon {
public:
    // The square sizes, in pixels, that the hicolor theme has folders for.
    static const QList<int>& sizes();
    // The icon at `side` x `side` pixels, with an alpha channel.
    static QImage paint(int side);
    // The icon as an SVG document.
    static QString svg();
};
