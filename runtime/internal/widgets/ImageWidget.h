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
    // While the X server shows the picture the widget stays hidden: it takes
    // no pointer events anyway, and a hidden widget costs nothing to move.
    void setShownOnServer(bool onServer) override;
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageLook look_;
    bool wanted_ = false;
    bool shownOnServer_ = false;
};

} // namespace forms
