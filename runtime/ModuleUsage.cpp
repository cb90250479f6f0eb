/*
 * Passes the module-counting calls on to RunningCopy, adding what the process itself supplies: its
 * launch environment when registering and the toolkit's X11 link when electing.
 */
#include "ModuleUsage.h"

#include "internal/DisplayLinks.h"
#include "internal/LaunchEnvironment.h"
#include "internal/RunningCopy.h"

namespace forms {

bool RegisterModule(const std::string& moduleName, const std::string& directory, std::string* problem, ModuleCopy copy)
{
    return RunningCopy::enter(moduleName, directory, problem, copy, LaunchEnvironment::fromProcess());
}

void UnregisterModule() { RunningCopy::leave(); }

// The link is fetched at the call, which therefore belongs after the toolkit has connected.
void ElectModuleOnDisplay() { RunningCopy::elect(DisplayLinks::forForms().x11); }

std::int16_t GetModuleHandle(const std::string& moduleName) { return RunningCopy::handle(moduleName); }

std::int16_t GetModuleUsage(std::int16_t hModule) { return RunningCopy::usage(hModule); }

} // namespace forms
