/*
 * Paints a label's look through CaptionPainter, or nothing while the server shows it, and reports
 * pointer movement in both cases.
 */
#include "internal/widgets/LabelWidget.h"

#include "internal/CaptionPainter.h"

#include <QPainter>

namespace forms {

LabelWidget::LabelWidget()
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // showLook returns early for a look equal to the default one, so the default's font has to be
    // set here.
    setFont(CaptionPainter::fontFor(look_.font));
}

void LabelWidget::showLook(const LabelLook& look)
{
    if (look == look_)
        return;
    // The widget carries the font it draws in, as any of the toolkit's would.
    if (font() != CaptionPainter::fontFor(look.font))
        setFont(CaptionPainter::fontFor(look.font));
    look_ = look;
    update();
}

void LabelWidget::paintEvent(QPaintEvent*)
{
    if (shownOnServer_)
        return;
    QPainter painter(this);
    CaptionPainter::paint(painter, look_, size(), palette());
}

void LabelWidget::setShownOnServer(bool onServer)
{
    shownOnServer_ = onServer;
    // Repainting after the switch clears the toolkit's drawing or brings it back.
    update();
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onPointerMove)
        onPointerMove(pointerArguments(*event));
}

} // namespace forms
