#pragma once

#include "internal/RunTimeOnly.h"

#include <Qt>

#include <cstdint>

namespace forms {

// The Shift, Ctrl and Alt keys held, as the bit set that key and pointer
// events pass to the program.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

} // namespace forms
