#pragma once

#include <QMouseEvent>

#include <cstdint>

namespace forms {

// The MouseMove arguments as the forms deliver them: buttons and shift state
// as bit sets, the position in twips relative to the receiving object.
struct PointerArguments {
    std::int16_t button = 0;
    std::int16_t shift = 0;
    float x = 0;
    float y = 0;
};

PointerArguments pointerArguments(const QMouseEvent& event);
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

} // namespace forms
