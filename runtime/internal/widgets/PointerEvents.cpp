/*
 * Turns a toolkit mouse event into the forms' button mask, shift state and position in twips.
 */
#include "internal/widgets/PointerEvents.h"

#include "Screen.h"
#include "internal/ShiftState.h"

namespace forms {
namespace {

constexpr std::int16_t LeftButton = 1;
constexpr std::int16_t RightButton = 2;
constexpr std::int16_t MiddleButton = 4;

} // namespace

PointerArguments pointerArguments(const QMouseEvent& event)
{
    PointerArguments args;
    // The mask holds the buttons that are down during the event, so left and right together give 1
    // + 2 = 3.
    if (event.buttons() & Qt::LeftButton)
        args.button |= LeftButton;
    if (event.buttons() & Qt::RightButton)
        args.button |= RightButton;
    if (event.buttons() & Qt::MiddleButton)
        args.button |= MiddleButton;
    args.shift = shiftState(event.modifiers());
    const QPointF position = event.position();
    // At 15 twips per pixel, an x of 10 becomes 150.
    args.x = static_cast<float>(position.x() * Screen::TwipsPerPixelX());
    args.y = static_cast<float>(position.y() * Screen::TwipsPerPixelY());
    return args;
}

} // namespace forms
