#include "Application.h"

#include "internal/DesktopCover.h"
#include "internal/DisplayConnection.h"
#include "internal/EndProgram.h"
#include "internal/EventWaiter.h"
#include "internal/HostWindow.h"
#include "Form.h"
#include "internal/KeyRouter.h"
#include "internal/TerminationWatch.h"
#include "internal/WindowSystem.h"
#include "internal/x11/ServerDisplay.h"
#include "Timer.h"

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
    , keyRouter_(std::make_unique<KeyRouter>())
{
    if (currentApplication)
        throw std::logic_error("only one forms run time may exist at a time");
    currentApplication = this;
}

Application::~Application()
{
    // Forms still loaded when the run time goes are destroyed without events.
    while (!forms_.empty()) {
        Form* form = forms_.back();
        std::unique_ptr<Form> owned = form->release();
        if (!owned)
            forms_.pop_back();
    }
    unloaded_.clear();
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
        while (loadedFormCount() > 0) {
            doEvents();
            collectUnloaded();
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
    endWithoutForms();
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
            ServerDisplay::sendPending();
            return;
        }
        endWithoutForms();
    }
    ServerDisplay::sendPending();
    bool handled = false;
    clock_.idleUntil(nextDeadline(), [this, &handled](Micros maxWait) {
        handled = waiter_->waitFor(maxWait) || handled;
        woken_ = waiter_->endedOnTimer() ? clock_.now() : Clock::NoDeadline;
    });
    if (display_)
        display_->endIfLost();
    // A wait in the window system has handled what ended it already.
    if (!handled)
        pumpWindowSystem();
    dispatchPosted();
    fireDueTimers();
    seenActivity_ = activity_;
    ServerDisplay::sendPending();
}

bool Application::justWoken() const { return woken_ != Clock::NoDeadline && clock_.now() - woken_ < FreshRoundMicros; }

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
    // A wake-up armed early by the clock may come a little before the
    // deadline it serves, by no more than the clock's earliness.
    const Micros dueBy = clock_.now() + clock_.earliness();
    std::vector<Timer*> due;
    for (Timer* timer : timers_) {
        if (timer->isDue(dueBy) && timer->form().isLoaded())
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->deadline() < b->deadline(); });
    bool fired = false;
    for (Timer* timer : due) {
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
    for (const Timer* timer : timers_) {
        const Micros deadline = timer->deadline();
        if (deadline == Clock::NoDeadline || !timer->form().isLoaded())
            continue;
        if (next == Clock::NoDeadline || deadline < next)
            next = deadline;
    }
    return next;
}

void Application::endWithoutForms()
{
    // Program code that waits (a tick wait, a scene, a modal Show) once its
    // last form is gone would wait for ever, unseen, still counted as a
    // running copy: nothing is left that could end it. The program ends
    // here instead, as its own quit path would.
    if (!formsLoadedOnce_ || !loaded_.empty())
        return;
    DesktopCover::restoreDesktop();
    end(0);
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
    ServerDisplay::sendPending();
}

void Application::post(std::function<void()> event)
{
    if (!ending_)
        posted_.push_back(std::move(event));
}

void Application::addTimer(Timer* timer, Wiring) { timers_.push_back(timer); }

void Application::removeTimer(Timer* timer, Wiring)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

std::int16_t Application::formCreated(Form* form, Wiring)
{
    forms_.push_back(form);
    return nextHandle_++;
}

void Application::formDestroyed(Form* form, Wiring)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
}

void Application::formLoaded(Form* form, Wiring)
{
    if (std::find(loaded_.begin(), loaded_.end(), form) == loaded_.end())
        loaded_.push_back(form);
    formsLoadedOnce_ = true;
}

void Application::formUnloaded(Form* form, std::unique_ptr<Form> released, Wiring)
{
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), form), loaded_.end());
    // The form may be running one of its own procedures; it is destroyed
    // only once control is back in the outer loop.
    if (released)
        unloaded_.push_back(std::move(released));
}

void Application::collectUnloaded() { unloaded_.clear(); }

Form* Application::formByHandle(std::int16_t handle) const
{
    for (Form* form : forms_) {
        if (form->hWnd() == handle)
            return form;
    }
    return nullptr;
}

int Application::loadedFormCount() const { return static_cast<int>(loaded_.size()); }

int Application::adjustPointerDisplayCount(int delta)
{
    pointerCount_ += delta;
    // Inside a host's window the pointer is the host's: our windows there
    // let all input through, and the toolkit would set the cursor of the
    // host's own window along with ours.
    const bool hidden = pointerCount_ < 0 && !HostWindow::current();
    if (hidden && !cursorHidden_)
        QGuiApplication::setOverrideCursor(hiddenPointer());
    else if (!hidden && cursorHidden_)
        QGuiApplication::restoreOverrideCursor();
    cursorHidden_ = hidden;
    return pointerCount_;
}

void Application::watchTerminationSignals(Wiring)
{
    termination_ = std::make_unique<TerminationWatch>([this] {
        post([this] {
            DesktopCover::restoreDesktop();
            end(0);
        });
    });
}

void DoEvents() { Application::current().doEvents(); }

void End() { Application::current().end(0); }

std::string Command() { return Application::current().commandLine(); }

} // namespace forms
