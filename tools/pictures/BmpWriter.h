#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes Windows bitmaps with a plain BITMAPINFOHEADER: 24-bit true colour,
// or 8-bit and 4-bit with a full colour table. Qt's own writer stores every
// image as 24 or 32 bits, so the paletted pictures need this one.
class BmpWriter {
public:
    // `indexed` is an Indexed8 image; with 4 bits per pixel its indices must
    // be below 16. The colour table is written in full (256 or 16 entries).
    static QByteArray encodeIndexed(const QImage& indexed, int bitsPerPixel);
    static QByteArray encodeTrueColour(const QImage& image);

    // Replaces `path` atomically: on failure the old file is left untouched.
    static bool save(const QString& path, const QByteArray& bytes, QString* error);
};
