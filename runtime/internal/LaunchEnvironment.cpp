/*
 * Copies the variables into strings of its own in one pass, so that a later change to the
 * environment leaves the snapshot as it was, and picks a display's name from that snapshot.
 */
#include "internal/LaunchEnvironment.h"

#include "ProgramIdentity.h"
#include "internal/HostSelection.h"

#include <cstdlib>

namespace forms {
namespace {

LaunchEnvironment::Value variable(const char* name)
{
    const char* value = std::getenv(name);
    // Copied at once, because a later setenv or putenv may invalidate the pointer getenv returned.
    return value ? LaunchEnvironment::Value(value) : std::nullopt;
}

} // namespace

LaunchEnvironment LaunchEnvironment::fromProcess()
{
    LaunchEnvironment launch;
    launch.platform = variable("QT_QPA_PLATFORM");
    launch.display = variable("DISPLAY");
    launch.waylandDisplay = variable("WAYLAND_DISPLAY");
    launch.runtimeDirectory = variable("XDG_RUNTIME_DIR");
    launch.temporaryFolder = variable("TMPDIR");
    launch.hostWindow = variable(HostSelection::WindowVariable);
    launch.sessionBus = variable("DBUS_SESSION_BUS_ADDRESS");
    launch.screenScale = variable("QT_SCREEN_SCALE_FACTORS");
    launch.scalingSwitch = variable("QT_ENABLE_HIGHDPI_SCALING");
    launch.changeLog = variable(ChangeLogVariable);
    launch.verbose = variable(VerboseVariable);
    launch.toolkitDrawing = variable(WindowSystem::ToolkitDrawingVariable);
    return launch;
}

std::string LaunchEnvironment::displayName(WindowSystem::Kind kind) const
{
    // Every kind but Wayland takes DISPLAY, Kind::Other included: with DISPLAY set to ":0" both
    // give ":0".
    return (kind == WindowSystem::Kind::Wayland ? waylandDisplay : display).value_or(std::string());
}

} // namespace forms
