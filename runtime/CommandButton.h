#pragma once

#include "ButtonLook.h"
#include "Control.h"

#include <functional>
#include <string>

namespace forms {

// A push button. It clicks on the pointer, on Space, and on Enter while it
// has the focus; a Cancel button also clicks on Escape anywhere on its form.
class CommandButton : public Control {
public:
    CommandButton(Control& container, std::string name);

    const std::string& Caption() const { return look_.caption; }
    void setCaption(const std::string& caption);
    const Font& font() const { return look_.font; }
    void setFont(const Font& font);
    bool Cancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }

    bool hasFocus() const;
    // Clicks the button as the user would; the Click event runs as a program event.
    void click();

    bool cancelsOnEscape() const override { return cancel_ && Visible(); }
    void escape() override { click(); }

    std::function<void()> onClick;

private:
    ButtonLook look_;
    // The widget that shows the control, one of the run time's own.
    class Widget;
    Widget* widget_ = nullptr;
    bool cancel_ = false;
};

} // namespace forms
