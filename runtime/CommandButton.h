#pragma once

#include "Control.h"
#include "Font.h"

#include <functional>
#include <string>

namespace forms {

// A push button. It clicks on the pointer, on Space, and on Enter while it
// has the focus; a Cancel button also clicks on Escape anywhere on its form.
class CommandButton : public Control {
public:
    CommandButton(Control& container, std::string name);

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    bool Cancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }

    bool hasFocus() const;
    // Clicks the button as the user would; the Click event runs as a program event.
    void click();

    std::function<void()> onClick;

private:
    std::string caption_;
    Font font_;
    bool cancel_ = false;
};

} // namespace forms
