#include "internal/widgets/HostView.h"

#include <QPainter>

namespace forms {

HostView::HostView(QWidget& form)
    : form_(&form)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    frames_.start(FrameIntervalMs);
}

void HostView::setStageOnServer(bool onServer)
{
    if (onServer)
        frames_.stop();
    else if (!frames_.isActive())
        frames_.start(FrameIntervalMs);
    update();
}

void HostView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void HostView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!form_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = form_->size() * ratio;
    if (frame_.size() != size) {
        frame_ = QImage(size, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::black);
    }
    form_->render(&frame_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), frame_);
}

} // namespace forms
