#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "internal/WindowSystem.h"

#include <string>

struct xcb_connection_t;

namespace forms {

// The program's tie to its display, from the toolkit's start to the end of
// the process. When the display goes away (a session that ends, a server
// that crashes, a remote display that drops), whoever notices first, the
// run time or the toolkit, ends the program here: one line on standard
// error naming the display, the running copy's registration removed, and
// status 1. The process leaves at once, so nothing sends a request on the
// dead connection and no destructor meets it.
class DisplayConnection : public Application::DisplayWatch {
public:
    static constexpr int LostStatus = 1;

    // `beforeExit` runs on the way out when the display is lost (the copy's
    // registration goes there); it is what the program leaves behind.
    DisplayConnection(std::string program, WindowSystem::Kind kind, std::string displayName, void (*beforeExit)());
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The connection in use, or null before the toolkit has one.
    static DisplayConnection* current();

    // Takes the toolkit's connection once the toolkit has started.
    void attachToolkit();

    // Ends the program if the display is known to be gone. Costs no system
    // call, so it may run at every round of events.
    void endIfLost() const override;
    // The toolkit has something to say (it says so before it gives up on a
    // broken connection): ends the program if the display is gone.
    void endIfLostAfterToolkitMessage(const std::string& message) const;

    // The line on standard error, the copy's registration, the exit.
    [[noreturn]] void lost() const;

private:
    // The line that tells the user, without its line break.
    std::string lostMessage() const;
    bool knownLost() const;
    bool waylandLost(const std::string& message) const;

    std::string program_;
    WindowSystem::Kind kind_;
    std::string displayName_;
    std::string waylandSocket_;
    void (*beforeExit_)() = nullptr;
    xcb_connection_t* x11_ = nullptr;
};

} // namespace forms
