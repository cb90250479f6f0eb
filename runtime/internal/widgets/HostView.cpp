/*
 * A timer asks for a repaint every 40 ms, and a paint renders the form into a kept image, then
 * draws that image scaled and centred. With the stage on the server the timer rests. A changed
 * scale or stage asks for its own repaint.
 */
#include "internal/widgets/HostView.h"

#include "internal/EventWaiter.h"

#include <QPainter>

#include <cmath>

namespace forms {

HostView::HostView(QWidget& form)
    : form_(&form)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    frames_.start(FrameIntervalMs);
    // The frames keep their pace: while they run, every wait is the toolkit's.
    EventWaiter::keepOnTime(&frames_);
}

// The waiter holds the address of a member timer, so it must let go before that timer is
// destroyed.
HostView::~HostView() { EventWaiter::forgetTimer(&frames_); }

void HostView::setStageOnServer(bool onServer)
{
    if (onServer)
        frames_.stop();
    else if (!frames_.isActive())
        frames_.start(FrameIntervalMs);
    update();
}

void HostView::setFormScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    update();
}

QPoint HostView::formOrigin() const
{
    if (!form_)
        return {};
    const double ratio = devicePixelRatioF();
    const auto middle = [&](int view, int form) {
        // With ratio 1, a view of 800 and a form of 400 at scale 1.5 give (800 - 600) / 2 = 100. A
        // form larger than the view gives a negative origin, which floor rounds the same way.
        return static_cast<int>(std::floor((view * ratio - form * ratio * scale_) / 2 + 0.5));
    };
    return QPoint(middle(width(), form_->width()), middle(height(), form_->height()));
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
    const QRectF shown(QPointF(formOrigin()) / ratio, QSizeF(form_->size()) * scale_);
    // The widget is declared opaque, so whatever the form leaves uncovered has to be filled here.
    if (!shown.contains(QRectF(rect())))
        painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, frame_);
}

} // namespace forms
