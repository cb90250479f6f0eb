#pragma once

#include "Color.h"
#include "Picture.h"

#include <string>

namespace forms {

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };
enum class WindowState { Normal = 0, Maximized = 2 };

// How a form's window is shown, as one value: its title, its back colour,
// its frame, whether it is maximized, its icon, and whether it is in the
// topmost band, above every other program's windows.
struct FormLook {
    std::string caption;
    Color backColor = LightGrey;
    BorderStyle borderStyle = BorderStyle::Sizable;
    WindowState windowState = WindowState::Normal;
    Picture icon;
    bool topmost = false;

    bool operator==(const FormLook&) const = default;
};

} // namespace forms
