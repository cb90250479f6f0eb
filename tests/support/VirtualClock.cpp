/*
 * Replaces waiting by jumping: each idle moves the time straight to the nearer of the timer
 * deadline and the first scripted action, then runs the actions that are due. Time never goes
 * backwards.
 */
#include "VirtualClock.h"

namespace kazami::testkit {

void VirtualClock::at(forms::Micros when, std::function<void()> action) { script_.emplace(when, std::move(action)); }

void VirtualClock::atMillis(double millis, std::function<void()> action)
{
    at(static_cast<forms::Micros>(millis * forms::MicrosPerMilli), std::move(action));
}

void VirtualClock::advanceTo(forms::Micros when)
{
    if (when > now_)
        now_ = when;
}

void VirtualClock::idleUntil(forms::Micros deadline, const EventWait& waitForEvents)
{
    // Events the toolkit has queued (a synthetic key, a paint) come first.
    waitForEvents(0);
    // Looked up after the events have been handled, since they may have scripted something new.
    const bool scripted = !script_.empty();
    if (deadline == NoDeadline && !scripted)
        throw Stalled();
    // On a tie the result is the same moment either way. With a deadline at 80 ms and an action at
    // 50 ms the clock stops at 50; with the action at 100 ms it stops at 80 and the action waits.
    const forms::Micros next =
        scripted && (deadline == NoDeadline || script_.begin()->first <= deadline) ? script_.begin()->first : deadline;
    advanceTo(next);
    while (!script_.empty() && script_.begin()->first <= now_) {
        // Taken out of the script before it runs, so an action may script others; those already
        // due run in this same loop.
        std::function<void()> action = std::move(script_.begin()->second);
        script_.erase(script_.begin());
        action();
    }
}

} // namespace kazami::testkit
