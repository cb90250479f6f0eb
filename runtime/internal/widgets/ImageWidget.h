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

    // While the X server shows the picture the widget stays hidden: it takes
    // no pointer events anyway, and a hidden widget costs nothing to move.
    void setShownOnServer(bool onServer);
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image& image_;
    bool shownOnServer_ = false;
};

} // namespace forms
