#include "internal/widgets/ContainerWidget.h"

#include "PictureBox.h"
#include "internal/widgets/PointerEvents.h"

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
    postMouseMove(box_, pointerArguments(*event));
}

} // namespace forms
