#pragma once

#include <cstdint>
#include <string>

// The system routines the program declares, under their own names and
// argument orders, all arguments 16-bit values passed by value.

namespace forms {

constexpr std::int16_t HWND_TOPMOST = -1;
constexpr std::int16_t HWND_NOTOPMOST = -2;
constexpr std::int16_t SWP_NOSIZE = 1;
constexpr std::int16_t SWP_NOMOVE = 2;

// The handle of a running module named `moduleName` (any letter case), or 0.
std::int16_t GetModuleHandle(const std::string& moduleName);
// The number of running copies of the module that count against this one,
// this one included (see ModuleCopy), or 0 for an unknown handle.
std::int16_t GetModuleUsage(std::int16_t hModule);
// Changes a window's place in the stacking order and, unless the flags say
// otherwise, its position (X, Y) and size (cx, cy) in pixels. Returns non-zero
// when the window exists.
std::int16_t SetWindowPos(std::int16_t hWnd, std::int16_t hWndInsertAfter, std::int16_t X, std::int16_t Y,
                          std::int16_t cx, std::int16_t cy, std::int16_t wFlags);
// Adds one to the pointer display count (bShow non-zero) or takes one away;
// the pointer is hidden while the count is below 0. Returns the new count.
std::int16_t ShowCursor(std::int16_t bShow);

// What a running copy of the module is to the others on its display.
enum class ModuleCopy {
    // It covers the display: of any number started together, one is elected
    // and every other one counts it as running.
    FullScreen,
    // It opened one of the module's other windows, and counts for the
    // full-screen copies that start beside it.
    Dialog,
    // It draws into a window of a screen saver host, which starts and ends
    // its copies itself: it counts for nobody and sees only itself.
    Hosted,
};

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
