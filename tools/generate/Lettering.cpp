/*
 * Draws the lettering as filled outlines, not as plain text, so that the same path can serve for
 * the glow, the gradient fill and the measuring. The banner and the subtitle frames are new images
 * on black, sized by the picture table, while the poem is painted into a picture the caller
 * supplies. In each case the blurred glow goes down first and the sharp letters over it. The font
 * family has to be installed, which fontAvailable lets the caller find out beforehand.
 */
#include "Lettering.h"

#include "PictureTargets.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

const QString Lettering::Family = QStringLiteral("IPAMincho");

namespace {

const QString BannerText = QStringLiteral("風見スクリーンセーバ");
constexpr qreal BannerPixelSize = 31;
constexpr int BannerGlowRadius = 4;

const QString SubtitleDate = QStringLiteral("冬の大地震と大火から　風見の町の記憶");
const QString SubtitleLine = QStringLiteral("忘れない、あの朝を");
constexpr qreal SubtitleDateSize = 12;
constexpr qreal SubtitleLineSize = 29;
constexpr int SubtitleGlowRadius = 3;
// Where the bright band crosses the lettering in frames 1, 2 and 3, as a
// share of the width. Shown 1, 2, 3, 2 the band sweeps to and fro.
constexpr qreal ShimmerCentres[] = {0.22, 0.5, 0.78};
// Also a share of the width. The middle band covers 0.34 to 0.66 and the first reaches 0.38, so
// neighbouring bands overlap a little and the sweep has no gap.
constexpr qreal ShimmerHalfWidth = 0.16;

// One centred line of the poem. Baselines are pixel rows from the top of the whole picture, and
// warm selects both the bold face and the warmer colour.
struct PoemLine {
    const char* text;
    qreal baseline;
    qreal pixelSize;
    bool warm;
};

// The poem, line by line, with the row of each baseline. The last stanza
// lies over the dawn scene; the closing line stays in view while the poem
// holds at the end of its scroll.
const PoemLine Poem[] = {
    {"風見の朝", 78, 24, true},
    {"冬の夜明け　大地がうなり", 140, 17, false},
    {"瓦は落ちて　柱は折れた", 170, 17, false},
    {"炎は夜どおし　空をこがし", 200, 17, false},
    {"煙の向こうに　朝が来た", 230, 17, false},
    {"瓦礫の下の　名を呼んで", 290, 17, false},
    {"見知らぬ人と　水を分けた", 320, 17, false},
    {"失われた　ひとりひとりの", 350, 17, false},
    {"笑顔を　わたしたちは忘れない", 380, 17, false},
    {"いま　新しい屋根の上に", 490, 17, false},
    {"あの日と同じ　朝日がのぼる", 520, 17, false},
    {"風見の風は　今日もやさしく", 550, 17, false},
    {"この町を　吹きわたる", 580, 17, false},
    {"灯を　ともしつづけよう", 752, 19, true},
};

// Hinting is off so that outlines keep their designed shape and are not fitted to the pixel grid.
// Pixel sizes are whole numbers in Qt, so a fraction would be cut off: 16.5 would give 16.
QFont face(qreal pixelSize, bool bold)
{
    QFont font(Lettering::Family);
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Centres by the advance width, which includes the space around the glyphs, so the visible ink can
// sit slightly off centre.
QPainterPath textPath(const QString& text, const QFont& font, qreal centreX, qreal baseline)
{
    QPainterPath path;
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    path.addText(QPointF(centreX - width / 2, baseline), font, text);
    return path;
}

// Blurs the alpha of an ARGB image with three box passes, a close match to
// a Gaussian, for the soft glow behind lettering.
QImage blurred(const QImage& source, int radius)
{
    // Premultiplied colour lets the four channels be averaged separately without transparent
    // pixels tinting the edges. The source stays as it was, since writing to a shared image makes
    // a copy first.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        // Blurring along the rows and then along the columns gives a square box for the cost of
        // two lines. Three passes carry the colour up to three times the radius, so 9 pixels for
        // radius 3.
        for (int direction = 0; direction < 2; ++direction) {
            const int length = direction == 0 ? w : h;
            const int count = direction == 0 ? h : w;
            line.assign(std::size_t(length) * 4, 0);
            for (int k = 0; k < count; ++k) {
                auto pixel = [&](int i) -> QRgb& {
                    return direction == 0 ? reinterpret_cast<QRgb*>(image.scanLine(k))[i]
                                          : reinterpret_cast<QRgb*>(image.scanLine(i))[k];
                };
                // The whole line is copied first, because the loop below writes into the pixels
                // that later sums still need.
                for (int i = 0; i < length; ++i) {
                    const QRgb p = pixel(i);
                    line[std::size_t(i) * 4] = qRed(p);
                    line[std::size_t(i) * 4 + 1] = qGreen(p);
                    line[std::size_t(i) * 4 + 2] = qBlue(p);
                    line[std::size_t(i) * 4 + 3] = qAlpha(p);
                }
                for (int i = 0; i < length; ++i) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int j = i - radius; j <= i + radius; ++j) {
                        if (j < 0 || j >= length)
                            continue;
                        for (int c = 0; c < 4; ++c)
                            sum[c] += line[std::size_t(j) * 4 + c];
                    }
                    // The divisor stays the full box even at the borders, so what lies outside
                    // counts as transparent. With radius 3 the divisor is 7: a lone alpha of 255
                    // becomes 36, and the first pixel of a solid line becomes 255 * 4 / 7 = 145.
                    const int n = 2 * radius + 1;
                    pixel(i) = qRgba(sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n);
                }
            }
        }
    }
    return image;
}

// Draws the path on a transparent layer of its own, blurs that and lays it over the target, so
// that only the glow is softened. The size has to be that of the target, since the layer is placed
// at its top left corner.
void paintGlow(QPainter& painter, const QSize& size, const QPainterPath& path, const QColor& colour, int radius,
               qreal opacity)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke thickens the letters so that the glow still shows around them: radius 4 gives
        // a pen 3.2 wide, of which 1.6 lies outside the outline.
        p.setPen(QPen(colour, radius * 0.8));
        p.setBrush(colour);
        p.drawPath(path);
    }
    // Saved and restored so that the reduced opacity does not carry over to the letters drawn
    // next.
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, blurred(layer, radius));
    painter.restore();
}

} // namespace

// The name has to match exactly, including case. Qt's font database needs the application object
// to exist.
bool Lettering::fontAvailable() { return QFontDatabase::families().contains(Family); }

QImage Lettering::banner()
{
    const QSize size = PictureTargets::find(QStringLiteral("title"))->size;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = face(BannerPixelSize, true);
    const QFontMetricsF metrics(font);
    // Puts equal space above and below the font's height: with height 40, ascent 27 and descent 4
    // the baseline is 31.5, which leaves 4.5 on either side.
    const qreal baseline = (size.height() + metrics.ascent() - metrics.descent()) / 2.0;
    const QPainterPath path = textPath(BannerText, font, size.width() / 2.0, baseline);
    const QRectF bounds = path.boundingRect();

    // Fine rules either side of the title, fading outwards.
    const qreal ruleY = size.height() / 2.0;
    for (int side = 0; side < 2; ++side) {
        // Starts 10 pixels from the ink of the title and ends 12 pixels from the picture's edge.
        // The gradient runs from inner to outer, so one set of colours fades outwards on both
        // sides.
        const qreal inner = side == 0 ? bounds.left() - 10 : bounds.right() + 10;
        const qreal outer = side == 0 ? 12 : size.width() - 12;
        QLinearGradient rule(inner, 0, outer, 0);
        rule.setColorAt(0.0, QColor(255, 150, 60, 230));
        rule.setColorAt(1.0, QColor(160, 20, 10, 0));
        painter.setPen(QPen(QBrush(rule), 1.2));
        painter.drawLine(QPointF(inner, ruleY), QPointF(outer, ruleY));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 170, 80));
        QPolygonF diamond({QPointF(inner, ruleY - 3), QPointF(inner + 3, ruleY), QPointF(inner, ruleY + 3),
                           QPointF(inner - 3, ruleY)});
        painter.drawPolygon(diamond);
    }

    paintGlow(painter, size, path, QColor(255, 70, 10), BannerGlowRadius, 0.85);
    // Spans the ink of the letters and not the whole picture, so that they get the full range from
    // pale yellow to dark red.
    QLinearGradient fill(0, bounds.top(), 0, bounds.bottom());
    fill.setColorAt(0.0, QColor(255, 236, 150));
    fill.setColorAt(0.35, QColor(255, 168, 52));
    fill.setColorAt(0.75, QColor(236, 72, 24));
    fill.setColorAt(1.0, QColor(180, 16, 16));
    painter.setPen(QPen(QColor(120, 10, 0, 200), 0.6));
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QVector<QImage> Lettering::subtitleFrames()
{
    const QSize size = PictureTargets::find(QStringLiteral("title1"))->size;
    const QFont dateFont = face(SubtitleDateSize, false);
    const QFont lineFont = face(SubtitleLineSize, true);
    const qreal centreX = size.width() / 2.0;
    // The baselines 15 and 50 are fixed rows, so they have to be reviewed if the target's height
    // changes.
    QPainterPath date = textPath(SubtitleDate, dateFont, centreX, 15);
    QPainterPath line = textPath(SubtitleLine, lineFont, centreX, 50);
    // Filling both lines as one path lets each gradient run across them together. The glow below
    // uses the large line alone.
    const QPainterPath all = date.united(line);

    QVector<QImage> frames;
    // The frames differ only in where the band lies, and their order is the order of the numbers
    // in title1 to title3.
    for (qreal centre : ShimmerCentres) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlow(painter, size, line, QColor(70, 110, 200), SubtitleGlowRadius, 0.6);

        QLinearGradient base(0, 0, 0, size.height());
        base.setColorAt(0.0, QColor(214, 222, 240));
        base.setColorAt(1.0, QColor(130, 152, 196));
        painter.setPen(Qt::NoPen);
        painter.setBrush(base);
        painter.drawPath(all);

        // The bright band, slanted like light glancing off the letters.
        const qreal x = centre * size.width();
        // For a width of 400 and centre 0.22 the middle is 88 and the half width 64, so the band
        // runs from 24 to 152.
        const qreal half = ShimmerHalfWidth * size.width();
        // Lowering the end point tilts the band. Beyond both ends the gradient continues with its
        // outer colour, which is fully transparent, so the base colour shows there unchanged.
        QLinearGradient band(x - half, 0, x + half, size.height() * 0.4);
        band.setColorAt(0.0, QColor(255, 236, 180, 0));
        band.setColorAt(0.5, QColor(255, 244, 200, 255));
        band.setColorAt(1.0, QColor(255, 236, 180, 0));
        painter.setBrush(band);
        painter.drawPath(all);
        painter.end();
        frames.append(image.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

// Paints straight into the given picture, which has to reach below the last baseline at row 752
// for the closing line to show.
void Lettering::poem(QImage& picture)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centreX = picture.width() / 2.0;
    for (const PoemLine& entry : Poem) {
        const QFont font = face(entry.pixelSize, entry.warm);
        const QPainterPath path = textPath(QString::fromUtf8(entry.text), font, centreX, entry.baseline);
        // A dark halo keeps the lines legible where they cross the scene.
        paintGlow(painter, picture.size(), path, QColor(0, 0, 0), 3, 0.9);
        painter.setPen(Qt::NoPen);
        // The colour is set anew for each line, over the halo just painted, so the dark layer
        // never covers the letters it belongs to.
        painter.setBrush(entry.warm ? QColor(255, 196, 120) : QColor(240, 232, 214));
        painter.drawPath(path);
    }
}
