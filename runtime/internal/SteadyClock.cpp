#include "internal/SteadyClock.h"

#include <sys/prctl.h>

#include <chrono>

namespace forms {
namespace {

// The smallest slack the kernel takes; 0 would mean the default again.
constexpr unsigned long SmallestTimerSlackNs = 1;

} // namespace

SteadyClock::SteadyClock() { prctl(PR_SET_TIMERSLACK, SmallestTimerSlackNs); }

Micros SteadyClock::now() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::idleUntil(Micros deadline, const EventWait& waitForEvents)
{
    if (deadline == NoDeadline) {
        waitForEvents(NoDeadline);
        return;
    }
    const Micros remaining = deadline - now();
    if (remaining > 0)
        waitForEvents(remaining);
}

} // namespace forms
