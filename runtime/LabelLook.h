#pragma once

#include "Color.h"
#include "Font.h"

#include <string>

namespace forms {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// Everything that decides how a label is drawn, as one value: what a label
// hands to whatever shows it, so that a change of any part reaches the
// screen the same way, and two looks that compare equal draw the same pixels.
struct LabelLook {
    std::string caption;
    Color foreColor = SystemWindowText;
    Color backColor = LightGrey;
    Alignment alignment = Alignment::Left;
    bool autoSize = false;
    Font font;

    bool operator==(const LabelLook&) const = default;
};

} // namespace forms
