/*
 * Overrides the screen metrics for a scope. Live overrides form a chain through enclosing_, with
 * innermost at its head, and each destructor puts back the one before it.
 */
#include "ScopedScreenMetrics.h"

namespace kazami::testkit {
namespace {

// The innermost override alive; the tests run on one thread.
const ScopedScreenMetrics* innermost = nullptr;

} // namespace

// The enclosing override is remembered before this one becomes the innermost. The pointer does not
// own it, so overrides must end in the reverse order of their creation.
ScopedScreenMetrics::ScopedScreenMetrics(int widthPixels, int heightPixels, double twipsPerPixelX,
                                         double twipsPerPixelY)
    : metrics_{widthPixels, heightPixels, twipsPerPixelX, twipsPerPixelY}
    , enclosing_(innermost)
{
    forms::Screen::setMetrics(metrics_);
    innermost = this;
}

ScopedScreenMetrics::ScopedScreenMetrics(int widthPixels, int heightPixels, double twipsPerPixel)
    : ScopedScreenMetrics(widthPixels, heightPixels, twipsPerPixel, twipsPerPixel)
{
}

ScopedScreenMetrics::~ScopedScreenMetrics()
{
    innermost = enclosing_;
    if (enclosing_)
        forms::Screen::setMetrics(enclosing_->metrics());
    else
        forms::Screen::setMetrics(std::nullopt);
}

} // namespace kazami::testkit
