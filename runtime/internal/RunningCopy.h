#pragma once

#include "internal/RunTimeOnly.h"

#include "ModuleCopy.h"

#include <cstdint>
#include <string>

namespace forms {

// This process as a running copy of the module: registered at start-up,
// counted against the others on its display, and removed on the way out.
// The module routines of the program (RegisterModule, GetModuleUsage ...)
// are this, in the program's terms.
struct LaunchEnvironment;
class XConnections;

class RunningCopy {
public:
    // The copy is counted on the display that `launch` names, with the
    // platform that the start-up chose in it.
    static bool enter(const std::string& moduleName, const std::string& directory, std::string* problem,
                      ModuleCopy copy, const LaunchEnvironment& launch);
    // Holds the full-screen copy's election on the X display too, over the
    // program's own connection among `connections` (none: no election),
    // which outlive the copy's record; see ElectModuleOnDisplay.
    static void elect(XConnections* connections);
    static void leave();
    static std::int16_t handle(const std::string& moduleName);
    static std::int16_t usage(std::int16_t hModule);
};

} // namespace forms
