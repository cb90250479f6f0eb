#pragma once

namespace forms {

// What a running copy of the module is to the others on its display.
enum class ModuleCopy {
    // It covers the display: of any number started together, one is elected
    // and every other one counts it as running.
    FullScreen,
    // It opened one of the module's other windows, and counts for the
    // full-screen copies that start beside it.
    Dialog,
    // It draws into a window of a screen saver host, which starts and ends
    // its copies itself: it counts for nobody and sees only itself.
    Hosted,
};

} // namespace forms
