/*
 * Starts the saver as a child process with the environment a host would give it, then polls the
 * screen until its drawing has replaced the host's colour.
 */
#include "HostedSaver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kazami::e2e {

HostedSaver::HostedSaver(const std::string& display, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& extraEnvironment, const std::string& program)
{
    std::map<std::string, std::string> environment = {
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_RUNTIME_DIR", runtimeDirectory_.path()},
        {"XSCREENSAVER_WINDOW", ""},
    };
    // Assigning by key lets a caller's value replace a default of the same name.
    for (const auto& [name, value] : extraEnvironment)
        environment[name] = value;
    process_ = std::make_unique<ChildProcess>(program, args, environment);
}

Snapshot waitForDrawing(XClient& client, const PixelRect& area, std::uint32_t hostRgb, int timeoutMs)
{
    Snapshot shot;
    // The last snapshot is returned even when the time runs out, so callers check it themselves.
    pollUntil(
        [&] {
            shot = client.snapshot();
            return !shot.empty() && shot.countOf(area, hostRgb) == 0 && shot.litBounds(area).has_value();
        },
        timeoutMs);
    return shot;
}

std::string hexWindowId(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

} // namespace kazami::e2e
