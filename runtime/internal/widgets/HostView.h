#pragma once

#include "internal/RunTimeOnly.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace forms {

// Shows a form that never reaches the screen itself inside a host window:
// scaled by one factor for both axes, its middle in the view's middle, and
// black around it. That lets a form laid out for a larger screen than the
// host's be seen whole, and a host resize its window after the form was laid
// out. The view draws a fresh picture of the form at a steady frame rate,
// smoothed where it is scaled down.
class HostView : public QWidget {
    Q_OBJECT
public:
    explicit HostView(QWidget& form);
    ~HostView() override;

    static constexpr int FrameIntervalMs = 40;

    const QWidget* form() const { return form_; }
    // While the X server shows the form's stage inside the view, the view's
    // own picture of the form stays as it is and is drawn again only when
    // the window system asks.
    void setStageOnServer(bool onServer);

    // How many of the view's logical pixels show one of the form's.
    void setFormScale(double scale);
    double formScale() const { return scale_; }
    // Where the form's top left corner is shown, in the view's device pixels:
    // a whole pixel, so that the toolkit's picture of the form and a stage
    // that the X server shows at the same scale start at the same pixel.
    QPoint formOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> form_;
    QTimer frames_;
    QImage frame_;
    double scale_ = 1.0;
};

} // namespace forms
