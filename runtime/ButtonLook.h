#pragma once

#include "Font.h"

#include <string>

namespace forms {

// How a command button is shown: its caption in its font.
struct ButtonLook {
    std::string caption;
    Font font;

    bool operator==(const ButtonLook&) const = default;
};

} // namespace forms
