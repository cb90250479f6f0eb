#include "internal/EventLoop.h"

#include "ControlObserver.h"
#include "Scheduled.h"
#include "internal/EventWaiter.h"

#include <QCoreApplication>

#include <algorithm>

namespace forms {
namespace {

// What runs wherever the window system gets its turn, for as long as the process lives.
std::vector<void (*)()>& handOvers()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}

} // namespace

EventLoop::EventLoop(Clock& clock)
    : clock_(clock)
    , waiter_(std::make_unique<EventWaiter>())
{
}

EventLoop::~EventLoop() = default;

void EventLoop::doEvents()
{
    beforeWaiting();
    if (activity_ != seenActivity_ || !posted_.empty()) {
        takeInQt();
        bool worked = runPosted();
        worked = fireDueTimers() || worked;
        if (worked || activity_ != seenActivity_) {
            seenActivity_ = activity_;
            return;
        }
        beforeWaiting();
    }
    // Right after a wake-up Qt paints what changed at the start of this
    // wait; what the program queued for the window system itself goes out
    // here too, not sooner, so the two paths show a step alike.
    handOver();
    if (observer_)
        observer_->aboutToWait();
    bool waited = false;
    clock_.idleUntil(nextDeadline(), [this, &waited](Micros maxWait) {
        waited = waiter_->waitFor(maxWait) || waited;
        lookedAt_ = waiter_->endedOnTimer() ? clock_.now() : Clock::NoDeadline;
    });
    if (display_)
        display_->endIfLost();
    // A wait has handed what ended it to Qt's round already; the clock may
    // not have waited at all (the deadline within its earliness).
    if (!waited)
        takeInQt();
    runPosted();
    fireDueTimers();
    seenActivity_ = activity_;
}

void EventLoop::takeInQt()
{
    if (lookIsFresh())
        return;
    if (display_)
        display_->endIfLost();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    handOver();
}

bool EventLoop::lookIsFresh() const
{
    return lookedAt_ != Clock::NoDeadline && clock_.now() - lookedAt_ < FreshLookMicros;
}

void EventLoop::addHandOver(void (*hook)())
{
    std::vector<void (*)()>& hooks = handOvers();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void EventLoop::handOver()
{
    for (void (*hook)() : handOvers())
        hook();
}

bool EventLoop::runPosted()
{
    // Events posted while these run wait for the next call, so a handler
    // that keeps posting cannot starve the timers.
    size_t count = posted_.size();
    if (count == 0)
        return false;
    while (count-- > 0 && !posted_.empty()) {
        std::function<void()> event = std::move(posted_.front());
        posted_.pop_front();
        event();
    }
    return true;
}

void EventLoop::addTimer(Scheduled* timer) { timers_.push_back(timer); }

void EventLoop::removeTimer(Scheduled* timer)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

bool EventLoop::fireDueTimers()
{
    // A wake-up armed early by the clock may come a little before the
    // deadline it serves, by no more than the clock's earliness.
    const Micros now = clock_.now();
    const Micros dueBy = now + clock_.earliness();
    // Most wake-ups have one timer due, which fires without a list: a
    // step of the show then makes no heap allocation here.
    Scheduled* only = nullptr;
    std::size_t dueCount = 0;
    for (Scheduled* timer : timers_) {
        if (timer->isDue(dueBy)) {
            only = timer;
            ++dueCount;
        }
    }
    if (dueCount == 0)
        return false;
    if (dueCount == 1) {
        only->fire(now);
        return true;
    }
    std::vector<Scheduled*> due;
    due.reserve(dueCount);
    for (Scheduled* timer : timers_) {
        if (timer->isDue(dueBy))
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Scheduled* a, const Scheduled* b) { return a->deadline() < b->deadline(); });
    bool fired = false;
    for (Scheduled* timer : due) {
        // An earlier timer's event may have stopped, restarted or destroyed this one.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->isDue(dueBy))
            continue;
        fired = true;
        timer->fire(clock_.now());
    }
    return fired;
}

Micros EventLoop::nextDeadline() const
{
    Micros next = Clock::NoDeadline;
    for (const Scheduled* timer : timers_) {
        const Micros deadline = timer->deadline();
        if (deadline == Clock::NoDeadline)
            continue;
        if (next == Clock::NoDeadline || deadline < next)
            next = deadline;
    }
    return next;
}

void EventLoop::beforeWaiting()
{
    if (client_)
        client_->beforeWaiting();
}

void EventLoop::finish()
{
    posted_.clear();
    if (display_)
        display_->endIfLost();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    handOver();
}

} // namespace forms
