#include "internal/HostView.h"

#include "internal/EventWaiter.h"
#include "internal/x11/HostCanvas.h"

#include <QWidget>

#include <cmath>
#include <cstring>

namespace forms {
namespace {

// The first and the last row in which two pictures of one size differ, or
// an empty rectangle when they do not.
QRect changedRows(const QImage& before, const QImage& after)
{
    if (before.size() != after.size() || before.format() != after.format())
        return after.rect();
    const auto rowBytes = static_cast<std::size_t>(after.bytesPerLine());
    int top = 0;
    while (top < after.height() && std::memcmp(before.constScanLine(top), after.constScanLine(top), rowBytes) == 0)
        ++top;
    if (top == after.height())
        return {};
    int bottom = after.height() - 1;
    while (bottom > top && std::memcmp(before.constScanLine(bottom), after.constScanLine(bottom), rowBytes) == 0)
        --bottom;
    return QRect(0, top, after.width(), bottom - top + 1);
}

int toDevice(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

} // namespace

std::unique_ptr<HostView> HostView::open(QWidget& form, std::uint32_t host, QSize hostSize, double ratio)
{
    std::unique_ptr<HostCanvas> canvas = HostCanvas::open(host, hostSize);
    if (!canvas)
        return nullptr;
    std::unique_ptr<HostView> view(new HostView(form, std::move(canvas), ratio));
    view->host_ = hostSize;
    return view;
}

HostView::HostView(QWidget& form, std::unique_ptr<HostCanvas> canvas, double ratio)
    : form_(&form)
    , canvas_(std::move(canvas))
    , ratio_(ratio)
{
    QObject::connect(&frames_, &QTimer::timeout, [this] { showFrame(); });
    frames_.start(FrameIntervalMs);
    // The frames keep their pace: while they run, every wait is the toolkit's.
    EventWaiter::keepOnTime(&frames_);
}

HostView::~HostView() { EventWaiter::forgetTimer(&frames_); }

void HostView::fit(QSize hostSize, double scale)
{
    if (hostSize != host_)
        canvas_->resize(hostSize);
    host_ = hostSize;
    scale_ = scale;
    place();
}

QSize HostView::shownSize() const
{
    if (!form_)
        return {};
    return QSize(toDevice(form_->width(), ratio_ * scale_), toDevice(form_->height(), ratio_ * scale_));
}

QPoint HostView::formOrigin() const
{
    if (!form_)
        return {};
    const QSize shown = shownSize();
    const auto middle = [](int host, int form) { return static_cast<int>(std::floor((host - form) / 2.0 + 0.5)); };
    return QPoint(middle(host_.width(), shown.width()), middle(host_.height(), shown.height()));
}

std::uint32_t HostView::formWindow() const { return canvas_->formWindow(); }

void HostView::place()
{
    canvas_->placeForm(QRect(formOrigin(), shownSize()));
    // A picture of another size is taken whole at the next frame.
    shown_ = QImage();
    showFrame();
}

void HostView::setFormOnServer(bool onServer, std::uint32_t backRgb)
{
    onServer_ = onServer;
    if (onServer) {
        frames_.stop();
        frame_ = QImage();
        shown_ = QImage();
        canvas_->fillForm(backRgb);
        return;
    }
    if (!frames_.isActive()) {
        frames_.start(FrameIntervalMs);
        showFrame();
    }
}

void HostView::showFrame()
{
    if (onServer_ || !form_ || form_->width() <= 0 || form_->height() <= 0)
        return;
    const QSize size = form_->size() * ratio_;
    if (frame_.size() != size) {
        frame_ = QImage(size, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(ratio_);
        frame_.fill(Qt::black);
    }
    form_->render(&frame_);
    const QSize shown = shownSize();
    const QImage picture =
        shown == size ? frame_ : frame_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect changed = changedRows(shown_, picture);
    shown_ = picture;
    if (!changed.isEmpty())
        canvas_->showPicture(picture, changed);
}

} // namespace forms
