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
    Micros earliness() const override { return earliness_; }
    // The wait is armed early by the lateness of recent wake-ups, so that
    // it ends at the deadline.
    void idleUntil(Micros deadline, const EventWait& waitForEvents) override;

private:
    WakeUpLead lead_;
    // The jitter; after a wait that lasted until the moment it was armed
    // for, at least how early that was: its deadline has come, even where
    // the wake-up just learnt moved the lead. Judged by the new lead alone,
    // a wake-up earlier than all recent ones could miss its deadline by a
    // few microseconds and cost a wait of its own, a system call more.
    Micros earliness_ = 0;
};

} // namespace forms
