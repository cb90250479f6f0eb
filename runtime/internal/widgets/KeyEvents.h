#pragma once

#include "internal/RunTimeOnly.h"

#include "KeyStroke.h"

#include <cstdint>
#include <functional>

class QKeyEvent;

namespace forms {

// The key codes of the forms (those of the Windows virtual keys).
std::int16_t formsKeyCode(int qtKey);
// The character a key types, or 0 when it types none.
std::int16_t typedAscii(const QKeyEvent& event);
// The toolkit's key press in the forms' terms.
KeyStroke keyStroke(const QKeyEvent& event);

// Hands a key press that reached a surface to `report` before the toolkit
// acts on it (Tab would move the focus first), then lets the surface's own
// handling have it unless the report took it. Either way the press goes no
// further up to the surface's parents: it has been reported once. Returns
// what a widget's event handler returns for it.
bool reportKeyPress(QKeyEvent& event, const KeyPressed& report, const KeyPress& press,
                    const std::function<void()>& handle);

} // namespace forms
