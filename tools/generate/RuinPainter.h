#pragma once

#include "Noise.h"
#include "SeededRandom.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <utility>

// The brushes of the illustrations: skies, ridges, smoke, wooden houses and
// their tiled roofs, standing and fallen, rubble, poles and wires, people,
// tents, candles and flowers. Coordinates are pixels of the finished picture;
// the painter may be scaled to paint at a finer resolution.
class RuinPainter {
public:
    using Stops = QVector<std::pair<qreal, QColor>>;

    enum class Pose { Standing, Bending, Carrying, Kneeling };

    RuinPainter(QPainter& painter, quint64 seed);

    QPainter& painter() { return painter_; }
    SeededRandom& random() { return random_; }
    const Noise& noise() const { return noise_; }

    static QColor mix(const QColor& a, const QColor& b, qreal t);
    static QColor withAlpha(const QColor& colour, int alpha);

    void verticalGradient(const QRectF& area, const Stops& stops);
    void glow(const QPointF& centre, qreal radius, const QColor& colour);
    void cloudBand(const QRectF& band, const QColor& colour, int count);
    // A mountain or roof-line silhouette from `left` to `right`, between
    // baseY - amplitude and baseY, filled down to `bottom`.
    void ridge(qreal left, qreal right, qreal baseY, qreal amplitude, qreal roughness, qreal bottom, const QColor& top,
               const QColor& base);
    // A distant town: a band of small roof silhouettes.
    void roofline(qreal left, qreal right, qreal baseY, qreal unit, qreal bottom, const QColor& colour, qreal damage);
    void smoke(const QPointF& base, qreal height, qreal width, qreal drift, const QColor& colour);
    void fireGlow(const QPointF& base, qreal width, qreal height);

    // A tiled roof on the quadrilateral eave-left, eave-right, ridge-right,
    // ridge-left, with rows of tiles parallel to the eave and gaps where
    // tiles have slid off.
    void tiledRoof(const QPolygonF& quad, const QColor& tile, qreal missing);
    // A two-storey or one-storey wooden house standing on groundY, leaning
    // by `lean` degrees about its lower left corner.
    void house(qreal left, qreal groundY, qreal width, qreal height, const QColor& wall, const QColor& tile, qreal lean,
               qreal damage);
    // A house whose ground floor has given way: the roof lies broken on a
    // heap of timber.
    void collapsedHouse(qreal left, qreal groundY, qreal width, qreal height, const QColor& wall, const QColor& tile);
    void rubble(const QRectF& area, const QColor& base, int pieces);
    void beam(const QPointF& from, const QPointF& to, qreal thickness, const QColor& colour);
    // Grit, pebbles and ash scattered over a ground area, larger towards its
    // lower edge where the ground is nearer.
    void speckle(const QRectF& area, const QColor& light, const QColor& dark, int count, qreal nearSize);
    // The charred frame of a burnt house: posts, a tie beam and the stump of
    // its ridge.
    void burntFrame(qreal left, qreal groundY, qreal width, qreal height);

    // A utility pole leaning by `lean` degrees; returns the top of the pole,
    // where its wires hang.
    QPointF pole(const QPointF& base, qreal height, qreal lean, const QColor& colour);
    void wire(const QPointF& from, const QPointF& to, qreal sag, const QColor& colour);

    void figure(const QPointF& feet, qreal height, const QColor& colour, Pose pose, bool helmet);
    void tent(const QPointF& groundCentre, qreal width, qreal height, const QColor& colour);
    void candle(const QPointF& base, qreal height, qreal width);
    void flower(const QPointF& centre, qreal radius, const QColor& colour);
    void bareTree(const QPointF& base, qreal height, const QColor& colour);

    // Film-like grain and a darkening towards the corners, applied to the
    // finished true-colour picture before it is reduced to its palette.
    static void grain(QImage& image, double amount, quint64 seed);
    static void vignette(QImage& image, double strength);
    // A slow, blotchy variation of brightness, like uneven light and dirt.
    static void mottle(QImage& image, double strength, quint64 seed);

private:
    void branch(const QPointF& from, qreal angle, qreal length, qreal width, int depth, const QColor& colour);

    QPainter& painter_;
    SeededRandom random_;
    Noise noise_;
};
