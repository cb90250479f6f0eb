#pragma once

#include "internal/RunTimeOnly.h"

#include "ImageLook.h"
#include "internal/surfaces/DrawnByServer.h"

#include <QWidget>

namespace forms {

// Shows an image's look with the toolkit: its picture at its own pixel size.
class ImageWidget : public QWidget, public DrawnByServer {
    Q_OBJECT
public:
    ImageWidget();

    void showLook(const ImageLook& look);
    // Where the image is drawn. While the X server shows the picture the
    // widget stays hidden (it takes no pointer events anyway) and is not
    // moved at all: it takes the last place when the toolkit draws again.
    void place(const QRect& rect);
    void setShownOnServer(bool onServer) override;
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageLook look_;
    QRect place_;
    bool wanted_ = false;
    bool shownOnServer_ = false;
};

} // namespace forms
