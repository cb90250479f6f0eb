#pragma once

#include "runtime/Application.h"

#include <functional>
#include <utility>

namespace forms {

// The tests' hold on the run time's wiring: they attach recorders, queue
// program events and hook the window system's turn as the launcher and the
// run time's own parts do with their keys.
class TestAccess {
public:
    static void post(Application& app, std::function<void()> event)
    {
        app.post(std::move(event), Application::PostKey());
    }
    static void setObserver(Application& app, ControlObserver* observer)
    {
        app.setObserver(observer, Application::ObserverKey());
    }
    static void addHandOver(void (*hook)()) { Application::addHandOver(hook, Application::HandOverKey()); }
};

} // namespace forms
