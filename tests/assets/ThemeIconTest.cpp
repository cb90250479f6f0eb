#include "ThemeIcon.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString committed(const QString& name) { return QStringLiteral(KAZAMI_SOURCE_DIR "/assets/icon/theme/") + name; }

// The number of pixels at least as opaque as `alpha`.
int pixelsOpaqueTo(const QImage& image, int alpha)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) >= alpha;
    }
    return count;
}

// The committed icons are the ones the generator draws now, on a ground
// that a menu's colour shows through: transparent round the candle, opaque
// in it.
TEST(ThemeIcon, TheCommittedFilesAreWhatTheGeneratorDrawsOnATransparentGround)
{
    for (const int side : ThemeIcon::sizes()) {
        SCOPED_TRACE(side);
        const QImage file(committed(QStringLiteral("kazami-%1.png").arg(side)));
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(file.size(), QSize(side, side));
        EXPECT_TRUE(file.hasAlphaChannel());
        const QImage drawn = ThemeIcon::paint(side);
        EXPECT_EQ(file.convertToFormat(QImage::Format_ARGB32), drawn) << "regenerate the theme icons";
        for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            EXPECT_EQ(qAlpha(drawn.pixel(corner)), 0);
        // The candle's body in the middle is opaque white, as in the window icon.
        EXPECT_EQ(drawn.pixel(side / 2, side * 3 / 4), qRgb(255, 255, 255));
        const int opaque = pixelsOpaqueTo(drawn, 255);
        EXPECT_GT(opaque, side * side / 10);
        EXPECT_LT(opaque, side * side / 2);
    }
    QFile svg(committed(QStringLiteral("kazami.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(svg.readAll()), ThemeIcon::svg()) << "regenerate the theme icons";
}

} // namespace
