#include "Application.h"

#include "Scheduled.h"
#include "internal/EndProgram.h"
#include "internal/EventWaiter.h"
#include "internal/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <stdexcept>

namespace forms {
namespace {

Application* currentApplication = nullptr;

// What runs wherever the window system gets its turn, for as long as the process lives.
std::vector<void (*)()>& handOvers()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}

constexpr int ClearPointerSize = 16;
// How long after a wait's end its round of the toolkit's events counts as
// the latest: below what a user can tell, far above a step's work even when
// a tracer slows every system call.
constexpr Micros FreshRoundMicros = 10 * MicrosPerMilli;

// What the pointer looks like while it is hidden. On Wayland the toolkit
// does not apply its blank cursor to a window that appears under the
// pointer, and the compositor's arrow stays; a clear picture it does apply.
QCursor hiddenPointer()
{
    if (WindowSystem::current() != WindowSystem::Kind::Wayland)
        return QCursor(Qt::BlankCursor);
    QPixmap clear(ClearPointerSize, ClearPointerSize);
    clear.fill(Qt::transparent);
    return QCursor(clear);
}

} // namespace

Application::Application(Clock& clock)
    : clock_(clock)
    , waiter_(std::make_unique<EventWaiter>())
{
    if (currentApplication)
        throw std::logic_error("only one forms run time may exist at a time");
    currentApplication = this;
}

Application::~Application()
{
    // The client goes first: what it holds (the forms, their timers) still
    // talks to the loop on its way out.
    client_.reset();
    if (cursorHidden_)
        QGuiApplication::restoreOverrideCursor();
    currentApplication = nullptr;
}

bool Application::exists() { return currentApplication != nullptr; }

Application& Application::current()
{
    if (!currentApplication)
        throw std::logic_error("no forms run time");
    return *currentApplication;
}

int Application::run(const std::function<void()>& main)
{
    try {
        main();
        while (client_ && client_->keepsRunning()) {
            doEvents();
            client_->betweenRounds();
        }
        return 0;
    } catch (const EndProgram& end) {
        finishWindowSystem();
        return end.status;
    }
}

void Application::doEvents()
{
    if (ending_)
        throw EndProgram{};
    beforeWaiting();
    // A call with nothing done since the last one is the wait, whose own
    // round handles whatever the toolkit has pending first: a non-blocking
    // round before it would be a poll that changes nothing.
    const bool idle = activity_ == seenActivity_ && posted_.empty();
    if (!idle) {
        // Right after a wait that its timer ended, the toolkit has had its
        // round a moment ago; what comes in now is handled by the next call,
        // which is the wait itself when the program only waits for its next
        // tick. Past that moment, every call has its round.
        if (!justWoken())
            pumpWindowSystem();
        woken_ = Clock::NoDeadline;
        bool worked = dispatchPosted();
        worked = fireDueTimers() || worked;
        if (worked || activity_ != seenActivity_) {
            seenActivity_ = activity_;
            return;
        }
        beforeWaiting();
    }
    // Right after a wake-up the toolkit paints what changed at the start of
    // this wait; what the program queued for the window system itself goes
    // out here too, not sooner, so the two paths show a step alike.
    handOver();
    if (observer_)
        observer_->aboutToWait();
    bool handled = false;
    clock_.idleUntil(nextDeadline(), [this, &handled](Micros maxWait) {
        handled = waiter_->waitFor(maxWait) || handled;
        woken_ = waiter_->endedOnTimer() ? clock_.now() : Clock::NoDeadline;
    });
    if (display_)
        display_->endIfLost();
    // A wait in the window system has handled what ended it already. So has
    // the wait a moment ago, when this call had nothing left to wait for
    // (its timer is due now, by the clock's earliness).
    if (!handled && !justWoken())
        pumpWindowSystem();
    dispatchPosted();
    fireDueTimers();
    seenActivity_ = activity_;
}

bool Application::justWoken() const { return woken_ != Clock::NoDeadline && clock_.now() - woken_ < FreshRoundMicros; }

void Application::addHandOver(void (*hook)(), RunTimeKey)
{
    std::vector<void (*)()>& hooks = handOvers();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void Application::handOver()
{
    for (void (*hook)() : handOvers())
        hook();
}

void Application::pumpWindowSystem()
{
    if (display_)
        display_->endIfLost();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    handOver();
}

bool Application::dispatchPosted()
{
    // Events posted while these run wait for the next round, so a handler
    // that keeps posting cannot starve the timers.
    size_t count = posted_.size();
    if (count == 0)
        return false;
    while (count-- > 0 && !posted_.empty()) {
        std::function<void()> event = std::move(posted_.front());
        posted_.pop_front();
        event();
    }
    return true;
}

bool Application::fireDueTimers()
{
    // A wake-up armed early by the clock may come a little before the
    // deadline it serves, by no more than the clock's earliness.
    const Micros now = clock_.now();
    const Micros dueBy = now + clock_.earliness();
    // Most wake-ups have one timer due, which fires without a list: a
    // step of the show then makes no heap allocation here.
    Scheduled* only = nullptr;
    std::size_t dueCount = 0;
    for (Scheduled* timer : timers_) {
        if (timer->isDue(dueBy)) {
            only = timer;
            ++dueCount;
        }
    }
    if (dueCount == 0)
        return false;
    if (dueCount == 1) {
        only->fire(now);
        return true;
    }
    std::vector<Scheduled*> due;
    due.reserve(dueCount);
    for (Scheduled* timer : timers_) {
        if (timer->isDue(dueBy))
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Scheduled* a, const Scheduled* b) { return a->deadline() < b->deadline(); });
    bool fired = false;
    for (Scheduled* timer : due) {
        // An earlier timer's event may have stopped, restarted or destroyed this one.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->isDue(dueBy))
            continue;
        fired = true;
        timer->fire(clock_.now());
    }
    return fired;
}

Micros Application::nextDeadline() const
{
    Micros next = Clock::NoDeadline;
    for (const Scheduled* timer : timers_) {
        const Micros deadline = timer->deadline();
        if (deadline == Clock::NoDeadline)
            continue;
        if (next == Clock::NoDeadline || deadline < next)
            next = deadline;
    }
    return next;
}

void Application::beforeWaiting()
{
    if (client_)
        client_->beforeWaiting();
}

void Application::end(int status)
{
    ending_ = true;
    throw EndProgram{status};
}

void Application::finishWindowSystem()
{
    // What the program last asked of the window system (the pointer shown,
    // the stacking order restored) is sent before the process goes.
    posted_.clear();
    if (display_)
        display_->endIfLost();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    handOver();
}

void Application::post(std::function<void()> event, RunTimeKey)
{
    if (!ending_)
        posted_.push_back(std::move(event));
}

void Application::addTimer(Scheduled* timer, TimerKey) { timers_.push_back(timer); }

void Application::removeTimer(Scheduled* timer, TimerKey)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void Application::setClient(std::unique_ptr<Client> client, RunTimeKey) { client_ = std::move(client); }

int Application::adjustPointerDisplayCount(int delta, RunTimeKey)
{
    pointerCount_ += delta;
    // Inside a host's window the pointer is the host's: our windows there
    // let all input through, and the toolkit would set the cursor of the
    // host's own window along with ours.
    const bool hidden = pointerCount_ < 0 && !pointerIsHosts_;
    if (hidden && !cursorHidden_)
        QGuiApplication::setOverrideCursor(hiddenPointer());
    else if (!hidden && cursorHidden_)
        QGuiApplication::restoreOverrideCursor();
    cursorHidden_ = hidden;
    return pointerCount_;
}

void DoEvents() { Application::current().doEvents(); }

void End() { Application::current().end(0); }

std::string Command() { return Application::current().commandLine(); }

} // namespace forms
