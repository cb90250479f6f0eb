#pragma once

#include "internal/RunTimeOnly.h"

#include "Clock.h"

#include <QObject>
#include <QTimer>

#include <poll.h>

#include <vector>

class QSocketNotifier;

namespace forms {

// Blocks in the window system's event wait for at most a given time. The
// bound is a kernel timer with microsecond precision, so short timer periods
// keep their length instead of rounding up to whole milliseconds. Where no
// kernel timer can be had (descriptors used up, a sandbox that forbids it),
// the toolkit's own timer bounds the wait to the next whole millisecond.
//
// A bounded wait mostly ends on its bound with nothing come in; the
// toolkit's round of events around it then costs more than the wait. So
// the waiter waits itself where it can: one poll, with the time left as its
// timeout, on the descriptor through which the toolkit's loop is woken (the
// X reader thread hands every event over through it, and every event posted
// from another thread wakes it) and on the run time's own descriptors. The
// toolkit's round runs only when one of them is ready, and after
// FullRoundMicros of such waits for the toolkit's own timers. That round is
// itself the wait, bounded by a timer of the toolkit's: setting the kernel
// timer for it would be a system call more in a step.
// Where the toolkit's timers must keep their time (a host's preview drawn by
// the toolkit), or the descriptor cannot be found, every wait is the
// toolkit's.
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
    // Whether the last wait ended because its bound was reached.
    bool endedOnTimer() const { return endedOnTimer_; }
    // Whether the waits that nothing ends go without the toolkit's round.
    bool waitsItself();

    // The toolkit's rounds are this much waiting apart while the waiter
    // waits itself: its own timers (a cache's clean-up, say) come about this
    // late, and a step pays for a round once in about 66. The round's wait
    // ends on the toolkit's timer, at the next whole millisecond past its
    // bound, so the step it ends comes up to a millisecond late: once in
    // two seconds, a few hundredths of a percent of the show's time.
    static constexpr Micros FullRoundMicros = 2000 * MicrosPerMilli;

    // A descriptor of the run time's own (a signal's pipe, a host's
    // connection) whose readiness must end every wait at once.
    static void watchDescriptor(int fd);
    static void forgetDescriptor(int fd);
    // A timer of the toolkit's that must keep its time while it runs: no
    // wait goes without the toolkit's round then.
    static void keepOnTime(const QTimer* timer);
    static void forgetTimer(const QTimer* timer);

private:
    bool waitItself(Micros maxWait);
    // The toolkit's round as the wait, bounded by the toolkit's own timer.
    bool waitOnToolkitTimer(Micros maxWait);
    bool toolkitTimersMatter() const;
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
    // The descriptor that wakes the toolkit's loop: unknown yet, or none
    // found (-1).
    bool probed_ = false;
    int wakeFd_ = -1;
    // The time spent in waits of the waiter's own since the toolkit's last
    // round: between them the program only works, for microseconds a step,
    // so this stands for the time since that round without a clock read.
    Micros waitedSinceRound_ = 0;
    // What the waiter's own poll watches: the wake-up descriptor first,
    // then the run time's, made again only when those change.
    std::vector<pollfd> polls_;
    unsigned pollsMadeAt_ = 0;
};

} // namespace forms
