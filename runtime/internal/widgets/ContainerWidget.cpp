/*
 * Shows a box with a back colour and an optional border, and reports its input and changes of
 * place through callbacks. Hiding, moving and resizing end in onPlaced, while showing has onShown
 * of its own. childrenOnServer_ links setChildrenOnServer(), which tells the present children,
 * with childEvent(), which tells those added later.
 */
#include "internal/widgets/ContainerWidget.h"

#include "internal/ColorConversion.h"
#include "internal/surfaces/DrawnByServer.h"
#include "internal/widgets/KeyEvents.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace forms {

ContainerWidget::ContainerWidget()
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ContainerWidget::showLook(const BoxLook& look)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(look.backColor));
    setPalette(colours);
    setFrameShape(look.bordered ? QFrame::Box : QFrame::NoFrame);
}

void ContainerWidget::setChildrenOnServer(bool onServer)
{
    // Kept for childEvent(); children() holds direct children only, so deeper ones are not told
    // here.
    childrenOnServer_ = onServer;
    for (QObject* child : children()) {
        if (auto* drawn = dynamic_cast<DrawnByServer*>(child))
            drawn->setShownOnServer(onServer);
    }
}

bool ContainerWidget::event(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::event(event);
    auto& key = static_cast<QKeyEvent&>(*event);
    // QFrame's own handling, and with it keyPressEvent(), runs only if reportKeyPress() calls the
    // function passed last.
    return reportKeyPress(key, onKeyPress, KeyPress{keyStroke(key), {}}, [&] { QFrame::event(event); });
}

void ContainerWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onPointerMove)
        onPointerMove(pointerArguments(*event));
}

void ContainerWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (onShown)
        onShown();
}

void ContainerWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    placed();
}

void ContainerWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    placed();
}

void ContainerWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placed();
}

void ContainerWidget::placed()
{
    if (onPlaced)
        onPlaced();
}

void ContainerWidget::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    // A control made while the X server shows the box is shown there too.
    if (event->added() && childrenOnServer_) {
        // The cast finds DrawnByServer only in a child fully constructed before it got this
        // parent; while a base class constructor runs, that part does not exist yet.
        if (auto* drawn = dynamic_cast<DrawnByServer*>(event->child()))
            drawn->setShownOnServer(true);
    }
}

} // namespace forms
