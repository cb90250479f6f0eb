#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/WindowSystem.h"

#include <optional>
#include <string>

namespace forms {

// The environment that the program was started in, as far as the run time
// heeds it, read once at start-up and handed on from there: the displays,
// the runtime directory, the host's window, the session's bus and what the
// user chose for the toolkit. A variable that is not set has no value; one
// set to the empty text has an empty one.
struct LaunchEnvironment {
    using Value = std::optional<std::string>;

    Value platform; // QT_QPA_PLATFORM
    Value display; // DISPLAY
    Value waylandDisplay; // WAYLAND_DISPLAY
    Value runtimeDirectory; // XDG_RUNTIME_DIR
    Value temporaryFolder; // TMPDIR
    Value hostWindow; // XSCREENSAVER_WINDOW
    Value sessionBus; // DBUS_SESSION_BUS_ADDRESS
    Value screenScale; // QT_SCREEN_SCALE_FACTORS
    Value scalingSwitch; // QT_ENABLE_HIGHDPI_SCALING
    Value changeLog; // KAZAMI_CHANGE_LOG
    Value verbose; // KAZAMI_VERBOSE
    Value toolkitDrawing; // KAZAMI_TOOLKIT_DRAWING

    static LaunchEnvironment fromProcess();

    // A value as the C library would give it: null when the variable is not set.
    static const char* text(const Value& value) { return value ? value->c_str() : nullptr; }
    // Whether the variable holds some text.
    static bool isSet(const Value& value) { return value && !value->empty(); }

    // What the window system's choice reads of it.
    WindowSystem::Environment windowSystem() const { return {text(platform), text(display), text(waylandDisplay)}; }
    // Whether the toolkit is asked to draw everything itself, the X server
    // nothing: KAZAMI_TOOLKIT_DRAWING set to anything but "" or "0".
    bool toolkitDrawsAll() const { return isSet(toolkitDrawing) && *toolkitDrawing != "0"; }
    // The name of the display of that kind, as the user would recognise it;
    // empty when the variable is not set.
    std::string displayName(WindowSystem::Kind kind) const;
};

} // namespace forms
