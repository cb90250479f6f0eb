#pragma once

#include "internal/RunTimeOnly.h"

#include <QWidget>

namespace forms {

class Image;

// Paints an image control's picture at its own pixel size.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageWidget(Image& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image& image_;
};

} // namespace forms
