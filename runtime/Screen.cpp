#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace forms {
namespace {

std::optional<Screen::Metrics>& override()
{
    static std::optional<Screen::Metrics> metrics;
    return metrics;
}

int toPixels(double twips, double twipsPerPixel) { return static_cast<int>(std::floor(twips / twipsPerPixel + 0.5)); }

} // namespace

Screen::Metrics Screen::metrics()
{
    if (override())
        return *override();
    Metrics m;
    m.twipsPerPixelX = StandardTwipsPerPixel;
    m.twipsPerPixelY = StandardTwipsPerPixel;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m.widthPixels = screen->geometry().width();
        m.heightPixels = screen->geometry().height();
    }
    return m;
}

void Screen::setMetrics(std::optional<Metrics> metrics) { override() = metrics; }

double Screen::Width() { return metrics().widthPixels * metrics().twipsPerPixelX; }
double Screen::Height() { return metrics().heightPixels * metrics().twipsPerPixelY; }
// The twips of a pixel do not depend on the screen, only on a host's
// override: a conversion, which every move of a control makes four times,
// does not ask the toolkit for the primary screen.
double Screen::TwipsPerPixelX() { return override() ? override()->twipsPerPixelX : StandardTwipsPerPixel; }
double Screen::TwipsPerPixelY() { return override() ? override()->twipsPerPixelY : StandardTwipsPerPixel; }
int Screen::toPixelsX(double twips) { return toPixels(twips, TwipsPerPixelX()); }
int Screen::toPixelsY(double twips) { return toPixels(twips, TwipsPerPixelY()); }

} // namespace forms
