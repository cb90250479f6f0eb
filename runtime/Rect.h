#pragma once

namespace forms {

// A control's rectangle in twips, relative to its container.
struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The same in whole pixels, where the control is drawn.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

} // namespace forms
