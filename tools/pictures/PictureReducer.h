#pragma once

#include "PictureTargets.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>

// Turns a true-colour picture into the stored form of its target: the size,
// depth and palette that the program expects.
class PictureReducer {
public:
    // Centre-crops `source` to the aspect of `size` and scales it smoothly to
    // exactly that size. Transparent areas become black.
    static QImage fit(const QImage& source, const QSize& size);

    // Reduces one picture of the given kind. Show pictures take the show
    // palette, dialog pictures are cut out on the grey and get their own
    // palette, icons take the VGA colours; banners stay true colour.
    static QImage reduce(const QImage& picture, PictureKind kind);

    // Reduces a show picture painted on black, keeping every pixel of the
    // black ground exactly black so that no dither speckles the ground.
    static QImage reduceOnBlack(const QImage& picture);

    // Reduces the subtitle frames together so that they share one palette
    // with black at index 0.
    static QVector<QImage> reduceSubtitle(const QVector<QImage>& frames);

    // The bytes of the BMP file for a reduced picture of the given kind.
    static QByteArray encode(const QImage& reduced, PictureKind kind);
};
