#include "internal/StartUp.h"

#include "Screen.h"
#include "internal/ChangeLog.h"
#include "internal/DisplayWatch.h"
#include "internal/FormRegistry.h"
#include "internal/HostWindow.h"
#include "internal/ProgramExit.h"
#include "internal/ProgramName.h"
#include "internal/RunningCopy.h"
#include "internal/ToolkitRuntimeDirectory.h"
#include "internal/x11/RootWindow.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace forms {
namespace {

// The toolkit's switch between its GLib event loop and its plain one.
constexpr const char* NoGlibVariable = "QT_NO_GLIB";
// The toolkit's choice of input method, and the name that asks for none.
constexpr const char* InputMethodVariable = "QT_IM_MODULE";
constexpr const char* NoInputMethod = "none";
// The toolkit's scale for each screen, and its switch for scaling at all.
constexpr const char* ScreenScaleVariable = "QT_SCREEN_SCALE_FACTORS";
constexpr const char* ScalingSwitchVariable = "QT_ENABLE_HIGHDPI_SCALING";
// The resolution at which the toolkit draws one device pixel per logical one.
constexpr double UnscaledDpi = 96;
// How the toolkit's warning begins that it could not make a thread of its
// own (QThread::start): the only word it gives of that.
constexpr const char* ThreadFailureMark = "QThread::start:";
constexpr int NoThreadStatus = 1;

// On X11 the toolkit scales its drawing by the desktop's Xft.dpi against 96
// dots per inch. Off the display it never reads the X resources, and a show
// in a host's window would be half the size that the same show has in a
// window of its own on a desktop at twice the resolution; so it is told the
// same factor by name. A factor the user gave, or scaling switched off,
// stays as it is.
void scaleAsOnDisplay()
{
    const char* scaling = std::getenv(ScalingSwitchVariable);
    if (std::getenv(ScreenScaleVariable) || (scaling && std::string(scaling) == "0"))
        return;
    const std::optional<double> dpi = RootWindow::resourceDpi();
    if (!dpi || *dpi == UnscaledDpi)
        return;
    char factor[32];
    std::snprintf(factor, sizeof factor, "%g", *dpi / UnscaledDpi);
    setenv(ScreenScaleVariable, factor, 1);
}

// Empty when the Wayland display answers, else what is wrong: its socket
// must accept a connection. A compositor keeps running without clients, so
// the probe need not stay open.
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
// leaves through exit, past the program's own way out): the display's watch
// looks first, and ends the program its own way when the display is gone.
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

// The display the window system names, as the user would recognise it.
std::string displayName(WindowSystem::Kind kind)
{
    const char* name = std::getenv(kind == WindowSystem::Kind::Wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    return name ? name : "";
}

} // namespace

StartUp::Toolkit::Toolkit(char* programPath, const std::string& moduleName, XConnections& x11,
                          WaylandConnection& wayland, ModuleCopy copy)
{
    qInstallMessageHandler(std::getenv(VerboseVariable) ? passAllMessages : keepSeriousMessages);
    // The toolkit's plain event loop: its GLib one does a round of GLib's
    // sources on every wake-up, which the program has none of, at about a
    // fifth of a slide step's cost. A choice made in the environment stands.
    setenv(NoGlibVariable, "1", 0);
    // The show takes no text: a key ends it. Only the dialog's text viewer
    // reads keys as text, so only the dialog loads an input method (the
    // toolkit's compose plugin, or the desktop's own through its bus).
    if (copy != ModuleCopy::Dialog)
        setenv(InputMethodVariable, NoInputMethod, 1);
    // The steps before have read XDG_RUNTIME_DIR already, as they found it.
    ToolkitRuntimeDirectory::provide(moduleName);
    argv[0] = programPath;
    application = std::make_unique<QApplication>(argc, argv);
    x11.attachToolkit();
    wayland.startReading();
    QApplication::setApplicationName(QString::fromStdString(moduleName));
    QApplication::setQuitOnLastWindowClosed(false);
}

StartUp::Toolkit::~Toolkit() = default;

StartUp::Loop::Loop(const std::string& commandLine, const DisplayWatch* watch, bool hosted)
    : application(clock)
{
    application.setCommandLine(commandLine);
    application.watchDisplay(watch, Application::LauncherKey());
    if (hosted)
        application.leavePointerToHost(Application::LauncherKey());
    if (const char* path = std::getenv(ChangeLogVariable); path && *path) {
        log = std::make_unique<ChangeLog>(path);
        if (log->isOpen())
            application.setObserver(log.get(), Application::ObserverKey());
    }
}

StartUp::Loop::~Loop() = default;

StartUp::StartUp(int argc, char** argv, std::string commandLine, const ProgramIdentity& identity)
    : identity_(identity)
    , commandLine_(std::move(commandLine))
    , windowSystem_(reachDisplay())
    , host_(chooseHost(argc, argv))
    , toolkitOffDisplay_(keepToolkitOffDisplay())
    , copy_(registerCopy())
    , ownWaylandSurfaces_(drawOnOwnWayland())
    , watch_(watchDisplay())
    , toolkit_(argv[0], identity_.moduleName, x11_, wayland_, copy_)
    , hostWindow_(openHostWindow())
    , loop_(commandLine_, watch_.get(), hostWindow_ != nullptr)
    , termination_([this] {
        loop_.application.post(
            [] {
                FormRegistry::restoreDesktop();
                End();
            },
            Application::PostKey());
    })
{
}

StartUp::~StartUp() = default;

void StartUp::fail(int status, const std::string& problem) const
{
    ProgramExit::leave(ProgramExit::Cause::NotStarted, status, ProgramName::get() + ": " + problem);
}

WindowSystem::Kind StartUp::reachDisplay()
{
    const auto problemWith = [this](WindowSystem::Kind kind) {
        return kind == WindowSystem::Kind::Wayland ? openWayland() : x11_.open();
    };
    const WindowSystem::Choice choice = WindowSystem::choose(
        WindowSystem::fromProcess(), [&problemWith](WindowSystem::Kind kind) { return problemWith(kind).empty(); });
    if (!choice.platform.empty())
        setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
    if (choice.kind != WindowSystem::Kind::Other) {
        if (const std::string problem = problemWith(choice.kind); !problem.empty())
            fail(NoDisplayStatus, problem);
    }
    // A window that the toolkit cannot paint would show the desktop through
    // it, or garbage, with the show running unseen: better one line and the
    // host's own blanking.
    if (choice.kind == WindowSystem::Kind::X11) {
        if (const std::string problem = x11_.colourProblem(); !problem.empty())
            fail(NoDisplayStatus, problem);
    }
    return choice.kind;
}

HostSelection StartUp::chooseHost(int argc, char** argv) const
{
    const HostSelection host =
        HostSelection::choose(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                              std::getenv(HostSelection::WindowVariable), identity_.configureSwitch);
    if (host.kind == HostSelection::Kind::Invalid)
        fail(NoHostWindowStatus, host.error);
    if (host.kind != HostSelection::Kind::OwnWindow && windowSystem_ == WindowSystem::Kind::Wayland)
        fail(NoHostWindowStatus,
             std::string("-window-id, -root and ") + HostSelection::WindowVariable
                 + " name X11 windows, and this is a Wayland display");
    return host;
}

bool StartUp::keepToolkitOffDisplay()
{
    if (host_.kind == HostSelection::Kind::OwnWindow || windowSystem_ != WindowSystem::Kind::X11)
        return false;
    // Whatever platform the environment named, the toolkit makes no window
    // inside the host: the host's display stays the program's, through its
    // own connection.
    const WindowSystem::Choice choice = WindowSystem::inHost({windowSystem_, {}});
    setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
    scaleAsOnDisplay();
    WindowSystem::setChosen(windowSystem_);
    x11_.drawWithoutToolkit();
    return true;
}

ModuleCopy StartUp::registerCopy() const
{
    const ModuleCopy copy = host_.kind != HostSelection::Kind::OwnWindow ? ModuleCopy::Hosted
        : commandLine_ == identity_.configureSwitch                      ? ModuleCopy::Dialog
                                                                         : ModuleCopy::FullScreen;
    // A guard that cannot count must not stop the show, nor fail unseen.
    if (std::string problem; !RunningCopy::enter(identity_.moduleName, {}, &problem, copy))
        std::fprintf(stderr, "%s: cannot count the running copies (%s); running anyway\n", ProgramName::get().c_str(),
                     problem.c_str());
    return copy;
}

bool StartUp::drawOnOwnWayland()
{
    if (windowSystem_ != WindowSystem::Kind::Wayland || copy_ != ModuleCopy::FullScreen
        || !WaylandConnection::wantedByEnvironment())
        return false;
    // Where the compositor lacks something the surfaces need, the toolkit's
    // own client shows the forms, as it always could.
    if (!wayland_.open().empty())
        return false;
    setenv("QT_QPA_PLATFORM", WindowSystem::OffDisplayPlatform, 1);
    WindowSystem::setChosen(windowSystem_);
    // The forms are laid out for the first output, where the stage goes.
    const QSize size = wayland_.outputs().front().logicalSize();
    Screen::setMetrics(
        Screen::Metrics{size.width(), size.height(), Screen::StandardTwipsPerPixel, Screen::StandardTwipsPerPixel});
    return true;
}

std::unique_ptr<DisplayWatch> StartUp::watchDisplay() const
{
    if (windowSystem_ == WindowSystem::Kind::Other)
        return nullptr;
    return std::make_unique<DisplayWatch>(ProgramName::get(), windowSystem_, displayName(windowSystem_));
}

std::unique_ptr<HostWindow> StartUp::openHostWindow() const
{
    if (host_.kind == HostSelection::Kind::OwnWindow)
        return nullptr;
    std::string error;
    std::unique_ptr<HostWindow> host = HostWindow::open(host_, error);
    if (!host)
        fail(NoHostWindowStatus, error);
    Screen::setMetrics(host->screenMetrics());
    return host;
}

void StartUp::run(const std::function<void()>& main)
{
    // The display's own election, on the program's own connection to the X
    // server, before the program's guard asks for the count.
    RunningCopy::elect();
    const int status = loop_.application.run(main);
    // The record's last lines are written before the process goes.
    loop_.application.setObserver(nullptr, Application::ObserverKey());
    loop_.log.reset();
    ProgramExit::leave(ProgramExit::Cause::Ended, status);
}

} // namespace forms
