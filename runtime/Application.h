#pragma once

#include "Clock.h"
#include "ControlObserver.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class Control;
class DisplayConnection;
class Form;
class Launcher;
class Timer;
class EventWaiter;
class KeyRouter;
class TerminationWatch;

// The forms run time's loop: one thread, program events dispatched by the run
// time itself (never from inside a toolkit callback), timers on an injectable
// clock, and End as an unwinding of the program's own frames.
class Application {
public:
    // The key to the calls that wire the run time's own objects to the loop:
    // only the run time's classes can make one, so the program cannot
    // register a timer or announce a form behind their backs.
    class Wiring {
        friend class Control;
        friend class Form;
        friend class Launcher;
        friend class Timer;
        Wiring() {}
    };

    explicit Application(Clock& clock);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static bool exists();
    static Application& current();

    Micros now() const { return clock_.now(); }

    // Runs the program's start-up procedure, then the event loop for as long
    // as a form is loaded. Returns the exit status (End's, or 0).
    // Once a form has been loaded, program code that waits (DoEvents, a
    // modal Show) with no form left ends the program with status 0.
    int run(const std::function<void()>& main);

    // Handles every pending event: window-system input and paint, then the
    // program events they caused, then due timers. It lets idle time pass,
    // up to the next timer deadline or event, only when it is called again
    // with nothing done in between: a program that polls a flag rests, while
    // a single call after a change of the stage returns at once.
    void doEvents();
    // Marks a change of the program's state that the next doEvents must not sleep through.
    void noteActivity(Wiring) { ++activity_; }
    [[noreturn]] void end(int status = 0);
    bool ending() const { return ending_; }

    void setCommandLine(std::string text) { command_ = std::move(text); }
    const std::string& commandLine() const { return command_; }

    // Queues a program event; it runs in the next doEvents, in order.
    void post(std::function<void()> event);

    void addTimer(Timer* timer, Wiring);
    void removeTimer(Timer* timer, Wiring);

    // Returns the new form's window handle.
    std::int16_t formCreated(Form* form, Wiring);
    void formDestroyed(Form* form, Wiring);
    void formLoaded(Form* form, Wiring);
    void formUnloaded(Form* form, std::unique_ptr<Form> released, Wiring);
    Form* formByHandle(std::int16_t handle) const;
    int loadedFormCount() const;

    // Every control change is reported to the observer, if one is attached.
    void setObserver(ControlObserver* observer) { observer_ = observer; }
    ControlObserver* observer(Wiring) const { return observer_; }

    // SIGTERM, SIGINT and SIGHUP end the program as its own quit path does:
    // the pointer shown again, every window out of the topmost band, End.
    void watchTerminationSignals(Wiring);
    // Every round of events first makes sure the display is still there.
    void watchDisplay(const DisplayConnection* display, Wiring) { display_ = display; }

    // The pointer display count of ShowCursor; the pointer is hidden over all
    // of the program's windows while it is below 0.
    int adjustPointerDisplayCount(int delta);
    int pointerDisplayCount() const { return pointerCount_; }

private:
    bool dispatchPosted();
    bool fireDueTimers();
    Micros nextDeadline() const;
    void pumpWindowSystem();
    // Whether a wait that its timer ended has just returned.
    bool justWoken() const;
    void endWithoutForms();
    void finishWindowSystem();
    void collectUnloaded();

    Clock& clock_;
    std::string command_;
    std::deque<std::function<void()>> posted_;
    std::vector<Timer*> timers_;
    std::vector<Form*> forms_;
    std::vector<Form*> loaded_;
    std::vector<std::unique_ptr<Form>> unloaded_;
    ControlObserver* observer_ = nullptr;
    const DisplayConnection* display_ = nullptr;
    std::unique_ptr<EventWaiter> waiter_;
    std::unique_ptr<KeyRouter> keyRouter_;
    std::unique_ptr<TerminationWatch> termination_;
    int pointerCount_ = 0;
    std::int16_t nextHandle_ = 1;
    unsigned long activity_ = 0;
    unsigned long seenActivity_ = 0;
    // When the last wait that its timer ended returned, or Clock::NoDeadline.
    Micros woken_ = Clock::NoDeadline;
    bool ending_ = false;
    bool formsLoadedOnce_ = false;
    bool cursorHidden_ = false;
};

// The run time's statements, in the terms the program is written in.
void DoEvents();
[[noreturn]] void End();
// The command line without the program's own name.
std::string Command();

} // namespace forms
