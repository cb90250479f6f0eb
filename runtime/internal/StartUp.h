#pragma once

#include "internal/RunTimeOnly.h"

#include "Application.h"
#include "Launcher.h"
#include "ModuleCopy.h"
#include "internal/HostSelection.h"
#include "internal/SteadyClock.h"
#include "internal/TerminationWatch.h"
#include "internal/WindowSystem.h"

#include <functional>
#include <memory>
#include <string>

class QApplication;
struct xcb_connection_t;

namespace forms {

class ChangeLog;
class DisplayWatch;
class HostWindow;

// The program's start, as one object: each member is one step, and the
// order of the members is the order of the steps. A step that cannot go on
// ends the process there, with its status and one line on standard error.
class StartUp {
public:
    StartUp(int argc, char** argv, const Launcher::Identity& identity);
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Runs the program's start-up procedure and then the event loop, and
    // ends the process with the program's status.
    [[noreturn]] void run(const std::function<void()>& main);

    static constexpr int NoDisplayStatus = 1;
    static constexpr int NoHostWindowStatus = 2;

private:
    // The connection that proves the X display is there before the toolkit
    // starts, which aborts with a core dump when it cannot reach it. It
    // stays open until the toolkit has its own: an X server with no other
    // client resets when its last one leaves, and would turn the toolkit
    // away while it does.
    struct DisplayProbe {
        xcb_connection_t* connection = nullptr;
        ~DisplayProbe();
        // Empty when the X display answers, else what is wrong.
        std::string openX();
        // Empty when the toolkit can paint on the screen that DISPLAY
        // names, else why not: it paints nothing on a screen of fewer than
        // MinimumDepth bits a pixel, and says nothing of it either.
        std::string colourProblem() const;
        void close();
        static constexpr int MinimumDepth = 15;
    };

    // The toolkit, on the plain event loop, named after the module.
    struct Toolkit {
        Toolkit(char* programPath, const std::string& moduleName, DisplayProbe& probe, DisplayWatch* watch);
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
    ModuleCopy registerCopy() const;
    std::unique_ptr<DisplayWatch> watchDisplay() const;
    std::unique_ptr<HostWindow> openHostWindow() const;

    const Launcher::Identity identity_;
    const std::string commandLine_;
    DisplayProbe probe_;
    const WindowSystem::Kind windowSystem_;
    const HostSelection host_;
    const ModuleCopy copy_;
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
