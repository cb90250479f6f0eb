#pragma once

namespace forms {

// A control's rectangle in twips, relative to its container.
struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

} // namespace forms
