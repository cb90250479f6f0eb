/*
 * Paints ruined townscapes, people and memorial objects as layered vector shapes on a QPainter
 * owned by the caller. Larger shapes are built from smaller ones: houses call `tiledRoof`, while
 * fallen houses and burnt frames also use `rubble` and `beam`. Later shapes cover earlier ones, so
 * a scene has to be painted from back to front. The shape methods share one random stream, so
 * adding, removing or reordering a draw changes what is painted after it. `grain`, `mottle` and
 * `vignette` instead rewrite the pixels of a QImage, and the first two take a seed of their own.
 */
#include "RuinPainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qreal Pi = 3.14159265358979323846;

QPointF lerp(const QPointF& a, const QPointF& b, qreal t) { return a + (b - a) * t; }

// Rounds before clamping, so 254.6 becomes 255, while 261.2 and -3.4 end at 255 and 0 instead of
// wrapping round in the byte.
int clampByte(double value) { return std::clamp(int(std::lround(value)), 0, 255); }

// A roof is this fraction of a house's height; the rest is the wall.
constexpr qreal RoofShare = 0.4;
// A house taller than this share of its width gets a second storey.
constexpr qreal TwoStoreyRatio = 0.85;
// Spacing of tile rows and tile seams, in pixels of the finished picture.
constexpr qreal TileRow = 2.2;
constexpr qreal TileSeam = 2.6;

} // namespace

// Keeps a reference to the painter, which must outlive this object. The noise gets a seed derived
// from `seed`, so one number fixes both sources. The shape methods leave their last pen and brush
// behind, which is why they set their own before drawing.
RuinPainter::RuinPainter(QPainter& painter, quint64 seed)
    : painter_(painter)
    , random_(seed)
    , noise_(seed * 7 + 3)
{
    painter_.setRenderHint(QPainter::Antialiasing);
}

// Blends alpha along with the colour channels. `t` is clamped, so values outside 0 to 1 give `a`
// or `b` itself.
QColor RuinPainter::mix(const QColor& a, const QColor& b, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor RuinPainter::withAlpha(const QColor& colour, int alpha)
{
    QColor result = colour;
    result.setAlpha(std::clamp(alpha, 0, 255));
    return result;
}

// Stop positions run from 0 at the top edge to 1 at the bottom. `fillRect` takes the gradient
// directly and leaves the painter's pen and brush as they were.
void RuinPainter::verticalGradient(const QRectF& area, const Stops& stops)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    for (const auto& stop : stops)
        gradient.setColorAt(stop.first, stop.second);
    painter_.fillRect(area, gradient);
}

void RuinPainter::glow(const QPointF& centre, qreal radius, const QColor& colour)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0.0, colour);
    // Dropping to a third this early makes a bright core with a wide faint halo: an alpha of 70
    // falls to 23 at 40% of the radius and to 0 at the rim.
    gradient.setColorAt(0.4, withAlpha(colour, colour.alpha() / 3));
    gradient.setColorAt(1.0, withAlpha(colour, 0));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawEllipse(centre, radius, radius);
}

// Scatters flat, soft ellipses whose centres lie in `band`. Their edges may reach beyond it: in a
// band 400 wide, a cloud's horizontal radius is 32 to 100, and its vertical radius 8% to 18% of
// that.
void RuinPainter::cloudBand(const QRectF& band, const QColor& colour, int count)
{
    painter_.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF centre(random_.range(band.left(), band.right()), random_.range(band.top(), band.bottom()));
        const qreal rx = random_.range(band.width() * 0.08, band.width() * 0.25);
        const qreal ry = rx * random_.range(0.08, 0.18);
        // The gradient is a unit circle. Scaling the painter stretches it together with the
        // ellipse, so the fade reaches zero at the rim in both directions.
        QRadialGradient gradient(QPointF(0, 0), 1.0);
        gradient.setColorAt(0.0, withAlpha(colour, int(colour.alpha() * random_.range(0.5, 1.0))));
        gradient.setColorAt(1.0, withAlpha(colour, 0));
        painter_.save();
        painter_.translate(centre);
        painter_.scale(rx, ry);
        painter_.setBrush(gradient);
        painter_.drawEllipse(QPointF(0, 0), 1.0, 1.0);
        painter_.restore();
    }
}

// Fills a hill silhouette down to `bottom`. Noise in 0 to 1 lifts the crest from `baseY` by at
// most `amplitude`. `roughness` turns pixels into noise units, so 0.02 gives main features about
// 50 pixels wide.
void RuinPainter::ridge(qreal left, qreal right, qreal baseY, qreal amplitude, qreal roughness, qreal bottom,
                        const QColor& top, const QColor& base)
{
    QPainterPath path;
    const qreal step = 1.0;
    // A random start in the noise gives ridges drawn by the same painter different outlines.
    const qreal offset = random_.range(0, 100);
    path.moveTo(left, bottom);
    // Running one step past `right` keeps the slanting end of the outline from leaving a gap at
    // the edge.
    for (qreal x = left; x <= right + step; x += step) {
        const qreal n = noise_.fractal(x * roughness + offset, offset, 5);
        path.lineTo(x, baseY - amplitude * n);
    }
    path.lineTo(right + step, bottom);
    path.closeSubpath();
    QLinearGradient gradient(0, baseY - amplitude, 0, bottom);
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, base);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawPath(path);
}

// Traces a row of distant houses as one closed silhouette in a single colour. `damage` is the
// chance that a house is broken. `unit` must be positive, because it sets the width by which the
// loop advances.
void RuinPainter::roofline(qreal left, qreal right, qreal baseY, qreal unit, qreal bottom, const QColor& colour,
                           qreal damage)
{
    QPainterPath path;
    path.moveTo(left, bottom);
    qreal x = left;
    path.lineTo(x, baseY);
    while (x < right) {
        const qreal width = unit * random_.range(0.7, 1.6);
        // With a unit of 10, ordinary houses stand 3.5 to 8 high and tall blocks 12 to 24. A
        // broken one keeps 10% to 45% of the height it drew.
        qreal height = unit * random_.range(0.35, 0.8);
        if (random_.chance(0.12))
            height = unit * random_.range(1.2, 2.4); // a block of flats or a shop
        const bool broken = random_.chance(damage);
        if (broken)
            height *= random_.range(0.1, 0.45);
        const qreal eave = baseY - height;
        const qreal ridgeHeight = broken ? unit * 0.1 : unit * random_.range(0.2, 0.45);
        path.lineTo(x, eave);
        // Ordinary houses stop at 0.8 units and tall blocks start at 1.2, so 1.1 tells them apart.
        // Whole blocks get a flat top, broken houses a slanting one, and the rest a hipped roof.
        if (height > unit * 1.1 || broken) {
            path.lineTo(x + width, eave + (broken ? unit * random_.range(-0.2, 0.3) : 0));
        } else {
            path.lineTo(x + width * 0.25, eave - ridgeHeight);
            path.lineTo(x + width * 0.75, eave - ridgeHeight);
            path.lineTo(x + width, eave);
        }
        path.lineTo(x + width, baseY);
        // The next house starts a little before or after this one's right side, which breaks up
        // the regular spacing.
        x += width * random_.range(0.85, 1.05);
    }
    path.lineTo(right, bottom);
    path.closeSubpath();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    painter_.drawPath(path);
}

// Stacks translucent puffs from `base` upwards. Going up, they grow from 0.35 to 1.75 times
// `width`, before random variation, while their opacity falls to a quarter. A positive `drift`
// carries the plume to the right.
void RuinPainter::smoke(const QPointF& base, qreal height, qreal width, qreal drift, const QColor& colour)
{
    painter_.setPen(Qt::NoPen);
    // At least 12 puffs keep a short plume dense and the divisor `puffs - 1` above zero. A height
    // of 60 gives 20.
    const int puffs = std::max(12, int(height / 3));
    const qreal offset = random_.range(0, 50);
    for (int i = 0; i < puffs; ++i) {
        const qreal t = qreal(i) / qreal(puffs - 1);
        const qreal wobble = (noise_.at(t * 4 + offset, offset) - 0.5) * width * 1.2;
        // The power bends the plume: halfway up it has moved about a third of its full drift, so
        // it leaves the ground nearly upright. The noise adds a sway of up to 0.6 widths to either
        // side.
        const QPointF centre(base.x() + drift * height * std::pow(t, 1.6) + wobble, base.y() - height * t);
        const qreal radius = width * (0.35 + 1.4 * t) * random_.range(0.8, 1.2);
        const int alpha = int(colour.alpha() * (1.0 - 0.75 * t) * random_.range(0.5, 0.9));
        // Moving the bright centre up and to the left makes the puffs look lit from that side.
        QRadialGradient gradient(centre + QPointF(-radius * 0.2, -radius * 0.25), radius);
        gradient.setColorAt(0.0, withAlpha(mix(colour, Qt::white, 0.12), alpha));
        gradient.setColorAt(0.6, withAlpha(colour, alpha * 2 / 3));
        gradient.setColorAt(1.0, withAlpha(colour, 0));
        painter_.setBrush(gradient);
        painter_.drawEllipse(centre, radius, radius * random_.range(0.75, 1.0));
    }
}

// `width` and `height` act as radii around `base`, so 10 by 20 covers an area 20 wide and 40 tall,
// half of it below `base`. What should hide the lower half has to be painted afterwards.
void RuinPainter::fireGlow(const QPointF& base, qreal width, qreal height)
{
    painter_.save();
    painter_.translate(base);
    painter_.scale(width, height);
    QRadialGradient gradient(QPointF(0, 0), 1.0);
    gradient.setColorAt(0.0, QColor(255, 190, 90, 200));
    gradient.setColorAt(0.35, QColor(240, 100, 30, 120));
    gradient.setColorAt(1.0, QColor(180, 40, 20, 0));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    painter_.restore();
}

// Expects four corners in the order eave left, eave right, ridge right, ridge left; another order
// would turn the tiles and the shading. `missing` sets how many tiles are gone, and 0 leaves the
// roof whole. The fill comes first, then rows, seams, gaps and the ridge line on top.
void RuinPainter::tiledRoof(const QPolygonF& quad, const QColor& tile, qreal missing)
{
    const QPointF eaveLeft = quad[0], eaveRight = quad[1], ridgeRight = quad[2], ridgeLeft = quad[3];
    QLinearGradient gradient(lerp(ridgeLeft, ridgeRight, 0.5), lerp(eaveLeft, eaveRight, 0.5));
    gradient.setColorAt(0.0, tile.lighter(135));
    gradient.setColorAt(1.0, tile.darker(120));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawPolygon(quad);

    painter_.save();
    QPainterPath clip;
    clip.addPolygon(quad);
    // Gaps start anywhere on the roof and can run past its edges, so they are cut to the quad.
    // Intersecting also respects a clip the caller has set, and the matching `restore` brings that
    // clip back.
    painter_.setClipPath(clip, Qt::IntersectClip);
    const qreal slope = std::max(QLineF(eaveLeft, ridgeLeft).length(), QLineF(eaveRight, ridgeRight).length());
    // A slope of 23 pixels gives 10 rows, and an eave of 40 gives 15 seams. The minimum of two
    // keeps some pattern on tiny roofs and the divisors below above zero.
    const int rows = std::max(2, int(slope / TileRow));
    const qreal span = std::max(QLineF(eaveLeft, eaveRight).length(), 1.0);
    const int seams = std::max(2, int(span / TileSeam));
    const QColor groove = tile.darker(170);
    painter_.setPen(QPen(groove, 0.45));
    for (int r = 1; r < rows; ++r) {
        const qreal t = qreal(r) / rows;
        painter_.drawLine(lerp(eaveLeft, ridgeLeft, t), lerp(eaveRight, ridgeRight, t));
    }
    painter_.setPen(QPen(withAlpha(groove, 140), 0.3));
    for (int r = 0; r < rows; ++r) {
        const qreal t0 = qreal(r) / rows, t1 = qreal(r + 1) / rows;
        // Odd rows move by half a tile, so the seams are staggered as in brickwork.
        const qreal shift = (r % 2) * 0.5;
        for (int s = 0; s < seams; ++s) {
            const qreal u = (s + shift) / seams;
            // The same `u` is taken along the eave and along the ridge, so the seams draw together
            // towards a shorter ridge and follow the perspective of the quad.
            const QPointF a = lerp(lerp(eaveLeft, eaveRight, u), lerp(ridgeLeft, ridgeRight, u), t0);
            const QPointF b = lerp(lerp(eaveLeft, eaveRight, u), lerp(ridgeLeft, ridgeRight, u), t1);
            painter_.drawLine(a, b);
        }
    }
    // Gaps where tiles slid off show the dark roof boards beneath.
    const int gaps = int(missing * rows * seams / 6);
    painter_.setPen(Qt::NoPen);
    for (int g = 0; g < gaps; ++g) {
        // `u` runs along the eave and `t` from eave to ridge. With `missing` at 0.5, 10 rows and
        // 15 seams, the loop makes 12 gaps.
        const qreal u = random_.unit(), t = random_.unit();
        const qreal du = random_.range(0.04, 0.14), dt = random_.range(0.1, 0.3);
        auto at = [&](qreal uu, qreal tt) {
            return lerp(lerp(eaveLeft, eaveRight, uu), lerp(ridgeLeft, ridgeRight, uu), tt);
        };
        QPolygonF hole;
        hole << at(u, t) << at(u + du, t + random_.range(-0.05, 0.05)) << at(u + du, t + dt)
             << at(u + random_.range(-0.03, 0.03), t + dt * random_.range(0.6, 1.2));
        painter_.setBrush(mix(QColor(58, 40, 28), tile.darker(200), random_.unit()));
        painter_.drawPolygon(hole);
    }
    painter_.restore();
    // Drawn after the clip is lifted, so the line keeps its full thickness along the edge of the
    // roof.
    painter_.setPen(QPen(tile.darker(200), 0.6));
    painter_.drawLine(ridgeLeft, ridgeRight);
}

// Draws in local coordinates with the origin at the bottom left corner of the wall, so up is
// negative y and `lean`, in degrees, turns the house clockwise about that corner. `damage` is used
// as a chance for the windows and as a scale for cracks, sag and lost tiles.
void RuinPainter::house(qreal left, qreal groundY, qreal width, qreal height, const QColor& wall, const QColor& tile,
                        qreal lean, qreal damage)
{
    painter_.save();
    painter_.translate(left, groundY);
    painter_.rotate(lean);
    const qreal roofHeight = height * RoofShare;
    const qreal wallHeight = height - roofHeight;
    // A house 40 wide gets its second storey once it is more than 34 high.
    const bool twoStorey = height > width * TwoStoreyRatio;

    QLinearGradient wallShade(0, -wallHeight, width, 0);
    wallShade.setColorAt(0.0, wall.lighter(110));
    wallShade.setColorAt(1.0, wall.darker(125));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(wallShade);
    painter_.drawRect(QRectF(0, -wallHeight, width, wallHeight));

    // Vertical boards of a wooden wall.
    painter_.setPen(QPen(withAlpha(wall.darker(150), 110), 0.35));
    for (qreal x = 1.5; x < width; x += 1.8)
        painter_.drawLine(QPointF(x, -wallHeight), QPointF(x, 0));

    // Windows with their lattice, and a sliding door below.
    const int columns = std::max(1, int(width / (height * 0.35)));
    // A house 60 wide and 40 high has four columns of 15. One narrower than 0.35 of its height
    // still gets one.
    const qreal cell = width / columns;
    const QColor pane(46, 38, 40);
    for (int c = 0; c < columns; ++c) {
        // Margins of 28% on both sides leave the middle 44% of the column for the window.
        const qreal wx = c * cell + cell * 0.28;
        const qreal ww = cell * 0.44;
        const qreal wy = -wallHeight + wallHeight * (twoStorey ? 0.12 : 0.2);
        const qreal wh = wallHeight * (twoStorey ? 0.2 : 0.3);
        auto window = [&](const QRectF& frame) {
            painter_.setPen(Qt::NoPen);
            // The chance of a blacked-out pane equals `damage`, so 0.3 darkens about three windows
            // in ten.
            painter_.setBrush(random_.chance(damage) ? QColor(12, 10, 12) : pane);
            painter_.drawRect(frame);
            painter_.setPen(QPen(withAlpha(wall.lighter(110), 170), std::max(0.25, frame.width() * 0.06)));
            for (int k = 1; k < 3; ++k)
                painter_.drawLine(QPointF(frame.left() + frame.width() * k / 3, frame.top()),
                                  QPointF(frame.left() + frame.width() * k / 3, frame.bottom()));
            painter_.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
        };
        window(QRectF(wx, wy, ww, wh));
        // The lower opening spans 0.06 to 0.4 of the wall height and the upper window 0.68 to
        // 0.88. The pent roof at 0.44 to 0.56 fits between them, so a change to one of these
        // shares must leave room for the others.
        if (twoStorey)
            window(QRectF(wx - cell * 0.05, -wallHeight * 0.4, ww + cell * 0.1, wallHeight * 0.34));
    }
    if (twoStorey) {
        // The short pent roof between the storeys.
        const qreal y = -wallHeight * 0.5;
        // The corners follow the order `tiledRoof` expects. The lower edge juts out by 5% of the
        // width on both sides, while the upper edge meets the wall.
        QPolygonF pent;
        pent << QPointF(-width * 0.05, y + wallHeight * 0.06) << QPointF(width * 1.05, y + wallHeight * 0.06)
             << QPointF(width, y - wallHeight * 0.06) << QPointF(0, y - wallHeight * 0.06);
        tiledRoof(pent, tile, damage);
    }
    // Cracks across the wall.
    painter_.setPen(QPen(QColor(20, 16, 14, 200), 0.5));
    // Damage below 0.25 gives no crack, and 0.6 gives two. A crack is four joined segments that
    // wander sideways but keep going down.
    const int cracks = int(damage * 4);
    for (int i = 0; i < cracks; ++i) {
        QPointF p(random_.range(0, width), -wallHeight * random_.range(0.1, 0.9));
        for (int k = 0; k < 4; ++k) {
            const QPointF q = p
                + QPointF(random_.range(-width * 0.12, width * 0.12),
                          random_.range(wallHeight * 0.05, wallHeight * 0.2));
            painter_.drawLine(p, q);
            p = q;
        }
    }
    const qreal overhang = width * 0.07;
    // Sag lowers just the right end of the ridge, which tilts the roof line. It takes at most half
    // of `damage` times the roof height, so with damage up to 1 the ridge stays above the eaves.
    const qreal sag = roofHeight * damage * random_.range(0.0, 0.5);
    QPolygonF roof;
    roof << QPointF(-overhang, -wallHeight) << QPointF(width + overhang, -wallHeight)
         << QPointF(width * 0.78, -height + sag) << QPointF(width * 0.22, -height);
    // The main roof loses tiles at one and a half times the rate of the pent roof.
    tiledRoof(roof, tile, damage * 1.5);
    painter_.restore();
}

// Builds the wreck from back to front: heap, posts, the two roof halves, then loose tiles. The
// roof hides the feet of many posts, so moving the posts later would leave them standing on top of
// it.
void RuinPainter::collapsedHouse(qreal left, qreal groundY, qreal width, qreal height, const QColor& wall,
                                 const QColor& tile)
{
    // The heap of the crushed ground floor.
    rubble(QRectF(left - width * 0.1, groundY - height * 0.32, width * 1.2, height * 0.32), wall.darker(160),
           int(width * 0.9));
    // Splintered posts poking out of the heap.
    for (int i = 0; i < 5; ++i) {
        const QPointF foot(left + random_.range(0, width), groundY - random_.range(0, height * 0.1));
        // The angle is measured from straight up, so within 70 degrees to either side the posts
        // point upwards. At 30 degrees a post of length 10 ends 5 to the right and about 8.7 above
        // its foot.
        const qreal angle = random_.range(-70, 70) * Pi / 180.0;
        const qreal length = random_.range(height * 0.25, height * 0.55);
        beam(foot, foot + QPointF(std::sin(angle) * length, -std::cos(angle) * length), std::max(0.8, width * 0.025),
             mix(wall, QColor(90, 60, 40), 0.6));
    }
    // The roof, broken in the middle and fallen onto the heap.
    const qreal low = groundY - height * random_.range(0.18, 0.3);
    const qreal mid = groundY - height * random_.range(0.2, 0.35);
    const qreal breakX = left + width * random_.range(0.4, 0.6);
    const qreal rise = height * 0.28;
    QPolygonF leftHalf, rightHalf;
    // Both halves keep the corner order of `tiledRoof`. They part by 2% of the width at the eaves
    // and 9% at the ridge, so on a house 50 wide the break opens from 1 pixel to 4.5.
    leftHalf << QPointF(left - width * 0.05, low + height * 0.05) << QPointF(breakX, mid + height * 0.08)
             << QPointF(breakX - width * 0.05, mid - rise * 0.6) << QPointF(left + width * 0.12, low - rise);
    rightHalf << QPointF(breakX + width * 0.02, mid + height * 0.04)
              << QPointF(left + width * 1.05, low + height * 0.02) << QPointF(left + width * 0.85, low - rise * 0.9)
              << QPointF(breakX + width * 0.04, mid - rise * 0.7);
    tiledRoof(leftHalf, tile, 0.6);
    // The right half loses more tiles than the left, so the two do not look alike.
    tiledRoof(rightHalf, tile, 0.8);
    // Loose tiles slid down in front.
    painter_.setPen(Qt::NoPen);
    for (int i = 0; i < int(width * 0.6); ++i) {
        const QPointF p(left + random_.range(-width * 0.1, width * 1.1), groundY - random_.range(0, height * 0.08));
        painter_.setBrush(mix(tile, tile.lighter(140), random_.unit()));
        const qreal s = random_.range(0.6, 1.6);
        painter_.drawRect(QRectF(p, QSizeF(s * 1.4, s)));
    }
}

// Draws a ragged mound and fills it with debris. `area` needs a width above zero, because
// positions are divided by it. The count in `pieces` is what gets thrown over the rectangle;
// pieces outside the mound are cut away.
void RuinPainter::rubble(const QRectF& area, const QColor& base, int pieces)
{
    QPainterPath mound;
    mound.moveTo(area.left(), area.bottom());
    const qreal offset = random_.range(0, 100);
    for (qreal x = area.left(); x <= area.right(); x += 0.8) {
        const qreal u = (x - area.left()) / area.width();
        // Half a sine wave brings the mound down to the ground at both ends.
        const qreal shape = std::sin(u * Pi);
        const qreal n = noise_.fractal(x * 0.15 + offset, offset, 4);
        // In the middle the noise gives 0.55 to 1.15 of the area's height, so a peak may rise up
        // to 15% above `area`.
        mound.lineTo(x, area.bottom() - area.height() * shape * (0.55 + 0.6 * n));
    }
    mound.lineTo(area.right(), area.bottom());
    mound.closeSubpath();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0.0, base.lighter(115));
    gradient.setColorAt(1.0, base.darker(150));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawPath(mound);

    painter_.save();
    // The pieces are spread over the whole rectangle, so without this clip some would float above
    // the mound.
    painter_.setClipPath(mound, Qt::IntersectClip);
    const QColor wood(110, 78, 50), tile(70, 74, 84), plaster(170, 160, 140);
    for (int i = 0; i < pieces; ++i) {
        const QPointF p(random_.range(area.left(), area.right()), random_.range(area.top(), area.bottom()));
        const int kind = random_.integer(0, 3);
        if (kind == 0) {
            const qreal angle = random_.range(0, Pi);
            const qreal length = random_.range(2, 7);
            beam(p, p + QPointF(std::cos(angle), std::sin(angle)) * length, random_.range(0.5, 1.2),
                 mix(wood, base, random_.range(0, 0.5)));
        } else {
            QPolygonF shard;
            const qreal s = random_.range(0.6, 2.2);
            shard << p << p + QPointF(s, random_.range(-s, s) * 0.4)
                  << p + QPointF(s * random_.range(0.5, 1.2), s * random_.range(0.5, 1.0))
                  << p + QPointF(random_.range(-0.4, 0.3) * s, s * 0.8);
            const QColor colour = kind == 1 ? tile : kind == 2 ? plaster : base;
            // `beam` leaves its own pen set, which would outline the next shard.
            painter_.setPen(Qt::NoPen);
            // Some of the heap's dark colour goes into the shards, so tile and plaster do not
            // stand out too brightly.
            painter_.setBrush(mix(colour, base.darker(130), random_.range(0.1, 0.6)));
            painter_.drawPolygon(shard);
        }
    }
    painter_.restore();
}

// Flat caps end the beam exactly at `from` and `to`. The lighter line is lit from above: at
// thickness 2 it is 0.6 wide and 0.6 higher, which keeps it inside a level beam.
void RuinPainter::beam(const QPointF& from, const QPointF& to, qreal thickness, const QColor& colour)
{
    painter_.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
    painter_.setPen(QPen(colour.lighter(130), thickness * 0.3, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from + QPointF(0, -thickness * 0.3), to + QPointF(0, -thickness * 0.3));
}

// Spreads flat specks over ground seen in perspective, with the top of `area` as the far edge.
// With `nearSize` 2, a speck's radius is at most 0.3 at the top and 2 at the bottom.
void RuinPainter::speckle(const QRectF& area, const QColor& light, const QColor& dark, int count, qreal nearSize)
{
    painter_.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // A power below 1 pushes values up, 0.5 to about 0.62, so more specks land near the
        // viewer.
        const qreal depth = std::pow(random_.unit(), 0.7);
        const QPointF at(random_.range(area.left(), area.right()), area.top() + depth * area.height());
        const qreal size = nearSize * (0.15 + 0.85 * depth) * random_.range(0.3, 1.0);
        const QColor colour = withAlpha(mix(dark, light, random_.unit()), random_.integer(50, 140));
        painter_.setBrush(colour);
        painter_.drawEllipse(at, size, size * random_.range(0.35, 0.7));
    }
}

// Stands charred posts in a row, joins some of their tops, and buries the feet in rubble, which
// has to come last to cover them.
void RuinPainter::burntFrame(qreal left, qreal groundY, qreal width, qreal height)
{
    const QColor charred(22, 16, 16);
    const qreal post = std::max(0.8, width * 0.04);
    // Three is the lowest count: the spacing divides by `posts - 1`, and the brace below needs at
    // least one top. Five posts on a width of 40 stand 10 apart.
    const int posts = random_.integer(3, 5);
    std::vector<QPointF> tops;
    for (int i = 0; i < posts; ++i) {
        const qreal x = left + width * i / (posts - 1);
        const qreal h = height * random_.range(0.35, 1.0);
        const QPointF foot(x, groundY);
        const QPointF top = foot + QPointF(random_.range(-0.08, 0.08) * h, -h);
        beam(foot, top, post, charred);
        tops.push_back(top);
    }
    for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
        // The far end drops by up to 30% of the height, so the crossbeams look half fallen, and
        // skipped ones leave gaps in the frame.
        if (random_.chance(0.6))
            beam(tops[i], tops[i + 1] + QPointF(0, random_.range(0, height * 0.3)), post * 0.8, charred);
    }
    // A long brace from low on the left to the top of the last post.
    if (random_.chance(0.7))
        beam(QPointF(left, groundY - height * 0.2), tops.back(), post * 0.7, charred);
    rubble(QRectF(left - width * 0.1, groundY - height * 0.18, width * 1.2, height * 0.2), QColor(60, 48, 46),
           int(width));
}

// Returns the point where wires attach, the middle of the upper cross-arm, ready to pass to
// `wire`. `lean` is in degrees from upright, positive to the right. An upright pole 50 high
// returns a point 3 below its tip.
QPointF RuinPainter::pole(const QPointF& base, qreal height, qreal lean, const QColor& colour)
{
    const qreal angle = lean * Pi / 180.0;
    const QPointF direction(std::sin(angle), -std::cos(angle));
    const QPointF top = base + direction * height;
    const qreal thickness = std::max(0.7, height * 0.028);
    QPainterPath shaft;
    // This is the pole's direction turned by a right angle, so the taper and the cross-arms tilt
    // with the pole.
    const QPointF across(-direction.y(), direction.x());
    shaft.moveTo(base + across * thickness * 0.6);
    shaft.lineTo(top + across * thickness * 0.35);
    shaft.lineTo(top - across * thickness * 0.35);
    shaft.lineTo(base - across * thickness * 0.6);
    shaft.closeSubpath();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    painter_.drawPath(shaft);
    // Cross-arms with insulators, and a transformer drum on some poles.
    const qreal arm = height * 0.16;
    painter_.setPen(QPen(colour, thickness * 0.7));
    for (int k = 0; k < 2; ++k) {
        // The arms sit 6% and 15% of the height below the tip. The first share has to match the
        // one in the returned point, or wires would hang beside the arm.
        const QPointF at = top - direction * (height * (0.06 + 0.09 * k));
        painter_.drawLine(at - across * arm, at + across * arm);
    }
    if (random_.chance(0.4)) {
        const QPointF at = top - direction * height * 0.3 + across * thickness * 1.6;
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(colour.lighter(115));
        painter_.drawEllipse(at, thickness * 1.4, thickness * 2.0);
    }
    return top - direction * height * 0.06;
}

// `sag` is how far the middle of the wire hangs below the straight line between its ends.
void RuinPainter::wire(const QPointF& from, const QPointF& to, qreal sag, const QColor& colour)
{
    QPainterPath path;
    path.moveTo(from);
    // A quadratic curve goes halfway to its control point, hence the doubling: for a sag of 4 the
    // control point lies 8 below the line.
    path.quadTo(lerp(from, to, 0.5) + QPointF(0, sag * 2), to);
    painter_.setPen(QPen(colour, 0.45));
    // Without this the painter would fill the bow of the wire with the brush of the previous
    // shape.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
}

// First places the joints for the pose as shares of `height`, then draws limbs, torso and head
// through them in one colour. `feet` is the ground point midway between the feet. A new pose has
// to set hip, shoulder, head and both hands, since an unset QPointF stays at the origin of the
// picture.
void RuinPainter::figure(const QPointF& feet, qreal height, const QColor& colour, Pose pose, bool helmet)
{
    const qreal headRadius = height * 0.085;
    const qreal limb = std::max(0.5, height * 0.09);
    const qreal torso = std::max(0.8, height * 0.16);
    QPointF hip, shoulder, head, handA, handB, footA, footB;
    footA = feet + QPointF(-height * 0.08, 0);
    footB = feet + QPointF(height * 0.08, 0);
    switch (pose) {
    case Pose::Standing:
        hip = feet + QPointF(0, -height * 0.48);
        shoulder = feet + QPointF(0, -height * 0.8);
        // The head's centre lies one radius below the full height, so the crown just reaches it:
        // at 40 high, the centre is 36.6 up.
        head = feet + QPointF(0, -height + headRadius);
        handA = hip + QPointF(-height * 0.12, height * 0.02);
        handB = hip + QPointF(height * 0.12, height * 0.02);
        break;
    case Pose::Bending:
        // The hip moves back as the shoulder goes forward, and the hands hang about a quarter of
        // the height above the ground.
        hip = feet + QPointF(-height * 0.08, -height * 0.46);
        shoulder = hip + QPointF(height * 0.3, -height * 0.12);
        head = shoulder + QPointF(height * 0.1, -height * 0.02);
        handA = shoulder + QPointF(height * 0.05, height * 0.34);
        handB = shoulder + QPointF(height * 0.14, height * 0.32);
        break;
    case Pose::Carrying:
        hip = feet + QPointF(0, -height * 0.48);
        shoulder = feet + QPointF(height * 0.02, -height * 0.8);
        head = feet + QPointF(height * 0.03, -height + headRadius);
        handA = shoulder + QPointF(height * 0.18, height * 0.08);
        handB = shoulder + QPointF(height * 0.2, height * 0.12);
        break;
    case Pose::Kneeling:
        hip = feet + QPointF(0, -height * 0.3);
        shoulder = hip + QPointF(height * 0.05, -height * 0.3);
        head = shoulder + QPointF(height * 0.04, -height * 0.14);
        handA = shoulder + QPointF(height * 0.16, height * 0.06);
        handB = shoulder + QPointF(height * 0.14, height * 0.02);
        // The feet are placed again from the hip. Their drop of 0.3 cancels the hip's height, so
        // both stay on the ground line.
        footA = hip + QPointF(height * 0.2, height * 0.3);
        footB = hip + QPointF(-height * 0.15, height * 0.3);
        break;
    }
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(colour, limb, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(hip, footA);
    painter_.drawLine(hip, footB);
    painter_.drawLine(shoulder, handA);
    painter_.drawLine(shoulder, handB);
    painter_.setPen(QPen(colour, torso, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(hip, shoulder);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    painter_.drawEllipse(head, headRadius, headRadius);
    if (pose == Pose::Carrying) {
        painter_.setBrush(QColor(120, 90, 60));
        // The load is drawn after the arms, so it covers the hands that hold it.
        painter_.drawRect(QRectF(handA + QPointF(-height * 0.02, -height * 0.12), QSizeF(height * 0.2, height * 0.14)));
    }
    if (helmet) {
        painter_.setBrush(QColor(235, 225, 200));
        // Qt counts these angles in sixteenths of a degree from the right, counter-clockwise, so 0
        // to 180 degrees is the upper half: a dome slightly wider than the head, with its brim
        // just above the head's centre.
        painter_.drawChord(
            QRectF(head.x() - headRadius * 1.15, head.y() - headRadius * 1.2, headRadius * 2.3, headRadius * 2.2), 0,
            180 * 16);
    }
}

// The front is a triangle and the side a parallelogram running back to the right. `groundCentre`
// lies under the front part, not the middle of the whole: a tent of width 20 reaches from 10 left
// of it to 18 right.
void RuinPainter::tent(const QPointF& groundCentre, qreal width, qreal height, const QColor& colour)
{
    const QPointF apexFront = groundCentre + QPointF(-width * 0.15, -height);
    const QPointF apexBack = apexFront + QPointF(width * 0.55, -height * 0.08);
    QPolygonF side;
    // Base and ridge run back by the same offset, 0.55 widths across and 0.08 heights up, which
    // keeps them parallel.
    side << groundCentre + QPointF(width * 0.35, 0) << groundCentre + QPointF(width * 0.9, -height * 0.08) << apexBack
         << apexFront;
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour.darker(135));
    painter_.drawPolygon(side);
    QPolygonF front;
    front << groundCentre + QPointF(-width * 0.5, 0) << groundCentre + QPointF(width * 0.35, 0) << apexFront;
    QLinearGradient gradient(apexFront, groundCentre);
    gradient.setColorAt(0.0, colour.lighter(125));
    gradient.setColorAt(1.0, colour);
    painter_.setBrush(gradient);
    painter_.drawPolygon(front);
    QPolygonF door;
    door << groundCentre + QPointF(-width * 0.16, 0) << groundCentre + QPointF(width * 0.06, 0)
         << apexFront + QPointF(-width * 0.02, height * 0.45);
    painter_.setBrush(QColor(20, 18, 24));
    painter_.drawPolygon(door);
    // The ridge line goes on last, so neither face paints over it.
    painter_.setPen(QPen(colour.darker(170), 0.4));
    painter_.drawLine(apexFront, apexBack);
}

// Light comes first, so the wax stands in front of its own glow. The flame is sized by `width`, so
// a taller candle gets a wider glow but the same flame.
void RuinPainter::candle(const QPointF& base, qreal height, qreal width)
{
    const QPointF wickTop = base + QPointF(0, -height);
    glow(wickTop + QPointF(0, -height * 0.2), height * 2.2, QColor(255, 170, 70, 70));
    QLinearGradient body(base.x() - width / 2, 0, base.x() + width / 2, 0);
    body.setColorAt(0.0, QColor(200, 185, 160));
    // The highlight lies slightly left of the middle between darker edges, which makes the flat
    // rectangle look round.
    body.setColorAt(0.45, QColor(255, 248, 232));
    body.setColorAt(1.0, QColor(170, 150, 125));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(body);
    painter_.drawRoundedRect(QRectF(base.x() - width / 2, wickTop.y(), width, height), width * 0.15, width * 0.15);
    painter_.setBrush(QColor(255, 235, 190, 160));
    // A flat ellipse turns the straight upper edge into a rim seen slightly from above.
    painter_.drawEllipse(QPointF(base.x(), wickTop.y()), width / 2, width * 0.12);
    painter_.setPen(QPen(QColor(40, 30, 20), std::max(0.4, width * 0.08)));
    painter_.drawLine(wickTop, wickTop + QPointF(0, -width * 0.35));
    const qreal flameHeight = width * 1.7;
    const qreal flameWidth = width * 0.42;
    const QPointF flameBase = wickTop + QPointF(0, -width * 0.15);
    QPainterPath flame;
    // Two mirrored curves run from the tip to the base and back, giving a drop with its widest
    // part near the bottom.
    flame.moveTo(flameBase + QPointF(0, -flameHeight));
    flame.cubicTo(flameBase + QPointF(flameWidth * 0.4, -flameHeight * 0.55),
                  flameBase + QPointF(flameWidth * 1.1, -flameHeight * 0.1), flameBase + QPointF(0, flameWidth * 0.3));
    flame.cubicTo(flameBase + QPointF(-flameWidth * 1.1, -flameHeight * 0.1),
                  flameBase + QPointF(-flameWidth * 0.4, -flameHeight * 0.55), flameBase + QPointF(0, -flameHeight));
    // Centre and radius add up to the flame's height, so the darkest orange falls exactly on the
    // tip.
    QRadialGradient fire(flameBase + QPointF(0, -flameHeight * 0.3), flameHeight * 0.7);
    fire.setColorAt(0.0, QColor(255, 255, 235));
    fire.setColorAt(0.35, QColor(255, 220, 120));
    fire.setColorAt(0.8, QColor(250, 140, 40));
    fire.setColorAt(1.0, QColor(220, 80, 20));
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(fire);
    painter_.drawPath(flame);
}

// Lays two rings of petals, the larger first, so the inner ring overlaps it.
void RuinPainter::flower(const QPointF& centre, qreal radius, const QColor& colour)
{
    const int petals = 18;
    painter_.setPen(Qt::NoPen);
    for (int ring = 0; ring < 2; ++ring) {
        const qreal r = radius * (ring == 0 ? 1.0 : 0.62);
        for (int i = 0; i < petals; ++i) {
            // Petals stand 20 degrees apart, and the half step turns the inner ring by 10, so its
            // petals cover the gaps of the outer one.
            const qreal angle = (i + ring * 0.5) * 360.0 / petals;
            painter_.save();
            painter_.translate(centre);
            painter_.rotate(angle);
            QLinearGradient gradient(0, 0, r, 0);
            gradient.setColorAt(0.0, colour.darker(ring == 0 ? 125 : 110));
            gradient.setColorAt(1.0, colour.lighter(ring == 0 ? 105 : 115));
            painter_.setBrush(gradient);
            painter_.drawEllipse(QRectF(r * 0.15, -r * 0.11, r * 0.85, r * 0.22));
            painter_.restore();
        }
    }
    painter_.setBrush(mix(colour, QColor(220, 180, 40), 0.6));
    // Petals begin at 15% of their ring's radius, so a disc of 20% hides all their inner ends.
    painter_.drawEllipse(centre, radius * 0.2, radius * 0.2);
}

void RuinPainter::bareTree(const QPointF& base, qreal height, const QColor& colour)
{
    // -90 degrees points up, since y grows downwards. The trunk is 0.4 of `height`; lengths along
    // a chain of branches add up to about 0.95 to 1.48 of it, so the finished tree matches
    // `height` just roughly.
    branch(base, -90.0, height * 0.4, std::max(0.8, height * 0.05), 5, colour);
}

// Draws one segment, then starts shorter, thinner ones from its tip. `depth` must not be negative,
// because the recursion ends at exactly 0. From 5 it draws 63 to 364 segments, and one more level
// doubles or triples the twigs.
void RuinPainter::branch(const QPointF& from, qreal angle, qreal length, qreal width, int depth, const QColor& colour)
{
    const qreal radians = angle * Pi / 180.0;
    const QPointF to = from + QPointF(std::cos(radians), std::sin(radians)) * length;
    painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(from, to);
    if (depth == 0)
        return;
    const int children = random_.integer(2, 3);
    for (int i = 0; i < children; ++i)
        branch(to, angle + random_.range(-38, 38), length * random_.range(0.6, 0.8), width * 0.65, depth - 1, colour);
}

// Adds film-like noise from a generator of its own, so it takes nothing from the stream that
// places the shapes. `amount` is in colour levels: 6 moves a pixel by up to 6 either way.
void RuinPainter::grain(QImage& image, double amount, quint64 seed)
{
    SeededRandom random(seed);
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb needs an image with 32 bits per pixel, as in the two methods
        // below.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double shift = (random.unit() - 0.5) * 2.0 * amount;
            const QRgb p = line[x];
            // One shift for all three channels changes the brightness and adds no coloured specks.
            line[x] =
                qRgba(clampByte(qRed(p) + shift), clampByte(qGreen(p) + shift), clampByte(qBlue(p) + shift), qAlpha(p));
        }
    }
}

// Varies brightness in soft patches, as on uneven paper. Unlike `grain`, it multiplies, so black
// stays black.
void RuinPainter::mottle(QImage& image, double strength, quint64 seed)
{
    const Noise noise(seed);
    // Blotches about this many pixels across.
    constexpr double Blotch = 9.0;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double n = noise.fractal(x / Blotch, y / Blotch, 4);
            // Noise of 0.5 changes nothing, and the factor stays within `strength` of 1. With
            // strength 0.1, noise of 0.75 gives 1.05, so a level of 200 becomes 210.
            const double factor = 1.0 + strength * (n - 0.5) * 2.0;
            const QRgb p = line[x];
            line[x] = qRgba(clampByte(qRed(p) * factor), clampByte(qGreen(p) * factor), clampByte(qBlue(p) * factor),
                            qAlpha(p));
        }
    }
}

// Darkens towards the edges, measured against half the width and half the height, so the shading
// takes the proportions of the picture.
void RuinPainter::vignette(QImage& image, double strength)
{
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            // With strength 0.4 the centre keeps its full brightness, the middle of an edge about
            // 0.8 and a corner about 0.6.
            const double factor = 1.0 - strength * std::min(1.0, (dx * dx + dy * dy) * 0.5);
            const QRgb p = line[x];
            line[x] = qRgba(clampByte(qRed(p) * factor), clampByte(qGreen(p) * factor), clampByte(qBlue(p) * factor),
                            qAlpha(p));
        }
    }
}
