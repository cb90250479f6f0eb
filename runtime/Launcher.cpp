#include "Launcher.h"

#include "Application.h"
#include "Form.h"
#include "Screen.h"
#include "SystemRoutines.h"
#include "internal/ChangeLog.h"
#include "internal/ClipboardHandOver.h"
#include "internal/DisplayConnection.h"
#include "internal/FormRegistry.h"
#include "internal/HostSelection.h"
#include "internal/HostWindow.h"
#include "internal/SteadyClock.h"
#include "internal/TerminationWatch.h"
#include "internal/WindowSystem.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KAZAMI_SANITIZED 1
#else
#define KAZAMI_SANITIZED 0
#endif

namespace forms {
namespace {

constexpr int NoDisplayStatus = 1;
constexpr int NoHostWindowStatus = 2;
// The toolkit's switch between its GLib event loop and its plain one.
constexpr const char* NoGlibVariable = "QT_NO_GLIB";

// The toolkit aborts with a core dump when it cannot reach the display; the
// user deserves one plain line instead. The connection that proves the
// display is there stays open until the toolkit has its own: an X server
// with no other client resets when its last one leaves, and would turn the
// toolkit away while it does.
struct DisplayProbe {
    xcb_connection_t* connection = nullptr;
    ~DisplayProbe()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

// Opens the X display into `probe`. Empty when it answers, else what is wrong.
std::string openX(DisplayProbe& probe)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        return std::string("cannot open the display: ")
            + (wayland && *wayland ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    if (probe.connection && xcb_connection_has_error(probe.connection) == 0)
        return {};
    if (probe.connection)
        xcb_disconnect(probe.connection);
    probe.connection = xcb_connect(nullptr, nullptr);
    if (probe.connection && xcb_connection_has_error(probe.connection) == 0)
        return {};
    return std::string("cannot open the display \"") + display + "\"";
}

// The same for a Wayland display: its socket must accept a connection. A
// compositor keeps running without clients, so the probe need not stay open.
std::string openWayland()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string path = WindowSystem::waylandSocketPath(name, std::getenv("XDG_RUNTIME_DIR"));
    if (WindowSystem::socketAnswer(path) == 0)
        return {};
    return std::string("cannot open the Wayland display \"")
        + (name && *name ? name : WindowSystem::DefaultWaylandDisplay) + "\"";
}

// The toolkit speaks up before it gives up on a broken connection (and then
// leaves through exit, past the program's own way out): the display's owner
// looks first, and ends the program its own way when the display is gone.
void noticeDisplayLoss(const QString& message)
{
    if (const DisplayConnection* display = DisplayConnection::current())
        display->endIfLostAfterToolkitMessage(message.toStdString());
}

// The toolkit gives up (the display went away while it connected, say) by
// aborting; the user gets its line and a plain failure instead of a core
// dump, and the copy stops counting.
[[noreturn]] void giveUp()
{
    UnregisterModule();
    std::fflush(nullptr);
    std::_Exit(NoDisplayStatus);
}

// A screen saver's standard error ends up in the desktop session's log; the
// toolkit's debugging chatter stays out of it unless asked for.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        noticeDisplayLoss(message);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        giveUp();
}

void passAllMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        noticeDisplayLoss(message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        giveUp();
}

// The display the window system names, as the user would recognise it.
std::string displayName(WindowSystem::Kind kind)
{
    const char* name = std::getenv(kind == WindowSystem::Kind::Wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    return name ? name : "";
}

} // namespace

std::string Launcher::commandLine(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

int Launcher::run(int argc, char** argv, const Identity& identity, const std::function<void()>& main)
{
    const WindowSystem::Environment environment = WindowSystem::fromProcess();
    DisplayProbe probe;
    const auto problemWith = [&probe](WindowSystem::Kind kind) {
        return kind == WindowSystem::Kind::Wayland ? openWayland() : openX(probe);
    };
    const WindowSystem::Choice choice = WindowSystem::choose(
        environment, [&problemWith](WindowSystem::Kind kind) { return problemWith(kind).empty(); });
    const WindowSystem::Kind windowSystem = choice.kind;
    if (!choice.platform.empty())
        setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
    if (windowSystem != WindowSystem::Kind::Other) {
        if (const std::string problem = problemWith(windowSystem); !problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", identity.moduleName.c_str(), problem.c_str());
            return NoDisplayStatus;
        }
    }

    const std::string command = commandLine(argc, argv);
    const HostSelection host =
        HostSelection::choose(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                              std::getenv(HostSelection::WindowVariable), identity.configureSwitch);
    if (host.kind == HostSelection::Kind::Invalid) {
        std::fprintf(stderr, "%s: %s\n", identity.moduleName.c_str(), host.error.c_str());
        return NoHostWindowStatus;
    }
    if (host.kind != HostSelection::Kind::OwnWindow && windowSystem == WindowSystem::Kind::Wayland) {
        std::fprintf(stderr, "%s: -window-id, -root and %s name X11 windows, and this is a Wayland display\n",
                     identity.moduleName.c_str(), HostSelection::WindowVariable);
        return NoHostWindowStatus;
    }
    // A guard that cannot count must not stop the show, nor fail unseen.
    const ModuleCopy copy = host.kind != HostSelection::Kind::OwnWindow ? ModuleCopy::Hosted
        : command == identity.configureSwitch                           ? ModuleCopy::Dialog
                                                                        : ModuleCopy::FullScreen;
    if (std::string problem; !RegisterModule(identity.moduleName, {}, &problem, copy))
        std::fprintf(stderr, "%s: cannot count the running copies (%s); running anyway\n", identity.moduleName.c_str(),
                     problem.c_str());

    std::unique_ptr<DisplayConnection> display;
    if (windowSystem != WindowSystem::Kind::Other)
        display = std::make_unique<DisplayConnection>(identity.moduleName, windowSystem, displayName(windowSystem),
                                                      &UnregisterModule);
    qInstallMessageHandler(std::getenv(VerboseVariable) ? passAllMessages : keepSeriousMessages);

    // The toolkit's plain event loop: its GLib one does a round of GLib's
    // sources on every wake-up, which the program has none of, at about a
    // fifth of a slide step's cost. A choice made in the environment stands.
    setenv(NoGlibVariable, "1", 0);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication toolkit(qtArgc, qtArgv);
    if (probe.connection)
        xcb_disconnect(probe.connection);
    probe.connection = nullptr;
    if (display)
        display->attachToolkit();
    QApplication::setApplicationName(QString::fromStdString(identity.moduleName));
    QApplication::setQuitOnLastWindowClosed(false);

    // The host outlives the run time: the forms' windows inside it go first.
    std::unique_ptr<HostWindow> hostWindow;
    if (host.kind != HostSelection::Kind::OwnWindow) {
        std::string error;
        hostWindow = HostWindow::open(host, error);
        if (!hostWindow) {
            std::fprintf(stderr, "%s: %s\n", identity.moduleName.c_str(), error.c_str());
            return NoHostWindowStatus;
        }
        Screen::setMetrics(hostWindow->screenMetrics());
    }

    SteadyClock clock;
    Application app(clock);
    app.setCommandLine(command);
    app.watchDisplay(display.get(), Application::LauncherKey());
    if (hostWindow)
        app.leavePointerToHost(Application::LauncherKey());
    // SIGTERM, SIGINT and SIGHUP end the program as its own quit path does:
    // the pointer shown again, every window out of the topmost band, End.
    const TerminationWatch termination([&app] {
        app.post(
            [] {
                FormRegistry::restoreDesktop();
                End();
            },
            Application::PostKey());
    });

    std::unique_ptr<ChangeLog> log;
    if (const char* path = std::getenv(ChangeLogVariable); path && *path) {
        log = std::make_unique<ChangeLog>(path);
        if (log->isOpen())
            app.setObserver(log.get(), Application::ObserverKey());
    }
    const int status = app.run(main);
    app.setObserver(nullptr, Application::ObserverKey());
    log.reset();
    ClipboardHandOver::beforeLeaving();
    // End ends the process at once: what the window system was asked has
    // been sent, the change log has written its last lines, and the copy's
    // registration goes now; tearing the toolkit down would only make the
    // user wait, and the Wayland platform's teardown can wait forever for
    // its event thread. The sanitizer build takes the same way out and runs
    // its leak check just before, while the toolkit still holds what it owns.
    UnregisterModule();
    std::fflush(nullptr);
#if KAZAMI_SANITIZED
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace forms
