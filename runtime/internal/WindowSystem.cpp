/*
 * Picks a window system from environment values, finds and probes a Wayland socket, and remembers
 * the start-up's pick for the process. The choosing functions work from their arguments alone and
 * store nothing; setChosen records a kind, which current then prefers to the running toolkit's
 * platform name. setChosen therefore has to run before the first call of current, or the answer
 * could change during the run.
 */
#include "internal/WindowSystem.h"

#include "internal/Strings.h"

#include <QGuiApplication>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace forms {
namespace {

constexpr char PlatformSeparator = ';';

std::optional<WindowSystem::Kind>& chosenKind()
{
    static std::optional<WindowSystem::Kind> kind;
    return kind;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Only the start of the name counts, so "wayland-egl" is Wayland too; an empty name is Other.
WindowSystem::Kind kindOfPlatform(const char* platform)
{
    if (startsWith(platform, "xcb"))
        return WindowSystem::Kind::X11;
    if (startsWith(platform, "wayland"))
        return WindowSystem::Kind::Wayland;
    return WindowSystem::Kind::Other;
}

} // namespace

WindowSystem::Choice WindowSystem::choose(const Environment& environment, const Reachable& reachable)
{
    if (!isSet(environment.platform)) {
        // With neither display the X11 path runs, and says that DISPLAY is missing.
        const Kind kind = isSet(environment.display) || !isSet(environment.waylandDisplay) ? Kind::X11 : Kind::Wayland;
        return {kind, toolkitPlatform(kind)};
    }
    const std::string list = environment.platform;
    std::vector<std::string> entries;
    for (size_t start = 0; start <= list.size();) {
        // Without a further separator, find gives npos and min cuts it to the list's end.
        // "xcb;;wayland" yields 0 to 3, an empty entry at 4 that is skipped, and 5 to 12; start is
        // then 13 and the loop ends.
        const size_t end = std::min(list.find(PlatformSeparator, start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (entries.size() <= 1)
        return {kindOfPlatform(list.c_str()), entries.empty() ? std::string() : entries.front()};
    for (const std::string& entry : entries) {
        const Kind kind = kindOfPlatform(entry.c_str());
        // A platform that the run time cannot look for is the toolkit's to
        // try, and the list stays as it is for it to go on from there.
        if (kind == Kind::Other)
            return {kind, {}};
        if (reachable(kind))
            return {kind, entry};
    }
    return {kindOfPlatform(entries.front().c_str()), entries.front()};
}

const char* WindowSystem::toolkitPlatform(Kind kind)
{
    switch (kind) {
    case Kind::X11: return "xcb";
    case Kind::Wayland: return "wayland";
    case Kind::Other: break;
    }
    return "";
}

WindowSystem::Choice WindowSystem::inHost(const Choice& choice)
{
    if (choice.kind != Kind::X11)
        return choice;
    // The kind stays X11 although the toolkit runs off-screen, so X11-only code can still go by
    // it.
    return {choice.kind, OffDisplayPlatform};
}

std::string WindowSystem::waylandSocketPath(const char* name, const char* runtimeDirectory)
{
    if (!isSet(name))
        name = DefaultWaylandDisplay;
    if (name[0] == '/')
        return name;
    if (!isSet(runtimeDirectory))
        return {};
    return std::string(runtimeDirectory) + "/" + name;
}

int WindowSystem::socketAnswer(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty())
        return ENOENT;
    // A path as long as sun_path is refused too, since the terminating null must fit.
    if (path.size() >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return errno;
    // errno is taken before close, which may overwrite it.
    const int answer = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    close(probe);
    return answer;
}

void WindowSystem::setChosen(Kind kind) { chosenKind() = kind; }

WindowSystem::Kind WindowSystem::current()
{
    // The stored kind goes first: in a host the platform name is "offscreen", which would read as
    // Other.
    if (chosenKind())
        return *chosenKind();
    if (!qGuiApp)
        return Kind::Other;
    return kindOfPlatform(QGuiApplication::platformName().toLatin1().constData());
}

} // namespace forms
