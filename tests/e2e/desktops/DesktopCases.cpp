/*
 * Builds the table of desktops once, on the first call; a compositor is created only when a case's
 * `start` runs.
 */
#include "DesktopCases.h"

#include "GnomeShellCompositor.h"
#include "KWinCompositor.h"

namespace kazami::e2e {

const std::vector<DesktopCase>& desktopCases()
{
    static const std::vector<DesktopCase> cases = {
        {"KWin", [] { return std::make_unique<KWinCompositor>(); }},
        {"GNOME Shell", [] { return std::make_unique<GnomeShellCompositor>(); }},
    };
    return cases;
}

} // namespace kazami::e2e
