#pragma once

#include "Color.h"
#include "Control.h"
#include "Font.h"

#include <cstdint>
#include <functional>
#include <string>

namespace forms {

enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// A text box. Multi-line boxes wrap at their width; lines are broken with a
// carriage return and line feed. KeyPress sees every typed character before
// the box does and may change it or, by setting it to 0, discard it. Copying
// (Ctrl+C, Ctrl+Insert) and selecting all (Ctrl+A) type nothing and go to the
// box directly; what is copied is the selected part of Text, line breaks and all.
class TextBox : public Control {
public:
    TextBox(Control& container, std::string name);

    const std::string& Text() const { return text_; }
    void setText(const std::string& text);
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine);
    ScrollBars scrollBars() const { return scrollBars_; }
    void setScrollBars(ScrollBars bars);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    // A locked box can be read, scrolled, selected and copied from, by keys
    // and by the pointer, but not changed: no typing, deleting, cutting or pasting.
    void setLocked(bool locked);

    bool hasFocus() const;

    std::function<void(std::int16_t& keyAscii)> onKeyPress;

private:
    friend class TextBoxWidget;

    // Keeps Text in step with what the user's editing left in the box.
    void takeEditedText(const std::string& text) { text_ = text; }

    std::string text_;
    bool multiLine_ = false;
    ScrollBars scrollBars_ = ScrollBars::None;
    Color backColor_ = White;
    Font font_;
};

} // namespace forms
