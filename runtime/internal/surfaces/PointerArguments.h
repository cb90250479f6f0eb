#pragma once

#include "internal/RunTimeOnly.h"

#include <cstdint>
#include <functional>

namespace forms {

// The MouseMove arguments as the forms deliver them: buttons and shift state
// as bit sets, the position in twips relative to the receiving object.
struct PointerArguments {
    std::int16_t button = 0;
    std::int16_t shift = 0;
    float x = 0;
    float y = 0;
};

// Where whatever shows a control sends the pointer's movements: out to the
// control that made it.
using PointerMoved = std::function<void(const PointerArguments&)>;

} // namespace forms
