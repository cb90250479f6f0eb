#pragma once

#include "runtime/Application.h"

#include <functional>
#include <utility>

namespace forms {

// The tests' hold on the run time's wiring: they attach recorders, queue
// program events and hook the window system's turn as the start-up and the
// run time's own parts do with their key.
class TestAccess : RunTimeKey {
public:
    static void post(Application& app, std::function<void()> event) { app.post(std::move(event), key()); }
    static void setObserver(Application& app, ControlObserver* observer) { app.setObserver(observer, key()); }
    static void addHandOver(void (*hook)()) { Application::addHandOver(hook, key()); }

private:
    static RunTimeKey key() { return TestAccess(); }
};

} // namespace forms
