#pragma once

#include "internal/RunTimeOnly.h"

#include <QMargins>

#include <optional>

class QWidget;

namespace forms {

class XConnections;

// The frame that the window manager will put around a top-level window,
// asked before the window is mapped, as the desktop's window-manager
// conventions allow (_NET_REQUEST_FRAME_EXTENTS): so the outer size of a
// framed form is known while it loads. Nothing when no window manager runs
// or it does not answer in time: the window then has no frame to know of.
class FrameExtents {
public:
    // How long a window manager that says it answers may take to answer.
    static constexpr int AnswerTimeoutMs = 500;

    // Asks over the program's connections to the X server, or not at all
    // without them.
    static std::optional<QMargins> request(QWidget& window, const XConnections* connections);
};

} // namespace forms
