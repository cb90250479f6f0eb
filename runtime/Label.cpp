#include "Label.h"

#include "internal/FontCatalog.h"
#include "Screen.h"
#include "internal/widgets/LabelWidget.h"

#include <QFontMetrics>

#include <algorithm>

namespace forms {

Label::Label(Control& container, std::string name)
    : Control(&container, std::move(name))
{
    attach(new LabelWidget(*this));
}

std::vector<std::string> Label::lines() const
{
    std::vector<std::string> result(1);
    for (size_t i = 0; i < caption_.size(); ++i) {
        const char c = caption_[i];
        if (c == '\r') {
            if (i + 1 < caption_.size() && caption_[i + 1] == '\n')
                ++i;
            result.emplace_back();
        } else if (c == '\n') {
            result.emplace_back();
        } else {
            result.back().push_back(c);
        }
    }
    return result;
}

void Label::setCaption(const std::string& caption)
{
    caption_ = caption;
    fitToCaption();
    nativeWidget()->update();
    notifyContainer();
    report(Property::Caption, 0, caption);
}

void Label::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitToCaption();
    notifyContainer();
}

void Label::setAlignment(Alignment alignment)
{
    alignment_ = alignment;
    nativeWidget()->update();
    notifyContainer();
}

void Label::setForeColor(Color color)
{
    foreColor_ = color;
    nativeWidget()->update();
    notifyContainer();
    report(Property::ForeColor, color);
}

void Label::setBackColor(Color color)
{
    backColor_ = color;
    nativeWidget()->update();
    notifyContainer();
    report(Property::BackColor, color);
}

void Label::setFont(const Font& font)
{
    font_ = font;
    nativeWidget()->setFont(FontCatalog::toQFont(font));
    fitToCaption();
    notifyContainer();
}

void Label::fitToCaption()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(nativeWidget()->font());
    int widest = 0;
    const std::vector<std::string> all = lines();
    for (const std::string& line : all)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    const int height = metrics.height() * static_cast<int>(all.size());
    const double width = widest * Screen::TwipsPerPixelX();
    const double tall = height * Screen::TwipsPerPixelY();
    if (width != rect_.width || tall != rect_.height) {
        rect_.width = width;
        rect_.height = tall;
        applyGeometry();
        report(Property::Width, width);
        report(Property::Height, tall);
    }
}

} // namespace forms
