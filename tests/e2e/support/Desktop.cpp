#include "Desktop.h"

#include "Polling.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <linux/input-event-codes.h>
#include <sstream>

namespace kazami::e2e {
namespace {

struct NamedKey {
    const char* name;
    unsigned code;
};

const NamedKey NamedKeys[] = {
    {"a", KEY_A},
    {"b", KEY_B},
    {"x", KEY_X},
    {"Escape", KEY_ESC},
    {"Return", KEY_ENTER},
    {"space", KEY_SPACE},
    {"Shift_L", KEY_LEFTSHIFT},
    {"Tab", KEY_TAB},
};

const char* const XwaylandCommand = "Xwayland";
const char* const X11SocketFolder = "/tmp/.X11-unix";
// A window opens and paints on a loaded machine in seconds; the bound only
// keeps a broken installation from hanging the suite.
constexpr int WindowTimeoutMs = 30000;
// Far enough to push the pointer to any edge of the layout.
constexpr double PastTheEdge = 100000;
const char* const WindowSize = "320x240";

std::string shellQuoted(const std::string& word)
{
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// The parent and the command name of a process, from its status in /proc.
bool readStat(const std::filesystem::path& folder, pid_t& parent, std::string& command)
{
    std::ifstream file(folder / "stat");
    std::string line;
    if (!std::getline(file, line))
        return false;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    command = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    rest >> state >> parent;
    return true;
}

std::vector<std::string> commandLineOf(const std::filesystem::path& folder)
{
    std::ifstream file(folder / "cmdline");
    std::vector<std::string> words;
    std::string word;
    while (std::getline(file, word, '\0'))
        words.push_back(word);
    return words;
}

} // namespace

std::map<std::string, std::string> Desktop::waylandEnvironment(const std::string& runtimeDirectory) const
{
    std::map<std::string, std::string> environment = {{"WAYLAND_DISPLAY", socketPath()},
                                                      {"DISPLAY", ""},
                                                      {"XAUTHORITY", ""},
                                                      {"QT_QPA_PLATFORM", ""},
                                                      {"XDG_RUNTIME_DIR", runtimeDirectory},
                                                      {"XSCREENSAVER_WINDOW", ""},
                                                      {"KAZAMI_CHANGE_LOG", ""},
                                                      {"XDG_SESSION_TYPE", "wayland"}};
#if defined(__SANITIZE_ADDRESS__)
    // To learn whether it can decorate windows, the toolkit loads the
    // graphics driver, which keeps a buffer to the process's end and is
    // unloaded before the leak check, so that no suppression can name it.
    environment["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1";
#endif
    return environment;
}

std::map<std::string, std::string> Desktop::sessionEnvironment(const std::string& runtimeDirectory) const
{
    std::map<std::string, std::string> environment = waylandEnvironment(runtimeDirectory);
    environment["DISPLAY"] = xwayland().display;
    environment["XAUTHORITY"] = xwayland().authority;
    return environment;
}

std::unique_ptr<ChildProcess> Desktop::startClient(const std::vector<std::string>& command,
                                                   const std::map<std::string, std::string>& environment) const
{
    return std::make_unique<ChildProcess>(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
                                          environment);
}

std::unique_ptr<ChildProcess> Desktop::openWindow(WindowSide side, const std::string& runtimeDirectory,
                                                  std::uint32_t rgb) const
{
    std::map<std::string, std::string> environment =
        side == WindowSide::Wayland ? waylandEnvironment(runtimeDirectory) : sessionEnvironment(runtimeDirectory);
    environment["QT_QPA_PLATFORM"] = side == WindowSide::Wayland ? "wayland" : "xcb";
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", rgb & 0xFFFFFF);
    std::unique_ptr<ChildProcess> window = startClient({testWindowPath(), colour, WindowSize}, environment);
    pollUntil([&] { return !window->running() || window->standardError().find(WindowPainted) != std::string::npos; },
              WindowTimeoutMs);
    return window;
}

bool Desktop::movePointerTo(int x, int y)
{
    // The bottom left corner, where neither desktop keeps a hot corner: in
    // the top left one GNOME Shell and KWin open their overviews. GNOME
    // Shell starts with the pointer just beside that corner, so the pointer
    // goes down first and only then left, along the bottom edge.
    int bottom = 0;
    for (const PixelRect& output : outputs())
        bottom = std::max(bottom, output.bottom());
    return movePointer(0, PastTheEdge) && movePointer(-PastTheEdge, 0) && movePointer(x, y - (bottom - 1));
}

std::string testWindowPath() { return KAZAMI_TEST_WINDOW; }

std::optional<unsigned> inputKeyCode(const std::string& key)
{
    for (const NamedKey& named : NamedKeys) {
        if (key == named.name)
            return named.code;
    }
    return std::nullopt;
}

Snapshot snapshotOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    std::vector<std::uint32_t> pixels(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(line, line + image.width(), pixels.begin() + ptrdiff_t(y) * image.width());
    }
    return Snapshot(image.width(), image.height(), std::move(pixels));
}

std::string makeRuntimeDirectory(const std::string& home)
{
    const std::string folder = home + "/run";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

std::string prepareX11SocketFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(X11SocketFolder, error))
        return {};
    if (!fs::create_directory(X11SocketFolder, error) && !fs::is_directory(X11SocketFolder)) {
        return std::string("cannot make ") + X11SocketFolder + ": " + error.message();
    }
    fs::permissions(X11SocketFolder, fs::perms::all | fs::perms::sticky_bit, error);
    return error ? std::string("cannot open ") + X11SocketFolder + " to every user: " + error.message() : std::string();
}

std::optional<XwaylandServer> managedXwaylandOf(pid_t compositor)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        pid_t parent = 0;
        std::string command;
        if (!readStat(entry.path(), parent, command) || parent != compositor || command != XwaylandCommand)
            continue;
        XwaylandServer server;
        const std::vector<std::string> words = commandLineOf(entry.path());
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i].size() > 1 && words[i][0] == ':' && server.display.empty())
                server.display = words[i];
            else if (words[i] == "-auth" && i + 1 < words.size())
                server.authority = words[i + 1];
        }
        if (server.display.empty())
            continue;
        // The window manager names its check window on the root window once
        // it manages the screen.
        std::string line = "env DISPLAY=" + shellQuoted(server.display);
        if (!server.authority.empty())
            line += " XAUTHORITY=" + shellQuoted(server.authority);
        line += " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        if (captureOutput(line).find("window id #") != std::string::npos)
            return server;
    }
    return std::nullopt;
}

} // namespace kazami::e2e
