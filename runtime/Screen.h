#pragma once

#include "PassKey.h"

#include <functional>
#include <optional>

namespace forms {

// The Screen object: the size of the screen the forms run on, in twips, and
// the twips per pixel. All conversions between twips and whole pixels go
// through here.
class Screen {
public:
    struct Metrics {
        int widthPixels = 0;
        int heightPixels = 0;
        double twipsPerPixelX = 0;
        double twipsPerPixelY = 0;
    };

    // A standard display: 1440 twips to the inch at 96 logical dots per inch.
    static constexpr double StandardTwipsPerPixel = 15.0;

    static double Width();
    static double Height();
    static double TwipsPerPixelX();
    static double TwipsPerPixelY();

    static Metrics metrics();
    // Replaces the measured screen (tests; a host window that the saver draws into).
    static void setMetrics(std::optional<Metrics> metrics);

    struct PixelSize {
        int width = 0;
        int height = 0;
    };
    // With no monitor active (a laptop's lid shut and nothing plugged in)
    // the toolkit's one screen has no area; the window system may still know
    // the screen's own size, and the start-up names where to ask for it.
    using SizeWithoutMonitor = std::function<std::optional<PixelSize>()>;
    static void setSizeWithoutMonitor(SizeWithoutMonitor size, RunTimeKey);

    // Positions may hold half twips; they are drawn at the nearest whole pixel,
    // halves going right and down.
    static int toPixelsX(double twips);
    static int toPixelsY(double twips);
};

} // namespace forms
