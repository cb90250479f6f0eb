#include "GnomeShellCompositor.h"

#include "Polling.h"

#include <QImage>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kazami::e2e {
namespace {

const char* const ShellBinary = "/usr/bin/gnome-shell";
const char* const SocketName = "wayland-gnome";
// The shell starts on a loaded machine in seconds; the bound only keeps a
// broken installation from hanging the suite.
constexpr int StartTimeoutMs = 60000;
constexpr int StopTimeoutMs = 5000;
constexpr int CallTimeoutMs = 20000;

const char* const ShellService = "org.gnome.Shell";
const char* const ShellPath = "/org/gnome/Shell";
const char* const ScreenshotService = "org.gnome.Shell.Screenshot";
const char* const ScreenshotPath = "/org/gnome/Shell/Screenshot";
// The name of GNOME's screenshot tool, which the shell lets take pictures.
const char* const TrustedScreenshotName = "org.gnome.Screenshot";
const char* const RemoteDesktopService = "org.gnome.Mutter.RemoteDesktop";
const char* const RemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
const char* const RemoteSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
const char* const PropertiesInterface = "org.freedesktop.DBus.Properties";
const char* const LeadingKey = "Shift_L";
const char* const NotificationService = "/usr/share/gnome-shell/org.gnome.Shell.Notifications";
const char* const NotificationRunner = "/usr/bin/gjs";
const char* const NotificationsName = "org.freedesktop.Notifications";
const char* const NotificationsPath = "/org/freedesktop/Notifications";
// The line the shell logs as its start-up completes, right before it posts
// its greeting notices.
const char* const StartedLine = "GNOME Shell started at";
// Where the shell draws its banners: a grey box at the top of the primary
// monitor, centred, in GNOME Shell 43's own theme. The part looked at lies
// inside the box, below the top bar.
constexpr std::uint32_t BannerRgb = 0x3F3F3F;
constexpr int BannerHalfWidth = 150;
constexpr int BannerTop = 40;
constexpr int BannerHeight = 20;

// How long the shell keeps a notification on the screen, in milliseconds,
// where the sender leaves it to the shell.
constexpr int ShellChoosesTimeout = -1;

std::optional<bool> overviewActive(const PrivateBus& bus)
{
    GVariant* reply = bus.call(ShellService, ShellPath, PropertiesInterface, "Get",
                               g_variant_new("(ss)", ShellService, "OverviewActive"), CallTimeoutMs);
    if (!reply)
        return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> active;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
        active = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return active;
}

} // namespace

bool GnomeShellCompositor::bannerShown(const Snapshot& shot) const
{
    const PixelRect& output = outputs_.front();
    const PixelRect box{output.x + output.width / 2 - BannerHalfWidth, output.y + BannerTop, 2 * BannerHalfWidth,
                        BannerHeight};
    return shot.countOf(box, BannerRgb) * 2 > box.width * box.height;
}

bool GnomeShellCompositor::waitOutPrivilegedNotice()
{
    // Run by the superuser, as in a container, the shell greets the session
    // with a notice that it should not be, and keeps that banner up until
    // the user has been active for a while: on a test's pictures it would
    // lie over what the test looks at. A small movement there and back
    // makes the user active; the kit then waits until the banner is gone.
    if (geteuid() != 0)
        return true;
    if (!pollUntil(
            [&] {
                return !compositor_->running() || compositor_->standardError().find(StartedLine) != std::string::npos;
            },
            StartTimeoutMs)
        || !compositor_->running()) {
        failure_ = "GNOME Shell never said that its start-up was complete";
        return false;
    }
    if (!movePointer(1, 0) || !movePointer(-1, 0)) {
        failure_ = "the shell took no pointer movement";
        return false;
    }
    if (!pollUntil(
            [&] {
                const Snapshot shot = screenshot();
                return !compositor_->running() || (!shot.empty() && !bannerShown(shot));
            },
            StartTimeoutMs)
        || !compositor_->running()) {
        failure_ = "the shell's notice to the superuser stayed on the screen";
        return false;
    }
    return true;
}

GnomeShellCompositor::GnomeShellCompositor(int width, int height)
    : HeadlessDesktop("kazami-gnome", SocketName)
{
    outputs_.push_back({0, 0, width, height});
    if (!sessionBus_.running() || !systemBus_.running()) {
        failure_ = "no bus: " + sessionBus_.diagnostics() + systemBus_.diagnostics();
        return;
    }
    if (const std::string problem = prepareX11SocketFolder(); !problem.empty()) {
        failure_ = problem;
        return;
    }
    if (!writeSettings())
        return;
    if (!sessionBus_.own(TrustedScreenshotName)) {
        failure_ = std::string("cannot take the name ") + TrustedScreenshotName;
        return;
    }
    compositor_ = std::make_unique<ChildProcess>(
        ShellBinary,
        std::vector<std::string>{"--headless", "--wayland", "--virtual-monitor",
                                 std::to_string(width) + "x" + std::to_string(height), "--wayland-display", SocketName},
        std::map<std::string, std::string>{{"HOME", home_.path()},
                                           {"XDG_RUNTIME_DIR", runtimeDirectory_},
                                           {"XDG_CONFIG_HOME", home_.path() + "/config"},
                                           {"XDG_DATA_HOME", home_.path() + "/data"},
                                           {"XDG_CACHE_HOME", home_.path() + "/cache"},
                                           {"DBUS_SESSION_BUS_ADDRESS", sessionBus_.address()},
                                           {"DBUS_SYSTEM_BUS_ADDRESS", systemBus_.address()},
                                           // Settings as a fresh user has them but for those the
                                           // kit sets, kept in a file: the settings service is
                                           // not on the private bus.
                                           {"GSETTINGS_BACKEND", "keyfile"},
                                           {"NO_AT_BRIDGE", "1"},
                                           {"XDG_CURRENT_DESKTOP", "GNOME"},
                                           {"XDG_SESSION_TYPE", ""},
                                           {"DISPLAY", ""},
                                           {"XAUTHORITY", ""},
                                           {"WAYLAND_DISPLAY", ""}});
    ready_ = waitUntilReady();
}

GnomeShellCompositor::~GnomeShellCompositor() { stop(); }

bool GnomeShellCompositor::writeSettings()
{
    // Windows appear and go at once: while a window grows in its opening
    // animation, input sent to it may land elsewhere.
    const std::string folder = home_.path() + "/config/glib-2.0/settings";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder + "/keyfile");
    file << "[org/gnome/desktop/interface]\nenable-animations=false\n";
    file.close();
    // Without a display manager on the system bus the shell has no lock
    // screen, and it says so in a banner the first time a home starts it,
    // drawn over whatever is full screen until the user is next active. A
    // user's home holds the mark that it was shown once; the kit's fresh
    // home gets it too, so that the banner does not lie over the pictures
    // of a test that sends no input for a while.
    const std::string shellData = home_.path() + "/data/gnome-shell";
    std::filesystem::create_directories(shellData, error);
    std::ofstream shown(shellData + "/lock-warning-shown");
    shown.close();
    if (!file || !shown) {
        failure_ = "cannot write the shell's settings";
        return false;
    }
    return true;
}

bool GnomeShellCompositor::waitUntilReady()
{
    const bool started = pollUntil(
        [&] {
            return !compositor_->running()
                || (std::filesystem::exists(socketPath_) && sessionBus_.hasOwner(ShellService)
                    && sessionBus_.hasOwner(ScreenshotService) && sessionBus_.hasOwner(RemoteDesktopService));
        },
        StartTimeoutMs);
    if (!started || !compositor_->running()) {
        failure_ = "GNOME Shell did not start";
        return false;
    }
    std::optional<XwaylandServer> server;
    if (!pollUntil(
            [&] { return !compositor_->running() || (server = managedXwaylandOf(compositor_->pid())).has_value(); },
            StartTimeoutMs)
        || !server) {
        failure_ = "GNOME Shell's Xwayland never came up managed";
        return false;
    }
    xwayland_ = *server;
    if (!startRemoteDesktop() || !closeOverview())
        return false;

    // The shell answers for the interface before it trusts the name that the
    // kit holds: the first pictures may be refused.
    if (!pollUntil([&] { return !compositor_->running() || !screenshot().empty(); }, StartTimeoutMs)
        || !compositor_->running()) {
        failure_ = "GNOME Shell took no screenshot";
        return false;
    }
    return waitOutPrivilegedNotice();
}

bool GnomeShellCompositor::startRemoteDesktop()
{
    std::string error;
    GVariant* reply = sessionBus_.call(RemoteDesktopService, RemoteDesktopPath, RemoteDesktopService, "CreateSession",
                                       nullptr, CallTimeoutMs, &error);
    if (!reply) {
        failure_ = "no remote-desktop session: " + error;
        return false;
    }
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    remoteSession_ = path;
    g_variant_unref(reply);
    reply = sessionBus_.call(RemoteDesktopService, remoteSession_, RemoteSessionInterface, "Start", nullptr,
                             CallTimeoutMs, &error);
    if (!reply) {
        failure_ = "the remote-desktop session did not start: " + error;
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool GnomeShellCompositor::closeOverview()
{
    // The shell opens the Overview once it has started up; closed before
    // that, it would open anyway.
    if (!pollUntil([&] { return !compositor_->running() || overviewActive(sessionBus_).value_or(false); },
                   StartTimeoutMs)
        || !compositor_->running()) {
        failure_ = "the Overview never opened";
        return false;
    }
    GVariant* reply = sessionBus_.call(
        ShellService, ShellPath, PropertiesInterface, "Set",
        g_variant_new("(ssv)", ShellService, "OverviewActive", g_variant_new_boolean(FALSE)), CallTimeoutMs);
    if (reply)
        g_variant_unref(reply);
    // It reads as open until its closing animation is over.
    if (!pollUntil([&] { return !compositor_->running() || !overviewActive(sessionBus_).value_or(true); },
                   StartTimeoutMs)
        || !compositor_->running()) {
        failure_ = "the Overview did not close";
        return false;
    }
    return true;
}

bool GnomeShellCompositor::sendNotification(const std::string& summary, const std::string& body)
{
    if (!ready_)
        return false;
    if (!notifications_) {
        notifications_ = std::make_unique<ChildProcess>(
            NotificationRunner, std::vector<std::string>{NotificationService},
            std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", sessionBus_.address()},
                                               {"HOME", home_.path()},
                                               {"XDG_RUNTIME_DIR", runtimeDirectory_},
                                               {"DISPLAY", ""},
                                               {"WAYLAND_DISPLAY", ""}});
    }
    if (!pollUntil([&] { return !notifications_->running() || sessionBus_.hasOwner(NotificationsName); },
                   StartTimeoutMs)
        || !notifications_->running()) {
        failure_ = "the shell's notification service did not start: " + notifications_->standardError();
        return false;
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    std::string error;
    GVariant* reply = sessionBus_.call(NotificationsName, NotificationsPath, NotificationsName, "Notify",
                                       g_variant_new("(susssasa{sv}i)", "kazami-e2e", 0u, "", summary.c_str(),
                                                     body.c_str(), nullptr, &hints, ShellChoosesTimeout),
                                       CallTimeoutMs, &error);
    if (!reply) {
        failure_ = "the notification was refused: " + error;
        return false;
    }
    g_variant_unref(reply);
    return true;
}

void GnomeShellCompositor::stop()
{
    if (notifications_) {
        notifications_->signal(SIGTERM);
        notifications_->waitForExit(StopTimeoutMs);
    }
    HeadlessDesktop::stop();
}

bool GnomeShellCompositor::notify(const char* method, GVariant* arguments)
{
    if (remoteSession_.empty()) {
        g_variant_unref(g_variant_ref_sink(arguments));
        return false;
    }
    GVariant* reply = sessionBus_.call(RemoteDesktopService, remoteSession_, RemoteSessionInterface, method, arguments,
                                       CallTimeoutMs);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

bool GnomeShellCompositor::movePointer(double dx, double dy)
{
    return notify("NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy)) && settled();
}

bool GnomeShellCompositor::settled() const
{
    // mutter hands the input on from a thread of its own, and finds the
    // window under the pointer anew only as it draws the next frame: a
    // click sent right after a movement would go where the pointer was.
    // A screenshot waits for a frame drawn after the input.
    return !screenshot().empty();
}

bool GnomeShellCompositor::click()
{
    return notify("NotifyPointerButton", g_variant_new("(ib)", int(LeftButtonCode), TRUE))
        && notify("NotifyPointerButton", g_variant_new("(ib)", int(LeftButtonCode), FALSE)) && settled();
}

bool GnomeShellCompositor::typeKey(const std::string& key)
{
    const std::optional<unsigned> code = inputKeyCode(key);
    const std::optional<unsigned> shift = inputKeyCode(LeadingKey);
    // The first key that the session's virtual keyboard sends to a window
    // newly given the keyboard does not reach it: a Shift, which types
    // nothing, goes first, so that the key named arrives.
    const auto tap = [this](unsigned c) {
        return notify("NotifyKeyboardKeycode", g_variant_new("(ub)", c, TRUE))
            && notify("NotifyKeyboardKeycode", g_variant_new("(ub)", c, FALSE));
    };
    return code && shift && tap(*shift) && settled() && tap(*code) && settled();
}

Snapshot GnomeShellCompositor::screenshot() const
{
    static std::atomic<int> taken{0};
    const std::string file = home_.path() + "/screenshot-" + std::to_string(++taken) + ".png";
    GVariant* reply = sessionBus_.call(ScreenshotService, ScreenshotPath, ScreenshotService, "Screenshot",
                                       g_variant_new("(bbs)", TRUE, FALSE, file.c_str()), CallTimeoutMs);
    if (!reply)
        return {};
    gboolean success = FALSE;
    const gchar* written = nullptr;
    g_variant_get(reply, "(b&s)", &success, &written);
    const std::string path = written ? written : "";
    g_variant_unref(reply);
    if (!success)
        return {};
    const QImage image(QString::fromStdString(path));
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return snapshotOf(image);
}

} // namespace kazami::e2e
