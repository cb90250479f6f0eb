#include "Timer.h"

#include "Application.h"
#include "Control.h"

namespace forms {

Timer::Timer(Control& container, std::string name, int interval, bool enabled)
    : Timer(container.owner(), std::move(name), interval, enabled)
{
}

Timer::Timer(ControlOwner& owner, std::string name, int interval, bool enabled)
    : owner_(owner)
    , name_(std::move(name))
    , interval_(interval)
    , enabled_(enabled)
    , periodStart_(Application::current().now())
{
    Application::current().addTimer(this, Application::TimerKey());
}

Timer::~Timer()
{
    if (Application::exists())
        Application::current().removeTimer(this, Application::TimerKey());
}

// A new period needs no extra round of events: the run time bounds its next
// wait by the deadlines as they are when it begins to wait.
void Timer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    periodStart_ = Application::current().now();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled && !enabled_)
        periodStart_ = Application::current().now();
    enabled_ = enabled;
}

Micros Timer::deadline() const
{
    if (!enabled_ || interval_ <= 0 || running_ || !owner_.isLoaded())
        return Clock::NoDeadline;
    return periodStart_ + static_cast<Micros>(interval_) * MicrosPerMilli;
}

void Timer::fire(Micros now)
{
    periodStart_ = now;
    running_ = true;
    struct Finish {
        bool& running;
        ~Finish() { running = false; }
    } finish{running_};
    if (onTimer)
        onTimer();
}

} // namespace forms
