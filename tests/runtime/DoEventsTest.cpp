/*
 * Drives the application's event loop on a virtual clock, so that waits take no real time and each
 * event happens at an exact millisecond. Timers sit on the shared TestForm, and most tests note
 * what ran, often with its time, and compare that with the order expected. The first tests call
 * doEvents directly to pin down one round or one wait at a time. The later ones nest DoEvents
 * inside timer events, or go through run(), to check how waiting program code is left when the
 * program ends or its last form goes.
 */
#include "CaseName.h"
#include "EventLoopTest.h"
#include "TestAccess.h"
#include "TestForm.h"
#include "internal/FormRegistry.h"

#include "runtime/Timer.h"
#include "runtime/internal/EndProgram.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kazami::test::TestForm;

// The clock counts in microseconds; dividing by this gives whole milliseconds, and multiplying
// turns a time in milliseconds into one the clock can be compared with.
constexpr forms::Micros Ms = forms::MicrosPerMilli;

class DoEventsTest : public kazami::test::EventLoopTest {
protected:
    std::string stamp(const std::string& what) const { return what + "@" + std::to_string(clock.now() / Ms); }

    std::vector<std::string> log;
};

TEST_F(DoEventsTest, PostedEventsRunInOrderAndLaterPostsWaitForTheNextCall)
{
    for (const char* name : {"a", "b", "c"}) {
        forms::TestAccess::post(app, [this, name] {
            log.push_back(name);
            // The log holds one entry only while "a" runs, so just one event is posted from within
            // the round. It joins the queue behind "b" and "c" but must not run in the same call.
            if (log.size() == 1)
                forms::TestAccess::post(app, [this] { log.push_back("posted by a"); });
        });
    }
    app.doEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    app.doEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "posted by a"}));
}

TEST_F(DoEventsTest, ReturnsAtOnceAfterAChangeAndRestsOnlyWhenCalledAgainIdle)
{
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    int fired = 0;
    timer.onTimer = [&] { ++fired; };
    app.doEvents();
    EXPECT_EQ(clock.now(), 0);
    TestForm::instance().label.setCaption("changed");
    app.doEvents();
    EXPECT_EQ(clock.now(), 0) << "a change of the stage must be drawn before the program rests";
    // Nothing has changed since the last call, so this one rests: the clock moves to 100 ms, where
    // the timer is due, and the timer fires within the same call.
    app.doEvents();
    EXPECT_EQ(clock.now(), 100 * Ms);
    EXPECT_EQ(fired, 1);
}

// An observer may put its work off until the program waits: it is told
// before every wait, once the round's changes have all been reported, and
// not in a call that returns at once after a change.
TEST_F(DoEventsTest, TheObserverIsToldBeforeEachWaitWithTheChangesMadeUntilThen)
{
    struct Observer : forms::ControlObserver {
        int changes = 0;
        std::vector<std::string> waits;
        const kazami::testkit::VirtualClock* clock = nullptr;
        void changed(const forms::ControlChange&) override { ++changes; }
        void aboutToWait() override
        {
            waits.push_back(std::to_string(changes) + " changes@" + std::to_string(clock->now() / Ms));
        }
    } observer;
    observer.clock = &clock;
    forms::TestAccess::setObserver(app, &observer);
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    TestForm::instance().label.setCaption("changed");
    app.doEvents();
    EXPECT_TRUE(observer.waits.empty()) << "told of a wait in a call that did not wait";
    app.doEvents();
    TestForm::instance().label.setCaption("changed again");
    app.doEvents();
    app.doEvents();
    // The observer is a local of this test while the application belongs to the fixture and
    // outlives it, so it is detached before it goes out of scope.
    forms::TestAccess::setObserver(app, nullptr);
    EXPECT_EQ(observer.waits, (std::vector<std::string>{"1 changes@0", "2 changes@100"}));
}

// What the program queued for the window system goes out wherever the
// toolkit gets its turn: after a round of its events, so that a loop of
// changes and DoEvents that runs rounds shows each change, and before a
// wait, at the moment the toolkit paints, not after the clock has moved on.
std::vector<std::string>* handOverLog = nullptr;
const kazami::testkit::VirtualClock* handOverClock = nullptr;

// Registered as a plain function, it can capture nothing and reaches the test's log and clock
// through the two pointers above. It stays silent while handOverLog is null.
void noteHandOver()
{
    if (handOverLog)
        handOverLog->push_back("hand-over@" + std::to_string(handOverClock->now() / Ms));
}

TEST_F(DoEventsTest, TheWindowSystemGetsItsTurnAfterEachRoundAndBeforeEachWait)
{
    forms::TestAccess::addHandOver(&noteHandOver);
    handOverLog = &log;
    handOverClock = &clock;
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    timer.onTimer = [&] { log.push_back(stamp("tick")); };
    TestForm::instance().label.setCaption("changed");
    app.doEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"hand-over@0"})) << "a round of events without its hand-over";
    log.clear();
    app.doEvents();
    // The function stays registered after this point, so the log is taken from it before the
    // fixture destroys the log. The clock pointer may stay, as it is read only while the log
    // pointer is set.
    handOverLog = nullptr;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "hand-over@0") << "the wait began before the window system had its turn";
    EXPECT_NE(std::find(log.begin(), log.end(), "tick@100"), log.end());
}

TEST_F(DoEventsTest, ATimerEventThatCallsDoEventsLetsOtherTimersRunNestedButNotItself)
{
    forms::Timer outer(TestForm::instance().box, "outer", 100, true);
    forms::Timer inner(TestForm::instance().box, "inner", 150, true);
    int outerDepth = 0;
    outer.onTimer = [&] {
        ++outerDepth;
        log.push_back(stamp("outer in, depth " + std::to_string(outerDepth)));
        // The empty event gives the clock a stop at 400 ms. Without it a wait could run on to 450,
        // when inner is next due, and "outer out" would carry a later time.
        clock.atMillis(400, [] {});
        while (clock.now() < 400 * Ms)
            forms::DoEvents();
        log.push_back(stamp("outer out"));
        --outerDepth;
        outer.setEnabled(false);
    };
    inner.onTimer = [&] { log.push_back(stamp("inner")); };
    // Another stop, at 420 ms, ends the loop before inner's third turn at 450, so the log holds
    // inner only at 150 and 300.
    clock.atMillis(420, [] {});
    while (clock.now() < 420 * Ms)
        app.doEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"outer in, depth 1@100", "inner@150", "inner@300", "outer out@400"}));
}

// The depth is only ever counted up: first enters at 100 ms (1), second inside its DoEvents at 250
// (2), and the posted event inside second's (3). End is called there, and it has to leave through
// both frames, one of them a loop with no exit of its own, before run() can return 7.
TEST_F(DoEventsTest, EndFromANestedDepthUnwindsToRunWithItsStatus)
{
    constexpr int Status = 7;
    forms::Timer first(TestForm::instance().box, "first", 100, true);
    forms::Timer second(TestForm::instance().box, "second", 250, true);
    bool resumed = false;
    bool lateEventRan = false;
    int depthAtEnd = 0;
    int depth = 0;
    // Each event waits in DoEvents for the next; the innermost ends the program.
    first.onTimer = [&] {
        first.setEnabled(false);
        ++depth;
        for (;;)
            forms::DoEvents();
    };
    second.onTimer = [&] {
        second.setEnabled(false);
        ++depth;
        forms::TestAccess::post(app, [&] {
            ++depth;
            depthAtEnd = depth;
            // Queued before End is called, so this event is already waiting when the program ends,
            // and it must still not run.
            forms::TestAccess::post(app, [&] { lateEventRan = true; });
            app.end(Status);
        });
        forms::DoEvents();
        resumed = true;
    };
    const int status = app.run([] { TestForm::instance().Show(); });
    EXPECT_EQ(status, Status);
    EXPECT_EQ(depthAtEnd, 3);
    EXPECT_FALSE(resumed) << "the frame below End must never resume";
    EXPECT_FALSE(lateEventRan);
    EXPECT_EQ(clock.now(), 250 * Ms);
    EXPECT_TRUE(app.ending());
    EXPECT_THROW(app.doEvents(), forms::EndProgram);
}

// No code waits in DoEvents when the form goes, so run() returns normally and ending() stays
// false, unlike in LastFormGoesTest below.
TEST_F(DoEventsTest, RunReturnsZeroWhenTheLastFormIsUnloaded)
{
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    timer.onTimer = [] { TestForm::unloadInstance(); };
    const int status = app.run([] { TestForm::instance().Show(); });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.ending());
    EXPECT_EQ(forms::FormRegistry::current().loadedFormCount(), 0);
}

TEST_F(DoEventsTest, ACloseRequestAsksQueryUnloadWhichMayKeepTheForm)
{
    TestForm& form = TestForm::instance();
    std::vector<std::int16_t> modes;
    // Any value but zero in cancel keeps the form. The handler captures this variable by
    // reference, so setting it to 0 later lets the second request through.
    std::int16_t answer = -1;
    form.onQueryUnload = [&](std::int16_t& cancel, std::int16_t mode) {
        modes.push_back(mode);
        cancel = answer;
    };
    form.nativeWidget()->close();
    EXPECT_TRUE(modes.empty()) << "the request runs in the program's own loop, not in the toolkit's";
    app.doEvents();
    EXPECT_TRUE(form.isLoaded()) << "a cancelled request keeps the form";
    answer = 0;
    form.nativeWidget()->close();
    app.doEvents();
    // The form is asked for through the class, because the reference taken above no longer refers
    // to a live form once it is unloaded.
    EXPECT_FALSE(TestForm::exists());
    EXPECT_EQ(modes, (std::vector<std::int16_t>{forms::FormControlMenu, forms::FormControlMenu}));
}

// However the last form goes, program code still waiting below (here a
// timer event that polls for ever, as a tick wait does) must not wait on
// where nobody can see or end it: the program ends with status 0.
struct LastFormCase {
    const char* name;
    void (*removeLastForm)();
};

// DoEventsTest already brings in GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class LastFormGoesTest : public DoEventsTest, public ::testing::WithParamInterface<LastFormCase> {};

TEST_P(LastFormGoesTest, WhileProgramCodeWaitsEndsTheProgram)
{
    forms::Timer timer(TestForm::instance().box, "timer", 100, true);
    timer.onTimer = [&] {
        timer.setEnabled(false);
        for (;;)
            forms::DoEvents();
    };
    clock.atMillis(300, GetParam().removeLastForm);
    // Starts at a value the program must not return, so that the 0 expected below can only have
    // come from run().
    int status = -1;
    ASSERT_NO_THROW(status = app.run([] { TestForm::instance().Show(); }));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(app.ending());
    EXPECT_EQ(clock.now(), 300 * Ms);
}

// The first case unloads the form directly, while the second sends a close request, which the
// program's own loop has to take up. Both must end the program at the same 300 ms.
const LastFormCase LastFormCases[] = {
    {"UnloadedByTheProgram", [] { TestForm::unloadInstance(); }},
    {"ClosedByTheWindowSystem", [] { TestForm::instance().nativeWidget()->close(); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, LastFormGoesTest, ::testing::ValuesIn(LastFormCases), kazami::testkit::NameOfCase());

} // namespace
