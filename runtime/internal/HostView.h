#pragma once

#include "internal/RunTimeOnly.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <memory>

class QWidget;

namespace forms {

class HostCanvas;
class XConnections;

// Shows a form that never reaches the screen itself inside a host's window,
// through the run time's own windows there: scaled by one factor for both
// axes, its middle in the host's middle, and black around it. That lets a
// form laid out for a larger screen than the host's be seen whole, and a
// host resize its window after the form was laid out. While the toolkit
// draws any of the form, the view takes a fresh picture of it at a steady
// frame rate, smoothed where it is scaled down, and sends what changed;
// while the X server shows all of it, the server fills the form's place
// with its colour and the view draws nothing.
class HostView {
public:
    // Null where the host's display cannot be drawn on. `hostSize` is in
    // device pixels, `ratio` how many of them make one logical pixel.
    static std::unique_ptr<HostView> open(XConnections& connections, QWidget& form, std::uint32_t host, QSize hostSize,
                                          double ratio);
    ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    static constexpr int FrameIntervalMs = 40;

    const QWidget* form() const { return form_; }

    // The host's size in device pixels, and how many of the host's logical
    // pixels show one of the form's.
    void fit(QSize hostSize, double scale);
    double formScale() const { return scale_; }
    double devicePixelRatio() const { return ratio_; }
    // Where the form's top left corner is shown, in the host's device
    // pixels: a whole pixel, so that the toolkit's picture of the form and
    // a stage that the X server shows at the same scale start at the same
    // pixel.
    QPoint formOrigin() const;
    // The window the form is shown in, whose top left corner is the form's.
    std::uint32_t formWindow() const;

    // While the X server shows everything on the form, it fills the form's
    // place with the form's colour (0xRRGGBB) and the view takes no
    // pictures; given back, the view draws again at once.
    void setFormOnServer(bool onServer, std::uint32_t backRgb = 0);
    // Takes a fresh picture of the form and shows what changed, as every
    // frame does while the toolkit draws.
    void showFrame();

private:
    HostView(QWidget& form, std::unique_ptr<HostCanvas> canvas, double ratio);
    QSize shownSize() const;
    void place();

    QPointer<QWidget> form_;
    std::unique_ptr<HostCanvas> canvas_;
    QTimer frames_;
    // The form at its own size in device pixels, where it is scaled; the
    // picture of it last shown, at the size it is shown; the next one.
    QImage frame_;
    QImage shown_;
    QImage next_;
    QSize host_;
    double scale_ = 1.0;
    double ratio_ = 1.0;
    bool onServer_ = false;
};

} // namespace forms
