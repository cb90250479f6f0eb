/*
 * Checks the pictures built into the program as Qt resources, both as files and as images. A table
 * lists the expected size, depth, palette kind and least number of colours for each picture, and
 * three parameterised tests run over it: one reads the raw header bytes, one rejects flat fields,
 * and one compares the colour table. The tests after them look at what particular pictures
 * contain, counting pixels in fixed areas against loose limits, so artwork may change in detail
 * but not in layout.
 */
#include "CaseName.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// Selects the rule that CarriesItsPalette applies; Show also brings the limit on a single dominant
// colour.
enum class Palette { Show, Subtitle, Dialog, Banner, Icon };

struct PictureCase {
    const char* name;
    const char* resource;
    int width;
    int height;
    // Bits per pixel in the file itself. Qt loads 4-bit pictures as 8-bit indexed images, so the
    // depth has to be read from the header.
    int bits;
    Palette palette;
    int minimumColours; // fewer distinct colours than this is no picture
};

const PictureCase Pictures[] = {
    {"title", ":/pictures/title.bmp", 512, 41, 24, Palette::Banner, 64},
    {"title1", ":/pictures/title1.bmp", 343, 58, 8, Palette::Subtitle, 16},
    {"title2", ":/pictures/title2.bmp", 343, 58, 8, Palette::Subtitle, 16},
    {"title3", ":/pictures/title3.bmp", 343, 58, 8, Palette::Subtitle, 16},
    {"photo1", ":/pictures/photo1.bmp", 312, 221, 8, Palette::Show, 32},
    {"photo2", ":/pictures/photo2.bmp", 406, 217, 8, Palette::Show, 32},
    {"photo3", ":/pictures/photo3.bmp", 404, 262, 8, Palette::Show, 32},
    {"photo4", ":/pictures/photo4.bmp", 387, 270, 8, Palette::Show, 32},
    {"shot1", ":/pictures/shot1.bmp", 320, 209, 8, Palette::Show, 32},
    {"shot2", ":/pictures/shot2.bmp", 470, 152, 8, Palette::Show, 32},
    {"shot3", ":/pictures/shot3.bmp", 440, 143, 8, Palette::Show, 32},
    {"shot4", ":/pictures/shot4.bmp", 195, 236, 8, Palette::Show, 32},
    {"shot5", ":/pictures/shot5.bmp", 407, 145, 8, Palette::Show, 32},
    {"poem", ":/pictures/poem.bmp", 321, 1000, 8, Palette::Show, 32},
    {"about", ":/pictures/about.bmp", 115, 85, 8, Palette::Dialog, 32},
    {"icon", ":/icon/kazami.bmp", 32, 32, 4, Palette::Icon, 4},
};

constexpr QRgb Black = 0xFF000000u;
constexpr QRgb DialogGrey = 0xFFC0C0C0u;

// The show palette as the layout defines it: the twenty static colours of a
// 256-colour display at 0-9 and 246-255, and between them the first 236
// colours of a cube of 8 red, 8 green and 4 blue levels, green slowest.
QVector<QRgb> expectedShowPalette()
{
    const QRgb low[10] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),    qRgb(0, 128, 0),   qRgb(128, 128, 0),
                          qRgb(0, 0, 128),     qRgb(128, 0, 128),  qRgb(0, 128, 128), qRgb(192, 192, 192),
                          qRgb(192, 220, 192), qRgb(166, 202, 240)};
    const QRgb high[10] = {qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),
                           qRgb(0, 255, 0),     qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),
                           qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    QVector<QRgb> palette(low, low + 10);
    // The index i is green * 32 + red * 4 + blue. For i = 100 that is green 3, red 1, blue 0,
    // giving the colour (36, 109, 0) at palette entry 110. Stopping at 236 cuts the cube off at
    // green 7, red 2, blue 3.
    for (int i = 0; i < 236; ++i) {
        const int green = i / 32, red = (i / 4) % 8, blue = i % 4;
        // The step is scaled so that the last one reaches exactly 255; 255.0 keeps the division
        // from truncating before the rounding.
        const auto level = [](int step, int steps) { return int(std::lround(255.0 * step / (steps - 1))); };
        palette.append(qRgb(level(red, 8), level(green, 8), level(blue, 4)));
    }
    // 10 + 236 + 10 makes the 256 entries that CarriesItsPalette indexes.
    palette.append(QVector<QRgb>(high, high + 10));
    return palette;
}

// A resource that cannot be opened gives an empty array, which the caller's size check reports as
// missing.
QByteArray resourceBytes(const char* resource)
{
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage load(const char* resource) { return QImage(QString::fromLatin1(resource)); }

// Counts the colours that pixels really use, not the table's entries: a flat picture can still
// carry a full table of 256.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// QRect's bottom() and right() are the last row and column inside the area, hence <=. The area
// must lie within the image.
int nonBlackIn(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != Black ? 1 : 0;
    return count;
}

class PictureFile : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, IsAnUncompressedBitmapOfItsSizeAndDepth)
{
    const PictureCase& c = GetParam();
    const QByteArray bytes = resourceBytes(c.resource);
    // 54 bytes are the 14-byte file header and the 40-byte info header. The check is fatal because
    // the reads below go up to offset 33.
    ASSERT_GE(bytes.size(), 54) << "missing from the resources";
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<quint32>(data + 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 18), c.width);
    // A positive height means rows stored from the bottom up; a top-down file has a negative one
    // and fails here.
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 22), c.height);
    EXPECT_EQ(qFromLittleEndian<quint16>(data + 28), c.bits);
    EXPECT_EQ(qFromLittleEndian<quint32>(data + 30), 0u) << "uncompressed";
    // Rows are padded to four bytes and table entries take four bytes each. For title1, 343 pixels
    // of 8 bits take 344 bytes, so the file has 54 + 1024 + 344 * 58 = 21030 bytes; the 4-bit icon
    // has 54 + 64 + 16 * 32 = 630.
    const int rowBytes = ((c.width * c.bits + 31) / 32) * 4;
    const int tableBytes = c.bits == 24 ? 0 : (4 << c.bits);
    EXPECT_EQ(bytes.size(), 54 + tableBytes + rowBytes * c.height);

    const QImage image = load(c.resource);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    if (c.bits == 24) {
        EXPECT_FALSE(image.format() == QImage::Format_Indexed8);
        EXPECT_TRUE(image.colorTable().isEmpty());
    } else {
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        // The table must be full, 256 or 16 entries, even when the picture uses fewer colours.
        EXPECT_EQ(image.colorCount(), 1 << c.bits);
    }
}

TEST_P(PictureFile, IsAPictureNotAFlatField)
{
    const PictureCase& c = GetParam();
    const QImage image = load(c.resource);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(distinctColours(image), c.minimumColours);
    // The poem shares the show palette but is mostly black around its lettering, so the limit
    // below would not suit it.
    if (c.palette == Palette::Show && QLatin1String(c.name) != QLatin1String("poem")) {
        // No single colour may cover most of a photograph.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        const int largest = *std::max_element(counts.cbegin(), counts.cend());
        // The limit is a quarter of the area: for photo1, 312 * 221 / 4 = 17238 pixels.
        EXPECT_LT(largest, image.width() * image.height() / 4);
    }
}

TEST_P(PictureFile, CarriesItsPalette)
{
    const PictureCase& c = GetParam();
    const QImage image = load(c.resource);
    ASSERT_FALSE(image.isNull());
    switch (c.palette) {
    case Palette::Show: {
        const QVector<QRgb> expected = expectedShowPalette();
        const QVector<QRgb> table = image.colorTable();
        // Fatal, because the loop indexes the table up to 255.
        ASSERT_EQ(table.size(), 256);
        // QColor::name() gives "#rrggbb", which leaves alpha out of the comparison and makes a
        // mismatch readable.
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(QColor(table[i]).name(), QColor(expected[i]).name()) << "entry " << i;
        break;
    }
    case Palette::Subtitle:
        // The three subtitle frames must share one table, so their different colourings come from
        // pixels that use different entries.
        EXPECT_EQ(image.colorTable(), load(":/pictures/title1.bmp").colorTable());
        EXPECT_EQ(image.pixel(0, 0), Black);
        break;
    case Palette::Dialog:
        EXPECT_TRUE(image.colorTable().contains(DialogGrey));
        EXPECT_NE(image.colorTable(), expectedShowPalette()) << "the dialog picture has its own";
        break;
    case Palette::Icon: EXPECT_LE(image.colorTable().size(), 16); break;
    // The 24-bit banner has no table to compare; the test of the file format checks that it is
    // empty.
    case Palette::Banner: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureFile, ::testing::ValuesIn(Pictures), kazami::testkit::NameOfCase());

TEST(Banner, IsWarmLetteringOnBlack)
{
    const QImage banner = load(":/pictures/title.bmp");
    ASSERT_FALSE(banner.isNull());
    for (const QPoint corner : {QPoint(0, 0), QPoint(511, 0), QPoint(0, 40), QPoint(511, 40)})
        EXPECT_EQ(banner.pixel(corner), Black);
    long long red = 0, blue = 0;
    int lit = 0;
    for (int y = 0; y < banner.height(); ++y) {
        for (int x = 0; x < banner.width(); ++x) {
            const QRgb p = banner.pixel(x, y);
            // Only pixels brighter than a channel sum of 120 count, so near-black edges do not
            // blur the comparison of red with blue.
            if (qRed(p) + qGreen(p) + qBlue(p) > 120) {
                red += qRed(p);
                blue += qBlue(p);
                ++lit;
            }
        }
    }
    // A twentieth of 512 * 41 pixels is 1049.
    EXPECT_GT(lit, banner.width() * banner.height() / 20) << "hardly any lettering";
    EXPECT_GT(red, 2 * blue) << "the lettering should be warm";
}

TEST(Subtitle, IsOneLetteringInThreeColourings)
{
    const QImage frames[3] = {load(":/pictures/title1.bmp"), load(":/pictures/title2.bmp"),
                              load(":/pictures/title3.bmp")};
    for (const QImage& frame : frames)
        ASSERT_FALSE(frame.isNull());
    // The same letters in every frame: where one frame is black, so are the
    // others, almost everywhere.
    int lettering = 0, differentCoverage = 0, differentColour = 0;
    for (int y = 0; y < frames[0].height(); ++y) {
        for (int x = 0; x < frames[0].width(); ++x) {
            const bool inked[3] = {frames[0].pixel(x, y) != Black, frames[1].pixel(x, y) != Black,
                                   frames[2].pixel(x, y) != Black};
            // The middle frame is the reference: its inked pixels set the scale for both limits
            // below, and the other two are compared with it.
            lettering += inked[1] ? 1 : 0;
            differentCoverage += (inked[0] != inked[1] || inked[2] != inked[1]) ? 1 : 0;
            differentColour += (frames[0].pixel(x, y) != frames[2].pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(lettering, 1000);
    // With 2000 inked pixels, for example, fewer than 200 may be black in one frame and inked in
    // another, which leaves room for uneven letter edges.
    EXPECT_LT(differentCoverage, lettering / 10);
    EXPECT_GT(differentColour, lettering / 10) << "frames 1 and 3 should be coloured differently";
}

TEST(DialogPicture, IsACutOutOnTheWindowGrey)
{
    const QImage about = load(":/pictures/about.bmp");
    ASSERT_FALSE(about.isNull());
    // The grey margin must be at least two pixels wide on each side, so the cut-out never touches
    // the edge.
    for (int x = 0; x < about.width(); ++x) {
        for (int y : {0, 1, about.height() - 2, about.height() - 1})
            EXPECT_EQ(about.pixel(x, y), DialogGrey) << x << "," << y;
    }
    for (int y = 0; y < about.height(); ++y) {
        for (int x : {0, 1, about.width() - 2, about.width() - 1})
            EXPECT_EQ(about.pixel(x, y), DialogGrey) << x << "," << y;
    }
    int grey = 0;
    // Columns 20 to 94 and rows 15 to 69, well inside the margin; fewer than 412 of these 4125
    // pixels may be grey.
    const QRect inner(20, 15, 75, 55);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            grey += about.pixel(x, y) == DialogGrey ? 1 : 0;
    EXPECT_LT(grey, inner.width() * inner.height() / 10) << "the photograph is missing";
}

TEST(PoemPicture, HasLetteringThenSceneThenClosingPictureOnBlack)
{
    const QImage poem = load(":/pictures/poem.bmp");
    ASSERT_FALSE(poem.isNull());
    const int w = poem.width();
    // Lettering on black at the top: some ink, mostly black.
    const QRect letters(0, 0, w, 300);
    // Between 500 and a third of the 321 * 300 pixels, 32100, may be inked: enough for text, too
    // little for a picture.
    const int ink = nonBlackIn(poem, letters);
    EXPECT_GT(ink, 500);
    EXPECT_LT(ink, letters.width() * letters.height() / 3);
    EXPECT_EQ(nonBlackIn(poem, QRect(0, 0, w, 40)), 0) << "the top edge should be black";
    // The painted scene fills the band in the middle.
    const QRect scene(0, 480, w, 160);
    // More than 46224 of the 51360 pixels in rows 480 to 639 must be other than black.
    EXPECT_GT(nonBlackIn(poem, scene), scene.width() * scene.height() * 9 / 10);
    // Colours are counted in a copy of the band alone, so the lettering and closing picture cannot
    // help to reach 40.
    EXPECT_GE(distinctColours(poem.copy(scene)), 40);
    // Black between the scene and the closing picture, and at the foot.
    EXPECT_EQ(nonBlackIn(poem, QRect(0, 792, w, 12)), 0);
    EXPECT_EQ(nonBlackIn(poem, QRect(0, 998, w, 2)), 0);
    // The closing picture in rows 804 to 997, with black margins either side.
    EXPECT_GT(nonBlackIn(poem, QRect(0, 804, w, 194)), 2000);
    EXPECT_EQ(nonBlackIn(poem, QRect(0, 804, 40, 194)), 0);
    // With 40 columns black on either side, the closing picture has columns 40 to 280 to itself.
    EXPECT_EQ(nonBlackIn(poem, QRect(w - 40, 804, 40, 194)), 0);
    // The end of the scroll shows rows 720 to 999: the closing line is there.
    EXPECT_GT(nonBlackIn(poem, QRect(0, 720, w, 60)), 300);
}

TEST(Icon, IsASmallSixteenColourPicture)
{
    const QImage icon = load(":/icon/kazami.bmp");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // Counts colours in use, whereas CarriesItsPalette limits the table; fewer than four would
    // hardly be a drawing.
    EXPECT_LE(distinctColours(icon), 16);
    EXPECT_GE(distinctColours(icon), 4);
}

} // namespace
