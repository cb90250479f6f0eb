#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>

namespace forms {

// A key press as the forms' key events take it.
struct KeyStroke {
    std::int16_t keyCode = 0;
    std::int16_t shift = 0;
    // The character it types, or 0.
    std::int16_t keyAscii = 0;
};

} // namespace forms
