#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/PostIfAlive.h"

#include <QMouseEvent>

#include <cstdint>
#include <functional>

namespace forms {

// The MouseMove arguments as the forms deliver them: buttons and shift state
// as bit sets, the position in twips relative to the receiving object.
struct PointerArguments {
    std::int16_t button = 0;
    std::int16_t shift = 0;
    float x = 0;
    float y = 0;
};

// Where a widget sends the pointer's movements: out to whoever made it.
using PointerMoved = std::function<void(const PointerArguments&)>;

PointerArguments pointerArguments(const QMouseEvent& event);
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

// Hands a pointer movement to a control's MouseMove as a program event, to
// run only if the control is still there and its form still loaded.
template <class C>
void postMouseMove(C& control, const PointerArguments& args)
{
    postIfAlive(control, [args](C& target) {
        if (target.onMouseMove)
            target.onMouseMove(args.button, args.shift, args.x, args.y);
    });
}

// What a control gives its widget to send the pointer's movements to.
template <class C>
PointerMoved forwardPointerMoves(C& control)
{
    return [&control](const PointerArguments& args) { postMouseMove(control, args); };
}

} // namespace forms
