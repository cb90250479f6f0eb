#include "runtime/internal/EventWaiter.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

constexpr forms::Micros ShortWait = 2 * forms::MicrosPerMilli;
// Far beyond the short wait: a wait that is still blocked by then has no bound.
constexpr int WatchdogMs = 5000;
// What ends a wait that has no bound of its own.
constexpr int WakeMs = 20;
// A bound that a wait keeps when nothing comes, long enough that a wait
// which missed what came in is told apart by ending on it, however late
// another thread gets to run on a loaded machine.
constexpr forms::Micros MissedWait = 10 * forms::MicrosPerSecond;
// Wake-ups of Qt's own that may come before what a case waits for.
constexpr int MaxWakeUps = 8;

int noKernelTimer()
{
    errno = EMFILE;
    return -1;
}

// Qt's loop runs on GLib unless QT_NO_GLIB is set (to anything but empty).
bool qtLoopIsGlib() { return qEnvironmentVariableIsEmpty("QT_NO_GLIB"); }

// A waiter past its first bounded wait, which looks at Qt's loop.
struct ReadyWaiter {
    explicit ReadyWaiter(forms::EventWaiter::TimerSource source = forms::EventWaiter::kernelTimer)
        : waiter(source)
    {
        waiter.waitFor(ShortWait);
    }
    forms::EventWaiter waiter;
};

// The waiter waits on Qt's GLib context itself exactly where Qt's loop is
// GLib's; on Qt's plain loop every wait is Qt's own.
TEST(EventWaiterTest, WaitsItselfExactlyWhereQtsLoopIsGlibs)
{
    ReadyWaiter ready;
    EXPECT_EQ(ready.waiter.waitsItself(), qtLoopIsGlib());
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
        ReadyWaiter ready(c.source);
        EXPECT_EQ(ready.waiter.precise(), c.precise);
        QCoreApplication::processEvents();
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] { watchdogFired = true; });
        watchdog.start(WatchdogMs);
        bool ended = false;
        for (int round = 0; round < 3 && !watchdogFired && !ended; ++round) {
            ready.waiter.waitFor(ShortWait);
            ended = ready.waiter.endedOnTimer();
        }
        EXPECT_FALSE(watchdogFired) << "the wait ran until something else woke it";
        EXPECT_TRUE(ended) << "no wait ended on its own bound";
    }
}

// Qt's own wait is bounded by the kernel timer, which is not read once it
// has gone off, so it stays readable until it is set again; a later wait
// without a bound, or a round of events outside a wait, must not be ended or
// woken by that old expiry.
TEST(EventWaiterTest, ATimerThatWentOffEndsNoLaterWait)
{
    ReadyWaiter ready;
    forms::EventWaiter& waiter = ready.waiter;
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

// What another thread does ends a wait whose bound is far later, and is
// served by the round that follows: a byte on a descriptor that only a
// QSocketNotifier watches, and an event handed over to this thread, as the
// X reader thread hands over every event. (The loops around the wait are
// pinned with Qt's timers in ServedOnTimeTest.)
TEST(EventWaiterTest, WhatAnotherThreadDoesEndsTheWaitAtOnce)
{
    int pipe[2];
    ASSERT_EQ(pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
    QSocketNotifier notifier(pipe[0], QSocketNotifier::Read);
    notifier.setEnabled(false);

    struct Case {
        const char* name;
        // Starts it; served then tells whether it came.
        std::function<void(bool& served)> start;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"a notifier that nothing else watches",
         [&](bool& served) {
             QObject::connect(&notifier, &QSocketNotifier::activated, [&served, &pipe] {
                 char byte;
                 served = ::read(pipe[0], &byte, 1) == 1;
             });
             notifier.setEnabled(true);
             std::thread([&pipe] {
                 const char byte = 1;
                 [[maybe_unused]] ssize_t written = write(pipe[1], &byte, 1);
             }).detach();
         },
         [&] {
             notifier.setEnabled(false);
             notifier.disconnect();
         }},
        {"an event handed over from another thread",
         [](bool& served) {
             std::thread([&served] {
                 QMetaObject::invokeMethod(
                     QCoreApplication::instance(), [&served] { served = true; }, Qt::QueuedConnection);
             }).join();
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyWaiter ready;
        bool served = false;
        c.start(served);
        bool endedOnBound = false;
        // The thread's byte may come after a first wake-up of Qt's own.
        for (int wait = 0; wait < MaxWakeUps && !served && !endedOnBound; ++wait) {
            ready.waiter.waitFor(MissedWait);
            endedOnBound = ready.waiter.endedOnTimer();
        }
        EXPECT_TRUE(served);
        EXPECT_FALSE(endedOnBound) << "a wait ran to its bound past what Qt's loop would have served";
        c.stop();
    }
    close(pipe[0]);
    close(pipe[1]);
}

} // namespace
