#include "internal/widgets/PointerEvents.h"

#include "Screen.h"

namespace forms {
namespace {

constexpr std::int16_t LeftButton = 1;
constexpr std::int16_t RightButton = 2;
constexpr std::int16_t MiddleButton = 4;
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

PointerArguments pointerArguments(const QMouseEvent& event)
{
    PointerArguments args;
    if (event.buttons() & Qt::LeftButton)
        args.button |= LeftButton;
    if (event.buttons() & Qt::RightButton)
        args.button |= RightButton;
    if (event.buttons() & Qt::MiddleButton)
        args.button |= MiddleButton;
    args.shift = shiftState(event.modifiers());
    const QPointF position = event.position();
    args.x = static_cast<float>(position.x() * Screen::TwipsPerPixelX());
    args.y = static_cast<float>(position.y() * Screen::TwipsPerPixelY());
    return args;
}

} // namespace forms
