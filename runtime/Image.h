#pragma once

#include "Control.h"
#include "Picture.h"

namespace forms {

// An image control without stretching: it always takes the size of the
// picture it holds. It answers no pointer events; they reach its container.
class Image : public Control {
public:
    Image(Control& container, std::string name);

    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& picture);

    void Move(double left);
    void Move(double left, double top);

private:
    Picture picture_;
};

} // namespace forms
