/*
 * Keeps the caption and font in one look, which goes whole to the widget on each change, and turns
 * the widget's clicks into queued program events. Key presses go to the owner for routing.
 */
#include "CommandButton.h"

#include "KeyStroke.h"
#include "internal/PostIfAlive.h"
#include "internal/widgets/ButtonWidget.h"

namespace forms {

class CommandButton::Widget : public ButtonWidget {
public:
    using ButtonWidget::ButtonWidget;
};

CommandButton::CommandButton(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new Widget)
{
    widget_->onClick = [this] { click(); };
    widget_->onKeyPress = [this](const KeyPress& press) { return owner().routeKey(press); };
    attach(widget_);
}

void CommandButton::setCaption(const std::string& caption)
{
    look_.caption = caption;
    widget_->showLook(look_);
    report(Property::Caption, 0, caption);
}

void CommandButton::setFont(const Font& font)
{
    look_.font = font;
    widget_->showLook(look_);
}

bool CommandButton::hasFocus() const { return widget_->hasFocus(); }

void CommandButton::click()
{
    postIfAlive(*this, [](CommandButton& button) {
        // The handler is looked up when the event runs, so one set or cleared after the click
        // still counts.
        if (button.onClick)
            button.onClick();
    });
}

} // namespace forms
