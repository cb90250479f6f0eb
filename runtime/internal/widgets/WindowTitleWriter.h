#pragma once

#include "internal/RunTimeOnly.h"

#include <QObject>

class QWidget;

namespace forms {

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
    // Follows the top-level window from now on, for as long as it lives.
    static void follow(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowTitleWriter(QWidget& window);
};

} // namespace forms
