#include "internal/WindowSystem.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace forms {
namespace {

bool isSet(const char* value) { return value && *value; }

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

WindowSystem::Kind kindOfPlatform(const char* platform)
{
    if (startsWith(platform, "xcb"))
        return WindowSystem::Kind::X11;
    if (startsWith(platform, "wayland"))
        return WindowSystem::Kind::Wayland;
    return WindowSystem::Kind::Other;
}

} // namespace

WindowSystem::Environment WindowSystem::fromProcess()
{
    return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")};
}

WindowSystem::Kind WindowSystem::choose(const Environment& environment)
{
    if (isSet(environment.platform))
        return kindOfPlatform(environment.platform);
    // With neither display the X11 path runs, and says that DISPLAY is missing.
    if (isSet(environment.display) || !isSet(environment.waylandDisplay))
        return Kind::X11;
    return Kind::Wayland;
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

WindowSystem::Kind WindowSystem::current()
{
    if (!qGuiApp)
        return Kind::Other;
    return kindOfPlatform(QGuiApplication::platformName().toLatin1().constData());
}

xcb_connection_t* WindowSystem::x11Connection()
{
    if (!isX11())
        return nullptr;
    auto* app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return app ? app->connection() : nullptr;
}

} // namespace forms
