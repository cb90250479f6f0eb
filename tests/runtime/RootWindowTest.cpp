#include "internal/x11/RootWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace forms {
namespace {

// The desktop's font resolution, as the X resources give it to every
// client: xrdb writes a tab after the name, hand-made resources a space.
TEST(RootWindowTest, TheResourcesGiveTheDesktopsFontResolution)
{
    struct Case {
        std::string_view resources;
        std::optional<double> dpi;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192.0},
        {"Xcursor.size:\t24\nXft.dpi: 144\nXft.hinting:\t1\n", 144.0},
        {"Xft.dpi:\t120.5", 120.5},
        // The last line wins, as when the resources are merged.
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
        {"", std::nullopt},
        {"Xft.antialias:\t1\n", std::nullopt},
        // A resource of another client that only ends in the same words.
        {"emacs.Xft.dpi:\t192\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t192dpi\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        // A broken line leaves an earlier good one in force.
        {"Xft.dpi:\t144\nXft.dpi:\n", 144.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resources));
        EXPECT_EQ(RootWindow::dpiIn(c.resources), c.dpi);
    }
}

} // namespace
} // namespace forms
