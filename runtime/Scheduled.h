#pragma once

#include "Clock.h"

namespace forms {

// Something the run time's loop runs at a time: a timer, as the loop sees
// it. The loop knows nothing else of it.
class Scheduled {
public:
    // The moment it is due, or Clock::NoDeadline while it waits for nothing.
    virtual Micros deadline() const = 0;
    // Runs it; it starts its next period now.
    virtual void fire(Micros now) = 0;

    bool isDue(Micros now) const
    {
        const Micros end = deadline();
        return end != Clock::NoDeadline && end <= now;
    }

protected:
    ~Scheduled() = default;
};

} // namespace forms
