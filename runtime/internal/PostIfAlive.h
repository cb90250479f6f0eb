#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "internal/RunTimeKeys.h"

#include <functional>
#include <utility>

namespace forms {

// The program events that the run time's own parts queue: input that a
// surface reported, a host that went, a close request.
class ProgramEvents {
public:
    static void post(std::function<void()> event) { Application::current().post(std::move(event), RunTimeKeys::key()); }
};

// Queues `event` as a program event for `control`. When its turn comes it
// runs, with the control as its argument, only if the control still exists
// and its form is still loaded: input that arrives just before an Unload
// must not reach a form that has gone.
template <class C, class Event>
void postIfAlive(C& control, Event event)
{
    C* target = &control;
    ProgramEvents::post([target, alive = control.lifeToken(), event = std::move(event)]() mutable {
        if (!alive.expired() && target->acceptsEvents())
            event(*target);
    });
}

} // namespace forms
