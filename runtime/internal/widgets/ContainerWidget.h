#pragma once

#include "internal/RunTimeOnly.h"

#include <QFrame>

namespace forms {

class PictureBox;

// Shows a picture box: a background, and children clipped to its rectangle.
class ContainerWidget : public QFrame {
    Q_OBJECT
public:
    explicit ContainerWidget(PictureBox& box);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PictureBox& box_;
};

} // namespace forms
