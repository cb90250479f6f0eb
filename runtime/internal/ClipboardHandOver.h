#pragma once

#include "internal/RunTimeOnly.h"

namespace forms {

class XConnections;

// Keeps what the program put on the clipboard once it has gone. On X11 the
// clipboard's contents live in the program that copied them; a desktop's
// clipboard manager takes a copy when asked (the ICCCM SAVE_TARGETS request
// on the CLIPBOARD_MANAGER selection). The toolkit asks on its own way out,
// which the run time does not take, so the run time asks instead, just
// before the program ends, and waits a bounded time for the manager.
class ClipboardHandOver {
public:
    // Hands the clipboard to the manager, over the program's connections to
    // the X server, when the program owns the clipboard and a manager runs;
    // otherwise (no connections among them) returns at once.
    static void beforeLeaving(XConnections* connections);

    // How long the manager has to take the copy; the program then ends anyway.
    static constexpr int TimeoutMs = 3000;
};

} // namespace forms
