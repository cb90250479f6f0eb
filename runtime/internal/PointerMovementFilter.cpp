#include "internal/PointerMovementFilter.h"

#include <QApplication>
#include <QMouseEvent>

namespace forms {

// Every widget's events pass through the application's filters, the run
// time's own report as a window appears included.
PointerMovementFilter::PointerMovementFilter(XConnections* connections)
    : devices_(connections)
{
    if (devices_.watching())
        qApp->installEventFilter(this);
}

PointerMovementFilter::~PointerMovementFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PointerMovementFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
        return false;
    const auto& move = static_cast<const QMouseEvent&>(*event);
    const QPointF place = move.globalPosition();
    if (event == lastEvent_ && move.timestamp() == lastTimestamp_ && place == lastPlace_)
        return lastDropped_;
    bool dropped = false;
    if (event->spontaneous()) {
        // Asked at every report, so that a movement counts for the report
        // it came with and no later one.
        const bool deviceMoved = devices_.movedSinceAsked();
        dropped = !deviceMoved || (known_ && *known_ == place);
    }
    known_ = place;
    lastEvent_ = event;
    lastTimestamp_ = move.timestamp();
    lastPlace_ = place;
    lastDropped_ = dropped;
    return dropped;
}

} // namespace forms
