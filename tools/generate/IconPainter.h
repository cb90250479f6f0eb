#pragma once

#include <QImage>

// The program's icon: a lit memorial candle, drawn pixel by pixel in the
// sixteen VGA colours so that it stays crisp at 32 x 32.
class IconPainter {
public:
    // An Indexed8 image carrying the sixteen VGA colours.
    static QImage paint();
};
