#include "internal/SteadyClock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <ctime>

namespace forms {
namespace {

// The smallest slack the kernel takes; 0 would mean the default again.
constexpr unsigned long SmallestTimerSlackNs = 1;

} // namespace

SteadyClock::SteadyClock() { prctl(PR_SET_TIMERSLACK, SmallestTimerSlackNs); }

// The clock that std::chrono::steady_clock reads on Linux (the record's
// stamps are compared with it), read without the library's call around it:
// a step reads the time some ten times.
Micros SteadyClock::now() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Micros>(now.tv_sec) * MicrosPerSecond + now.tv_nsec / NanosPerMicro;
}

void SteadyClock::idleUntil(Micros deadline, const EventWait& waitForEvents)
{
    earliness_ = lead_.jitter();
    if (deadline == NoDeadline) {
        waitForEvents(NoDeadline);
        return;
    }
    const Micros start = now();
    const Micros earliest = deadline - lead_.jitter();
    if (earliest <= start)
        return;
    // Closer to the deadline than the lead, the wait is armed for the
    // earliest moment a timer may fire.
    const Micros early = deadline - lead_.lead();
    const Micros armedFor = early > start ? early : earliest;
    waitForEvents(armedFor - start);
    // A wait that an event ended before its time says nothing of the kernel's lateness.
    const Micros woke = now();
    if (woke >= armedFor) {
        lead_.learn(woke - armedFor);
        earliness_ = std::max(lead_.jitter(), deadline - armedFor);
    }
}

} // namespace forms
