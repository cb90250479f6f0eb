#include "runtime/internal/EventWaiter.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr forms::Micros ShortWait = 2 * forms::MicrosPerMilli;
// Far beyond the short wait: a wait that is still blocked by then has no bound.
constexpr int WatchdogMs = 5000;
// What ends a wait that has no bound of its own.
constexpr int WakeMs = 20;
// A bound that a wait going without the toolkit's round keeps (it is
// below the toolkit's next round), long enough that a wait which missed
// what came in is told apart by ending on it.
constexpr forms::Micros MissedWait = forms::EventWaiter::FullRoundMicros / 2;

int noKernelTimer()
{
    errno = EMFILE;
    return -1;
}

// With nothing pending, a wait of a few milliseconds ends by its own bound,
// long before a watchdog timer would wake it; an unbounded wait would sleep
// until the watchdog.
TEST(EventWaiterTest, TheWaitStaysBoundedWithOrWithoutAKernelTimer)
{
    struct Case {
        const char* name;
        forms::EventWaiter::TimerSource source;
        bool precise;
    };
    const Case cases[] = {
        {"kernel timer", forms::EventWaiter::kernelTimer, true},
        {"no descriptor left for one", noKernelTimer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms::EventWaiter waiter(c.source);
        EXPECT_EQ(waiter.precise(), c.precise);
        QCoreApplication::processEvents();
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] { watchdogFired = true; });
        watchdog.start(WatchdogMs);
        for (int round = 0; round < 3 && !watchdogFired; ++round)
            waiter.waitFor(ShortWait);
        EXPECT_FALSE(watchdogFired) << "the wait ran until something else woke it";
    }
}

// The kernel timer is not read once it has gone off, so it stays readable
// until it is set again; a later wait without a bound, or a round of events
// outside a wait, must not be ended or woken by that old expiry.
TEST(EventWaiterTest, ATimerThatWentOffEndsNoLaterWait)
{
    forms::EventWaiter waiter;
    ASSERT_TRUE(waiter.precise());
    QCoreApplication::processEvents();
    bool ended = false;
    for (int round = 0; round < 3 && !ended; ++round) {
        waiter.waitFor(ShortWait);
        ended = waiter.endedOnTimer();
    }
    ASSERT_TRUE(ended) << "no wait ended on its own timer";

    bool woken = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, [&] { woken = true; });
    wake.start(WakeMs);
    waiter.waitFor(forms::Clock::NoDeadline);
    EXPECT_TRUE(woken) << "the unbounded wait ended before anything woke it";
    EXPECT_FALSE(waiter.endedOnTimer());

    // Gone off again, then seen by a round outside a wait: it is stopped there.
    waiter.waitFor(ShortWait);
    QCoreApplication::processEvents();
    woken = false;
    wake.start(WakeMs);
    waiter.waitFor(forms::Clock::NoDeadline);
    EXPECT_TRUE(woken);

    // Ended by something else before its bound, the timer is left set; it
    // goes off later and must not end a wait without a bound either.
    bool other = false;
    QTimer::singleShot(0, [&] { other = true; });
    waiter.waitFor(ShortWait);
    EXPECT_TRUE(other);
    EXPECT_FALSE(waiter.endedOnTimer());
    woken = false;
    wake.start(WakeMs);
    waiter.waitFor(forms::Clock::NoDeadline);
    EXPECT_TRUE(woken) << "the unbounded wait ended on the timer of the wait before";
    EXPECT_FALSE(waiter.endedOnTimer());
}

// A bounded wait goes without the toolkit's round, yet what another thread
// hands over to the loop (as the X reader thread hands over every event) and
// what comes on the run time's own descriptors ends it at once, and is
// delivered by the round that follows.
TEST(EventWaiterTest, AWaitWithoutTheToolkitsRoundWakesOnWhatIsHandedOver)
{
    forms::EventWaiter waiter;
    ASSERT_TRUE(waiter.waitsItself()) << "the loop's wake-up was not found";
    waiter.waitFor(ShortWait);

    bool delivered = false;
    std::thread reader([&] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    });
    reader.join();
    waiter.waitFor(MissedWait);
    EXPECT_TRUE(delivered) << "the event handed over waited for the wait's end";
    EXPECT_FALSE(waiter.endedOnTimer());

    int pipe[2];
    ASSERT_EQ(pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
    forms::EventWaiter::watchDescriptor(pipe[0]);
    bool read = false;
    {
        QSocketNotifier notifier(pipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char byte;
            read = ::read(pipe[0], &byte, 1) == 1;
        });
        waiter.waitFor(ShortWait);
        const char byte = 1;
        ASSERT_EQ(write(pipe[1], &byte, 1), 1);
        waiter.waitFor(MissedWait);
        EXPECT_TRUE(read) << "the run time's descriptor did not end the wait";
        EXPECT_FALSE(waiter.endedOnTimer());
    }
    forms::EventWaiter::forgetDescriptor(pipe[0]);
    close(pipe[0]);
    close(pipe[1]);
}

// The first bounded wait looks for the loop's wake-up with rounds of
// events of its own; what those deliver (a signal's word, which the run
// time then dispatches) must not wait for the end of a wait after them.
TEST(EventWaiterTest, TheFirstWaitEndsWithTheRoundsThatFoundTheWakeUp)
{
    forms::EventWaiter waiter;
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    waiter.waitFor(MissedWait);
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(waiter.endedOnTimer()) << "what the first rounds delivered waited for the wait's end";
    EXPECT_TRUE(waiter.waitsItself());
}

// The toolkit's own timers still come, at most a full round's interval
// late; one that must keep its time makes every wait the toolkit's.
TEST(EventWaiterTest, TheToolkitsTimersStillComeAndOneKeptOnTimeHasEveryRound)
{
    forms::EventWaiter waiter;
    ASSERT_TRUE(waiter.waitsItself());
    bool fired = false;
    QTimer::singleShot(1, [&] { fired = true; });
    const forms::Micros waits = 2 * forms::EventWaiter::FullRoundMicros / ShortWait;
    for (forms::Micros i = 0; i < waits && !fired; ++i)
        waiter.waitFor(ShortWait);
    EXPECT_TRUE(fired) << "a timer of the toolkit's never came";

    QTimer frames;
    forms::EventWaiter::keepOnTime(&frames);
    frames.start(WatchdogMs);
    EXPECT_FALSE(waiter.waitsItself()) << "a timer that keeps its time runs";
    frames.stop();
    EXPECT_TRUE(waiter.waitsItself());
    forms::EventWaiter::forgetTimer(&frames);
}

} // namespace
