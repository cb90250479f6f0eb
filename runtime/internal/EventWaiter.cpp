#include "internal/EventWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace forms {
namespace {

constexpr long NanosPerMicro = 1000;
constexpr Micros MicrosPerSecond = 1000000;

itimerspec relative(Micros wait)
{
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(wait / MicrosPerSecond);
    spec.it_value.tv_nsec = static_cast<long>(wait % MicrosPerSecond) * NanosPerMicro;
    return spec;
}

} // namespace

int EventWaiter::kernelTimer() { return timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC); }

EventWaiter::EventWaiter(TimerSource makeTimer)
{
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    timerFd_ = makeTimer();
    if (timerFd_ >= 0) {
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &EventWaiter::drain);
    }
}

EventWaiter::~EventWaiter()
{
    delete notifier_;
    if (timerFd_ >= 0)
        close(timerFd_);
}

void EventWaiter::drain()
{
    // One read takes every expiration so far and makes the timer quiet.
    std::uint64_t expirations = 0;
    if (read(timerFd_, &expirations, sizeof expirations) > 0)
        expired_ = true;
}

bool EventWaiter::waitFor(Micros maxWait)
{
    if (maxWait == 0)
        return false;
    if (maxWait > 0 && timerFd_ < 0) {
        // Rounded up, so the wait never ends before the deadline it serves.
        const Micros millis = (maxWait + MicrosPerMilli - 1) / MicrosPerMilli;
        fallback_.start(static_cast<int>(std::min<Micros>(millis, std::numeric_limits<int>::max())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        fallback_.stop();
        return true;
    }
    const bool bounded = maxWait > 0;
    if (bounded) {
        expired_ = false;
        const itimerspec spec = relative(maxWait);
        timerfd_settime(timerFd_, 0, &spec, nullptr);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A timer that went off is spent already; one that did not is stopped.
    if (bounded && !expired_) {
        const itimerspec off{};
        timerfd_settime(timerFd_, 0, &off, nullptr);
        drain();
    }
    return true;
}

} // namespace forms
