#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "Clock.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace forms {

class ControlObserver;
class EventWaiter;
class Scheduled;

// One call of the program's loop (DoEvents, a modal form's loop, the outer
// loop of Application::run): what it serves, in which order, and when it
// waits. Everything the loop serves is either Qt's (its events, QTimer,
// QSocketNotifier, what other threads post) or the program's (its queued
// events and its timers, on the run time's Clock); nothing has to be
// registered with the wait for it to be served on time.
//
// The rule, which is the whole of the loop's timing:
//
//   A call brings everything up to date, then waits if it found nothing to
//   do and nothing has happened since the last call; otherwise it returns.
//
// - Up to date means: Qt's pending work taken in (a round of
//   QCoreApplication::processEvents), the program's queued events run, its
//   due timers fired, in that order.
// - Something has happened since the last call when the program noted a
//   change (noteActivity: a control's visible state changed) or queued an
//   event. A program that polls a flag between calls therefore rests in the
//   second call, while a single call after a change returns at once, so
//   that the change is shown before the program rests.
// - The wait lasts until the program's next timer is due (armed early by the
//   clock's lead, see SteadyClock) or until anything comes that Qt's own
//   loop would wake for, whichever is first (EventWaiter); what came in is
//   taken in, then the program is brought up to date as above.
// - A wait that ended on its bound, with nothing of Qt's ready, has looked at
//   every source Qt waits on: that look stands for Qt's round in every call
//   that comes within FreshLookMicros of it. That is why a slide step costs
//   one wait and no round: the step's tick, the move it makes and the call
//   after it come within microseconds of the wait.
class EventLoop {
public:
    // How long a wait's look at Qt stands for its round: below what a user
    // can tell, far above a step's work even when a tracer slows every
    // system call.
    static constexpr Micros FreshLookMicros = 10 * MicrosPerMilli;

    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // One call, as the rule above says.
    void doEvents();
    void noteActivity() { ++activity_; }

    // The program's events, run in the order queued.
    void post(std::function<void()> event) { posted_.push_back(std::move(event)); }
    void addTimer(Scheduled* timer);
    void removeTimer(Scheduled* timer);

    // Told before every round of Qt's events and every wait; it may end the program.
    void setClient(Application::Client* client) { client_ = client; }
    // Told before every wait, with the changes made until then.
    void setObserver(ControlObserver* observer) { observer_ = observer; }
    // Every round of events first makes sure the display is still there.
    void watchDisplay(const Application::DisplayCheck* display) { display_ = display; }
    // Runs `hook` wherever the window system gets its turn, for the rest of
    // the process: after every round of Qt's events and before every wait.
    static void addHandOver(void (*hook)());

    // Drops what the program queued and sends what it last asked of the
    // window system (the pointer shown, the stacking order restored): the
    // program is ending.
    void finish();

private:
    // Qt's round, where no fresh look stands for it.
    void takeInQt();
    bool runPosted();
    bool fireDueTimers();
    Micros nextDeadline() const;
    bool lookIsFresh() const;
    void beforeWaiting();
    static void handOver();

    Clock& clock_;
    std::unique_ptr<EventWaiter> waiter_;
    std::deque<std::function<void()>> posted_;
    std::vector<Scheduled*> timers_;
    Application::Client* client_ = nullptr;
    ControlObserver* observer_ = nullptr;
    const Application::DisplayCheck* display_ = nullptr;
    // Changes noted, and how many of them the last call had seen.
    unsigned long activity_ = 0;
    unsigned long seenActivity_ = 0;
    // When the last wait returned, if it ended on its bound having seen Qt
    // with nothing ready; else Clock::NoDeadline.
    Micros lookedAt_ = Clock::NoDeadline;
};

} // namespace forms
