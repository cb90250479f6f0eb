#pragma once

#include "Color.h"
#include "Control.h"
#include "Font.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A label paints its caption; a carriage return starts a new line. With
// AutoSize its Width and Height follow the caption while Left and Top stay;
// without it, a line wider than the label wraps at a word boundary and text
// outside the label's rectangle is clipped.
class Label : public Control {
public:
    Label(Control& container, std::string name);

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    Color ForeColor() const { return foreColor_; }
    void setForeColor(Color color);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);

    // The caption's lines, split at carriage returns (a line feed that
    // follows a carriage return belongs to the same break).
    std::vector<std::string> lines() const;

    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseMove;

private:
    void fitToCaption();

    std::string caption_;
    bool autoSize_ = false;
    Alignment alignment_ = Alignment::Left;
    Color foreColor_ = SystemWindowText;
    Color backColor_ = LightGrey;
    Font font_;
};

} // namespace forms
