#include "KWinCompositor.h"

#include "Polling.h"

#include <QImage>

#include <gio/gunixfdlist.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace kazami::e2e {
namespace {

const char* const InstalledBinary = "/usr/bin/kwin_wayland";
const char* const SocketName = "wayland-kwin";
// KWin starts on a loaded machine in seconds; the bound only keeps a broken
// installation from hanging the suite.
constexpr int StartTimeoutMs = 60000;
constexpr int ScreenshotTimeoutMs = 20000;
const char* const ScreenShotService = "org.kde.KWin.ScreenShot2";
const char* const ScreenShotPath = "/org/kde/KWin/ScreenShot2";

// Reads everything from `fd` until the writer closes it.
std::string readAll(int fd)
{
    std::string data;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return data;
}

// A number from the screenshot's results, whatever width KWin gave it.
std::optional<long long> numberIn(GVariant* results, const char* key)
{
    GVariant* value = g_variant_lookup_value(results, key, nullptr);
    if (!value)
        return std::nullopt;
    std::optional<long long> number;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        number = g_variant_get_uint32(value);
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
        number = g_variant_get_int32(value);
    g_variant_unref(value);
    return number;
}

} // namespace

KWinCompositor::KWinCompositor(int width, int height, int outputs, int scale)
    : HeadlessDesktop("kazami-kwin", SocketName)
{
    for (int i = 0; i < outputs; ++i)
        outputs_.push_back({i * width * scale, 0, width * scale, height * scale});
    if (!bus_.running()) {
        failure_ = "no session bus: " + bus_.diagnostics();
        return;
    }
    if (const std::string problem = prepareX11SocketFolder(); !problem.empty()) {
        failure_ = problem;
        return;
    }
    if (!copyBinary() || !allowScreenshots())
        return;
    // KWin starts the programs it is given once Wayland and Xwayland serve;
    // this one says so by leaving a file.
    readyFile_ = home_.path() + "/ready";
    const std::string script = home_.path() + "/ready.sh";
    {
        std::ofstream file(script);
        file << "printf '%s' \"$DISPLAY\" > '" << readyFile_ << ".part' && mv '" << readyFile_ << ".part' '"
             << readyFile_ << "'\n";
    }
    compositor_ = std::make_unique<ChildProcess>(
        binary_,
        std::vector<std::string>{"--virtual", "--xwayland", "--socket", SocketName, "--width", std::to_string(width),
                                 "--height", std::to_string(height), "--output-count", std::to_string(outputs),
                                 "--scale", std::to_string(scale), "--no-lockscreen", "--no-global-shortcuts",
                                 "--no-kactivities", "/bin/sh " + script},
        std::map<std::string, std::string>{{"HOME", home_.path()},
                                           {"XDG_RUNTIME_DIR", runtimeDirectory_},
                                           {"XDG_CONFIG_HOME", home_.path() + "/config"},
                                           {"XDG_DATA_HOME", home_.path() + "/data"},
                                           {"XDG_CACHE_HOME", home_.path() + "/cache"},
                                           {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
                                           {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"},
                                           {"DISPLAY", ""},
                                           {"XAUTHORITY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"XDG_SESSION_TYPE", ""}});
    ready_ = waitUntilReady();
}

KWinCompositor::~KWinCompositor() { stop(); }

bool KWinCompositor::copyBinary()
{
    binary_ = home_.path() + "/kwin_wayland";
    std::error_code error;
    // A plain copy leaves the extended attributes, the capability among
    // them, behind.
    if (!std::filesystem::copy_file(InstalledBinary, binary_, error)) {
        failure_ = std::string("cannot copy ") + InstalledBinary + ": " + error.message();
        return false;
    }
    std::filesystem::permissions(binary_, std::filesystem::perms::owner_all, error);
    return true;
}

bool KWinCompositor::allowScreenshots()
{
    // KWin serves its screenshots only to the programs whose desktop file,
    // found by the program's path, names the interface among those it may
    // call: the test program gets one, as a screenshot tool has.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string folder = home_.path() + "/data/applications";
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder + "/kazami-tests.desktop");
    file << "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=kazami tests\n"
            "Exec="
         << self.string() << "\nNoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=" << ScreenShotService << "\n";
    file.close();
    if (self.empty() || !file) {
        failure_ = "cannot write the desktop file that lets the tests take screenshots";
        return false;
    }
    return true;
}

bool KWinCompositor::waitUntilReady()
{
    const bool started = pollUntil(
        [&] {
            return !compositor_->running() || (std::filesystem::exists(readyFile_) && bus_.hasOwner(ScreenShotService));
        },
        StartTimeoutMs);
    if (!started || !compositor_->running()) {
        failure_ = "KWin did not start";
        return false;
    }
    std::optional<XwaylandServer> server;
    if (!pollUntil(
            [&] { return !compositor_->running() || (server = managedXwaylandOf(compositor_->pid())).has_value(); },
            StartTimeoutMs)
        || !server) {
        failure_ = "KWin's Xwayland never came up managed";
        return false;
    }
    xwayland_ = *server;
    input_ = std::make_unique<FakeInput>(socketPath_);
    if (!input_->bound()) {
        failure_ = "KWin refused its fake-input protocol";
        return false;
    }
    if (screenshot().empty()) {
        failure_ = "KWin took no screenshot: " + screenshotFailure_;
        return false;
    }
    return true;
}

void KWinCompositor::stop()
{
    input_.reset();
    HeadlessDesktop::stop();
}

bool KWinCompositor::typeKey(const std::string& key)
{
    const std::optional<unsigned> code = inputKeyCode(key);
    return input_ && code && input_->typeKey(*code);
}

Snapshot KWinCompositor::screenshot() const
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    // KWin writes the picture into the pipe after it has answered, and a
    // whole screen outgrows the pipe's buffer: it is read while asked for.
    std::string data;
    std::thread reader([&] { data = readAll(ends[0]); });
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GVariant* reply = bus_.call(ScreenShotService, ScreenShotPath, ScreenShotService, "CaptureWorkspace",
                                g_variant_new("(a{sv}h)", &options, 0), ScreenshotTimeoutMs, &screenshotFailure_, fds);
    // The list owns the writing end; once it goes, KWin's copy is the last
    // one, and the reader sees the end of the picture when KWin closes it.
    g_object_unref(fds);
    reader.join();
    close(ends[0]);
    if (!reply)
        return {};
    GVariant* results = g_variant_get_child_value(reply, 0);
    const auto width = numberIn(results, "width");
    const auto height = numberIn(results, "height");
    const auto stride = numberIn(results, "stride");
    const auto format = numberIn(results, "format");
    g_variant_unref(results);
    g_variant_unref(reply);
    if (!width || !height || !stride || !format || *width <= 0 || *height <= 0
        || data.size() < size_t(*stride) * size_t(*height))
        return {};
    // The picture in the toolkit's own layout, which KWin names by number.
    return snapshotOf(QImage(reinterpret_cast<const uchar*>(data.data()), int(*width), int(*height), qsizetype(*stride),
                             QImage::Format(*format)));
}

} // namespace kazami::e2e
