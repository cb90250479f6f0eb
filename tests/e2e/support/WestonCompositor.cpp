#include "WestonCompositor.h"

#include "Polling.h"

#include <QImage>

#include <filesystem>

namespace kazami::e2e {
namespace {

const char* const Binary = "/usr/bin/weston";
const char* const Screenshooter = "/usr/bin/weston-screenshooter";
const char* const SocketName = "wayland-weston";
// weston starts in well under a second; the bound only keeps a broken
// installation from hanging the suite.
constexpr int StartTimeoutMs = 30000;

std::string shellQuoted(const std::string& word)
{
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

} // namespace

WestonCompositor::WestonCompositor(int width, int height)
    : HeadlessDesktop("kazami-weston", SocketName)
{
    outputs_.push_back({0, 0, width, height});
    if (!std::filesystem::exists(Binary) || !std::filesystem::exists(Screenshooter)) {
        failure_ = "weston and its screenshooter are not installed";
        return;
    }
    // No idle time: weston's own shell would otherwise lock its screen
    // after a while, under the show.
    compositor_ = std::make_unique<ChildProcess>(
        Binary,
        std::vector<std::string>{"--backend=headless-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                                 "--height=" + std::to_string(height), std::string("--socket=") + SocketName,
                                 "--no-config", "--debug", "--idle-time=0"},
        std::map<std::string, std::string>{{"HOME", home_.path()},
                                           {"XDG_RUNTIME_DIR", runtimeDirectory_},
                                           {"XDG_CONFIG_HOME", home_.path() + "/config"},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}});
    // Ready once its shell has drawn the desktop: the background is lit.
    const bool started = pollUntil(
        [&] {
            if (!compositor_->running())
                return true;
            const Snapshot shot = std::filesystem::exists(socketPath_) ? screenshot() : Snapshot();
            return !shot.empty() && shot.litBounds(outputs_.front()).has_value();
        },
        StartTimeoutMs);
    if (!started || !compositor_->running()) {
        failure_ = "weston did not start or drew no desktop";
        return;
    }
    ready_ = true;
}

Snapshot WestonCompositor::screenshot() const
{
    // The screenshooter writes its picture into the folder it runs in,
    // under a name of the time: each one gets a folder of its own.
    const kazami::testkit::TemporaryDirectory folder("kazami-weston-shot");
    captureOutput("cd " + shellQuoted(folder.path()) + " && env XDG_RUNTIME_DIR=" + shellQuoted(runtimeDirectory_)
                  + " WAYLAND_DISPLAY=" + SocketName + " " + Screenshooter + " >/dev/null 2>&1");
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ignored)) {
        if (entry.path().extension() == ".png")
            return snapshotOf(QImage(QString::fromStdString(entry.path().string())));
    }
    return {};
}

} // namespace kazami::e2e
