#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <utility>

namespace forms {
namespace {

std::optional<Screen::Metrics>& override()
{
    static std::optional<Screen::Metrics> metrics;
    return metrics;
}

Screen::SizeWithoutMonitor& sizeWithoutMonitor()
{
    static Screen::SizeWithoutMonitor size;
    return size;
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
    QSize size;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = screen->geometry().size();
    m.widthPixels = size.width();
    m.heightPixels = size.height();
    // The forms are then laid out on the screen's own size until a monitor shows it.
    if (size.isEmpty() && sizeWithoutMonitor()) {
        if (const std::optional<PixelSize> own = sizeWithoutMonitor()()) {
            m.widthPixels = own->width;
            m.heightPixels = own->height;
        }
    }
    return m;
}

void Screen::setMetrics(std::optional<Metrics> metrics) { override() = metrics; }

void Screen::setSizeWithoutMonitor(SizeWithoutMonitor size, RunTimeKey) { sizeWithoutMonitor() = std::move(size); }

double Screen::Width()
{
    const Metrics m = metrics();
    return m.widthPixels * m.twipsPerPixelX;
}

double Screen::Height()
{
    const Metrics m = metrics();
    return m.heightPixels * m.twipsPerPixelY;
}
// The twips per pixel do not depend on the screen's size, which may cost a
// round trip to the X server to learn.
double Screen::TwipsPerPixelX() { return override() ? override()->twipsPerPixelX : StandardTwipsPerPixel; }
double Screen::TwipsPerPixelY() { return override() ? override()->twipsPerPixelY : StandardTwipsPerPixel; }
int Screen::toPixelsX(double twips) { return toPixels(twips, TwipsPerPixelX()); }
int Screen::toPixelsY(double twips) { return toPixels(twips, TwipsPerPixelY()); }

} // namespace forms
