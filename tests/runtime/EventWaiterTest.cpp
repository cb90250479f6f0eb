#include "runtime/internal/EventWaiter.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr forms::Micros ShortWait = 2 * forms::MicrosPerMilli;
// Far beyond the short wait: a wait that is still blocked by then has no bound.
constexpr int WatchdogMs = 5000;
// What ends a wait that has no bound of its own.
constexpr int WakeMs = 20;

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

} // namespace
