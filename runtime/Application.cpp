#include "Application.h"

#include "Scheduled.h"
#include "internal/DisplayConnection.h"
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

constexpr int ClearPointerSize = 16;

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
    pumpWindowSystem();
    bool worked = dispatchPosted();
    worked = fireDueTimers() || worked;
    if (worked || activity_ != seenActivity_) {
        seenActivity_ = activity_;
        return;
    }
    beforeWaiting();
    bool handled = false;
    clock_.idleUntil(nextDeadline(),
                     [this, &handled](Micros maxWait) { handled = waiter_->waitFor(maxWait) || handled; });
    if (display_)
        display_->endIfLost();
    // A wait in the window system has handled what ended it already.
    if (!handled)
        pumpWindowSystem();
    dispatchPosted();
    fireDueTimers();
    seenActivity_ = activity_;
}

void Application::pumpWindowSystem()
{
    if (display_)
        display_->endIfLost();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
    const Micros now = clock_.now();
    std::vector<Scheduled*> due;
    for (Scheduled* timer : timers_) {
        if (timer->isDue(now))
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Scheduled* a, const Scheduled* b) { return a->deadline() < b->deadline(); });
    bool fired = false;
    for (Scheduled* timer : due) {
        // An earlier timer's event may have stopped, restarted or destroyed this one.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->isDue(now))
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
}

void Application::post(std::function<void()> event)
{
    if (!ending_)
        posted_.push_back(std::move(event));
}

void Application::addTimer(Scheduled* timer, TimerKey) { timers_.push_back(timer); }

void Application::removeTimer(Scheduled* timer, TimerKey)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void Application::setClient(std::unique_ptr<Client> client, ClientKey) { client_ = std::move(client); }

int Application::adjustPointerDisplayCount(int delta)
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
