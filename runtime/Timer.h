#pragma once

#include "Clock.h"
#include "Scheduled.h"

#include <functional>
#include <string>

namespace forms {

class Control;
class ControlOwner;

// A timer control: while Enabled it fires every Interval milliseconds.
// Turning it off and on again, or giving it a new Interval, starts a new
// period from that moment; an Interval of 0 never fires.
class Timer : private Scheduled {
public:
    Timer(Control& container, std::string name, int interval = 0, bool enabled = true);
    // A timer of the run time's own, on a form but in no control.
    Timer(ControlOwner& owner, std::string name, int interval = 0, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    int Interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    std::function<void()> onTimer;

private:
    // The end of the running period, or Clock::NoDeadline; a timer of a
    // form that is not loaded waits for nothing.
    Micros deadline() const override;
    // Runs the Timer event; the next period starts now. A timer does not
    // fire again while its own event is still running.
    void fire(Micros now) override;

    ControlOwner& owner_;
    std::string name_;
    int interval_ = 0;
    bool enabled_ = false;
    bool running_ = false;
    Micros periodStart_ = 0;
};

} // namespace forms
