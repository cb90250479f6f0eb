#pragma once

#include "Color.h"
#include "Font.h"

namespace forms {

enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// How a text box is shown, as one value. Its text is not part of it: the
// user edits the text in the box, so it travels both ways on its own.
struct TextBoxLook {
    bool multiLine = false;
    ScrollBars scrollBars = ScrollBars::None;
    Color backColor = White;
    Font font;
    // A locked box can be read, scrolled, selected and copied from, but not changed.
    bool locked = false;

    bool operator==(const TextBoxLook&) const = default;
};

} // namespace forms
