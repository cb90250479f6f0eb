#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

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
    //
    // It refers to the caller's callable and holds nothing itself, so it is
    // good for the one call of idleUntil that it is passed to. The loop waits
    // through it at every step of the show, where a std::function would be
    // made, would take a copy of the callable and be destroyed again each time.
    class EventWait {
    public:
        template <typename Wait, typename = std::enable_if_t<!std::is_same_v<std::decay_t<Wait>, EventWait>>>
        EventWait(Wait&& wait)
            : wait_(const_cast<void*>(static_cast<const void*>(std::addressof(wait))))
            , call_([](void* callable, Micros maxWait) {
                (*static_cast<std::remove_reference_t<Wait>*>(callable))(maxWait);
            })
        {
        }

        void operator()(Micros maxWait) const { call_(wait_, maxWait); }

    private:
        void* wait_;
        void (*call_)(void* callable, Micros maxWait);
    };

    virtual ~Clock() = default;
    virtual Micros now() const = 0;
    // How long before its deadline a timer may fire: a clock whose waits end
    // exactly at their deadlines, like the virtual clock, allows nothing.
    virtual Micros earliness() const { return 0; }
    virtual void idleUntil(Micros deadline, const EventWait& waitForEvents) = 0;

    static constexpr Micros NoDeadline = -1;
};

} // namespace forms
