#pragma once

#include "Control.h"
#include "ImageLook.h"

namespace forms {

// An image control without stretching: it always takes the size of the
// picture it holds. It answers no pointer events; they reach its container.
class Image : public Control {
public:
    Image(Control& container, std::string name);

    const Picture& picture() const { return look_.picture; }
    void setPicture(const Picture& picture);

    DrawnLook drawnLook() const override { return &look_; }

    void Move(double left);
    void Move(double left, double top);

private:
    // While the X server shows the picture, nothing needs the hidden
    // widget's place: it only keeps it for when the toolkit draws again.
    void placeWidget() override;

    ImageLook look_;
    // The widget that shows the control, one of the run time's own.
    class Widget;
    Widget* widget_ = nullptr;
};

} // namespace forms
