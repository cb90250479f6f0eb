#pragma once

#include "Control.h"
#include "TextBoxLook.h"

#include <cstdint>
#include <functional>
#include <string>

namespace forms {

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
    bool MultiLine() const { return look_.multiLine; }
    void setMultiLine(bool multiLine);
    ScrollBars scrollBars() const { return look_.scrollBars; }
    void setScrollBars(ScrollBars bars);
    Color BackColor() const { return look_.backColor; }
    void setBackColor(Color color);
    const Font& font() const { return look_.font; }
    void setFont(const Font& font);
    // A locked box can be read, scrolled, selected and copied from, by keys
    // and by the pointer, but not changed: no typing, deleting, cutting or pasting.
    void setLocked(bool locked);

    bool hasFocus() const;

    std::function<void(std::int16_t& keyAscii)> onKeyPress;

private:
    // Every setter of the look ends here: the look goes to the screen.
    // The look's properties are set with the design, and observers follow
    // the text alone.
    void showLook();

    std::string text_;
    TextBoxLook look_;
    // The widget that shows the control, one of the run time's own.
    class Widget;
    Widget* widget_ = nullptr;
};

} // namespace forms
