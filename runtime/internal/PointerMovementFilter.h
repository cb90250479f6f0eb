#pragma once

#include "internal/RunTimeOnly.h"

#include "internal/x11/RawMotionWatch.h"

#include <QObject>
#include <QPointF>

#include <optional>

class QEvent;

namespace forms {

// While a form covers the desktop on X11, lets a report of the pointer
// reach the program's windows as a movement only when the pointer's place
// has really changed: a device moved it, and it is somewhere else than the
// server last said.
//
// On a Wayland desktop's X server (Xwayland, which GNOME and KDE sessions
// give their X programs) the server learns where the pointer is only while
// the compositor hands it the pointer. Until then it keeps a place it made
// up or kept, such as the middle of the screen: the place a form is told as
// its window appears, and which the forms take as their starting point.
// Whenever the compositor hands the pointer over (the window has appeared
// under it, a window that lay above it has gone, a click has raised it), the
// server sets its pointer to the real place and reports that, though the
// pointer never moved, and a form would take it for a movement. Such a
// report is a place, not a movement: the server tells it without a device's
// raw movement. The run time's own report of where the pointer is, as the
// window appears, passes as it is: the forms' first report only records the
// place. On an X server of its own, or one that reports no raw movements,
// every report passes, as it always has: there a program's warp of the
// pointer counts as a movement too.
class PointerMovementFilter : public QObject {
public:
    // Hears the devices' raw movements over the program's own connection
    // among `connections`, which outlive the filter; lets every report
    // pass without them.
    explicit PointerMovementFilter(XConnections* connections);
    ~PointerMovementFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RawMotionWatch devices_;
    // Where the server, or the run time's report, last said the pointer is.
    std::optional<QPointF> known_;
    // An event goes through the filter once for each widget it is offered
    // to; it keeps the verdict it had the first time.
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
    QPointF lastPlace_;
    bool lastDropped_ = false;
};

} // namespace forms
