#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/PostIfAlive.h"
#include "internal/surfaces/PointerArguments.h"

namespace forms {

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

// What a control gives whatever shows it to send the pointer's movements to.
template <class C>
PointerMoved forwardPointerMoves(C& control)
{
    return [&control](const PointerArguments& args) { postMouseMove(control, args); };
}

} // namespace forms
