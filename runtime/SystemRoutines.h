#pragma once

#include "ModuleUsage.h"

#include <cstdint>

// The system routines the program declares, under their own names and
// argument orders, all arguments 16-bit values passed by value.

namespace forms {

constexpr std::int16_t HWND_TOPMOST = -1;
constexpr std::int16_t HWND_NOTOPMOST = -2;
constexpr std::int16_t SWP_NOSIZE = 1;
constexpr std::int16_t SWP_NOMOVE = 2;

// Changes a window's place in the stacking order and, unless the flags say
// otherwise, its position (X, Y) and size (cx, cy) in pixels. Returns non-zero
// when the window exists.
std::int16_t SetWindowPos(std::int16_t hWnd, std::int16_t hWndInsertAfter, std::int16_t X, std::int16_t Y,
                          std::int16_t cx, std::int16_t cy, std::int16_t wFlags);
// Adds one to the pointer display count (bShow non-zero) or takes one away;
// the pointer is hidden while the count is below 0. Returns the new count.
std::int16_t ShowCursor(std::int16_t bShow);

} // namespace forms
