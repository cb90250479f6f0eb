#include "Timer.h"

#include "Application.h"
#include "Control.h"

namespace forms {

Timer::Timer(Control& container, std::string name, int interval, bool enabled)
    : form_(container.form())
    , name_(std::move(name))
    , interval_(interval)
    , enabled_(enabled)
    , periodStart_(Application::current().now())
{
    Application::current().addTimer(this, Application::Wiring());
}

Timer::~Timer()
{
    if (Application::exists())
        Application::current().removeTimer(this, Application::Wiring());
}

void Timer::setInterval(int milliseconds)
{
    interval_ = milliseconds;
    periodStart_ = Application::current().now();
    Application::current().noteActivity(Application::Wiring());
}

void Timer::setEnabled(bool enabled)
{
    if (enabled && !enabled_)
        periodStart_ = Application::current().now();
    enabled_ = enabled;
    Application::current().noteActivity(Application::Wiring());
}

Micros Timer::deadline() const
{
    if (!enabled_ || interval_ <= 0 || running_)
        return Clock::NoDeadline;
    return periodStart_ + static_cast<Micros>(interval_) * MicrosPerMilli;
}

bool Timer::isDue(Micros now) const
{
    const Micros end = deadline();
    return end != Clock::NoDeadline && end <= now;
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
