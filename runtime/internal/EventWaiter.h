#pragma once

#include "internal/RunTimeOnly.h"

#include "Clock.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace forms {

// Blocks in the window system's event wait for at most a given time. The
// bound is a kernel timer with microsecond precision, so short timer periods
// keep their length instead of rounding up to whole milliseconds. Where no
// kernel timer can be had (descriptors used up, a sandbox that forbids it),
// the toolkit's own timer bounds the wait to the next whole millisecond.
class EventWaiter : public QObject {
    Q_OBJECT
public:
    // Makes the kernel timer: returns its descriptor, or -1.
    using TimerSource = int (*)();
    static int kernelTimer();

    explicit EventWaiter(TimerSource makeTimer = kernelTimer);
    ~EventWaiter() override;

    // True when it waited, having handled the events that ended the wait.
    bool waitFor(Micros maxWait);
    // Whether the wait is bounded by the kernel timer.
    bool precise() const { return timerFd_ >= 0; }
    // Whether the last wait ended because its kernel timer went off.
    bool endedOnTimer() const { return endedOnTimer_; }

private:
    void expire();
    // Stops the kernel timer and clears an expiry not yet taken.
    void quiet();

    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer fallback_;
    bool expired_ = false;
    bool endedOnTimer_ = false;
    // Set, or gone off and not set again since.
    bool armed_ = false;
    bool waiting_ = false;
};

} // namespace forms
