#include "TextBox.h"

#include "KeyStroke.h"
#include "internal/widgets/TextBoxWidget.h"

namespace forms {

class TextBox::Widget : public TextBoxWidget {
public:
    using TextBoxWidget::TextBoxWidget;
};

TextBox::TextBox(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new Widget)
{
    // Text follows what the user's editing leaves in the box.
    widget_->onEdited = [this](const std::string& text) { text_ = text; };
    // A typed character goes through the box's KeyPress, which may change or
    // discard it, before the box types what is left.
    widget_->onKeyPress = [this](const KeyPress& press) {
        KeyPress typed = press;
        typed.type = [this, alive = lifeToken(), type = press.type](std::int16_t ascii) {
            if (alive.expired())
                return;
            if (onKeyPress)
                onKeyPress(ascii);
            if (ascii != 0)
                type(ascii);
        };
        return owner().routeKey(typed);
    };
    attach(widget_);
}

void TextBox::setText(const std::string& text)
{
    text_ = text;
    widget_->showText(text);
    report(Property::Caption, 0, text);
}

void TextBox::setMultiLine(bool multiLine)
{
    look_.multiLine = multiLine;
    showLook();
}

void TextBox::setScrollBars(ScrollBars bars)
{
    look_.scrollBars = bars;
    showLook();
}

void TextBox::setBackColor(Color color)
{
    look_.backColor = color;
    showLook();
}

void TextBox::setFont(const Font& font)
{
    look_.font = font;
    showLook();
}

void TextBox::setLocked(bool locked)
{
    look_.locked = locked;
    showLook();
}

void TextBox::showLook() { widget_->showLook(look_); }

bool TextBox::hasFocus() const { return widget_->hasFocus(); }

} // namespace forms
