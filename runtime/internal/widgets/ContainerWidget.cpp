#include "internal/widgets/ContainerWidget.h"

#include "Application.h"
#include "Form.h"
#include "Image.h"
#include "Label.h"
#include "PictureBox.h"
#include "internal/HostWindow.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/HostView.h"
#include "internal/widgets/ImageWidget.h"
#include "internal/widgets/LabelWidget.h"
#include "internal/widgets/PointerEvents.h"
#include "internal/x11/ServerStage.h"

#include <QEvent>

namespace forms {

ContainerWidget::ContainerWidget(PictureBox& box)
    : box_(box)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The stage's windows go before the window they live in.
ContainerWidget::~ContainerWidget() = default;

void ContainerWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    postMouseMove(box_, pointerArguments(*event));
}

void ContainerWidget::followChild(Control& child)
{
    if (stage_ && !stage_->follow(child))
        stopStage();
}

void ContainerWidget::forgetChild(Control& child)
{
    if (stage_)
        stage_->forget(child);
}

void ContainerWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    startStage();
}

void ContainerWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    placeStage();
}

void ContainerWidget::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    placeStage();
}

void ContainerWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeStage();
}

void ContainerWidget::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && stage_)
        stage_->setBackColor(palette().color(QPalette::Window).rgb());
}

void ContainerWidget::startStage()
{
    ServerDisplay* display = ServerDisplay::instance();
    // A frame is the toolkit's to draw.
    if (!display || frameShape() != QFrame::NoFrame)
        return;
    QWidget* top = window();
    HostWindow* host = HostWindow::current();
    // A host that resizes its window may move the form into a view, or the
    // view's picture of the form to another place and scale.
    if (host)
        connect(host, &HostWindow::fitChanged, this, &ContainerWidget::startStage, Qt::UniqueConnection);
    ServerStage::Placement placement;
    if (top->testAttribute(Qt::WA_DontShowOnScreen)) {
        // A form drawn through a host's view: the stage lives in the view's
        // window, where the view shows the form.
        HostView* view = host ? host->previewOf(top) : nullptr;
        if (!view || top->width() <= 0 || top->height() <= 0)
            return;
        const double ratio = view->devicePixelRatioF();
        placement.parent = static_cast<std::uint32_t>(view->winId());
        placement.scaleX = placement.scaleY = view->formScale() * ratio;
        placement.origin = view->formOrigin();
        placement.drawingRatio = ratio;
        placement.smooth = view->formScale() < 1;
        view->setStageOnServer(true);
    } else {
        placement.parent = static_cast<std::uint32_t>(top->winId());
        placement.scaleX = placement.scaleY = placement.drawingRatio = top->devicePixelRatioF();
    }
    if (stage_ && stage_->placement() == placement) {
        placeStage();
        return;
    }
    stage_.reset();
    stage_ = ServerStage::start(*display, box_, placement, palette().color(QPalette::Window).rgb());
    if (!stage_) {
        stopStage();
        return;
    }
    placeStage();
    if (!top->testAttribute(Qt::WA_DontShowOnScreen))
        followFormBackground();
}

void ContainerWidget::followFormBackground()
{
    // A form whose every child is a box that the server shows needs nothing
    // of the toolkit's drawing.
    auto* form = qobject_cast<FormWindow*>(window());
    if (!form)
        return;
    bool allOnServer = true;
    for (const QObject* child : form->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        const auto* box = qobject_cast<const ContainerWidget*>(widget);
        allOnServer = allOnServer && box && box->shownOnServer();
    }
    form->setBackgroundOnServer(allOnServer);
}

void ContainerWidget::stopStage()
{
    stage_.reset();
    if (auto* form = qobject_cast<FormWindow*>(window()))
        form->setBackgroundOnServer(false);
    if (HostWindow* host = HostWindow::current()) {
        if (HostView* view = host->previewOf(window()))
            view->setStageOnServer(false);
    }
    // The toolkit draws the children again.
    for (Control* control : box_.form().controls()) {
        if (control->container() != &box_)
            continue;
        if (auto* image = qobject_cast<ImageWidget*>(control->nativeWidget()))
            image->setShownOnServer(false);
        else if (auto* label = qobject_cast<LabelWidget*>(control->nativeWidget()))
            label->setShownOnServer(false);
    }
}

void ContainerWidget::placeStage()
{
    if (stage_)
        stage_->place(QRect(mapTo(window(), QPoint(0, 0)), size()), isVisible());
}

} // namespace forms
