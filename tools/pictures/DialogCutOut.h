#pragma once

#include <QImage>
#include <QSize>

// The dialog picture is a photograph cut out with rounded corners and laid
// on the window's grey. The generator and the importer share the shape so
// that a curator's photograph sits in the dialog like the shipped one.
class DialogCutOut {
public:
    // Grayscale8 coverage of the cut-out: 0 is ground, 255 is photograph,
    // values between form the antialiased rim.
    static QImage mask(const QSize& size);

    // Lays `photo` (already at `mask`'s size) into the cut-out on the grey
    // ground, with a faint darkening towards the rim like an old print.
    static QImage compose(const QImage& photo);
};
