#include "internal/widgets/ContainerWidget.h"

#include "internal/HostWindow.h"
#include "internal/surfaces/DrawnByServer.h"
#include "internal/widgets/FormWindow.h"
#include "internal/widgets/HostView.h"
#include "internal/x11/ServerStage.h"

#include <QChildEvent>
#include <QEvent>

namespace forms {

ContainerWidget::ContainerWidget()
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
    if (onPointerMove)
        onPointerMove(pointerArguments(*event));
}

void ContainerWidget::followChild(const ChildState& child)
{
    if (stage_ && !stage_->follow(child))
        stopStage();
}

void ContainerWidget::forgetChild(const void* key)
{
    if (stage_)
        stage_->forget(key);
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

void ContainerWidget::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    // A control made while the X server shows the box is shown there too.
    if (event->added() && stage_) {
        if (auto* drawn = dynamic_cast<DrawnByServer*>(event->child()))
            drawn->setShownOnServer(true);
    }
}

void ContainerWidget::startStage()
{
    ServerDisplay* display = ServerDisplay::instance();
    // A frame is the toolkit's to draw, and so is a box the server once
    // failed: trying again at every show would fail again the same way.
    if (!display || frameShape() != QFrame::NoFrame || toolkitOnly_)
        return;
    QWidget* top = window();
    ServerStage::Placement placement;
    if (top->testAttribute(Qt::WA_DontShowOnScreen)) {
        // A form drawn scaled into a preview: the stage lives in the preview's window.
        HostWindow* host = HostWindow::current();
        HostView* view = host ? host->previewOf(top) : nullptr;
        if (!view || top->width() <= 0 || top->height() <= 0)
            return;
        const double ratio = view->devicePixelRatioF();
        placement.parent = static_cast<std::uint32_t>(view->winId());
        placement.scaleX = view->width() * ratio / top->width();
        placement.scaleY = view->height() * ratio / top->height();
        placement.drawingRatio = ratio;
        placement.smooth = true;
        view->setStageOnServer(true);
        connect(view, &HostView::resized, this, &ContainerWidget::startStage, Qt::UniqueConnection);
    } else {
        placement.parent = static_cast<std::uint32_t>(top->winId());
        placement.scaleX = placement.scaleY = placement.drawingRatio = top->devicePixelRatioF();
    }
    if (stage_ && stage_->placement() == placement) {
        placeStage();
        return;
    }
    stage_.reset();
    stage_ = ServerStage::start(*display, childStates ? childStates() : std::vector<ChildState>(), placement,
                                palette().color(QPalette::Window).rgb());
    if (!stage_) {
        stopStage();
        return;
    }
    showChildrenOnServer(true);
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
    toolkitOnly_ = true;
    if (auto* form = qobject_cast<FormWindow*>(window()))
        form->setBackgroundOnServer(false);
    if (HostWindow* host = HostWindow::current()) {
        if (HostView* view = host->previewOf(window()))
            view->setStageOnServer(false);
    }
    // The toolkit draws the children again.
    showChildrenOnServer(false);
}

void ContainerWidget::showChildrenOnServer(bool onServer)
{
    for (QObject* child : children()) {
        if (auto* drawn = dynamic_cast<DrawnByServer*>(child))
            drawn->setShownOnServer(onServer);
    }
}

void ContainerWidget::placeStage()
{
    if (stage_)
        stage_->place(QRect(mapTo(window(), QPoint(0, 0)), size()), isVisible());
}

} // namespace forms
