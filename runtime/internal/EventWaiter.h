#pragma once

#include "internal/RunTimeOnly.h"

#include "Clock.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace forms {

class ToolkitSources;

// Blocks until the run time's next deadline or until anything that Qt's own
// event loop would wake for, whichever comes first, and hands what came in to
// Qt's round of events (QCoreApplication::processEvents).
//
// Nothing that Qt or the program schedules waits on this: a QTimer, a timer
// Qt starts for itself, a QSocketNotifier on this thread, an event posted
// from another thread (the X reader thread hands every event over so) end
// the wait when Qt's own loop would have served them. There is no list of
// descriptors or timers to keep: a descriptor is watched by a QSocketNotifier
// and nothing else.
//
// Where Qt's main loop is GLib's (QEventDispatcherGlib, the default on
// Linux), the waiter waits on the loop's GLib context itself, through GLib's
// documented calls for running a context's sources from another loop
// (g_main_context_prepare, query and check): the context's descriptors and
// its timeout are exactly what Qt's loop would poll, and the waiter adds only
// its own, finer bound. Qt's round then runs only when one of those sources is
// ready; a wait that ends on its bound, as nearly every wait of the show does,
// costs one ppoll and no round. This leans on the one thing here that Qt
// does not document: that its main thread's GLib loop runs on GLib's default
// context. So it is checked once, at the first bounded wait (waking Qt's
// dispatcher with QAbstractEventDispatcher::wakeUp must make that context
// ready), and where it does not hold every wait is Qt's own, as below.
//
// Everywhere else (Qt's plain loop, QT_NO_GLIB; a platform whose requests go
// out only when the loop announces that it blocks, as Wayland's do; another
// thread holding the context) every wait is Qt's own round
// (QEventLoop::WaitForMoreEvents), bounded by a kernel timer with microsecond
// precision, or where none can be had (descriptors used up, a sandbox that
// forbids it) by a precise QTimer to the next whole millisecond.
class EventWaiter : public QObject {
    Q_OBJECT
public:
    // Makes the kernel timer: returns its descriptor, or -1.
    using TimerSource = int (*)();
    static int kernelTimer();

    explicit EventWaiter(TimerSource makeTimer = kernelTimer);
    ~EventWaiter() override;

    // Waits for at most maxWait (Clock::NoDeadline: no bound; 0: not at
    // all, and returns false). True when it waited, having handled what
    // ended the wait.
    bool waitFor(Micros maxWait);
    // Whether Qt's own wait is bounded by the kernel timer.
    bool precise() const { return timerFd_ >= 0; }
    // Whether the last wait ended because its bound was reached, with
    // nothing of Qt's come in: Qt has nothing pending at that moment.
    bool endedOnTimer() const { return endedOnTimer_; }
    // Whether the waits go through Qt's GLib context rather than its round.
    bool waitsItself();

private:
    // Qt's round as the wait.
    bool waitInToolkit(Micros maxWait);
    bool waitOnToolkitTimer(Micros maxWait);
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
    // Qt's GLib context, once found usable; looked for at the first bounded wait.
    bool checked_ = false;
    std::unique_ptr<ToolkitSources> sources_;
};

} // namespace forms
