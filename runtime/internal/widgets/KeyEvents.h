#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/surfaces/KeyStroke.h"

#include <cstdint>

class QKeyEvent;

namespace forms {

// The key codes of the forms (those of the Windows virtual keys).
std::int16_t formsKeyCode(int qtKey);
// The character a key types, or 0 when it types none.
std::int16_t typedAscii(const QKeyEvent& event);
// The toolkit's key press in the forms' terms.
KeyStroke keyStroke(const QKeyEvent& event);

} // namespace forms
