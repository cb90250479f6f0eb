#include "internal/StartUp.h"

#include "Application.h"
#include "ModuleCopy.h"
#include "Screen.h"
#include "internal/ChangeLog.h"
#include "internal/DisplayLinks.h"
#include "internal/DisplayWatch.h"
#include "internal/FormRegistry.h"
#include "internal/HostSelection.h"
#include "internal/HostWindow.h"
#include "internal/LaunchEnvironment.h"
#include "internal/ProgramExit.h"
#include "internal/ProgramName.h"
#include "internal/RunTimeKeys.h"
#include "internal/RunningCopy.h"
#include "internal/SteadyClock.h"
#include "internal/TerminationWatch.h"
#include "internal/ToolkitRuntimeDirectory.h"
#include "internal/WindowSystem.h"
#include "internal/wayland/WaylandConnection.h"
#include "internal/x11/RootWindow.h"
#include "internal/x11/ServerDisplay.h"
#include "internal/x11/XConnections.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {
namespace {

// The toolkit's choice of platform.
constexpr const char* PlatformVariable = "QT_QPA_PLATFORM";
// The toolkit's choice of input method, and the name that asks for none.
constexpr const char* InputMethodVariable = "QT_IM_MODULE";
constexpr const char* NoInputMethod = "none";
// The toolkit's scale for each screen.
constexpr const char* ScreenScaleVariable = "QT_SCREEN_SCALE_FACTORS";
// The value of QT_ENABLE_HIGHDPI_SCALING that switches scaling off.
constexpr const char* ScalingOff = "0";
// The resolution at which the toolkit draws one device pixel per logical one.
constexpr double UnscaledDpi = 96;
// The user's runtime directory, which the toolkit looks into as it starts.
constexpr const char* RuntimeDirectoryVariable = "XDG_RUNTIME_DIR";
// How the toolkit's warning begins that it could not make a thread of its
// own (QThread::start): the only word it gives of that.
constexpr const char* ThreadFailureMark = "QThread::start:";
constexpr int NoThreadStatus = 1;
constexpr const char* SessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// Where the session's bus listens when the address does not say, inside
// XDG_RUNTIME_DIR, as the bus library itself looks for it.
constexpr const char* SessionBusSocket = "/bus";
// An address of no transport at all: the bus library fails at once.
constexpr const char* NoSessionBus = "disabled:";

// What the toolkit is told through its environment before it starts; an
// empty value leaves that variable as the launch environment has it.
struct ToolkitEnvironment {
    std::string platform;
    std::string screenScale;
    std::string runtimeDirectory;
    bool inputMethod = false;
    bool sessionBus = true;
};

// The one place that writes the environment: every variable the toolkit
// reads as it starts, set before the QApplication exists.
void tellToolkit(const ToolkitEnvironment& told)
{
    if (!told.platform.empty())
        setenv(PlatformVariable, told.platform.c_str(), 1);
    if (!told.screenScale.empty())
        setenv(ScreenScaleVariable, told.screenScale.c_str(), 1);
    if (!told.runtimeDirectory.empty())
        setenv(RuntimeDirectoryVariable, told.runtimeDirectory.c_str(), 1);
    if (!told.inputMethod)
        setenv(InputMethodVariable, NoInputMethod, 1);
    if (!told.sessionBus)
        setenv(SessionBusVariable, NoSessionBus, 1);
}

// The toolkit asks for the session bus as a window first appears (its
// accessibility bridge looks for a screen reader). With no address and no
// bus where the bus library looks, that library launches a bus of its own,
// through dbus-launch: seconds of waiting, signals unanswered meanwhile, and
// a daemon that outlives the program. A host that starts its savers in a
// bare environment meets this at every start. Without a bus to be found,
// the toolkit is told there is none; a bus that is there stays its to use.
bool sessionBusFound(const LaunchEnvironment& launch)
{
    if (LaunchEnvironment::isSet(launch.sessionBus))
        return true;
    if (!LaunchEnvironment::isSet(launch.runtimeDirectory))
        return false;
    const std::string socket = *launch.runtimeDirectory + SessionBusSocket;
    struct stat info {};
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid();
}

// On X11 the toolkit scales its drawing by the desktop's Xft.dpi against 96
// dots per inch. Off the display it never reads the X resources, and a show
// in a host's window would be half the size that the same show has in a
// window of its own on a desktop at twice the resolution; so it is told the
// same factor by name. A factor the user gave, or scaling switched off,
// stays as it is: the result is then empty.
std::string scaleAsOnDisplay(const LaunchEnvironment& launch, const XConnections& x11)
{
    if (launch.screenScale || launch.scalingSwitch == ScalingOff)
        return {};
    const std::optional<double> dpi = RootWindow::resourceDpi(x11);
    if (!dpi || *dpi == UnscaledDpi)
        return {};
    char factor[32];
    std::snprintf(factor, sizeof factor, "%g", *dpi / UnscaledDpi);
    return factor;
}

[[noreturn]] void fail(int status, const std::string& problem)
{
    ProgramExit::leave(ProgramExit::Cause::NotStarted, status, ProgramName::get() + ": " + problem);
}

// Empty when the Wayland display answers, else what is wrong: its socket
// must accept a connection. A compositor keeps running without clients, so
// the probe need not stay open.
std::string openWayland(const LaunchEnvironment& launch)
{
    const char* name = LaunchEnvironment::text(launch.waylandDisplay);
    const std::string path = WindowSystem::waylandSocketPath(name, LaunchEnvironment::text(launch.runtimeDirectory));
    if (WindowSystem::socketAnswer(path) == 0)
        return {};
    return std::string("cannot open the Wayland display \"")
        + (name && *name ? name : WindowSystem::DefaultWaylandDisplay) + "\"";
}

// Finds the display that the launch environment names and opens the
// program's own connection to it on X11. Ends the process when there is none
// the program can draw on.
WindowSystem::Choice reachDisplay(const LaunchEnvironment& launch, XConnections& x11)
{
    const auto problemWith = [&launch, &x11](WindowSystem::Kind kind) {
        return kind == WindowSystem::Kind::Wayland ? openWayland(launch) : x11.open(launch);
    };
    const WindowSystem::Choice choice = WindowSystem::choose(
        launch.windowSystem(), [&problemWith](WindowSystem::Kind kind) { return problemWith(kind).empty(); });
    if (choice.kind != WindowSystem::Kind::Other) {
        if (const std::string problem = problemWith(choice.kind); !problem.empty())
            fail(StartUp::NoDisplayStatus, problem);
    }
    // A window that the toolkit cannot paint would show the desktop through
    // it, or garbage, with the show running unseen: better one line and the
    // host's own blanking.
    if (choice.kind == WindowSystem::Kind::X11) {
        if (const std::string problem = x11.colourProblem(); !problem.empty())
            fail(StartUp::NoDisplayStatus, problem);
    }
    return choice;
}

HostSelection chooseHost(const ProgramIdentity& identity, const LaunchEnvironment& launch, int argc, char** argv,
                         WindowSystem::Kind windowSystem)
{
    const HostSelection host =
        HostSelection::choose(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                              LaunchEnvironment::text(launch.hostWindow), identity.configureSwitch);
    if (host.kind == HostSelection::Kind::Invalid)
        fail(StartUp::NoHostWindowStatus, host.error);
    if (host.kind != HostSelection::Kind::OwnWindow && windowSystem == WindowSystem::Kind::Wayland)
        fail(StartUp::NoHostWindowStatus,
             std::string("-window-id, -root and ") + HostSelection::WindowVariable
                 + " name X11 windows, and this is a Wayland display");
    return host;
}

ModuleCopy copyKind(const ProgramIdentity& identity, const std::string& commandLine, const HostSelection& host)
{
    if (host.kind != HostSelection::Kind::OwnWindow)
        return ModuleCopy::Hosted;
    return commandLine == identity.configureSwitch ? ModuleCopy::Dialog : ModuleCopy::FullScreen;
}

// Counts this copy among the module's running copies on the display that the
// toolkit is about to open.
void registerCopy(const ProgramIdentity& identity, ModuleCopy copy, LaunchEnvironment display)
{
    // A guard that cannot count must not stop the show, nor fail unseen.
    if (std::string problem; !RunningCopy::enter(identity.moduleName, {}, &problem, copy, display))
        std::fprintf(stderr, "%s: cannot count the running copies (%s); running anyway\n", ProgramName::get().c_str(),
                     problem.c_str());
}

// The toolkit speaks up before it gives up on a broken connection (and then
// leaves through exit, past the program's own way out): the display's watch
// looks first, and ends the program its own way when the display is gone.
// The toolkit's message handler (qInstallMessageHandler) is a plain
// function, installed before the toolkit starts, long before the forms are
// lent the display's links: so the watch is found through
// DisplayWatch::current.
void noticeDisplayLoss(const QString& message)
{
    if (const DisplayWatch* display = DisplayWatch::current())
        display->endIfLostAfterToolkitMessage(message.toStdString());
}

// A thread that the toolkit cannot make (the user at their limit of
// processes, too little address space left for its stack) never does its
// work, and the toolkit waits for it: its connection to the session bus, asked
// for as a window first appears, waits for ever, with no window shown and the
// display's show held all the while. The toolkit says so only in a warning;
// the program ends there. Should the warning read otherwise one day, the
// probe of threads at the start and the bound on a signal's clean-up still
// hold.
void endIfNoThread(const QString& message)
{
    if (message.startsWith(QLatin1String(ThreadFailureMark)))
        ProgramExit::leave(ProgramExit::Cause::NotStarted, NoThreadStatus,
                           ProgramName::get() + ": cannot go on without a thread of the toolkit: "
                               + message.toLocal8Bit().toStdString());
}

// The toolkit gives up (the display went away while it connected, say) by
// aborting; the user gets the first line of what it says, under the
// program's name, and a plain failure instead of a core dump, and the copy
// stops counting.
[[noreturn]] void giveUp(const QString& message)
{
    ProgramExit::leave(ProgramExit::Cause::DisplayGone, StartUp::NoDisplayStatus,
                       ProgramName::get() + ": "
                           + message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().toStdString());
}

// A screen saver's standard error ends up in the desktop session's log; the
// toolkit's debugging chatter stays out of it unless asked for.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        noticeDisplayLoss(message);
        endIfNoThread(message);
    }
    if (type == QtFatalMsg)
        giveUp(message);
    if (type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void passAllMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        noticeDisplayLoss(message);
        endIfNoThread(message);
    }
    if (type == QtFatalMsg)
        giveUp(message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// The show on Wayland: the toolkit runs off the display, and the run time
// shows the forms through surfaces of its own on a connection of its own,
// where the compositor offers what they need. The dialog, and the show
// elsewhere, stay on the toolkit's own Wayland client; so does a compositor
// that lacks something the surfaces need, and a launch environment that
// leaves all drawing to the toolkit, as on X11.
bool drawsOnOwnWayland(const LaunchEnvironment& launch, WindowSystem::Kind kind, ModuleCopy copy,
                       WaylandConnection& wayland)
{
    if (kind != WindowSystem::Kind::Wayland || copy != ModuleCopy::FullScreen || launch.toolkitDrawsAll())
        return false;
    return wayland.open().empty();
}

// What the toolkit is to be told. Whatever platform the environment named,
// the toolkit makes no window inside a host's window on X11.
ToolkitEnvironment toolkitEnvironment(const LaunchEnvironment& launch, const WindowSystem::Choice& display,
                                      ModuleCopy copy, bool offDisplay, const XConnections& x11)
{
    ToolkitEnvironment told;
    told.platform = offDisplay ? WindowSystem::OffDisplayPlatform : display.platform;
    if (offDisplay && display.kind == WindowSystem::Kind::X11)
        told.screenScale = scaleAsOnDisplay(launch, x11);
    // Only the dialog's text viewer reads keys as text: the show takes none,
    // a key ends it. So only the dialog loads an input method (the toolkit's
    // compose plugin, or the desktop's own through its bus).
    told.inputMethod = copy == ModuleCopy::Dialog;
    told.sessionBus = sessionBusFound(launch);
    return told;
}

// The launch environment with the platform that the start-up chose in it,
// as the toolkit will be told it: a list of platforms is then one.
LaunchEnvironment withPlatform(const LaunchEnvironment& launch, const std::string& platform)
{
    LaunchEnvironment chosen = launch;
    if (!platform.empty())
        chosen.platform = platform;
    return chosen;
}

std::unique_ptr<DisplayWatch> watchDisplay(const LaunchEnvironment& launch, WindowSystem::Kind kind,
                                           const XConnections& x11)
{
    if (kind == WindowSystem::Kind::Other)
        return nullptr;
    return std::make_unique<DisplayWatch>(ProgramName::get(), kind, launch.displayName(kind),
                                          LaunchEnvironment::text(launch.runtimeDirectory), x11);
}

// The arguments that the QApplication keeps for as long as it runs: the
// program's path alone, as the program's own switches are not the toolkit's.
struct ToolkitArguments {
    explicit ToolkitArguments(char* programPath) { argv[0] = programPath; }
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};

std::unique_ptr<HostWindow> openHostWindow(const HostSelection& host, XConnections& x11, const DisplayWatch* watch)
{
    if (host.kind == HostSelection::Kind::OwnWindow)
        return nullptr;
    std::string error;
    std::unique_ptr<HostWindow> window = HostWindow::open(host, x11, watch, error);
    if (!window)
        fail(StartUp::NoHostWindowStatus, error);
    return window;
}

std::unique_ptr<ChangeLog> openChangeLog(const LaunchEnvironment& launch)
{
    if (!LaunchEnvironment::isSet(launch.changeLog))
        return nullptr;
    auto log = std::make_unique<ChangeLog>(*launch.changeLog);
    return log->isOpen() ? std::move(log) : nullptr;
}

} // namespace

void StartUp::run(int argc, char** argv, const std::string& commandLine, const ProgramIdentity& identity,
                  const std::function<void()>& main)
{
    const LaunchEnvironment launch = LaunchEnvironment::fromProcess();
    // Every connection to an X server; the first is opened as the display is
    // looked for.
    XConnections x11;
    ServerDisplay::setEnabled(!launch.toolkitDrawsAll());
    const WindowSystem::Choice display = reachDisplay(launch, x11);
    const HostSelection host = chooseHost(identity, launch, argc, argv, display.kind);
    const ModuleCopy copy = copyKind(identity, commandLine, host);

    // Inside a host's window on X11 the toolkit draws off the display, and
    // the run time shows its picture through windows of its own: the host's
    // display stays the program's, through its own connection.
    const bool toolkitOffDisplay =
        host.kind != HostSelection::Kind::OwnWindow && display.kind == WindowSystem::Kind::X11;
    if (toolkitOffDisplay) {
        WindowSystem::setChosen(display.kind);
        x11.drawWithoutToolkit();
    }
    registerCopy(identity, copy, withPlatform(launch, display.platform));
    WaylandConnection wayland;
    const bool ownWaylandSurfaces = drawsOnOwnWayland(launch, display.kind, copy, wayland);
    if (ownWaylandSurfaces) {
        WindowSystem::setChosen(display.kind);
        // The forms are laid out for the first output, where the stage goes.
        const QSize size = wayland.outputs().front().logicalSize();
        Screen::setMetrics(
            Screen::Metrics{size.width(), size.height(), Screen::StandardTwipsPerPixel, Screen::StandardTwipsPerPixel});
    }
    const std::unique_ptr<DisplayWatch> watch = watchDisplay(launch, display.kind, x11);

    qInstallMessageHandler(launch.verbose ? passAllMessages : keepSeriousMessages);
    ToolkitEnvironment told = toolkitEnvironment(launch, display, copy, toolkitOffDisplay || ownWaylandSurfaces, x11);
    // The steps before have read XDG_RUNTIME_DIR already, as they found it.
    if (!LaunchEnvironment::isSet(launch.runtimeDirectory))
        told.runtimeDirectory =
            ToolkitRuntimeDirectory::make(identity.moduleName, LaunchEnvironment::text(launch.temporaryFolder));
    tellToolkit(told);
    ToolkitArguments arguments(argv[0]);
    QApplication toolkit(arguments.argc, arguments.argv);
    x11.attachToolkit();
    wayland.startReading();
    Screen::setSizeWithoutMonitor([&x11] { return RootWindow::size(x11); }, RunTimeKeys::key());
    QApplication::setApplicationName(QString::fromStdString(identity.moduleName));
    QApplication::setQuitOnLastWindowClosed(false);

    // The host outlives the run time: the forms' windows inside it go first.
    const std::unique_ptr<HostWindow> hostWindow = openHostWindow(host, x11, watch.get());
    if (hostWindow)
        Screen::setMetrics(hostWindow->screenMetrics());
    // Everything the forms' windows reach the display through, for the
    // rest of the run.
    const DisplayLinks::Lending lent({&x11, hostWindow.get(), watch.get()});

    SteadyClock clock;
    Application application(clock);
    application.setCommandLine(commandLine);
    application.watchDisplay(watch.get(), RunTimeKeys::key());
    if (hostWindow)
        application.leavePointerToHost(RunTimeKeys::key());
    std::unique_ptr<ChangeLog> log = openChangeLog(launch);
    if (log)
        application.setObserver(log.get(), RunTimeKeys::key());

    // SIGTERM, SIGINT and SIGHUP end the program as its own quit path does:
    // the pointer shown again, every window out of the topmost band, End;
    // the process then dies of the signal.
    const TerminationWatch termination([&application] {
        application.post(
            [] {
                FormRegistry::restoreDesktop();
                End();
            },
            RunTimeKeys::key());
    });

    // The display's own election, on the program's own connection to the X
    // server, before the program's guard asks for the count.
    RunningCopy::elect(&x11);
    const int status = application.run(main);
    // The record's last lines are written before the process goes.
    application.setObserver(nullptr, RunTimeKeys::key());
    log.reset();
    ProgramExit::leave(ProgramExit::Cause::Ended, status);
}

} // namespace forms
