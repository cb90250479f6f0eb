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
class RunningCopy {
public:
    static bool enter(const std::string& moduleName, const std::string& directory, std::string* problem,
                      ModuleCopy copy);
    // Holds the full-screen copy's election on the X display too; see ElectModuleOnDisplay.
    static void elect();
    static void leave();
    static std::int16_t handle(const std::string& moduleName);
    static std::int16_t usage(std::int16_t hModule);
};

} // namespace forms
