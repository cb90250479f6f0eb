#pragma once

#include "Color.h"
#include "Control.h"

#include <cstdint>
#include <functional>

namespace forms {

class ContainerWidget;

// A container that clips what it holds to its own rectangle.
class PictureBox : public Control {
public:
    PictureBox(Control& container, std::string name);

    Color BackColor() const { return backColor_; }
    void setBackColor(Color color);
    void setBorderStyle(int style);

    void childChanged(Control& child) override;
    void childRemoved(Control& child) override;

    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseMove;

private:
    Color backColor_ = LightGrey;
    ContainerWidget* widget_ = nullptr;
};

} // namespace forms
