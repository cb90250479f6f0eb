#include "Application.h"

#include "internal/EndProgram.h"
#include "internal/EventLoop.h"
#include "internal/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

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

class Application::Loop : public EventLoop {
public:
    using EventLoop::EventLoop;
};

Application::Application(Clock& clock)
    : clock_(clock)
    , loop_(std::make_unique<Loop>(clock))
{
    if (currentApplication)
        throw std::logic_error("only one forms run time may exist at a time");
    currentApplication = this;
}

Application::~Application()
{
    // The client goes first: what it holds (the forms, their timers) still
    // talks to the loop on its way out.
    loop_->setClient(nullptr);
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
        loop_->finish();
        return end.status;
    }
}

void Application::doEvents()
{
    if (ending_)
        throw EndProgram{};
    loop_->doEvents();
}

void Application::noteActivity(ChangeKey) { loop_->noteActivity(); }

void Application::addHandOver(void (*hook)(), RunTimeKey) { EventLoop::addHandOver(hook); }

void Application::watchDisplay(const DisplayCheck* display, RunTimeKey) { loop_->watchDisplay(display); }

void Application::setObserver(ControlObserver* observer, RunTimeKey)
{
    observer_ = observer;
    loop_->setObserver(observer);
}

void Application::end(int status)
{
    ending_ = true;
    throw EndProgram{status};
}

void Application::post(std::function<void()> event, RunTimeKey)
{
    if (!ending_)
        loop_->post(std::move(event));
}

void Application::addTimer(Scheduled* timer, TimerKey) { loop_->addTimer(timer); }

void Application::removeTimer(Scheduled* timer, TimerKey) { loop_->removeTimer(timer); }

void Application::setClient(std::unique_ptr<Client> client, RunTimeKey)
{
    client_ = std::move(client);
    loop_->setClient(client_.get());
}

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
