#include "Label.h"

#include "Screen.h"
#include "internal/CaptionPainter.h"
#include "internal/PointerForwarding.h"
#include "internal/surfaces/ChildState.h"
#include "internal/widgets/LabelWidget.h"

namespace forms {

class Label::Widget : public LabelWidget {
public:
    using LabelWidget::LabelWidget;
};

Label::Label(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new Widget)
{
    widget_->onPointerMove = forwardPointerMoves(*this);
    attach(widget_);
    widget_->showLook(look_);
}

std::vector<std::string> Label::lines() const { return CaptionPainter::lines(look_.caption); }

void Label::setCaption(const std::string& caption)
{
    look_.caption = caption;
    showLook(Property::Caption, 0, caption);
}

void Label::setAutoSize(bool autoSize)
{
    look_.autoSize = autoSize;
    showLook(std::nullopt);
}

void Label::setAlignment(Alignment alignment)
{
    look_.alignment = alignment;
    showLook(std::nullopt);
}

void Label::setForeColor(Color color)
{
    look_.foreColor = color;
    showLook(Property::ForeColor, color);
}

void Label::setBackColor(Color color)
{
    look_.backColor = color;
    showLook(Property::BackColor, color);
}

void Label::setFont(const Font& font)
{
    look_.font = font;
    showLook(std::nullopt);
}

void Label::showLook(std::optional<Property> recorded, double number, const std::string& text)
{
    // Fitting comes first, so that the widget and the container meet the new look at its final
    // size. A changed Width and Height are therefore reported before the caption that caused them.
    fitToCaption();
    widget_->showLook(look_);
    notifyContainer();
    if (recorded)
        report(*recorded, number, text);
}

void Label::fitToCaption()
{
    if (!look_.autoSize)
        return;
    const QSize fitted = CaptionPainter::fittedSize(look_);
    const double width = fitted.width() * Screen::TwipsPerPixelX();
    const double tall = fitted.height() * Screen::TwipsPerPixelY();
    // A size that stays the same is neither applied nor reported, so a new colour records no Width
    // or Height. A caption of 80 pixels at 15 twips gives 1200 each time, so the exact comparison
    // holds.
    if (width != rect_.width || tall != rect_.height) {
        rect_.width = width;
        rect_.height = tall;
        applyGeometry();
        report(Property::Width, width);
        report(Property::Height, tall);
    }
}

} // namespace forms
