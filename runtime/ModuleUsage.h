#pragma once

#include "ModuleCopy.h"

#include <cstdint>
#include <string>

// The system routines that count the module's running copies, under their
// own names and argument orders, all arguments 16-bit values passed by value.

namespace forms {

// The handle of a running module named `moduleName` (any letter case), or 0.
std::int16_t GetModuleHandle(const std::string& moduleName);
// The number of running copies of the module that count against this one,
// this one included (see ModuleCopy), or 0 for an unknown handle.
std::int16_t GetModuleUsage(std::int16_t hModule);
// Makes this process a running copy of the module, counted in `directory`
// (empty: the per-user default) among the copies on the display the
// environment names. Called once at start-up, before the program. A copy
// that cannot register still runs and counts itself; `problem`, when given,
// then says why in a few words.
bool RegisterModule(const std::string& moduleName, const std::string& directory = {}, std::string* problem = nullptr,
                    ModuleCopy copy = ModuleCopy::FullScreen);
void UnregisterModule();
// Holds the full-screen copy's election on the X display itself as well,
// once the toolkit has its connection, so that copies that keep their
// records in different directories still elect one show per display. A
// copy outvoted there counts the show and itself. Nothing on another
// window system, for another kind of copy, or for a copy already outvoted.
void ElectModuleOnDisplay();

} // namespace forms
