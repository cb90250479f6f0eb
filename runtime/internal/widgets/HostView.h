#pragma once

#include "internal/RunTimeOnly.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace forms {

// Shows a form laid out for a larger screen, scaled down to this widget's
// size, inside a host window that is too small for it. The form never
// reaches the screen itself; the view draws a fresh picture of it at a steady
// frame rate, smoothed, since a preview is small.
class HostView : public QWidget {
    Q_OBJECT
public:
    explicit HostView(QWidget& form);

    static constexpr int FrameIntervalMs = 40;

    const QWidget* form() const { return form_; }
    // While the X server shows the form's stage inside the view, the view's
    // own picture of the form stays as it is and is drawn again only when
    // the window system asks.
    void setStageOnServer(bool onServer);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> form_;
    QTimer frames_;
    QImage frame_;
};

} // namespace forms
