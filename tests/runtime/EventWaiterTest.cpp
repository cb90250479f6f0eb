#include "runtime/internal/EventWaiter.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr forms::Micros ShortWait = 2 * forms::MicrosPerMilli;
// Far beyond the short wait: a wait that is still blocked by then has no bound.
constexpr int WatchdogMs = 5000;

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

} // namespace
