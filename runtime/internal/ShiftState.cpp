/*
 * Tests each modifier by itself and adds up the bits, so Shift with Alt gives 1 + 4 = 5; other
 * modifiers leave no trace.
 */
#include "internal/ShiftState.h"

namespace forms {
namespace {

constexpr std::int16_t ShiftMask = 1;
constexpr std::int16_t CtrlMask = 2;
constexpr std::int16_t AltMask = 4;

} // namespace

std::int16_t shiftState(Qt::KeyboardModifiers modifiers)
{
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= AltMask;
    return shift;
}

} // namespace forms
