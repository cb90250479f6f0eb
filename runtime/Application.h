#pragma once

#include "Clock.h"
#include "ControlObserver.h"
#include "PassKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class Control;
class Scheduled;
class Timer;

// The forms run time's loop: one thread, program events dispatched by the run
// time itself (never from inside a toolkit callback), timers on an injectable
// clock, and End as an unwinding of the program's own frames. It knows
// nothing of forms: what runs above it (the forms' registry) is its client,
// which it asks whether the program still runs.
//
// What one call of the loop serves and when it waits is one rule, written
// down with the loop's workings among the run time's internals; so are the
// definitions of this class (internal/ApplicationLoop.cpp), which stand on
// those workings.
class Application {
public:
    // What runs above the loop and decides how long it runs.
    class Client {
    public:
        virtual ~Client() = default;
        // Whether the outer loop goes on.
        virtual bool keepsRunning() const = 0;
        // Before every round of events and every wait; it may end the program.
        virtual void beforeWaiting() = 0;
        // Between two rounds of the outer loop, outside every program frame.
        virtual void betweenRounds() = 0;
    };

    // The check on the display that the program draws on.
    class DisplayCheck {
    public:
        // Ends the program if the display is known to be gone; cheap enough
        // to run at every round of events.
        virtual void endIfLost() const = 0;

    protected:
        ~DisplayCheck() = default;
    };

    // The keys to the calls that wire the run time's own objects to the
    // loop, so that the program cannot register a timer, queue an event or
    // announce a change behind the run time's back: the timers and the
    // controls hold their own, and every other wiring call takes the key of
    // the run time's workings (RunTimeKey).
    using TimerKey = PassKey<Timer>;
    using ChangeKey = PassKey<Control>;

    explicit Application(Clock& clock);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The loop of the process. A forms program has one application and
    // one set of forms, and its statements (DoEvents, End, a form's Show,
    // a timer) name neither: they reach the loop here.
    static bool exists();
    static Application& current();

    Micros now() const { return clock_.now(); }

    // Runs the program's start-up procedure, then the event loop for as long
    // as the client keeps running. Returns the exit status (End's, or 0).
    int run(const std::function<void()>& main);

    // Handles every pending event: window-system input and paint, then the
    // program events they caused, then due timers. It lets idle time pass,
    // up to the next timer deadline or event, only when it is called again
    // with nothing done in between: a program that polls a flag rests, while
    // a single call after a change of the stage returns at once.
    void doEvents();
    // Marks a change of the program's state that the next doEvents must not sleep through.
    void noteActivity(ChangeKey);
    [[noreturn]] void end(int status = 0);
    bool ending() const { return ending_; }

    void setCommandLine(std::string text) { command_ = std::move(text); }
    const std::string& commandLine() const { return command_; }

    // Queues a program event; it runs in the next doEvents, in order.
    void post(std::function<void()> event, RunTimeKey);

    void addTimer(Scheduled* timer, TimerKey);
    void removeTimer(Scheduled* timer, TimerKey);

    // The loop owns its client, and destroys it first when it goes.
    void setClient(std::unique_ptr<Client> client, RunTimeKey);

    // Every control change is reported to the observer, if one is attached.
    void setObserver(ControlObserver* observer, RunTimeKey);
    ControlObserver* observer(ChangeKey) const { return observer_; }

    // Runs `hook` wherever the window system gets its turn, for the rest of
    // the process: after every round of the toolkit's events and before every
    // wait. What is queued for the window system goes out together then,
    // where the toolkit's own painting goes out.
    static void addHandOver(void (*hook)(), RunTimeKey);

    // Every round of events first makes sure the display is still there.
    void watchDisplay(const DisplayCheck* display, RunTimeKey);
    // Inside a host's window the pointer is the host's.
    void leavePointerToHost(RunTimeKey) { pointerIsHosts_ = true; }

    // The pointer display count of ShowCursor; the pointer is hidden over all
    // of the program's windows while it is below 0.
    int adjustPointerDisplayCount(int delta, RunTimeKey);
    int pointerDisplayCount() const { return pointerCount_; }

private:
    Clock& clock_;
    std::string command_;
    // The loop's workings, which live among the run time's internals.
    class Loop;
    std::unique_ptr<Loop> loop_;
    std::unique_ptr<Client> client_;
    ControlObserver* observer_ = nullptr;
    int pointerCount_ = 0;
    bool ending_ = false;
    bool cursorHidden_ = false;
    bool pointerIsHosts_ = false;
};

// The run time's statements, in the terms the program is written in.
void DoEvents();
[[noreturn]] void End();
// The command line without the program's own name.
std::string Command();

} // namespace forms
