#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "internal/WindowSystem.h"

#include <string>

namespace forms {

class XConnections;

// Watches the display's life, from the toolkit's start to the end of the
// process; the connections themselves are the toolkit's and the X wing's.
// When the display goes away (a session that ends, a server that crashes, a
// remote display that drops), whoever notices first, the run time or the
// toolkit, ends the program here: one line on standard error naming the
// display, the running copy's registration removed, and status 1. The
// process leaves at once, so nothing sends a request on the dead connection
// and no destructor meets it.
class DisplayWatch : public Application::DisplayCheck {
public:
    static constexpr int LostStatus = 1;

    // `runtimeDirectory` is XDG_RUNTIME_DIR, where a Wayland display's
    // socket lies; `connections` are the program's connections to an X
    // display, which outlive the watch.
    DisplayWatch(std::string program, WindowSystem::Kind kind, std::string displayName, const char* runtimeDirectory,
                 const XConnections& connections);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // The watch of the display in use, or null when there is none. For the
    // toolkit's message handler, a plain function installed before the
    // toolkit starts, and the program's own Wayland connection, which has
    // it from the start; the forms are handed it through DisplayLinks.
    static DisplayWatch* current();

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
    const XConnections& connections_;
};

} // namespace forms
