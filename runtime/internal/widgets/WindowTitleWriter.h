#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>

class QWidget;

namespace forms {

class XConnections;

// The toolkit writes a window's WM_NAME through Xlib's conversion for the C
// library's locale, but hands it UTF-8 whatever the locale is: where that is
// not a UTF-8 one (LANG=C, as hosts and session managers often start their
// programs) a Japanese title lands as UTF-8 bytes in a Latin-1 property, and
// a window manager that reads WM_NAME shows it garbled. So after each time
// the toolkit has written the title (when it makes the window's native
// window, and when the title changes) the program writes it again as the
// ICCCM has it, in any locale.
class WindowTitleWriter : public QObject {
public:
    // Follows the top-level window from now on, for as long as it lives,
    // writing over the toolkit's connection among `connections`, which
    // outlive the window; nothing is written without them.
    static void follow(QWidget& window, const XConnections* connections);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowTitleWriter(QWidget& window, const XConnections* connections);

    const XConnections* connections_ = nullptr;
};

} // namespace forms
