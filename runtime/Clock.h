#pragma once

#include <cstdint>
#include <functional>

namespace forms {

// Time in microseconds since an arbitrary origin.
using Micros = std::int64_t;

constexpr Micros MicrosPerMilli = 1000;
constexpr Micros MicrosPerSecond = 1000 * MicrosPerMilli;
constexpr long NanosPerMicro = 1000;

// The source of time for the run time's timers. The product runs on the
// steady clock; tests replace it with a virtual clock that jumps straight to
// the next deadline, so that minutes of show run in milliseconds.
class Clock {
public:
    // Lets idle time pass until the deadline or until something else wants
    // attention, whichever comes first. `waitForEvents` blocks in the window
    // system for at most the given time (negative: no bound) and returns early
    // when an event arrives.
    using EventWait = std::function<void(Micros maxWait)>;

    virtual ~Clock() = default;
    virtual Micros now() const = 0;
    // How long before its deadline a timer may fire: a clock whose waits end
    // exactly at their deadlines, like the virtual clock, allows nothing.
    virtual Micros earliness() const { return 0; }
    virtual void idleUntil(Micros deadline, const EventWait& waitForEvents) = 0;

    static constexpr Micros NoDeadline = -1;
};

} // namespace forms
