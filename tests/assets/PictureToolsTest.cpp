/*
 * Checks the bitmap writer and the colour reduction directly, in memory, without files or the
 * importer. Bitmaps are encoded by BmpWriter and read back through Qt's own BMP reader, so the two
 * sides do not share code that could hide a mistake. The dithering is judged by exact pixels where
 * the palette has the colour, and by the average where it does not.
 */
#include <gtest/gtest.h>

#include "BmpWriter.h"
#include "ErrorDiffusion.h"
#include "Palettes.h"

#include <QBuffer>
#include <QImage>

namespace {

QImage decode(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}

// Since 37 is odd, the red values alone differ for up to 256 colours, so a wrong table entry
// cannot pass for another. With 16 colours, the pixel at (3, 0) gets index 21 % 16 = 5.
QImage pattern(int width, int height, int colours)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb((i * 37) % 256, (i * 91) % 256, (i * 53) % 256));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x * 7 + y * 3) % colours));
    return image;
}

// Odd widths exercise the row padding to four bytes, and for four bits the
// lone high nibble at the end of a row.
class BmpRoundTrip : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(BmpRoundTrip, ReadsBackAsIndexedWithTheExactTable)
{
    const auto [width, bits] = GetParam();
    const QImage original = pattern(width, 3, 1 << bits);
    const QImage back = decode(BmpWriter::encodeIndexed(original, bits));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.format(), QImage::Format_Indexed8);
    EXPECT_EQ(back.colorTable(), original.colorTable());
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            EXPECT_EQ(back.pixelIndex(x, y), original.pixelIndex(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpRoundTrip,
                         ::testing::Combine(::testing::Values(1, 2, 3, 5, 8), ::testing::Values(4, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             // Gives names such as "5px_4bits"; GoogleTest requires them to be
                             // unique and free of punctuation.
                             return std::to_string(std::get<0>(info.param)) + "px_"
                                 + std::to_string(std::get<1>(info.param)) + "bits";
                         });

TEST(BmpWriter, TrueColourRoundTripIsExact)
{
    QImage original(5, 2, QImage::Format_RGB32);
    // The channels vary differently along x and y, so swapped channels or flipped rows would show:
    // (4, 1) is red 200, green 120, blue 95.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            original.setPixel(x, y, qRgb(x * 50, y * 120, 255 - x * 40));
    const QImage back = decode(BmpWriter::encodeTrueColour(original));
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back.colorTable().isEmpty());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), original);
}

TEST(ErrorDiffusion, KeepsExactColoursAndTheAverageOfOthers)
{
    const QVector<QRgb> palette = Palettes::show();
    QImage flat(40, 40, QImage::Format_RGB32);
    // Green 0x92 is 255 * 4 / 7 rounded and blue 0xAA is 255 * 2 / 3, both steps of the colour
    // cube.
    flat.fill(qRgb(0, 0x92, 0xAA));
    const QImage exact = ErrorDiffusion::reduce(flat, palette);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(exact.pixel(x, y), qRgb(0, 0x92, 0xAA));

    // A grey between black and white comes out as a mix of the two whose
    // average is that grey.
    const QVector<QRgb> twoGreys = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    flat.fill(qRgb(100, 100, 100));
    const QImage dithered = ErrorDiffusion::reduce(flat, twoGreys);
    long long sum = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            sum += qRed(dithered.pixel(x, y));
    // About 627 of the 1600 pixels should be white (100 / 255); the tolerance of 3 allows some 18
    // more or fewer.
    EXPECT_NEAR(double(sum) / (40 * 40), 100.0, 3.0);
}

} // namespace
