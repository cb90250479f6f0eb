#include "TextBox.h"

#include "internal/ColorConversion.h"
#include "internal/FontCatalog.h"
#include "internal/widgets/TextBoxWidget.h"

namespace forms {

TextBox::TextBox(Control& container, std::string name)
    : Control(&container, std::move(name))
{
    attach(new TextBoxWidget(*this));
}

void TextBox::setText(const std::string& text)
{
    text_ = text;
    static_cast<TextBoxWidget*>(nativeWidget())->showText(text);
    report(Property::Caption, 0, text);
}

void TextBox::setMultiLine(bool multiLine)
{
    multiLine_ = multiLine;
    static_cast<TextBoxWidget*>(nativeWidget())->setWrapping(multiLine);
}

void TextBox::setScrollBars(ScrollBars bars)
{
    scrollBars_ = bars;
    auto* box = static_cast<TextBoxWidget*>(nativeWidget());
    const bool vertical = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    const bool horizontal = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    box->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TextBox::setBackColor(Color color)
{
    backColor_ = color;
    QWidget* widget = nativeWidget();
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, toQColor(color));
    widget->setPalette(palette);
}

void TextBox::setFont(const Font& font)
{
    font_ = font;
    nativeWidget()->setFont(FontCatalog::toQFont(font));
}

void TextBox::setLocked(bool locked) { static_cast<TextBoxWidget*>(nativeWidget())->setLocked(locked); }

bool TextBox::hasFocus() const { return nativeWidget()->hasFocus(); }

} // namespace forms
