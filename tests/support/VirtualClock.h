#pragma once

#include "runtime/Clock.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace kazami::testkit {

// Time that moves only when the program has nothing else to do, and then
// straight to the next timer deadline or to the next scripted happening
// (a key press at 5 s, say), so that minutes of show run in milliseconds.
class VirtualClock final : public forms::Clock {
public:
    // Thrown when the program would wait for ever: no timer runs and nothing
    // is scripted. A test that gets it has a program that hangs.
    struct Stalled : std::runtime_error {
        Stalled()
            : std::runtime_error("the program waits with no timer running and nothing scripted")
        {
        }
    };

    forms::Micros now() const override { return now_; }
    void idleUntil(forms::Micros deadline, const EventWait& waitForEvents) override;

    // Runs `action` once the clock reaches `when` (microseconds).
    void at(forms::Micros when, std::function<void()> action);
    void atMillis(double millis, std::function<void()> action);
    void advanceTo(forms::Micros when);

private:
    forms::Micros now_ = 0;
    std::multimap<forms::Micros, std::function<void()>> script_;
};

} // namespace kazami::testkit
