#pragma once

#include <cstdint>
#include <functional>

namespace forms {

// The forms' key code of Escape, the key that clicks a form's Cancel button.
constexpr std::int16_t KeyEscape = 27;

// A key press as the forms' key events take it.
struct KeyStroke {
    std::int16_t keyCode = 0;
    std::int16_t shift = 0;
    // The character it types, or 0.
    std::int16_t keyAscii = 0;
};

// A key press as the surface with the focus reports it. A surface that takes
// typed characters, which a KeyPress may change or discard first (a text
// box), hands over how to type the character that is left, later.
struct KeyPress {
    KeyStroke stroke;
    std::function<void(std::int16_t keyAscii)> type;
};

// Where a surface sends its key presses. It returns whether the press was
// taken: the surface then does nothing more with it now.
using KeyPressed = std::function<bool(const KeyPress& press)>;

} // namespace forms
