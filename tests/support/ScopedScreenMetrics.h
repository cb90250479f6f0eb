#pragma once

#include "runtime/Screen.h"

namespace kazami::testkit {

// Puts the forms on a screen of the given size for as long as it lives, then
// gives back the screen that was in force before it: the one an enclosing
// override set, or the measured screen.
class ScopedScreenMetrics {
public:
    ScopedScreenMetrics(int widthPixels, int heightPixels, double twipsPerPixelX, double twipsPerPixelY);
    // Square pixels.
    ScopedScreenMetrics(int widthPixels, int heightPixels, double twipsPerPixel);
    ~ScopedScreenMetrics();
    ScopedScreenMetrics(const ScopedScreenMetrics&) = delete;
    ScopedScreenMetrics& operator=(const ScopedScreenMetrics&) = delete;

    const forms::Screen::Metrics& metrics() const { return metrics_; }

private:
    forms::Screen::Metrics metrics_;
    const ScopedScreenMetrics* enclosing_;
};

} // namespace kazami::testkit
