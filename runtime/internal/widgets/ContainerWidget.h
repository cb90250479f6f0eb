#pragma once

#include "internal/RunTimeOnly.h"

#include <QFrame>

#include <memory>

namespace forms {

class Control;
class PictureBox;
class ServerStage;

// Shows a picture box: a background, and children clipped to its rectangle.
// On X11 the server shows the box and its pictures (see ServerStage) while
// the widget stays in place for the pointer; elsewhere the toolkit paints.
class ContainerWidget : public QFrame {
    Q_OBJECT
public:
    explicit ContainerWidget(PictureBox& box);
    ~ContainerWidget() override;

    void followChild(Control& child);
    void forgetChild(Control& child);
    // Whether the X server shows the box now.
    bool shownOnServer() const { return stage_ != nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startStage();
    void stopStage();
    void placeStage();
    void followFormBackground();

    PictureBox& box_;
    std::unique_ptr<ServerStage> stage_;
    // Set once the server has given the box back to the toolkit.
    bool toolkitOnly_ = false;
};

} // namespace forms
