#pragma once

#include <QSize>

#include <optional>

namespace forms {

// The root window of the X screen that the toolkit opens its windows on: the
// screen itself, as large as the server's frame buffer, whether or not any
// monitor shows it.
class RootWindow {
public:
    // The screen's size in pixels now; nothing off X11 or when the server
    // does not answer.
    static std::optional<QSize> size();
};

} // namespace forms
