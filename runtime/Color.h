#pragma once

#include <cstdint>

namespace forms {

// Colours are written &H00BBGGRR, the byte order the forms were designed in.
using Color = std::uint32_t;

constexpr Color Black = 0x00000000;
constexpr Color White = 0x00FFFFFF;
constexpr Color Red = 0x000000FF;
constexpr Color Green = 0x0000FF00;
constexpr Color Yellow = 0x0000FFFF;
constexpr Color LightGrey = 0x00C0C0C0;

// Labels whose text colour is not set draw in the desktop's window-text colour.
constexpr Color SystemWindowText = 0x80000008;

constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

} // namespace forms
