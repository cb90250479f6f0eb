#pragma once

#include "internal/RunTimeOnly.h"

#include "Clock.h"
#include "internal/WakeUpLead.h"

namespace forms {

// The monotonic system clock; idle time is spent blocked in the window
// system's event wait, so a waiting program uses no processor time.
class SteadyClock final : public Clock {
public:
    // The thread that waits is woken as close to its deadlines as the
    // kernel allows, rather than within the default slack of 50 µs.
    SteadyClock();

    Micros now() const override;
    Micros earliness() const override { return lead_.jitter(); }
    // The wait is armed early by the lateness of recent wake-ups, so that
    // it ends at the deadline.
    void idleUntil(Micros deadline, const EventWait& waitForEvents) override;

private:
    WakeUpLead lead_;
};

} // namespace forms
