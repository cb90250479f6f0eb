/*
 * Builds bitmap files in memory and stores them on disk. Both encoders start with headers(), then
 * append the pixel rows from the bottom of the image to the top, each padded to the length
 * rowBytes() gives; the indexed form puts its colour table in between. Header sizes and row data
 * both depend on rowBytes(), so the two cannot disagree. save() is separate and writes whatever
 * bytes it is given.
 */
#include "BmpWriter.h"

#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int RowAlignment = 4;
// 96 dots per inch, the usual display resolution, in dots per metre.
constexpr quint32 PixelsPerMetre = 3780;
constexpr quint16 Signature = 0x4D42; // "BM" read little-endian

int rowBytes(int width, int bitsPerPixel)
{
    // Rounds up twice, first to whole bytes and then to a multiple of four, as the format demands.
    // A row of 115 pixels at 24 bits has 2760 bits, which is 345 bytes, padded to 348.
    const int bits = width * bitsPerPixel;
    const int bytes = (bits + 7) / 8;
    return (bytes + RowAlignment - 1) / RowAlignment * RowAlignment;
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray headers(int width, int height, int bitsPerPixel, int colourCount)
{
    const int pixelBytes = rowBytes(width, bitsPerPixel) * height;
    // Pixel data starts after both headers and the table of four-byte entries: 14 + 40 + 256 * 4 =
    // 1078 for 8 bits, 118 for 4 bits and 54 for true colour. The order and width of the fields
    // written below are fixed by the format.
    const int offset = FileHeaderSize + InfoHeaderSize + colourCount * 4;
    QByteArray out;
    put16(out, Signature);
    put32(out, quint32(offset + pixelBytes));
    put32(out, 0);
    put32(out, quint32(offset));
    put32(out, InfoHeaderSize);
    put32(out, quint32(width));
    put32(out, quint32(height)); // positive: rows are stored bottom-up
    put16(out, 1);
    put16(out, quint16(bitsPerPixel));
    put32(out, 0); // no compression
    put32(out, quint32(pixelBytes));
    put32(out, PixelsPerMetre);
    put32(out, PixelsPerMetre);
    put32(out, quint32(colourCount));
    put32(out, 0);
    return out;
}

} // namespace

QByteArray BmpWriter::encodeIndexed(const QImage& indexed, int bitsPerPixel)
{
    Q_ASSERT(indexed.format() == QImage::Format_Indexed8);
    Q_ASSERT(bitsPerPixel == 8 || bitsPerPixel == 4);
    const int colourCount = 1 << bitsPerPixel;
    QByteArray out = headers(indexed.width(), indexed.height(), bitsPerPixel, colourCount);
    const QVector<QRgb> table = indexed.colorTable();
    for (int i = 0; i < colourCount; ++i) {
        // A table shorter than the header announces is filled up with black, which keeps the pixel
        // offset right.
        const QRgb colour = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append(char(0));
    }
    const int stride = rowBytes(indexed.width(), bitsPerPixel);
    for (int y = indexed.height() - 1; y >= 0; --y) {
        QByteArray row(stride, char(0));
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (bitsPerPixel == 8) {
                row[x] = char(line[x]);
            } else {
                // Two pixels share a byte, the left one in the high half: indices 10 and 3 become
                // 0xA3. The row starts zeroed, so OR is enough to combine them.
                const int shift = (x % 2 == 0) ? 4 : 0;
                row[x / 2] = char(uchar(row[x / 2]) | uchar((line[x] & 0x0F) << shift));
            }
        }
        out.append(row);
    }
    return out;
}

QByteArray BmpWriter::encodeTrueColour(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray out = headers(rgb.width(), rgb.height(), 24, 0);
    const int stride = rowBytes(rgb.width(), 24);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        QByteArray row(stride, char(0));
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        out.append(row);
    }
    return out;
}

bool BmpWriter::save(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. Data goes to a temporary file,
    // and only commit() moves it over `path`; after a short write the object is destroyed without
    // a commit and the temporary file is dropped.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
