#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "ModuleCopy.h"
#include "ProgramIdentity.h"
#include "internal/HostSelection.h"
#include "internal/SteadyClock.h"
#include "internal/TerminationWatch.h"
#include "internal/WindowSystem.h"
#include "internal/wayland/WaylandConnection.h"
#include "internal/x11/XConnections.h"

#include <functional>
#include <memory>
#include <string>

class QApplication;

namespace forms {

class ChangeLog;
class DisplayWatch;
class HostWindow;

// The program's start, as one object: each member is one step, and the
// order of the members is the order of the steps. A step that cannot go on
// ends the process there, with its status and one line on standard error.
class StartUp {
public:
    StartUp(int argc, char** argv, std::string commandLine, const ProgramIdentity& identity);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Runs the program's start-up procedure and then the event loop, and
    // ends the process with the program's status.
    [[noreturn]] void run(const std::function<void()>& main);

    static constexpr int NoDisplayStatus = 1;
    static constexpr int NoHostWindowStatus = 2;

private:
    // The toolkit, on the plain event loop, named after the module.
    struct Toolkit {
        Toolkit(char* programPath, const std::string& moduleName, XConnections& x11, WaylandConnection& wayland,
                ModuleCopy copy);
        ~Toolkit();
        // The toolkit keeps these for as long as it runs.
        int argc = 1;
        char* argv[2] = {nullptr, nullptr};
        std::unique_ptr<QApplication> application;
    };

    // The run time's loop on the steady clock, wired to what the steps
    // before it found, and the record of control changes when one is asked for.
    struct Loop {
        Loop(const std::string& commandLine, const DisplayWatch* watch, bool hosted);
        ~Loop();
        SteadyClock clock;
        Application application;
        std::unique_ptr<ChangeLog> log;
    };

    [[noreturn]] void fail(int status, const std::string& problem) const;
    WindowSystem::Kind reachDisplay();
    HostSelection chooseHost(int argc, char** argv) const;
    bool keepToolkitOffDisplay();
    ModuleCopy registerCopy() const;
    bool drawOnOwnWayland();
    std::unique_ptr<DisplayWatch> watchDisplay() const;
    std::unique_ptr<HostWindow> openHostWindow() const;

    const ProgramIdentity identity_;
    const std::string commandLine_;
    // Every connection to an X server; the first is opened as the next step
    // looks for the display.
    XConnections x11_;
    const WindowSystem::Kind windowSystem_;
    const HostSelection host_;
    // Inside a host's window on X11 the toolkit draws off the display, and
    // the run time shows its picture through windows of its own.
    const bool toolkitOffDisplay_;
    const ModuleCopy copy_;
    // The show on Wayland: the toolkit runs off the display, and the run
    // time shows the forms through surfaces of its own on a connection of
    // its own, where the compositor offers what they need. The dialog, and
    // the show elsewhere, stay on the toolkit's own Wayland client.
    WaylandConnection wayland_;
    const bool ownWaylandSurfaces_;
    const std::unique_ptr<DisplayWatch> watch_;
    Toolkit toolkit_;
    // The host outlives the run time: the forms' windows inside it go first.
    const std::unique_ptr<HostWindow> hostWindow_;
    Loop loop_;
    // SIGTERM, SIGINT and SIGHUP end the program as its own quit path does:
    // the pointer shown again, every window out of the topmost band, End;
    // the process then dies of the signal.
    const TerminationWatch termination_;
};

} // namespace forms
