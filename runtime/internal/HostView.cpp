#include "internal/HostView.h"

#include "internal/x11/HostCanvas.h"

#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace forms {
namespace {

constexpr int PixelBits = 32;

// The smallest rectangle outside which two pictures of one size and of
// 32-bit pixels are the same, or an empty one when they are the same
// everywhere: the part of a frame that goes to the X server.
QRect changedPart(const QImage& before, const QImage& after)
{
    if (before.size() != after.size() || before.format() != after.format() || after.depth() != PixelBits)
        return after.rect();
    const auto rowBytes = static_cast<std::size_t>(after.width()) * sizeof(std::uint32_t);
    const auto same = [&](int y) {
        return std::memcmp(before.constScanLine(y), after.constScanLine(y), rowBytes) == 0;
    };
    int top = 0;
    while (top < after.height() && same(top))
        ++top;
    if (top == after.height())
        return {};
    int bottom = after.height() - 1;
    while (bottom > top && same(bottom))
        --bottom;
    int left = after.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto* was = reinterpret_cast<const std::uint32_t*>(before.constScanLine(y));
        const auto* is = reinterpret_cast<const std::uint32_t*>(after.constScanLine(y));
        for (int x = 0; x < left; ++x) {
            if (was[x] != is[x]) {
                left = x;
                break;
            }
        }
        for (int x = after.width() - 1; x > right; --x) {
            if (was[x] != is[x]) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int toDevice(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

} // namespace

std::unique_ptr<HostView> HostView::open(XConnections& connections, QWidget& form, std::uint32_t host, QSize hostSize,
                                         double ratio)
{
    std::unique_ptr<HostCanvas> canvas = HostCanvas::open(connections, host, hostSize);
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
}

HostView::~HostView() = default;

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
        next_ = QImage();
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
    const QSize shown = shownSize();
    // The form is drawn in place, into buffers kept from frame to frame: a
    // fresh picture of the whole form at every frame would leave the heap
    // fragmented by them.
    const auto fit = [](QImage& image, QSize wanted, double ratio) {
        if (image.size() != wanted) {
            image = QImage(wanted, QImage::Format_RGB32);
            image.fill(Qt::black);
        }
        image.setDevicePixelRatio(ratio);
    };
    const bool scaled = shown != size;
    QImage& target = scaled ? frame_ : next_;
    fit(target, size, ratio_);
    form_->render(&target);
    // Scaled down, every pixel of the picture averages all the form's pixels
    // it covers, as the stage's pictures are scaled: a painter's smoothing
    // samples only a few of them.
    if (scaled)
        next_ = frame_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect changed = changedPart(shown_, next_);
    if (changed.isEmpty())
        return;
    canvas_->showPicture(next_, changed);
    // The picture shown is kept to compare the next one with, and the one
    // before it becomes the buffer of the next frame.
    std::swap(shown_, next_);
}

} // namespace forms
