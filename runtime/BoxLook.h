#pragma once

#include "Color.h"

namespace forms {

// How a picture box is shown: its back colour and whether a line frames it.
struct BoxLook {
    Color backColor = LightGrey;
    bool bordered = false;

    bool operator==(const BoxLook&) const = default;
};

} // namespace forms
