/*
 * Runs sway as a child process and drives it with command-line tools: swaymsg changes and reads
 * the outputs, wtype types and grim takes the screenshots. Both constructors write a
 * configuration, wait in startSway for the two sockets, settle the outputs and end in finishStart;
 * a step that fails leaves ready_ false. outputs_ and names_ run in parallel, and one index serves
 * both. The places of headless outputs are worked out here, while those of windowed outputs are
 * read back from sway after each change.
 */
#include "SwayCompositor.h"

#include "Desktop.h"
#include "Polling.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace kazami::e2e {
namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 5000;
const char* const OrdinaryUser = "nobody";
// Long enough to outlast any test; the keyboard goes with the compositor.
constexpr int KeyboardLifetimeMs = 3600 * 1000;
// The compositor draws the pointer into its outputs; its image fits in a
// box this wide and high.
constexpr int PointerImageSize = 64;

struct Size {
    int width = 0;
    int height = 0;
};

// "1024x768" reads as 1024, the separator and 768. Text that does not start with a number leaves
// both sizes 0.
Size parseSize(const std::string& text)
{
    Size size;
    char separator = 0;
    std::istringstream(text) >> size.width >> separator >> size.height;
    return size;
}

// Makes one shell word for the line that run() builds. A single quote cannot stand inside single
// quotes, so it closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word)
{
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string hexColour(std::uint32_t rgb)
{
    // Room for the hash sign, six digits and the closing null; the mask keeps the number to six
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

// The account the desktop runs as: this one, or an ordinary one for root.
const passwd* ordinaryUser() { return geteuid() == 0 ? getpwnam(OrdinaryUser) : nullptr; }

// The command as the desktop's user runs it.
std::vector<std::string> asDesktopUser(std::vector<std::string> command)
{
    const passwd* user = ordinaryUser();
    if (!user)
        return command;
    // setpriv changes the ids and then turns into the command by exec, so there is still one
    // process, and the SIGTERM of stop() reaches sway itself.
    std::vector<std::string> wrapped = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->pw_uid),
                                        "--regid=" + std::to_string(user->pw_gid), "--clear-groups"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

std::unique_ptr<ChildProcess> start(std::vector<std::string> command,
                                    const std::map<std::string, std::string>& environment)
{
    // Wrapped before it is split: the program to start is then setpriv when there is a user to
    // change to, and the command's own first word otherwise.
    command = asDesktopUser(std::move(command));
    const std::string program = command.front();
    return std::make_unique<ChildProcess>(program, std::vector<std::string>(command.begin() + 1, command.end()),
                                          environment);
}

// A portable pixmap as grim writes it: "P6", the size, the largest value
// (255) and then three bytes a pixel.
Snapshot fromPixmap(const std::string& data)
{
    std::istringstream in(data);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte ends the header. Skipping more would eat leading pixels whose
    // bytes happen to look like whitespace.
    in.get();
    constexpr int MaximumChannel = 255;
    constexpr int BytesPerPixel = 3;
    if (magic != "P6" || maximum != MaximumChannel || width <= 0 || height <= 0)
        return {};
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t count = size_t(width) * size_t(height);
    // Output cut short gives an empty snapshot, so that the loop below never reads past the data.
    if (data.size() < start + count * BytesPerPixel)
        return {};
    std::vector<std::uint32_t> pixels(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + start);
    // The bytes 2A 4D 69 become 0x2A4D69, the order that Snapshot::pixel() promises.
    for (size_t i = 0; i < count; ++i, bytes += BytesPerPixel)
        pixels[i] = std::uint32_t(bytes[0]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[2];
    return Snapshot(width, height, std::move(pixels));
}

} // namespace

SwayCompositor::SwayCompositor(std::vector<std::string> outputs)
{
    if (outputs.empty())
        outputs.push_back("1024x768");
    runtimeDirectory_ = makeRuntimeDirectory(home_.path());
    const std::string config = home_.path() + "/config";
    const Size first = parseSize(outputs.front());
    {
        // The inner block closes the file, and so writes it out, before sway is started to read
        // it.
        std::ofstream file(config);
        file << "output * bg " << hexColour(BackgroundRgb) << " solid_color\n"
             << "output HEADLESS-1 resolution " << first.width << "x" << first.height << " position 0 0\n";
    }
    outputs_.push_back({0, 0, first.width, first.height});
    // The first output is there from the start and gets its size from the configuration. The
    // others are made by swaymsg, which needs the sockets that startSway waits for, so the order
    // of the two calls matters.
    if (!startSway(config, {{"WLR_BACKENDS", "headless"}, {"WAYLAND_DISPLAY", ""}})
        || !addOutputs({outputs.begin() + 1, outputs.end()}))
        return;
    ready_ = finishStart();
}

std::unique_ptr<SwayCompositor> SwayCompositor::withWindowedOutputs(int count, int width, int height)
{
    // The host's one output is shared by the windows: 2048 wide with a count of 2 leaves 1024 for
    // each.
    auto host = std::make_unique<SwayCompositor>(
        std::vector<std::string>{std::to_string(width) + "x" + std::to_string(height)});
    if (!host->running())
        return host;
    // The windows fill the host's output without borders or gaps.
    host->run({"swaymsg", "default_border", "none"});
    host->run({"swaymsg", "gaps", "inner", "all", "set", "0"});
    // The constructor is private, which rules out make_unique. It needs the host already running,
    // so it borrows the pointer; ownership moves into host_ only afterwards, and the host's
    // address stays the same.
    std::unique_ptr<SwayCompositor> sway(new SwayCompositor(Windowed{host.get(), count}));
    sway->host_ = std::move(host);
    return sway;
}

SwayCompositor::SwayCompositor(const Windowed& windowed)
{
    runtimeDirectory_ = makeRuntimeDirectory(home_.path());
    const std::string config = home_.path() + "/config";
    {
        std::ofstream file(config);
        file << "output * bg " << hexColour(BackgroundRgb) << " solid_color\n";
    }
    // This sway is a client of the host. It has a runtime directory of its own, so it must be
    // given the host's socket as a full path.
    if (!startSway(config,
                   {{"WLR_BACKENDS", "wayland"},
                    {"WLR_WL_OUTPUTS", std::to_string(windowed.count)},
                    {"WAYLAND_DISPLAY", windowed.host->socketPath()}}))
        return;
    // The outputs come at a size of their own, then take their windows'.
    hostOf_ = windowed.host;
    // The right number of outputs is not enough, as they first appear at a size of their own; the
    // widths must also add up to the host's.
    ready_ = pollUntil([&] { return readOutputs() && outputs_.size() == size_t(windowed.count) && tiledAcrossHost(); },
                       StartTimeoutMs)
        && finishStart();
    // finishStart() names its own failures, and those are kept.
    if (!ready_ && failure_.empty())
        failure_ = "the windowed outputs never came";
}

bool SwayCompositor::startSway(const std::string& config, const std::map<std::string, std::string>& backEnd)
{
    // A home the desktop's user cannot have leaves the compositor unable to
    // start, which running() reports.
    if (!giveToDesktopUser(home_.path()))
        return false;
    // The pixman renderer draws in software, so no graphics device is needed, and sway is told to
    // start without input devices. The back end's entries are put over these.
    std::map<std::string, std::string> environment = {{"HOME", home_.path()},
                                                      {"XDG_RUNTIME_DIR", runtimeDirectory_},
                                                      {"PATH", "/usr/bin:/bin"},
                                                      {"WLR_RENDERER", "pixman"},
                                                      {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                      {"DISPLAY", ""},
                                                      {"SWAYSOCK", ""}};
    for (const auto& [name, value] : backEnd)
        environment[name] = value;
    // An output that shows one full-screen surface is handed that surface's
    // buffer directly, and its screenshots come back stale: the compositor
    // composes every frame instead.
    sway_ = start({"/usr/bin/sway", "-D", "noscanout", "--config", config}, environment);
    return waitForSockets();
}

bool SwayCompositor::finishStart()
{
    // wtype keeps its virtual keyboard for as long as it runs. It sleeps for an hour before it
    // would type the space, and that sleep is what keeps the keyboard plugged in.
    keyboard_ = start({"/usr/bin/wtype", "-s", std::to_string(KeyboardLifetimeMs), " "},
                      {{"XDG_RUNTIME_DIR", runtimeDirectory_}, {"WAYLAND_DISPLAY", socketPath_}});
    pointer_ = std::make_unique<VirtualPointer>(socketPath_);
    if (!pointer_->plugged()) {
        failure_ = "no virtual pointer";
        return false;
    }
    // The sockets are there before the first frame is, so an early screenshot may still lack the
    // background.
    if (!pollUntil([this] { return outputsPainted(); }, StartTimeoutMs)) {
        failure_ = "the outputs were never painted";
        return false;
    }
    return true;
}

bool SwayCompositor::readOutputs()
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(run({"swaymsg", "-r", "-t", "get_outputs"})));
    // A swaymsg that failed gives no array. outputs_ and names_ then stay as they were, and a poll
    // simply asks again.
    if (!document.isArray())
        return false;
    std::vector<PixelRect> outputs;
    std::vector<std::string> names;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject output = value.toObject();
        if (!output.value("active").toBool())
            continue;
        const QJsonObject rect = output.value("rect").toObject();
        outputs.push_back({rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                           rect.value("height").toInt()});
        names.push_back(output.value("name").toString().toStdString());
    }
    // From the layout's top left corner, where the screenshots start.
    int left = outputs.empty() ? 0 : outputs.front().x;
    int top = outputs.empty() ? 0 : outputs.front().y;
    // Outputs at x 1024 and 2048 become 0 and 1024, so that their rectangles can index a
    // screenshot directly.
    for (const PixelRect& output : outputs) {
        left = std::min(left, output.x);
        top = std::min(top, output.y);
    }
    for (PixelRect& output : outputs) {
        output.x -= left;
        output.y -= top;
    }
    // Both lists are replaced together, or an index would name one output and measure another.
    outputs_ = outputs;
    names_ = names;
    return true;
}

SwayCompositor::~SwayCompositor() { stop(); }

// May be called again, as the destructor does after an explicit stop(): the pointers are null by
// then.
void SwayCompositor::stop()
{
    // The input devices are clients of sway and go before it.
    pointer_.reset();
    keyboard_.reset();
    if (sway_) {
        sway_->signal(SIGTERM);
        sway_->waitForExit(StopTimeoutMs);
    }
    sway_.reset();
    // The host goes last, because this sway is connected to it until it ends.
    host_.reset();
    ready_ = false;
}

bool SwayCompositor::waitForSockets()
{
    const bool found = pollUntil(
        [this] {
            // A sway that has already exited ends the wait at once instead of using up the
            // timeout. The check after the poll tells this case from success.
            if (!sway_->running())
                return true;
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(runtimeDirectory_, ignored)) {
                const std::string name = entry.path().filename().string();
                // The socket test passes over the lock file, which has the same prefix
                // (wayland-1.lock beside wayland-1).
                if (name.rfind("wayland-", 0) == 0 && entry.is_socket())
                    socketPath_ = entry.path().string();
                else if (name.rfind("sway-ipc.", 0) == 0 && entry.is_socket())
                    ipcSocket_ = entry.path().string();
            }
            return !socketPath_.empty() && !ipcSocket_.empty();
        },
        StartTimeoutMs);
    if (!found || !sway_->running()) {
        failure_ = "sway did not start";
        return false;
    }
    return true;
}

bool SwayCompositor::succeeded(const std::vector<std::string>& command) const
{
    // Searches the reply's text for one success, which is enough because the callers send one
    // command at a time. No reply counts as failure.
    return run(command).find("\"success\": true") != std::string::npos;
}

bool SwayCompositor::addOutputs(const std::vector<std::string>& sizes)
{
    // Pairs with the rectangle that the constructor has already put first in outputs_.
    names_ = {"HEADLESS-1"};
    for (const std::string& size : sizes) {
        if (!plugOutput(size)) {
            failure_ = "could not add the output " + size;
            return false;
        }
    }
    return true;
}

bool SwayCompositor::plugOutput(const std::string& sizeText)
{
    if (host_) {
        // A windowed output takes the size of its window.
        const size_t before = outputs_.size();
        return succeeded({"swaymsg", "create_output"})
            && pollUntil([&] { return readOutputs() && outputs_.size() == before + 1 && tiledAcrossHost(); },
                         StartTimeoutMs);
    }
    const Size size = parseSize(sizeText);
    int left = 0;
    // The new output starts at the rightmost edge so far: after outputs 1024 and 800 wide it is
    // placed at 1824.
    for (const PixelRect& output : outputs_)
        left = std::max(left, output.right());
    // made_ starts at 1 for the output sway begins with, so the first one added is HEADLESS-2.
    const std::string name = "HEADLESS-" + std::to_string(made_ + 1);
    if (!succeeded({"swaymsg", "create_output"}))
        return false;
    // Counted as soon as the output exists, even if placing it fails below, so that the next name
    // stays in step with sway's own numbering.
    ++made_;
    if (!succeeded({"swaymsg", "output", name, "resolution", sizeText, "position", std::to_string(left), "0"}))
        return false;
    outputs_.push_back({left, 0, size.width, size.height});
    names_.push_back(name);
    return true;
}

bool SwayCompositor::unplugOutput(size_t index)
{
    if (!host_ || index >= names_.size())
        return false;
    const size_t before = outputs_.size();
    // wlroots puts the output's name in its window's title. The text is built before the poll,
    // since readOutputs() replaces names_.
    const std::string window = "[title=\"wlroots - " + names_[index] + "\"]";
    // The window belongs to the host, so the host is told to close it; this sway is then asked
    // which outputs it has left.
    return host_->succeeded({"swaymsg", window, "kill"})
        && pollUntil([&] { return readOutputs() && outputs_.size() == before - 1 && tiledAcrossHost(); },
                     StartTimeoutMs);
}

bool SwayCompositor::tiledAcrossHost() const
{
    // The host has given the windows their new sizes, and this sway its
    // outputs: together they are as wide as the host's output again.
    int width = 0;
    for (const PixelRect& output : outputs_)
        width += output.width;
    // host_ is still empty while the constructor runs, so hostOf_ stands in for it.
    const SwayCompositor* host = host_ ? host_.get() : hostOf_;
    // Just after one of two 1024 wide windows closes on a 2048 wide host the sum is 1024, and the
    // poll goes on until the other window has grown.
    return host && !host->outputs().empty() && width == host->outputs().front().width;
}

bool SwayCompositor::scaleOutput(size_t index, const std::string& mode, double scale)
{
    if (index >= outputs_.size())
        return false;
    // A stream writes 2 as "2" and 1.5 as "1.5", without the trailing zeros of std::to_string.
    std::ostringstream factor;
    factor << scale;
    if (!succeeded({"swaymsg", "output", names_[index], "mode", mode, "scale", factor.str()}))
        return false;
    const Size size = parseSize(mode);
    // The mode's size is kept, not the smaller one in sway's layout: 2048x1536 at scale 2 takes up
    // 1024x768 there.
    outputs_[index].width = size.width;
    outputs_[index].height = size.height;
    // grim takes one scale for the whole layout, so the last one given applies to every later
    // screenshot.
    captureScale_ = factor.str();
    return true;
}

bool SwayCompositor::outputsPainted() const
{
    const Snapshot shot = screenshot();
    if (shot.empty())
        return false;
    for (const PixelRect& output : outputs_) {
        // countOf() clips to the image, so an output that reaches past the screenshot is turned
        // down first. The pointer may lie on any output, so each may lack 64 * 64 = 4096
        // background pixels: 1024x768 needs 782336 of its 786432.
        if (output.right() > shot.width() || output.bottom() > shot.height()
            || shot.countOf(output, BackgroundRgb) < output.width * output.height - PointerImageSize * PointerImageSize)
            return false;
    }
    return true;
}

std::string SwayCompositor::diagnostics() const
{
    // The log goes with sway_, so after stop() only failure_ is left.
    return failure_ + (sway_ ? "; sway said: " + sway_->standardError() : std::string());
}

std::string SwayCompositor::run(const std::vector<std::string>& command) const
{
    // The variables are set by env in front of the whole command, and pass through setpriv, when
    // it is used, to the tool.
    std::string line = "env XDG_RUNTIME_DIR=" + quoted(runtimeDirectory_) + " WAYLAND_DISPLAY=" + quoted(socketPath_)
        + " SWAYSOCK=" + quoted(ipcSocket_);
    for (const std::string& word : asDesktopUser(command))
        line.append(" ").append(quoted(word));
    // Error messages are dropped, so a tool that fails shows only in its output, which the callers
    // check for the form they expect.
    return captureOutput(line + " 2>/dev/null");
}

std::map<std::string, std::string> SwayCompositor::saverEnvironment(const std::string& runtimeDirectory) const
{
    std::map<std::string, std::string> environment = {
        {"WAYLAND_DISPLAY", socketPath_}, {"DISPLAY", ""},
        {"QT_QPA_PLATFORM", ""},          {"XDG_RUNTIME_DIR", runtimeDirectory},
        {"XSCREENSAVER_WINDOW", ""},      {"KAZAMI_CHANGE_LOG", ""}};
#if defined(__SANITIZE_ADDRESS__)
    // To learn whether it can decorate windows, the toolkit loads the
    // graphics driver, which keeps a buffer to the process's end and is
    // unloaded before the leak check, so that no suppression can name it.
    // The saver's windows have no decorations; the sanitizer build skips
    // the question.
    environment["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1";
#endif
    return environment;
}

std::unique_ptr<ChildProcess> SwayCompositor::startClient(const std::vector<std::string>& command,
                                                          std::map<std::string, std::string> environment) const
{
    // emplace leaves an entry that is already there, so a WAYLAND_DISPLAY from the caller wins.
    environment.emplace("WAYLAND_DISPLAY", socketPath_);
    return start(command, environment);
}

bool SwayCompositor::giveToDesktopUser(const std::string& folder) const
{
    const passwd* user = ordinaryUser();
    if (!user)
        return true;
    bool given = true;
    // lchown is called before `given` is looked at, so one failure does not keep the remaining
    // entries from being given. It changes a symbolic link itself, not what the link points to.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        given = lchown(entry.path().c_str(), user->pw_uid, user->pw_gid) == 0 && given;
    // The iterator does not visit the folder itself, so it is given separately.
    return lchown(folder.c_str(), user->pw_uid, user->pw_gid) == 0 && given;
}

bool SwayCompositor::focusOutput(size_t index) const
{
    // The index is checked first, so one past the end sends no command.
    return index < names_.size() && succeeded({"swaymsg", "focus", "output", names_[index]});
}

// Each key comes from a short-lived wtype of its own; keyboard_ only keeps a keyboard on the seat
// between them.
void SwayCompositor::typeKey(const std::string& key) const { run({"wtype", "-k", key}); }

Snapshot SwayCompositor::screenshot() const
{
    // The -c option includes the pointer, for which outputsPainted() makes allowance. A screenshot
    // that fails comes back as an empty Snapshot.
    return fromPixmap(run({"grim", "-s", captureScale_, "-c", "-t", "ppm", "-"}));
}

} // namespace kazami::e2e
