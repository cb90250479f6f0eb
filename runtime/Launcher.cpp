#include "Launcher.h"

#include "Application.h"
#include "internal/ChangeLog.h"
#include "internal/HostSelection.h"
#include "internal/HostWindow.h"
#include "Screen.h"
#include "internal/SteadyClock.h"
#include "SystemRoutines.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KAZAMI_SANITIZED 1
#else
#define KAZAMI_SANITIZED 0
#endif

namespace forms {
namespace {

constexpr int NoDisplayStatus = 1;
constexpr int NoHostWindowStatus = 2;

bool usesX11()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !platform || std::strncmp(platform, "xcb", 3) == 0;
}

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

bool displayReachable(const std::string& program, DisplayProbe& probe)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "%s: cannot open the display: DISPLAY is not set\n", program.c_str());
        return false;
    }
    probe.connection = xcb_connect(nullptr, nullptr);
    const bool ok = probe.connection && xcb_connection_has_error(probe.connection) == 0;
    if (!ok)
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", program.c_str(), display);
    return ok;
}

// A screen saver's standard error ends up in the desktop session's log; the
// toolkit's debugging chatter stays out of it unless asked for.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    // The toolkit gives up (the display went away while it connected, say)
    // by aborting; the user gets the line above and a plain failure instead
    // of a core dump.
    if (type == QtFatalMsg)
        std::_Exit(NoDisplayStatus);
}

void passAllMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        std::_Exit(NoDisplayStatus);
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
    // The saver's window handling (stacking, embedding in a host window) is
    // X11's; on a Wayland desktop it runs through the X server there.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    DisplayProbe probe;
    if (usesX11() && !displayReachable(identity.moduleName, probe))
        return NoDisplayStatus;

    const std::string command = commandLine(argc, argv);
    const HostSelection host = HostSelection::choose(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                                                     std::getenv(HostSelection::WindowVariable));
    if (host.kind == HostSelection::Kind::Invalid) {
        std::fprintf(stderr, "%s: %s\n", identity.moduleName.c_str(), host.error.c_str());
        return NoHostWindowStatus;
    }
    // A guard that cannot count must not stop the show, nor fail unseen.
    if (std::string problem; !RegisterModule(identity.moduleName, {}, &problem))
        std::fprintf(stderr, "%s: cannot count the running copies (%s); running anyway\n",
                     identity.moduleName.c_str(), problem.c_str());

    qInstallMessageHandler(std::getenv(VerboseVariable) ? passAllMessages : keepSeriousMessages);

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication toolkit(qtArgc, qtArgv);
    if (probe.connection)
        xcb_disconnect(probe.connection);
    probe.connection = nullptr;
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
    app.watchTerminationSignals();

    std::unique_ptr<ChangeLog> log;
    if (const char* path = std::getenv(ChangeLogVariable); path && *path) {
        log = std::make_unique<ChangeLog>(path);
        if (log->isOpen())
            app.setObserver(log.get());
    }
    const int status = app.run(main);
    app.setObserver(nullptr);
    log.reset();
#if !KAZAMI_SANITIZED
    // End ends the process at once: what the window system was asked has
    // been sent, the change log is written line by line, and the copy's
    // registration goes now; tearing the toolkit down would only make the
    // user wait. The sanitizer build returns normally so that its leak
    // check runs at exit.
    UnregisterModule();
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

} // namespace forms
