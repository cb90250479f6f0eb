#pragma once

#include "Desktop.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace kazami::e2e {

// One desktop that a table of cases runs on: its name, as the cases print
// it, and how to start it.
struct DesktopCase {
    const char* name;
    std::function<std::unique_ptr<Desktop>()> start;
};

// A failing case names its desktop.
inline void PrintTo(const DesktopCase& desktop, std::ostream* out) { *out << desktop.name; }

// KWin and GNOME Shell, each with one output of the kit's default size.
const std::vector<DesktopCase>& desktopCases();

} // namespace kazami::e2e

// Skips the test, saying which desktop and why, where the machine cannot run
// that desktop: a missing package or a container that refuses it is the
// machine's limit, never a pass.
#define KAZAMI_SKIP_UNLESS_RUNNING(desktop)                                                                            \
    if (!(desktop).running())                                                                                          \
    GTEST_SKIP() << (desktop).name() << " cannot start on this machine: " << (desktop).diagnostics()
