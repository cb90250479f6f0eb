#pragma once

#include <QRgb>
#include <QVector>

// The fixed palettes of the pictures. The show palette and the icon palette
// are defined by rule; the subtitle and dialog palettes are built from the
// pictures themselves (see MedianCut).
class Palettes {
public:
    // The grey of the about dialog's window, which the dialog picture's ground
    // must match exactly.
    static constexpr QRgb DialogGround = 0xFFC0C0C0u;

    // The 256-entry palette shared by the nine photographs and the poem: the
    // twenty static colours of a 256-colour display at both ends, and the
    // first 236 colours of an 8 x 8 x 4 colour cube between them.
    static QVector<QRgb> show();

    // The sixteen standard VGA colours, for the 4-bit icon.
    static QVector<QRgb> vga16();
};
