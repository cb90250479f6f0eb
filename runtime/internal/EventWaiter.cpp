#include "internal/EventWaiter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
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
        connect(notifier_, &QSocketNotifier::activated, this, &EventWaiter::expire);
    }
}

EventWaiter::~EventWaiter()
{
    delete notifier_;
    if (timerFd_ >= 0)
        close(timerFd_);
}

void EventWaiter::expire()
{
    expired_ = true;
    // The descriptor stays readable until the timer is set again, which
    // clears it: the next wait sets it anyway, so a read here would be a
    // system call that changes nothing. Outside a wait nobody sets it soon,
    // and a readable descriptor would wake every round of events.
    if (!waiting_)
        quiet();
}

void EventWaiter::quiet()
{
    const itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
    armed_ = false;
}

bool EventWaiter::waitFor(Micros maxWait)
{
    endedOnTimer_ = false;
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
        armed_ = true;
    } else if (armed_) {
        // A timer that went off in the last wait must not end this one.
        quiet();
    }
    waiting_ = true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waiting_ = false;
    // A timer that did not go off stays set: the next wait sets it again,
    // which also clears an expiry that came in between, and one that goes
    // off outside a wait stops itself (expire). Stopping it here would be a
    // system call more at every wake-up that the timer did not end.
    endedOnTimer_ = bounded && expired_;
    return true;
}

} // namespace forms
