#pragma once

#include "Control.h"
#include "LabelLook.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// A label paints its caption; a carriage return starts a new line. With
// AutoSize its Width and Height follow the caption while Left and Top stay;
// without it, a line wider than the label wraps at a word boundary and text
// outside the label's rectangle is clipped.
class Label : public Control {
public:
    Label(Control& container, std::string name);

    const std::string& Caption() const { return look_.caption; }
    void setCaption(const std::string& caption);
    bool AutoSize() const { return look_.autoSize; }
    void setAutoSize(bool autoSize);
    Alignment alignment() const { return look_.alignment; }
    void setAlignment(Alignment alignment);
    Color ForeColor() const { return look_.foreColor; }
    void setForeColor(Color color);
    Color BackColor() const { return look_.backColor; }
    void setBackColor(Color color);
    const Font& font() const { return look_.font; }
    void setFont(const Font& font);

    DrawnLook drawnLook() const override { return &look_; }

    // The caption's lines, split at carriage returns (a line feed that
    // follows a carriage return belongs to the same break).
    std::vector<std::string> lines() const;

    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseMove;

private:
    // Every setter ends here: the label takes its caption's size when it
    // sizes itself, the new look goes to the screen, and the change is
    // recorded. AutoSize, Alignment and the font are set with the design
    // and change nothing an observer follows, so they pass no property.
    void showLook(std::optional<Property> recorded, double number = 0, const std::string& text = {});
    void fitToCaption();

    LabelLook look_;
    // The widget that shows the control, one of the run time's own.
    class Widget;
    Widget* widget_ = nullptr;
};

} // namespace forms
