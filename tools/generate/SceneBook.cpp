/*
 * Turns a scene name and a size into a finished picture, painted entirely by code. A table pairs
 * each name with a paint function and a fixed seed; the chosen function draws from back to front
 * through a RuinPainter onto an enlarged canvas, which is then scaled down and, for grainy scenes,
 * given its photographic finish. Street-like scenes describe their world in metres and pass it
 * through a pinhole camera, while the others place things by fractions of the picture and offsets
 * in pixels. Within a scene, the functions and brushes share one QPainter and one random sequence,
 * so pen, brush and clip carry over between calls, and adding or moving a random draw changes what
 * is drawn after it.
 */
#include "SceneBook.h"

#include "RuinPainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Pose = RuinPainter::Pose;

// Scenes are painted at this many times their final size and then scaled
// down smoothly, which gives soft, photograph-like edges.
constexpr int Supersample = 3;
// Strengths of the three finishing passes that paint() runs on the picture after it has been
// scaled down, for scenes marked grainy.
constexpr double Grain = 7.0;
constexpr double Vignette = 0.45;
constexpr double Mottle = 0.09;

// The poem picture's bands, in rows: lettering on black above, the dawn
// scene fading in and out, and the closing picture at the foot.
constexpr qreal PoemSceneTop = 330;
// The four scene rows must stay in ascending order, because poemPicture turns the two inner ones
// into gradient positions between 0 and 1.
constexpr qreal PoemSceneFullTop = 470;
constexpr qreal PoemSceneFullBottom = 660;
constexpr qreal PoemSceneBottom = 788;
// These are absolute rows of the finished picture, not fractions, so the poem picture has to be at
// least 997 rows high to show its whole foot. The 16 rows between 788 and 804 stay black and keep
// the two paintings apart.
constexpr qreal PoemClosingTop = 804;
constexpr qreal PoemClosingBottom = 997;
// Width in pixels of the strip at either side of the closing picture in which the light dies away.
constexpr qreal PoemClosingMargin = 90;

// Colours shared by several scenes. Smoke alone carries an alpha below 255.
const QColor Dusk(24, 26, 56);
const QColor Rose(112, 62, 92);
const QColor Ember(214, 104, 60);
const QColor Afterglow(252, 178, 96);
const QColor Silhouette(38, 30, 36);
const QColor Plaster(182, 168, 146);
const QColor Timber(124, 92, 64);
const QColor Tile(74, 78, 92);
const QColor Smoke(76, 66, 70, 170);
const QColor Tarp(48, 96, 178);

// A pinhole camera standing in the street: X to the right, Y up, Z away
// from the viewer, in metres.
struct Camera {
    // The first two fields give the vanishing point in picture pixels. The focal length is the
    // number of pixels that one metre covers at a depth of one metre, and the eye height is in
    // metres above the ground.
    qreal centreX;
    qreal horizon;
    qreal focal;
    qreal eyeHeight;

    // Uses similar triangles, so offsets from the vanishing point shrink as 1/z. With a focal
    // length of 900 and eyes at 1.6 m, ground 10 m away lies 900 * 1.6 / 10 = 144 pixels below the
    // horizon, and a point 1.6 m up falls on the horizon at any depth. z must be greater than
    // zero, which is why the callers stop their shapes a metre or more in front of the viewer.
    QPointF project(qreal x, qreal y, qreal z) const
    {
        return {centreX + focal * x / z, horizon + focal * (eyeHeight - y) / z};
    }
    // Pixels per metre at depth z. Anything upright, such as a figure or a pole, needs its height
    // multiplied by this with the same z that placed its foot, or it will look too large or too
    // small for where it stands.
    qreal scale(qreal z) const { return focal / z; }
};

// Position 0 is the top of the sky and 1 its lower edge, so the brightest colour ends up at the
// horizon.
RuinPainter::Stops eveningSky() { return {{0.0, Dusk}, {0.45, Rose}, {0.78, Ember}, {1.0, Afterglow}}; }

// Paints `draw` (which paints a façade in local pixels spanning x 0..w and
// y -h..0) onto the street-side plane x = `side`, between depths z0 and z1.
void facade(RuinPainter& rp, const Camera& camera, qreal side, qreal z0, qreal z1, qreal heightM,
            const std::function<void(qreal, qreal)>& draw)
{
    // The local drawing area takes its scale from the middle of the façade, so brush details of a
    // fixed pixel size come out roughly right for that distance. At 100 pixels per metre a lot 8 m
    // long and 6 m high is drawn as 800 by 600 and then squeezed into perspective.
    const qreal metres = camera.scale((z0 + z1) / 2);
    const qreal w = (z1 - z0) * metres;
    const qreal h = heightM * metres;
    // The corners of both polygons must be listed in the same order. Local x = 0 is the near end
    // and x = w the far end on either side of the street, so façades on the right appear mirrored.
    const QPolygonF local({QPointF(0, -h), QPointF(w, -h), QPointF(w, 0), QPointF(0, 0)});
    const QPolygonF screen({camera.project(side, heightM, z0), camera.project(side, heightM, z1),
                            camera.project(side, 0, z1), camera.project(side, 0, z0)});
    QTransform map;
    // The mapping fails when the corners allow no perspective transform. The façade is then left
    // out, and the random numbers its drawing would have used are not taken.
    if (!QTransform::quadToQuad(local, screen, map))
        return;
    QPainter& p = rp.painter();
    p.save();
    // Passing true combines the mapping with the transform already set. Replacing it would lose
    // the supersampling scale, and the façade would land at a third of its proper size and
    // position.
    p.setTransform(map, true);
    draw(w, h);
    p.restore();
}

// Settings for street(). Distances are in metres measured from the centre line or from the viewer,
// and the lean is in degrees.
struct StreetLook {
    // Only places the poles, 0.3 m beyond the kerb. The road surface is painted by streetGround,
    // which is given its own width, so a caller that wants poles has to keep the two values equal.
    qreal roadHalfWidth = 4.0;
    // Distance from the centre line to the house fronts. With the defaults it leaves a verge of
    // 1.2 m between kerb and wall.
    qreal facadeOffset = 5.2;
    qreal farthest = 70;
    // Probability, for each lot separately, that its house is drawn as collapsed.
    qreal collapseChance = 0.45;
    qreal maxLean = 9;
    bool poles = true;
};

// A street of wooden houses running away from the viewer, many of them
// fallen, with the poles and wires along it. Ground and sky must be painted.
void street(RuinPainter& rp, const Camera& camera, const StreetLook& look, const QColor& haze)
{
    // Each side is first divided into lots from near to far, because their random lengths have to
    // be added up, and only then painted in the opposite order.
    SeededRandom& r = rp.random();
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
        const qreal side = sideIndex == 0 ? -look.facadeOffset : look.facadeOffset;
        std::vector<std::pair<qreal, qreal>> lots;
        // Only the start of a lot is tested against the far limit, so the last one may reach up to
        // about 9.5 m beyond it.
        for (qreal z = 3.0; z < look.farthest;) {
            const qreal length = r.range(6.5, 9.5);
            lots.emplace_back(z, z + length);
            z += length + r.range(0.0, 1.2);
        }
        // From far to near, so that nearer houses cover farther ones.
        for (auto it = lots.rbegin(); it != lots.rend(); ++it) {
            const qreal z0 = it->first, z1 = it->second;
            // Runs from near 0 to 1 and decides how much haze is mixed in. The clamp matters for
            // the last lot, whose middle can lie beyond the far limit; without it the haze would
            // exceed the intended 75 per cent.
            const qreal distance = std::min(1.0, ((z0 + z1) / 2) / look.farthest);
            const QColor wall = RuinPainter::mix(RuinPainter::mix(Plaster, Timber, r.unit()), haze, distance * 0.75);
            const QColor tile = RuinPainter::mix(Tile, haze, distance * 0.7);
            // All four values are drawn for every lot, although a fallen house uses neither lean
            // nor damage, so the choice between the two kinds does not alter how many numbers are
            // taken here.
            const qreal heightM = r.range(5.5, 8.0);
            const bool fallen = r.chance(look.collapseChance);
            const qreal lean = r.range(-look.maxLean, look.maxLean);
            const qreal damage = r.range(0.2, 0.9);
            // The façade's near lower corner is the local origin, hence the zeros below. The
            // lambda runs before facade returns, so its references to this loop's variables are
            // still valid.
            facade(rp, camera, side, z0, z1, heightM, [&](qreal w, qreal h) {
                if (fallen)
                    rp.collapsedHouse(0, 0, w, h, wall, tile);
                else
                    rp.house(0, 0, w, h, wall, tile, lean, damage);
            });
        }
    }
    // The houses are finished at this point; leaving here takes no random numbers for poles.
    if (!look.poles)
        return;
    QPointF previousTop;
    bool havePrevious = false;
    const QColor poleColour(46, 40, 44);
    // The depths shrink by a constant factor, which spaces the poles evenly to the eye while going
    // from far to near. With a far limit of 70 they stand at about 56, 35, 22, 13, 8, 5 and 3 m.
    // The far limit must be above 2.5 m so that at least one pole is placed, since the closing
    // span below hangs from the last one.
    for (qreal z = look.farthest * 0.8; z > 2.0; z *= 0.62) {
        const QPointF base = camera.project(look.roadHalfWidth + 0.3, 0, z);
        // Ten metres of pole at this depth.
        const qreal height = camera.scale(z) * 10.0;
        const QPointF top =
            rp.pole(base, height, r.range(-14, 14), RuinPainter::mix(poleColour, haze, 0.5 * z / look.farthest));
        if (havePrevious) {
            // Three wires hang one below the other, set apart by 5 per cent of the nearer pole's
            // height. Their sag is a share of the distance between the pole tops, so the long
            // spans near the viewer droop more.
            for (int k = 0; k < 3; ++k) {
                const QPointF offset(0, k * height * 0.05);
                rp.wire(previousTop + offset, top + offset, QLineF(previousTop, top).length() * 0.08,
                        QColor(30, 26, 30, 200));
            }
        }
        // After the loop this holds the top of the nearest pole, from which the last span starts.
        previousTop = top;
        havePrevious = true;
    }
    // The last span droops out of the picture towards the viewer.
    rp.wire(previousTop, previousTop + QPointF(-camera.focal * 0.6, camera.focal * 0.3), camera.focal * 0.15,
            QColor(30, 26, 30, 200));
}

// Paints everything below the horizon, so whatever belongs behind the ground has to be painted
// first and whatever stands on it afterwards.
void streetGround(RuinPainter& rp, const Camera& camera, const QSizeF& size, qreal roadHalfWidth, const QColor& lit,
                  const QColor& near)
{
    QPainter& p = rp.painter();
    p.fillRect(QRectF(0, camera.horizon, size.width(), size.height() - camera.horizon),
               RuinPainter::mix(near, Qt::black, 0.3));
    // The far edge at 400 m lies almost on the horizon. The near edge at 1.2 m falls more than a
    // picture width below it for both callers (1.6 * 0.9 / 1.2 = 1.2 widths in photoStreet), so
    // the road leaves a landscape picture at the bottom without a visible end.
    QPolygonF road({camera.project(-roadHalfWidth, 0, 400), camera.project(roadHalfWidth, 0, 400),
                    camera.project(roadHalfWidth, 0, 1.2), camera.project(-roadHalfWidth, 0, 1.2)});
    // The shading follows picture rows rather than depth: the lit colour at the horizon, the near
    // colour at the lower edge.
    QLinearGradient gradient(0, camera.horizon, 0, size.height());
    gradient.setColorAt(0.0, lit);
    gradient.setColorAt(1.0, near);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPolygon(road);
    // Cracks and a buckled seam in the road.
    SeededRandom& r = rp.random();
    p.setPen(QPen(QColor(20, 18, 20, 190), 0.6));
    // Each crack wanders sideways by up to half a metre a step while its depth grows by 5 to 25
    // per cent. Working on the ground and projecting each point makes the segments shorten towards
    // the horizon as the road does.
    for (int c = 0; c < 5; ++c) {
        qreal x = r.range(-roadHalfWidth * 0.8, roadHalfWidth * 0.8);
        qreal z = r.range(3, 20);
        QPointF from = camera.project(x, 0, z);
        for (int k = 0; k < 8; ++k) {
            x += r.range(-0.5, 0.5);
            z *= r.range(1.05, 1.25);
            const QPointF to = camera.project(x, 0, z);
            p.drawLine(from, to);
            from = to;
        }
    }
}

void eveningBackdrop(RuinPainter& rp, const QSizeF& size, qreal horizon, const QPointF& sun)
{
    // The sky reaches two rows below the horizon, so no black canvas shows through where the
    // ground begins. Cloud is painted after the glow, first the dark bands higher up and then the
    // lit ones near the horizon.
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 2), eveningSky());
    rp.glow(sun, size.width() * 0.35, QColor(255, 190, 110, 150));
    rp.cloudBand(QRectF(0, horizon * 0.15, size.width(), horizon * 0.5), QColor(60, 40, 70, 120), 14);
    rp.cloudBand(QRectF(0, horizon * 0.55, size.width(), horizon * 0.3), QColor(250, 150, 100, 70), 8);
}

// Lays down the evening sky, distant hills and town, then the ground, the houses with their poles,
// and last the heaps and people in the road. The camera stands a little right of centre, so the
// left row of houses takes up more of the picture.
void photoStreet(RuinPainter& rp, const QSizeF& size)
{
    const Camera camera{size.width() * 0.56, size.height() * 0.5, size.width() * 0.9, 1.6};
    const QColor haze(150, 96, 96);
    eveningBackdrop(rp, size, camera.horizon, QPointF(size.width() * 0.62, camera.horizon - 6));
    rp.ridge(0, size.width(), camera.horizon - 2, 26, 0.012, camera.horizon + 4, QColor(110, 72, 96),
             QColor(126, 80, 90));
    rp.smoke(QPointF(size.width() * 0.2, camera.horizon), 110, 9, 0.5, Smoke);
    rp.smoke(QPointF(size.width() * 0.78, camera.horizon + 2), 120, 12, 0.4, Smoke);
    rp.fireGlow(QPointF(size.width() * 0.78, camera.horizon + 2), 22, 8);
    rp.roofline(0, size.width(), camera.horizon + 3, 5, camera.horizon + 6, QColor(70, 46, 58), 0.4);
    // This fill starts exactly at the horizon and cuts off the feet of the ridge, smoke, fire and
    // roofline, which were painted a few rows lower on purpose. The half width of 4.0 matches the
    // default in StreetLook, which places the poles.
    streetGround(rp, camera, size, 4.0, QColor(132, 104, 104), QColor(58, 50, 52));
    rp.rubble(QRectF(size.width() * 0.33, camera.horizon + 40, 40, 12), QColor(96, 80, 74), 60);
    rp.speckle(QRectF(0, camera.horizon + 4, size.width(), size.height() - camera.horizon), QColor(170, 140, 130),
               QColor(40, 34, 36), 900, 2.2);
    StreetLook look;
    street(rp, camera, look, haze);
    // Heaps of what fell into the street, along both kerbs.
    for (qreal z : {4.5, 6.5, 9.0, 13.0, 19.0, 28.0}) {
        // A heap extends to the right of its starting point, which is why the two values are not
        // symmetrical. The left ones begin at -4.6 m and the right ones at 3.4 m, and being at
        // least 1.2 m wide, both lie across a kerb at 4 m.
        for (qreal side : {-4.6, 3.4}) {
            const QPointF at = camera.project(side, 0, z);
            // Turns the heap's metres into pixels: 1.1 m high with its foot on the ground line.
            // The number of pieces grows with the same scale, so at 30 pixels per metre a heap
            // gets 10 + 45 = 55.
            const qreal s = camera.scale(z);
            rp.rubble(QRectF(at.x(), at.y() - s * 1.1, s * rp.random().range(1.2, 2.2), s * 1.1), QColor(104, 86, 78),
                      int(10 + s * 1.5));
        }
    }
    // In these three calls the depth appears twice, once for the feet and once for the height, and
    // both must be changed together.
    rp.figure(camera.project(-1.4, 0, 15), camera.scale(15) * 1.65, Silhouette, Pose::Bending, true);
    rp.figure(camera.project(-0.2, 0, 16), camera.scale(16) * 1.7, Silhouette, Pose::Carrying, false);
    rp.figure(camera.project(1.6, 0, 24), camera.scale(24) * 1.6, Silhouette, Pose::Standing, true);
    // The heap begins left of the picture and ends below it, so that it seems to continue outside
    // the frame.
    rp.rubble(QRectF(-10, size.height() - 26, size.width() * 0.45, 28), QColor(86, 72, 66), 160);
}

// Has no camera. Depth is instead the share of the way from the horizon (0) to the lower edge (1),
// and sizes of the things on the ground are derived from it.
void photoBurnt(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.55;
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 2),
                        {{0.0, QColor(40, 30, 40)},
                         {0.5, QColor(120, 64, 58)},
                         {0.85, QColor(200, 110, 70)},
                         {1.0, QColor(226, 150, 96)}});
    rp.glow(QPointF(size.width() * 0.3, horizon), size.width() * 0.4, QColor(255, 160, 90, 110));
    // Concrete buildings that stood through the fire, far off.
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    // The buildings go four rows below the horizon, and the ground painted later hides that
    // overlap, so they stand on it without a gap. The inner loops fill each front with a grid of
    // windows, keeping clear of the edges.
    for (int i = 0; i < 9; ++i) {
        const qreal w = r.range(18, 40), h = r.range(20, 60);
        const qreal x = r.range(0, size.width());
        p.fillRect(QRectF(x, horizon - h, w, h + 4),
                   RuinPainter::mix(QColor(84, 62, 66), QColor(118, 96, 94), r.unit()));
        for (qreal wy = horizon - h + 4; wy < horizon - 4; wy += 6)
            for (qreal wx = x + 3; wx < x + w - 3; wx += 5)
                p.fillRect(QRectF(wx, wy, 2, 2.5), QColor(60, 40, 46));
    }
    // The plumes start ten rows below the horizon, where the ground will cover their feet.
    for (int i = 0; i < 5; ++i)
        rp.smoke(QPointF(r.range(0, size.width()), horizon + 10), r.range(90, 150), r.range(8, 14), r.range(0.3, 0.7),
                 QColor(70, 60, 62, 160));
    // The burnt ground: ash, with charred posts and sheets of corrugated iron.
    QLinearGradient ground(0, horizon, 0, size.height());
    ground.setColorAt(0.0, QColor(96, 76, 70));
    ground.setColorAt(1.0, QColor(36, 30, 30));
    p.fillRect(QRectF(0, horizon, size.width(), size.height() - horizon), ground);
    for (int i = 0; i < 420; ++i) {
        // An exponent above 1 draws the marks towards the horizon: a random 0.5 becomes about
        // 0.41. Small distant marks therefore lie closer together than large near ones.
        const qreal y = horizon + std::pow(r.unit(), 1.3) * (size.height() - horizon);
        const qreal depth = (y - horizon) / (size.height() - horizon);
        const QPointF at(r.range(-5, size.width() + 5), y);
        p.setPen(Qt::NoPen);
        // The light tone is scaled by 1 - depth, so pale ash appears mainly far off and the
        // foreground stays dark.
        p.setBrush(RuinPainter::mix(QColor(60, 50, 50), QColor(150, 130, 120), r.unit() * (1 - depth)));
        p.drawEllipse(at, 0.5 + 3 * depth * r.unit(), 0.3 + 1.2 * depth * r.unit());
    }
    rp.speckle(QRectF(0, horizon, size.width(), size.height() - horizon), QColor(150, 130, 120), QColor(20, 16, 16),
               1400, 2.5);
    for (int i = 0; i < 7; ++i) {
        // The remainder sorts the frames into three rows 18 pixels apart. The extra offset is at
        // most 8, so the rows stay distinct.
        const qreal y = horizon + 8 + (i % 3) * 18 + r.range(0, 8);
        const qreal depth = (y - horizon) / (size.height() - horizon);
        rp.burntFrame(r.range(-10, size.width() - 20), y, 20 + 40 * depth, 16 + 40 * depth);
    }
    rp.fireGlow(QPointF(size.width() * 0.62, horizon + 20), 40, 10);
    for (int i = 0; i < 26; ++i) {
        // An exponent below 1 works the other way and favours the foreground: 0.5 becomes about
        // 0.57. Taking 10 off the height and adding 6 keeps the feet at least 4 pixels above the
        // lower edge.
        const qreal y = horizon + 6 + std::pow(r.unit(), 0.8) * (size.height() - horizon - 10);
        const qreal depth = (y - horizon) / (size.height() - horizon);
        const qreal height = (8 + 50 * depth) * r.range(0.5, 1.2);
        const QPointF foot(r.range(0, size.width()), y);
        rp.beam(foot, foot + QPointF(r.range(-0.3, 0.3) * height, -height), 0.8 + 2.5 * depth, QColor(26, 20, 20));
        // About four posts in ten get a second, thinner beam attached at 70 per cent of their
        // height, as if a brace had stayed behind.
        if (r.chance(0.4))
            rp.beam(foot + QPointF(0, -height * 0.7),
                    foot + QPointF(r.range(-0.8, 0.8) * height, -height * r.range(0.3, 0.9)), 0.6 + 1.8 * depth,
                    QColor(30, 22, 22));
    }
    for (int i = 0; i < 12; ++i) {
        const qreal y = horizon + 12 + r.unit() * (size.height() - horizon - 12);
        const qreal depth = (y - horizon) / (size.height() - horizon);
        const qreal w = 12 + 40 * depth;
        const QPointF at(r.range(-10, size.width()), y);
        // A skewed quadrilateral that reads as a sheet lying flat. Its right corner is lifted or
        // lowered in proportion to depth, so distant sheets look almost level.
        QPolygonF sheet({at, at + QPointF(w, r.range(-4, 4) * depth), at + QPointF(w * 0.9, w * 0.18),
                         at + QPointF(-w * 0.1, w * 0.2)});
        p.setPen(Qt::NoPen);
        p.setBrush(RuinPainter::mix(QColor(120, 70, 50), QColor(80, 80, 86), r.unit()));
        p.drawPolygon(sheet);
    }
    // A storehouse with thick plaster walls survived the fire, roofless.
    const qreal sx = size.width() * 0.66, sy = horizon + 34, sw = 62, sh = 58;
    QLinearGradient wall(sx, 0, sx + sw, 0);
    wall.setColorAt(0.0, QColor(210, 196, 176));
    wall.setColorAt(1.0, QColor(150, 130, 116));
    p.setBrush(wall);
    // The outline is still switched off from the sheets above. Door, window and broken wall top
    // are given as fractions of the wall's width and height, measured from its foot at sy.
    p.drawRect(QRectF(sx, sy - sh, sw, sh));
    p.setBrush(QColor(40, 34, 34));
    p.drawRect(QRectF(sx + sw * 0.35, sy - sh * 0.55, sw * 0.3, sh * 0.55));
    p.setBrush(QColor(70, 60, 60));
    p.drawRect(QRectF(sx + sw * 0.15, sy - sh * 0.86, sw * 0.18, sh * 0.16));
    QPolygonF brokenTop({QPointF(sx - 2, sy - sh), QPointF(sx + sw * 0.3, sy - sh - 6),
                         QPointF(sx + sw * 0.45, sy - sh + 2), QPointF(sx + sw + 2, sy - sh - 3),
                         QPointF(sx + sw + 2, sy - sh + 4), QPointF(sx - 2, sy - sh + 4)});
    p.setBrush(QColor(50, 44, 46));
    p.drawPolygon(brokenTop);
    p.setPen(QPen(QColor(40, 34, 34, 200), 0.7));
    p.drawLine(QPointF(sx + sw * 0.7, sy - sh), QPointF(sx + sw * 0.8, sy - sh * 0.4));
    rp.figure(QPointF(size.width() * 0.4, horizon + 40), 26, Silhouette, Pose::Standing, false);
    rp.figure(QPointF(size.width() * 0.44, horizon + 41), 24, QColor(52, 40, 44), Pose::Bending, false);
}

// Paints the sky over the whole picture first and builds the arcade on top of it, so every roof
// panel left out later shows sky. Shop fronts, floor, roof, light and people then follow in that
// order.
void photoArcade(RuinPainter& rp, const QSizeF& size)
{
    const Camera camera{size.width() * 0.5, size.height() * 0.55, size.width() * 0.75, 1.6};
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    // The sky seen at the far end and through the broken roof.
    rp.verticalGradient(QRectF(0, 0, size.width(), size.height()),
                        {{0.0, QColor(60, 70, 110)}, {0.5, QColor(170, 120, 120)}, {1.0, QColor(230, 170, 120)}});
    rp.smoke(QPointF(size.width() * 0.7, camera.horizon), 150, 14, -0.3, QColor(90, 80, 86, 140));
    // The hall's measurements in metres, shared by fronts, floor and roof so that their edges
    // meet.
    const qreal halfWidth = 4.0, wallTop = 4.2, apex = 6.2, far = 90;
    // Shop fronts on both sides, their shutters buckled.
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
        const qreal side = sideIndex == 0 ? -halfWidth : halfWidth;
        // Walks from the far end towards the viewer, so nearer fronts cover farther ones without
        // sorting. The near end is held at 2 m, which keeps the division by depth well away from
        // zero and also ends the loop.
        for (qreal z = far; z > 2.0;) {
            const qreal length = r.range(4, 6);
            const qreal z0 = std::max(2.0, z - length);
            const qreal distance = std::min(1.0, z / far);
            const QColor front =
                RuinPainter::mix(RuinPainter::mix(QColor(150, 140, 130), QColor(110, 90, 80), r.unit()),
                                 QColor(190, 150, 130), distance * 0.7);
            const bool open = r.chance(0.35);
            facade(rp, camera, side, z0, z, wallTop, [&](qreal w, qreal h) {
                p.fillRect(QRectF(0, -h, w, h), front);
                // The darker strip takes the top 22 per cent of the front. The shutter covers the
                // lower 74 per cent, leaving a narrow band of plain wall between them.
                p.fillRect(QRectF(0, -h, w, h * 0.22), front.darker(140));
                const QRectF shutter(w * 0.06, -h * 0.74, w * 0.88, h * 0.74);
                if (open) {
                    p.fillRect(shutter, QColor(26, 22, 24));
                } else {
                    p.fillRect(shutter, front.lighter(115));
                    p.setPen(QPen(front.darker(150), h * 0.01));
                    // Slats lie 4 per cent of the height apart, and their right ends move by at
                    // most 1.8 per cent up or down, so even two neighbours bent towards each other
                    // do not cross.
                    for (qreal y = shutter.top(); y < 0; y += h * 0.04)
                        p.drawLine(QPointF(shutter.left(), y),
                                   QPointF(shutter.right(), y + r.range(-0.3, 0.3) * h * 0.06));
                }
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(200, 60, 50));
                p.drawEllipse(QPointF(w * 0.5, -h * 0.9), h * 0.05, h * 0.05);
            });
            // The next front begins where this one ended, less a gap of up to 0.3 m.
            z = z0 - r.range(0, 0.3);
        }
    }
    // The floor of square tiles, strewn with glass and fallen panels.
    QPolygonF floor({camera.project(-halfWidth, 0, far), camera.project(halfWidth, 0, far),
                     camera.project(halfWidth, 0, 1.5), camera.project(-halfWidth, 0, 1.5)});
    QLinearGradient floorShade(0, camera.horizon, 0, size.height());
    floorShade.setColorAt(0.0, QColor(190, 160, 140));
    floorShade.setColorAt(1.0, QColor(90, 80, 78));
    p.setPen(Qt::NoPen);
    p.setBrush(floorShade);
    p.drawPolygon(floor);
    p.setPen(QPen(QColor(70, 60, 60, 120), 0.5));
    // One joint per metre of width. Straight lines on the floor stay straight in perspective, so
    // the two end points are enough.
    for (qreal x = -halfWidth; x <= halfWidth; x += 1.0)
        p.drawLine(camera.project(x, 0, far), camera.project(x, 0, 1.5));
    // The joints across the hall grow apart by 18 per cent each time instead of lying a metre
    // apart. This takes 25 lines from 1.5 m to the far end, where even metres would take almost
    // ninety that merge near the horizon.
    for (qreal z = 1.5; z < far; z *= 1.18)
        p.drawLine(camera.project(-halfWidth, 0, z), camera.project(halfWidth, 0, z));
    // The arched roof: ribs at every bay, panels between them, many gone.
    std::vector<qreal> ribs;
    // Holds rib depths from far to near: steps of 6 m down to 18 m, then of 3.5 m down to 4 m. The
    // loop over the bays relies on this order for both painting sequence and telling the far edge
    // from the near one.
    for (qreal z = far; z > 1.6; z -= (z > 20 ? 6 : 3.5))
        ribs.push_back(z);
    // Maps u from 0 at the left wall to 1 at the right onto the roof's curve, which rises as half
    // a sine wave. At u = 0.5 the height is 4.2 + 2.0 = 6.2 m, and at both ends it is the wall
    // top.
    auto archPoint = [&](qreal u, qreal z) {
        const qreal x = -halfWidth + 2 * halfWidth * u;
        const qreal y = wallTop + (apex - wallTop) * std::sin(u * 3.14159265);
        return camera.project(x, y, z);
    };
    for (std::size_t i = 0; i + 1 < ribs.size(); ++i) {
        const qreal zFar = ribs[i], zNear = ribs[i + 1];
        for (int panel = 0; panel < 8; ++panel) {
            const qreal u0 = panel / 8.0, u1 = (panel + 1) / 8.0;
            // Skipping a panel is what makes a hole. Near bays lose 45 per cent of theirs and
            // distant ones 20, so the damage is plain in front while the roof still closes in the
            // distance.
            if (r.chance(zNear < 30 ? 0.45 : 0.2))
                continue;
            QPolygonF quad({archPoint(u0, zFar), archPoint(u1, zFar), archPoint(u1, zNear), archPoint(u0, zNear)});
            // Corners 2 and 3 are the panel's near edge. Lowering just those by 1.5 to 3 m leaves
            // the far edge on its rib, so the panel swings down towards the viewer.
            const bool hanging = zNear < 25 && r.chance(0.12);
            if (hanging) {
                const QPointF drop(0, camera.scale(zNear) * r.range(1.5, 3.0));
                quad[2] += drop;
                quad[3] += drop;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(
                RuinPainter::withAlpha(RuinPainter::mix(QColor(220, 210, 190), QColor(140, 150, 160), r.unit()), 200));
            p.drawPolygon(quad);
        }
        QPainterPath rib;
        rib.moveTo(archPoint(0, zNear));
        // Ribs nearer than 12 m sag on their right half: the drop grows by 0.4 pixels a point
        // after the middle and reaches 4.8 at the wall.
        for (int k = 1; k <= 24; ++k)
            rib.lineTo(archPoint(k / 24.0, zNear) + QPointF(0, zNear < 12 && k > 12 ? (k - 12) * 0.4 : 0));
        p.setPen(QPen(QColor(50, 46, 52), std::max(0.6, camera.scale(zNear) * 0.15)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rib);
    }
    p.setPen(QPen(QColor(50, 46, 52), 0.8));
    // Five beams run the length of the hall. They are painted after the panels and so remain
    // visible across them.
    for (int k = 0; k <= 8; k += 2) {
        p.drawLine(archPoint(k / 8.0, far), archPoint(k / 8.0, 1.7));
    }
    // Light falls through the holes onto the floor.
    for (int i = 0; i < 4; ++i) {
        // The shaft widens from about 0.64 m at the roof to 1.6 m on the floor and lands slightly
        // nearer the viewer than it enters. Its colour fades to nothing at the foot, so it has no
        // hard lower edge.
        const qreal z = r.range(5, 20);
        const QPointF top = archPoint(r.range(0.3, 0.7), z);
        const QPointF foot = camera.project(r.range(-2, 2), 0, z * 0.9);
        QLinearGradient beamLight(top, foot);
        beamLight.setColorAt(0.0, QColor(255, 230, 190, 70));
        beamLight.setColorAt(1.0, QColor(255, 230, 190, 0));
        const qreal spread = camera.scale(z) * 0.8;
        QPolygonF shaft({top + QPointF(-spread * 0.4, 0), top + QPointF(spread * 0.4, 0), foot + QPointF(spread, 0),
                         foot + QPointF(-spread, 0)});
        p.setPen(Qt::NoPen);
        p.setBrush(beamLight);
        p.drawPolygon(shaft);
    }
    for (int i = 0; i < 7; ++i) {
        const qreal z = r.range(3, 30);
        const QPointF at = camera.project(r.range(-3.5, 2.5), 0, z);
        const qreal s = camera.scale(z);
        // The rectangle's lower edge is the projected ground line, so the heap rests on the floor
        // at its own depth.
        rp.rubble(QRectF(at.x(), at.y() - s * 0.6, s * r.range(1.2, 2.5), s * 0.6), QColor(120, 104, 96), int(8 + s));
    }
    rp.figure(camera.project(0.8, 0, 14), camera.scale(14) * 1.65, Silhouette, Pose::Standing, true);
}

// A daylight scene in three layers: sky and hills, a row of damaged houses just below the horizon,
// and a strewn foreground that hides the lower edge of that row and carries the people.
void photoClearing(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.5;
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    // A pale winter morning, the first one after.
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 4),
                        {{0.0, QColor(120, 140, 170)}, {0.7, QColor(206, 200, 196)}, {1.0, QColor(236, 216, 190)}});
    rp.glow(QPointF(size.width() * 0.15, horizon * 0.5), size.width() * 0.3, QColor(255, 240, 210, 140));
    rp.ridge(0, size.width(), horizon - 8, 40, 0.01, horizon + 4, QColor(130, 140, 160), QColor(150, 150, 160));
    rp.smoke(QPointF(size.width() * 0.85, horizon), 120, 10, -0.3, QColor(150, 146, 150, 120));
    p.fillRect(QRectF(0, horizon, size.width(), size.height() - horizon), QColor(110, 100, 96));
    // Houses behind, still standing, a blue sheet stretched over a broken roof.
    rp.house(-10, horizon + 26, 90, 84, QColor(170, 160, 144), Tile, 0, 0.4);
    QPolygonF tarp(
        {QPointF(-4, horizon - 21), QPointF(84, horizon - 21), QPointF(66, horizon - 48), QPointF(12, horizon - 50)});
    // The sheet's corners are written for a house standing on the horizon and then moved down by
    // 26, the same offset as that house's ground line. The gradient that follows is already given
    // in the shifted position.
    tarp = QTransform().translate(0, 26).map(tarp);
    p.setPen(Qt::NoPen);
    QLinearGradient tarpShade(0, horizon - 24, 0, horizon + 6);
    tarpShade.setColorAt(0.0, Tarp.lighter(130));
    tarpShade.setColorAt(1.0, Tarp.darker(110));
    p.setBrush(tarpShade);
    p.drawPolygon(tarp);
    rp.house(size.width() * 0.62, horizon + 22, 100, 70, QColor(150, 130, 110), Tile, -4, 0.7);
    rp.collapsedHouse(size.width() * 0.25, horizon + 30, 120, 70, QColor(160, 140, 120), Tile);
    // The pole's foot lies four rows below the upper edge of the foreground painted next, which
    // buries it. Both wires end ten pixels outside the picture, so no loose end is seen.
    const QPointF top = rp.pole(QPointF(size.width() * 0.56, horizon + 34), 110, 8, QColor(60, 56, 60));
    rp.wire(top, QPointF(size.width() + 10, top.y() + 10), 12, QColor(40, 36, 40));
    rp.wire(top, QPointF(-10, top.y() + 30), 20, QColor(40, 36, 40));
    // The heap in front that the neighbours are clearing by hand.
    p.fillRect(QRectF(0, horizon + 30, size.width(), size.height()), QColor(118, 106, 98));
    // Starts at the same row as the foreground fill, so no grit falls on the houses.
    rp.speckle(QRectF(0, horizon + 30, size.width(), size.height() - horizon - 30), QColor(180, 160, 150),
               QColor(50, 44, 44), 1200, 2.5);
    rp.rubble(QRectF(size.width() * 0.05, horizon + 38, size.width() * 0.7, 70), QColor(120, 100, 86), 420);
    rp.rubble(QRectF(size.width() * 0.55, horizon + 70, size.width() * 0.5, 50), QColor(100, 90, 84), 260);
    // Position is a fraction of the picture and height is in pixels. A figure lower in the picture
    // is nearer, so its height should be larger.
    const struct {
        qreal x, y, height;
        Pose pose;
        bool helmet;
    } people[] = {
        {0.18, 0.86, 46, Pose::Bending, true},  {0.3, 0.8, 44, Pose::Carrying, false},
        {0.42, 0.9, 50, Pose::Standing, true},  {0.52, 0.78, 40, Pose::Bending, false},
        {0.74, 0.95, 54, Pose::Carrying, true}, {0.86, 0.88, 48, Pose::Kneeling, false},
    };
    for (const auto& person : people) {
        const QColor colour = RuinPainter::mix(QColor(40, 40, 56), QColor(90, 60, 50), r.unit());
        rp.figure(QPointF(size.width() * person.x, size.height() * person.y), person.height, colour, person.pose,
                  person.helmet);
    }
    // A wheelbarrow of tiles.
    const QPointF barrow(size.width() * 0.62, size.height() * 0.93);
    p.setBrush(QColor(70, 90, 80));
    // The tray is 30 pixels wide at the bottom and 40 at the rim.
    p.drawPolygon(QPolygonF({barrow, barrow + QPointF(30, 0), barrow + QPointF(36, -12), barrow + QPointF(-4, -12)}));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(barrow + QPointF(6, 2), 4, 4);
    // The tiles overlap the tray's rim by two pixels, which makes them look as if they lie in it.
    rp.rubble(QRectF(barrow.x() - 3, barrow.y() - 20, 38, 10), QColor(90, 94, 104), 30);
}

// Goes from the night sky and the school to the yard with its tents, and last to the fire and the
// people in front of everything else.
void shotShelter(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.5;
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 4),
                        {{0.0, QColor(16, 20, 48)}, {0.6, QColor(70, 50, 90)}, {1.0, QColor(190, 100, 80)}});
    // The school behind the yard, a few windows lit.
    const QRectF school(size.width() * 0.12, horizon - 46, size.width() * 0.7, 50);
    p.fillRect(school, QColor(70, 60, 74));
    // Three floors of windows 15 pixels apart fit in the 50-pixel wall with a margin. Each window
    // is lit with a probability of 30 per cent.
    for (int floorIndex = 0; floorIndex < 3; ++floorIndex)
        for (qreal x = school.left() + 6; x < school.right() - 8; x += 12)
            p.fillRect(QRectF(x, school.top() + 6 + floorIndex * 15, 7, 8),
                       r.chance(0.3) ? QColor(250, 210, 140) : QColor(40, 36, 50));
    rp.bareTree(QPointF(size.width() * 0.06, horizon + 6), 80, QColor(30, 24, 30));
    rp.bareTree(QPointF(size.width() * 0.92, horizon + 4), 70, QColor(30, 24, 30));
    QLinearGradient yard(0, horizon, 0, size.height());
    yard.setColorAt(0.0, QColor(110, 84, 80));
    yard.setColorAt(1.0, QColor(48, 38, 40));
    p.fillRect(QRectF(0, horizon + 4, size.width(), size.height()), yard);
    // Rows of tents, farther ones smaller.
    const QColor colours[] = {Tarp, QColor(60, 130, 90), QColor(200, 110, 50), QColor(150, 150, 160)};
    for (int row = 0; row < 4; ++row) {
        // Depth takes the values 0.25, 0.5, 0.75 and 1. Squaring it for the row's position crowds
        // the far rows together near the horizon, while the tent width grows evenly from 29 to 62
        // pixels.
        const qreal depth = 0.25 + row * 0.25;
        const qreal y = horizon + 8 + depth * depth * (size.height() - horizon - 14);
        const qreal w = 18 + 44 * depth;
        // A row starts up to one tent width outside the left edge and runs past the right one, so
        // tents are cut off by the frame. Steps of at least 1.15 widths keep neighbours from
        // overlapping.
        for (qreal x = r.range(-w, 0); x < size.width() + w; x += w * r.range(1.15, 1.5)) {
            // Far tents take 40 per cent of the dusk colour and the nearest 10.
            const QColor c = RuinPainter::mix(colours[r.integer(0, 3)], QColor(120, 80, 90), 0.5 - depth * 0.4);
            rp.tent(QPointF(x, y), w, w * 0.55, c);
        }
    }
    // A fire in a drum, and people warming their hands around it.
    const QPointF fire(size.width() * 0.5, size.height() * 0.9);
    // The order builds the fire up: the glow behind, the drum over it, then flames and smoke from
    // its rim 14 pixels above the foot.
    rp.glow(fire + QPointF(0, -10), 70, QColor(255, 150, 60, 120));
    p.setBrush(QColor(50, 46, 50));
    p.drawRect(QRectF(fire.x() - 7, fire.y() - 14, 14, 14));
    rp.fireGlow(fire + QPointF(0, -16), 8, 9);
    rp.smoke(fire + QPointF(0, -22), 60, 5, 0.4, QColor(120, 100, 100, 100));
    // The outer two figures are a little shorter than the inner two, about 33 against 36 pixels.
    // The second from the left kneels.
    const qreal offsets[] = {-34, -20, 20, 34};
    for (int i = 0; i < 4; ++i)
        rp.figure(fire + QPointF(offsets[i], 6), 40 - std::abs(offsets[i]) * 0.2, QColor(24, 20, 26),
                  i == 1 ? Pose::Kneeling : Pose::Standing, false);
}

// Builds the town as overlapping strips, each filled down to the lower edge of the picture, so a
// nearer strip hides the lower part of the ones behind it.
void shotPanorama(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.42;
    SeededRandom& r = rp.random();
    rp.verticalGradient(QRectF(0, 0, size.width(), size.height()), eveningSky());
    rp.glow(QPointF(size.width() * 0.7, horizon), size.width() * 0.25, QColor(255, 190, 120, 160));
    rp.cloudBand(QRectF(0, 10, size.width(), horizon * 0.6), QColor(70, 40, 70, 130), 18);
    // The sea on the horizon, then the town climbing towards the viewer's hill.
    rp.painter().fillRect(QRectF(0, horizon, size.width(), 6), QColor(170, 110, 104));
    for (int band = 0; band < 6; ++band) {
        // Runs from 0 at the sea to 1 nearest the viewer. Its square sets the row, so the strips
        // lie close together far away and spread out towards the front.
        const qreal t = band / 5.0;
        const qreal y = horizon + 6 + t * t * (size.height() - horizon) * 0.95;
        const QColor colour = RuinPainter::mix(QColor(150, 96, 100), QColor(40, 30, 36), t);
        rp.roofline(-5, size.width() + 5, y, 3 + 6 * t, size.height() + 2, colour, 0.35);
        if (band >= 3) {
            // Near enough to see single houses: roofs standing, roofs down.
            const qreal unit = 6 + 8 * t;
            // Houses belong to the strip just painted and come before the next one, whose rooftops
            // then cover their feet. The first starts partly outside the left edge.
            for (qreal x = r.range(-unit, 0); x < size.width(); x += unit * r.range(1.4, 2.4)) {
                const qreal ground = y + unit * r.range(0.6, 1.2);
                const QColor wall = RuinPainter::mix(Plaster, colour, 0.55);
                const QColor tile = RuinPainter::mix(Tile, colour, 0.35);
                if (r.chance(0.4))
                    rp.collapsedHouse(x, ground, unit * 1.4, unit * 1.2, wall, tile);
                else
                    rp.house(x, ground, unit * 1.4, unit * 1.2, wall, tile, r.range(-6, 6), 0.6);
            }
        }
    }
    // Fires and smoke come after all the strips, so no rooftops hide them.
    for (int i = 0; i < 6; ++i) {
        const qreal x = r.range(size.width() * 0.05, size.width() * 0.95);
        const qreal y = horizon + r.range(10, 60);
        rp.fireGlow(QPointF(x, y), 10 + r.range(0, 12), 4);
        rp.smoke(QPointF(x, y), r.range(80, 130), r.range(7, 12), 0.9, QColor(66, 56, 60, 210));
    }
    // The crest is based just below the picture and at most 30 pixels high, so the viewer's own
    // hill shows as a dark rim of up to 28 pixels.
    rp.ridge(0, size.width(), size.height() + 2, 30, 0.01, size.height() + 10, QColor(20, 16, 20), QColor(10, 8, 10));
    rp.bareTree(QPointF(size.width() * 0.05, size.height()), 90, QColor(16, 12, 16));
}

void shotViaduct(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.62;
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 4), eveningSky());
    rp.glow(QPointF(size.width() * 0.25, horizon), size.width() * 0.25, QColor(255, 200, 130, 170));
    rp.cloudBand(QRectF(0, 5, size.width(), horizon * 0.5), QColor(60, 40, 70, 120), 16);
    rp.roofline(0, size.width(), horizon + 4, 5, size.height(), QColor(70, 46, 58), 0.3);
    rp.smoke(QPointF(size.width() * 0.9, horizon), 100, 9, -0.4, Smoke);
    p.fillRect(QRectF(0, horizon + 8, size.width(), size.height()), QColor(56, 44, 48));
    rp.speckle(QRectF(0, horizon + 8, size.width(), size.height() - horizon - 8), QColor(140, 110, 100),
               QColor(20, 16, 18), 700, 1.8);
    const QColor concrete(150, 136, 132);
    // Upper edge and thickness of the deck. Piers, the fallen stretch, railings and cars are all
    // placed from these two values.
    const qreal deckY = size.height() * 0.34, deckH = 9;
    // Standing piers and deck on the left; the rest lies on its side.
    for (qreal x = 20; x < size.width() * 0.38; x += 56) {
        QLinearGradient pier(x, 0, x + 12, 0);
        pier.setColorAt(0.0, concrete.lighter(110));
        pier.setColorAt(1.0, concrete.darker(150));
        // The pier runs from the underside of the deck to four rows below the upper edge of the
        // ground, so it stands in the ground and not on its rim.
        p.fillRect(QRectF(x, deckY + deckH, 12, horizon + 12 - deckY - deckH), pier);
        p.fillRect(QRectF(x - 4, deckY + deckH, 20, 4), concrete.darker(120));
    }
    QLinearGradient deck(0, deckY, 0, deckY + deckH);
    deck.setColorAt(0.0, concrete.lighter(120));
    deck.setColorAt(1.0, concrete.darker(140));
    p.fillRect(QRectF(-5, deckY, size.width() * 0.4, deckH), deck);
    p.fillRect(QRectF(-5, deckY - 3, size.width() * 0.4, 3), QColor(90, 84, 86));
    // The fallen stretch: the deck tipped over, its underside facing us,
    // the piers snapped off at their feet.
    const qreal fallLeft = size.width() * 0.38;
    // The order of the points matters to the lines drawn below: 1 to 2 is the upper edge and 4 to
    // 3 the lower one, both from left to right. Point 0 is the break at the standing deck.
    QPolygonF fallen({QPointF(fallLeft, deckY + deckH), QPointF(fallLeft + 18, deckY + 2),
                      QPointF(size.width() + 10, horizon - 8), QPointF(size.width() + 10, horizon + 14),
                      QPointF(fallLeft + 30, horizon + 14)});
    QLinearGradient under(0, deckY, 0, horizon + 14);
    under.setColorAt(0.0, concrete.darker(110));
    under.setColorAt(1.0, concrete.darker(190));
    p.setPen(Qt::NoPen);
    p.setBrush(under);
    p.drawPolygon(fallen);
    p.setPen(QPen(concrete.darker(220), 0.8));
    // Joins points at the same fraction along both edges, so the ribs turn gradually with the
    // shape of the deck.
    for (qreal t = 0.1; t < 1.0; t += 0.09) {
        const QPointF a = fallen[1] + (fallen[2] - fallen[1]) * t;
        const QPointF b = fallen[4] + (fallen[3] - fallen[4]) * t;
        p.drawLine(a, b);
    }
    for (qreal x = fallLeft + 60; x < size.width(); x += 58) {
        const qreal lean = r.range(-40, 40);
        p.save();
        // Moving the origin to the foot of the stump makes it tilt about that point. The block is
        // always 26 pixels long and only its top varies, so between 12 and 26 pixels show above
        // the foot and the rest lies below it.
        p.translate(x, horizon + 14);
        p.rotate(lean);
        p.fillRect(QRectF(-6, -r.range(12, 26), 12, 26), concrete.darker(130));
        p.restore();
    }
    // Railings hanging off the edge, and cars stranded at the break.
    p.setPen(QPen(QColor(60, 56, 60), 0.6));
    // Fourteen bent posts, three pixels apart, start just right of the break and hang down by
    // different lengths.
    for (int i = 0; i < 14; ++i) {
        const qreal x = fallLeft + 20 + i * 3;
        p.drawLine(QPointF(x, deckY + 1), QPointF(x + r.range(-2, 2), deckY + r.range(8, 22)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 60, 50));
    // Both cars stand left of the break with their wheels at the same row on the deck.
    p.drawRoundedRect(QRectF(fallLeft - 26, deckY - 9, 18, 7), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(fallLeft - 52, deckY - 8, 16, 6), 2, 2);
    rp.rubble(QRectF(fallLeft - 10, horizon + 4, 90, 16), QColor(120, 110, 106), 80);
    rp.figure(QPointF(size.width() * 0.3, size.height() - 6), 24, Silhouette, Pose::Standing, true);
    rp.figure(QPointF(size.width() * 0.33, size.height() - 5), 23, Silhouette, Pose::Standing, false);
}

void shotMemorial(RuinPainter& rp, const QSizeF& size)
{
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    // Night; a cracked garden wall where neighbours leave flowers.
    rp.verticalGradient(QRectF(0, 0, size.width(), size.height()),
                        {{0.0, QColor(8, 10, 24)}, {1.0, QColor(30, 24, 36)}});
    const qreal wallTop = size.height() * 0.3, wallBottom = size.height() * 0.72;
    for (qreal y = wallTop; y < wallBottom; y += 11) {
        // Every second course is moved left by half a stone to give the bond of a wall. Starting
        // at -11 instead of 0 keeps the left edge filled.
        const qreal shift = (int((y - wallTop) / 11) % 2) * 11;
        for (qreal x = -shift; x < size.width(); x += 22) {
            const QColor stone = RuinPainter::mix(QColor(96, 88, 86), QColor(70, 64, 66), r.unit());
            p.setPen(QPen(QColor(30, 26, 28), 0.7));
            p.setBrush(stone);
            p.drawRect(QRectF(x, y, 22, 11));
        }
    }
    QPolygonF crack({QPointF(size.width() * 0.62, wallTop), QPointF(size.width() * 0.7, wallTop),
                     QPointF(size.width() * 0.64, wallTop + 40), QPointF(size.width() * 0.7, wallTop + 80),
                     QPointF(size.width() * 0.6, wallBottom), QPointF(size.width() * 0.56, wallTop + 70)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 12, 18));
    // Must follow the stones, which would otherwise cover it.
    p.drawPolygon(crack);
    QLinearGradient ground(0, wallBottom, 0, size.height());
    ground.setColorAt(0.0, QColor(50, 40, 40));
    ground.setColorAt(1.0, QColor(20, 16, 18));
    // The last course of stones can reach up to 11 pixels below the wall's lower edge; the ground
    // painted here trims it.
    p.fillRect(QRectF(0, wallBottom, size.width(), size.height()), ground);
    // The warm light of the candles over everything near them.
    rp.glow(QPointF(size.width() * 0.5, size.height() * 0.8), size.width() * 0.7, QColor(255, 150, 70, 90));
    // Bunches of flowers in jars, wrapped in paper.
    const struct {
        qreal x, y, scale;
        QColor colour;
    } bunches[] = {
        {0.22, 0.78, 1.0, QColor(236, 232, 220)},
        {0.78, 0.77, 1.0, QColor(240, 210, 80)},
        {0.36, 0.82, 0.8, QColor(230, 120, 140)},
        {0.66, 0.83, 0.8, QColor(236, 232, 220)},
    };
    for (const auto& b : bunches) {
        const QPointF base(size.width() * b.x, size.height() * b.y);
        p.setPen(QPen(QColor(60, 110, 60), 1.0));
        for (int k = 0; k < 5; ++k) {
            const QPointF head = base + QPointF(r.range(-12, 12), -r.range(26, 40)) * b.scale;
            p.drawLine(base, head);
            rp.flower(head, 5.5 * b.scale, b.colour);
            // The flower brush works on the same painter and may leave another pen behind, so the
            // stem colour is set again for the next stem.
            p.setPen(QPen(QColor(60, 110, 60), 1.0));
        }
        p.setPen(Qt::NoPen);
        // The jar is partly transparent and painted after the stems, so they show through it.
        p.setBrush(QColor(180, 200, 210, 170));
        p.drawRoundedRect(QRectF(base.x() - 8 * b.scale, base.y() - 4, 16 * b.scale, 18 * b.scale), 3, 3);
    }
    // Each entry holds the position as fractions and the height in pixels; the width is 30 per
    // cent of the height.
    const qreal candles[][3] = {{0.5, 0.9, 34}, {0.42, 0.93, 24}, {0.58, 0.93, 26}, {0.3, 0.95, 18}, {0.7, 0.96, 20}};
    for (const auto& c : candles)
        rp.candle(QPointF(size.width() * c[0], size.height() * c[1]), c[2], c[2] * 0.3);
    // A paper crane and a small hand-written board, left by a child.
    p.setBrush(QColor(230, 80, 80));
    const QPointF crane(size.width() * 0.82, size.height() * 0.93);
    p.drawPolygon(QPolygonF({crane, crane + QPointF(10, -8), crane + QPointF(6, 0), crane + QPointF(14, -2)}));
    p.setBrush(QColor(220, 210, 180));
    p.drawRect(QRectF(size.width() * 0.44, size.height() * 0.55, 20, 26));
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    for (int k = 0; k < 3; ++k)
        p.drawLine(QPointF(size.width() * 0.44 + 5 + k * 5, size.height() * 0.55 + 4),
                   QPointF(size.width() * 0.44 + 5 + k * 5, size.height() * 0.55 + 22));
}

// Places a ruined railway deck over a grey town. The two standing parts, the fallen piece, the
// masts and the broken wire all take their positions from the same gap between gapLeft and
// gapRight.
void shotRailway(RuinPainter& rp, const QSizeF& size)
{
    const qreal horizon = size.height() * 0.66;
    QPainter& p = rp.painter();
    SeededRandom& r = rp.random();
    // Grey morning haze over the line.
    rp.verticalGradient(QRectF(0, 0, size.width(), horizon + 4),
                        {{0.0, QColor(90, 100, 130)}, {0.6, QColor(180, 170, 170)}, {1.0, QColor(220, 190, 160)}});
    rp.ridge(0, size.width(), horizon - 12, 30, 0.008, horizon + 4, QColor(120, 124, 140), QColor(140, 136, 146));
    rp.smoke(QPointF(size.width() * 0.15, horizon), 100, 10, 0.5, QColor(120, 110, 114, 140));
    rp.roofline(0, size.width(), horizon + 6, 5, size.height(), QColor(90, 80, 86), 0.35);
    p.fillRect(QRectF(0, horizon + 10, size.width(), size.height()), QColor(80, 70, 70));
    rp.speckle(QRectF(0, horizon + 10, size.width(), size.height() - horizon - 10), QColor(160, 150, 146),
               QColor(30, 26, 28), 700, 1.8);
    const QColor concrete(170, 160, 156);
    const qreal deckY = size.height() * 0.38, deckH = 8;
    const qreal gapLeft = size.width() * 0.42, gapRight = size.width() * 0.62;
    // Draws a standing piece of deck with its piers, the first 14 pixels in and the others 46
    // apart. No pier starts within 8 pixels of the right end, so none sticks out beyond the deck.
    auto span = [&](qreal x0, qreal x1) {
        QLinearGradient g(0, deckY, 0, deckY + deckH);
        g.setColorAt(0.0, concrete.lighter(115));
        g.setColorAt(1.0, concrete.darker(140));
        p.fillRect(QRectF(x0, deckY, x1 - x0, deckH), g);
        for (qreal x = x0 + 14; x < x1 - 8; x += 46) {
            QLinearGradient pier(x, 0, x + 10, 0);
            pier.setColorAt(0.0, concrete);
            pier.setColorAt(1.0, concrete.darker(160));
            p.fillRect(QRectF(x, deckY + deckH, 10, horizon + 10 - deckY - deckH), pier);
        }
    };
    span(-5, gapLeft);
    span(gapRight, size.width() + 5);
    // The span between dropped to the ground at one end, rails hanging.
    QPolygonF dropped({QPointF(gapLeft + 2, deckY + deckH), QPointF(gapRight - 4, horizon + 6),
                       QPointF(gapRight - 6, horizon + 14), QPointF(gapLeft - 2, deckY + deckH + 8)});
    p.setPen(Qt::NoPen);
    p.setBrush(concrete.darker(125));
    p.drawPolygon(dropped);
    p.setPen(QPen(QColor(60, 56, 58), 0.8));
    // The rail follows the slope of the fallen piece, from the left edge of the gap down to the
    // ground.
    p.drawLine(QPointF(gapLeft, deckY - 1), QPointF(gapRight - 8, horizon + 4));
    QPainterPath rail;
    rail.moveTo(gapRight, deckY - 1);
    // The other rail starts at the right edge of the gap and curves down into it, as if its
    // support had gone.
    rail.cubicTo(QPointF(gapRight - 10, deckY + 10), QPointF(gapRight - 20, deckY + 30),
                 QPointF(gapRight - 14, deckY + 50));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rail);
    // Overhead line masts along the deck, some bent over.
    QPointF previous;
    for (qreal x = 10; x < size.width(); x += 40) {
        // There is nothing to stand on over the gap, and a margin of 4 pixels keeps masts off the
        // broken edges.
        if (x > gapLeft - 4 && x < gapRight + 4)
            continue;
        const QPointF top = rp.pole(QPointF(x, deckY), 26, r.range(-10, 10), QColor(70, 70, 80));
        // A point at the origin means that no mast has been placed yet. Masts stand 40 pixels
        // apart and a lean of 10 degrees moves a 26-pixel mast's top by about 4.5, so neighbours
        // stay within 49 pixels and get a wire. With one mast skipped the distance is at least 71,
        // and no wire crosses the gap.
        if (!previous.isNull() && std::abs(top.x() - previous.x()) < 60)
            rp.wire(previous, top, 2, QColor(50, 50, 60));
        previous = top;
    }
    // The torn wire starts near the left edge of the gap and ends on the low end of the fallen
    // piece.
    rp.wire(previous.isNull() ? QPointF(gapLeft, deckY - 20) : QPointF(gapLeft - 10, deckY - 22),
            QPointF(gapRight - 20, horizon + 4), 10, QColor(50, 50, 60));
    rp.rubble(QRectF(gapLeft - 20, horizon - 4, 120, 18), QColor(130, 120, 116), 90);
    rp.figure(QPointF(size.width() * 0.72, size.height() - 8), 26, Silhouette, Pose::Standing, true);
    rp.figure(QPointF(size.width() * 0.76, size.height() - 6), 24, QColor(60, 50, 50), Pose::Carrying, true);
}

// The dawn over the town as it has been rebuilt, for the lower part of the poem.
void dawnTown(RuinPainter& rp, const QRectF& area)
{
    // Everything is placed relative to the given area. Some shapes run a few pixels past its
    // sides, and the caller's clip holds them in.
    QPainter& p = rp.painter();
    // For the poem's band from row 330 to 788 the horizon falls at about row 582, inside the part
    // that the fade leaves fully visible.
    const qreal horizon = area.top() + area.height() * 0.55;
    rp.verticalGradient(QRectF(area.left(), area.top(), area.width(), horizon - area.top() + 4),
                        {{0.0, QColor(30, 40, 90)},
                         {0.5, QColor(120, 100, 150)},
                         {0.85, QColor(240, 160, 120)},
                         {1.0, QColor(255, 214, 150)}});
    rp.glow(QPointF(area.center().x() + 40, horizon), area.width() * 0.45, QColor(255, 220, 160, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 246, 220));
    // The sun's lower part reaches below the horizon and is covered by the ground painted
    // afterwards.
    p.drawEllipse(QPointF(area.center().x() + 40, horizon - 4), 12, 12);
    rp.cloudBand(QRectF(area.left(), area.top() + 20, area.width(), area.height() * 0.3), QColor(255, 190, 170, 90),
                 10);
    rp.ridge(area.left(), area.right(), horizon - 2, 36, 0.012, horizon + 4, QColor(90, 80, 120), QColor(120, 96, 120));
    QLinearGradient ground(0, horizon, 0, area.bottom());
    ground.setColorAt(0.0, QColor(90, 70, 90));
    ground.setColorAt(1.0, QColor(30, 24, 36));
    p.fillRect(QRectF(area.left(), horizon, area.width(), area.bottom() - horizon), ground);
    for (int band = 0; band < 4; ++band) {
        const qreal t = band / 3.0;
        const qreal y = horizon + 4 + t * t * (area.bottom() - horizon) * 0.7;
        const QColor colour = RuinPainter::mix(QColor(130, 100, 120), QColor(44, 36, 50), t);
        // A damage of 0 sets this town apart from the other scenes, which pass 0.3 to 0.4.
        rp.roofline(area.left() - 5, area.right() + 5, y, 4 + 6 * t, area.bottom(), colour, 0.0);
    }
    // New roofs catch the first light; a crane still stands over the town.
    SeededRandom& r = rp.random();
    for (int i = 0; i < 40; ++i) {
        const QPointF at(r.range(area.left(), area.right()), horizon + r.range(6, 60));
        p.setBrush(QColor(255, 200, 140, 120));
        p.drawRect(QRectF(at, QSizeF(r.range(2, 6), 1.0)));
    }
    for (int i = 0; i < 16; ++i) {
        const QPointF at(r.range(area.left(), area.right()), horizon + r.range(10, 80));
        p.setBrush(QColor(255, 220, 150));
        p.drawRect(QRectF(at, QSizeF(1.5, 1.5)));
    }
    const QPointF craneFoot(area.left() + area.width() * 0.22, horizon + 12);
    p.setPen(QPen(QColor(40, 36, 56), 1.2));
    // Mast, jib and hanging cable are all measured from the crane's foot; the jib reaches 14
    // pixels to one side and 60 to the other.
    p.drawLine(craneFoot, craneFoot + QPointF(0, -70));
    p.drawLine(craneFoot + QPointF(-14, -66), craneFoot + QPointF(60, -66));
    p.setPen(QPen(QColor(40, 36, 56), 0.5));
    p.drawLine(craneFoot + QPointF(40, -66), craneFoot + QPointF(40, -40));
    // Birds over the roofs.
    p.setPen(QPen(QColor(40, 30, 50), 0.8));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i) {
        // The birds keep an even distance across and rise and fall with a sine. They fly around
        // row 390 of the poem, where the fade still covers them by a little more than half, so
        // they look faint.
        const QPointF b(area.left() + area.width() * (0.5 + 0.08 * i), area.top() + 60 + 10 * std::sin(i * 1.7));
        QPainterPath wing;
        wing.moveTo(b + QPointF(-4, 0));
        wing.quadTo(b + QPointF(-2, -2.5), b);
        wing.quadTo(b + QPointF(2, -2.5), b + QPointF(4, 0));
        p.drawPath(wing);
    }
}

// Paints the foot of the poem picture in absolute rows, centred on its width. It expects black
// underneath, because the glow and the side strips blend into it.
void poemClosing(RuinPainter& rp, const QSizeF& size)
{
    QPainter& p = rp.painter();
    const qreal centre = size.width() / 2;
    const qreal base = PoemClosingBottom - 16;
    // A single candle between two chrysanthemums, on black.
    p.save();
    // Keeps the glow and flowers out of the scene above and is undone by the restore at the end.
    p.setClipRect(QRectF(0, PoemClosingTop, size.width(), PoemClosingBottom - PoemClosingTop));
    rp.glow(QPointF(centre, base - 90), 80, QColor(255, 160, 70, 80));
    p.setPen(QPen(QColor(50, 96, 50), 1.4));
    const struct {
        qreal dx, dy, radius;
        QColor colour;
    } flowers[] = {
        {-34, -58, 13, QColor(240, 236, 224)},
        {-52, -34, 10, QColor(240, 220, 120)},
        {34, -62, 13, QColor(240, 236, 224)},
        {52, -36, 10, QColor(240, 220, 120)},
    };
    // Stems start close to the candle, at 0.3 of the flower's distance, and spread outwards. For a
    // flower 34 pixels to the left the stem runs from -10 to -34, with its leaf at -20, near the
    // middle.
    for (const auto& f : flowers) {
        p.setPen(QPen(QColor(50, 96, 50), 1.4));
        p.drawLine(QPointF(centre + f.dx * 0.3, base), QPointF(centre + f.dx, base + f.dy));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(46, 90, 50));
        p.drawEllipse(QPointF(centre + f.dx * 0.6, base + f.dy * 0.5), 5, 2.2);
        rp.flower(QPointF(centre + f.dx, base + f.dy), f.radius, f.colour);
    }
    // Comes after the flowers so that the candle stands in front of their stems.
    rp.candle(QPointF(centre, base), 78, 18);
    QLinearGradient stand(centre - 26, 0, centre + 26, 0);
    stand.setColorAt(0.0, QColor(80, 60, 40));
    stand.setColorAt(0.5, QColor(170, 130, 80));
    stand.setColorAt(1.0, QColor(70, 50, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(stand);
    p.drawRoundedRect(QRectF(centre - 24, base, 48, 6), 2, 2);
    // The candle's light dies away well before the sides, which stay black.
    for (int side = 0; side < 2; ++side) {
        // With a margin of 90 pixels the outer 45 are solid black and the inner 45 fade to clear.
        // The flowers reach about 62 pixels from the centre, so the picture has to be wider than
        // roughly 304 pixels for them to stay out of the fade.
        const qreal edge = side == 0 ? 0 : size.width();
        const qreal inner = side == 0 ? PoemClosingMargin : size.width() - PoemClosingMargin;
        QLinearGradient falloff(edge, 0, inner, 0);
        falloff.setColorAt(0.0, QColor(0, 0, 0, 255));
        falloff.setColorAt(0.5, QColor(0, 0, 0, 255));
        falloff.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(std::min(edge, inner), PoemClosingTop, PoemClosingMargin, PoemClosingBottom - PoemClosingTop),
                   falloff);
    }
    p.restore();
}

void poemPicture(RuinPainter& rp, const QSizeF& size)
{
    QPainter& p = rp.painter();
    // The rows above the scene are not touched again and remain the plain black on which the
    // lettering goes.
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
    const QRectF band(0, PoemSceneTop, size.width(), PoemSceneBottom - PoemSceneTop);
    p.save();
    p.setClipRect(band);
    dawnTown(rp, band);
    // The scene rises out of the black and sinks back into it.
    QLinearGradient fade(0, band.top(), 0, band.bottom());
    const qreal span = band.height();
    fade.setColorAt(0.0, QColor(0, 0, 0, 255));
    // The two inner rows become fractions of the band's height: 140 / 458, about 0.31, and 330 /
    // 458, about 0.72. Between them the black cover is fully transparent.
    fade.setColorAt((PoemSceneFullTop - PoemSceneTop) / span, QColor(0, 0, 0, 0));
    fade.setColorAt((PoemSceneFullBottom - PoemSceneTop) / span, QColor(0, 0, 0, 0));
    fade.setColorAt(1.0, QColor(0, 0, 0, 255));
    p.fillRect(band, fade);
    p.restore();
    poemClosing(rp, size);
}

// A small street corner whose vanishing point lies well to the left, leaving the right half to one
// large house painted by hand before the street.
void aboutCorner(RuinPainter& rp, const QSizeF& size)
{
    const Camera camera{size.width() * 0.3, size.height() * 0.52, size.width() * 0.8, 1.6};
    eveningBackdrop(rp, size, camera.horizon, QPointF(size.width() * 0.2, camera.horizon - 4));
    rp.smoke(QPointF(size.width() * 0.15, camera.horizon), 60, 5, 0.5, Smoke);
    rp.roofline(0, size.width(), camera.horizon + 2, 3, camera.horizon + 6, QColor(70, 46, 58), 0.4);
    streetGround(rp, camera, size, 3.0, QColor(132, 104, 104), QColor(70, 60, 60));
    // The corner house, its ground floor crushed and the upper floor leaning
    // over the road, with the pole that still stands beside it.
    rp.house(size.width() * 0.48, size.height() * 0.86, 52, 58, Plaster, Tile, -9, 0.8);
    rp.rubble(QRectF(size.width() * 0.4, size.height() * 0.74, 70, 16), QColor(100, 84, 76), 90);
    const QPointF top = rp.pole(QPointF(size.width() * 0.38, size.height() * 0.9), 72, 10, QColor(40, 36, 40));
    rp.wire(top, QPointF(-5, top.y() + 10), 6, QColor(30, 26, 30));
    rp.wire(top, QPointF(size.width() + 5, top.y() + 18), 8, QColor(30, 26, 30));
    // A narrower and shorter street than the default. Its half width repeats the value given to
    // streetGround, and its poles are off because a single one has already been placed above.
    StreetLook look;
    look.roadHalfWidth = 3.0;
    look.facadeOffset = 4.0;
    look.farthest = 40;
    look.poles = false;
    QPainter& p = rp.painter();
    p.save();
    // street() fills both sides of the road. The clip confines it to the left 42 per cent, so its
    // right-hand houses do not cover the corner house, which starts at 48.
    p.setClipRect(QRectF(0, 0, size.width() * 0.42, size.height()));
    street(rp, camera, look, QColor(150, 96, 96));
    p.restore();
    rp.figure(QPointF(size.width() * 0.3, size.height() * 0.9), 18, Silhouette, Pose::Standing, false);
}

// One entry of the picture table. The paint function works in pixels of the final size, and the
// fixed seed makes its random choices repeatable. Leaving out the last field keeps the
// photographic finish.
struct Scene {
    const char* name;
    void (*paint)(RuinPainter&, const QSizeF&);
    quint64 seed;
    bool grainy = true;
};

// names() lists the entries in this order, and paint() takes the first match, so names must be
// unique. Changing a seed rearranges that picture. The poem alone goes without the finish, which
// leaves its black areas plain.
const Scene Scenes[] = {
    {"photo1", photoStreet, 1017},       {"photo2", photoBurnt, 2024},  {"photo3", photoArcade, 3031},
    {"photo4", photoClearing, 4038},     {"shot1", shotShelter, 5045},  {"shot2", shotPanorama, 6052},
    {"shot3", shotViaduct, 7059},        {"shot4", shotMemorial, 8066}, {"shot5", shotRailway, 9073},
    {"poem", poemPicture, 10080, false}, {"about", aboutCorner, 11087},
};

} // namespace

QStringList SceneBook::names()
{
    QStringList result;
    for (const Scene& scene : Scenes)
        result << QString::fromLatin1(scene.name);
    return result;
}

// Looks the name up exactly, including upper and lower case, and runs painting, scaling and finish
// in that order.
QImage SceneBook::paint(const QString& name, const QSize& size)
{
    for (const Scene& scene : Scenes) {
        if (name != QLatin1String(scene.name))
            continue;
        // The enlargement applies in both directions, so a 300 by 200 picture is painted at 900 by
        // 600 with nine times the pixels.
        QImage fine(size * Supersample, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is filled before anything transparent is
        // painted over it.
        fine.fill(Qt::black);
        {
            // The inner block ends the painter's life before the image is read below. The brush
            // refers to the painter and, being declared later, is destroyed first.
            QPainter painter(&fine);
            // Lets the scenes use final-size coordinates, so the supersampling factor can change
            // without touching them.
            painter.scale(Supersample, Supersample);
            RuinPainter brush(painter, scene.seed);
            scene.paint(brush, QSizeF(size));
        }
        QImage result =
            fine.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        if (scene.grainy) {
            // These passes come after scaling, since averaging the pixels would otherwise smooth
            // the grain away. Mottle uses the next seed so that it does not share the grain's, and
            // the vignette runs last so that it darkens both of the others towards the corners.
            RuinPainter::mottle(result, Mottle, scene.seed + 1);
            RuinPainter::grain(result, Grain, scene.seed);
            RuinPainter::vignette(result, Vignette);
        }
        return result;
    }
    // An unknown name gives a null image, which callers can detect with isNull().
    return {};
}
