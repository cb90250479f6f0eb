#pragma once

#include "BoxLook.h"
#include "Control.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace forms {

// A container that clips what it holds to its own rectangle.
class PictureBox : public Control {
public:
    PictureBox(Control& container, std::string name);
    ~PictureBox() override;

    Color BackColor() const { return look_.backColor; }
    void setBackColor(Color color);
    void setBorderStyle(int style);

    void childChanged(Control& child) override;
    void childRemoved(Control& child) override;

    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseMove;

private:
    // Every setter of the look ends here: the look goes to the screen.
    void showLook();

    BoxLook look_;
    // The widget that shows the control, one of the run time's own.
    class Widget;
    Widget* widget_ = nullptr;
    // The drawing of the box and its children on the X server, where it can.
    class Drawing;
    std::unique_ptr<Drawing> drawing_;
};

} // namespace forms
