/*
 * Gives a picture box a frameless surface that can take focus, and passes pointer moves on to the
 * box's handler as posted calls.
 */
#include "ContainerWidget.h"

#include "../Application.h"
#include "../PictureBox.h"
#include "PointerEvents.h"

namespace forms {

ContainerWidget::ContainerWidget(PictureBox& box)
    : box_(box)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ContainerWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const PointerArguments args = pointerArguments(*event);
    PictureBox* box = &box_;
    auto alive = box_.lifeToken();
    // The arguments are copied because Qt's event ends with this method; the token is tested
    // before the box is touched.
    Application::current().post([box, alive, args] {
        if (!alive.expired() && box->acceptsEvents() && box->onMouseMove)
            box->onMouseMove(args.button, args.shift, args.x, args.y);
    });
}

} // namespace forms
