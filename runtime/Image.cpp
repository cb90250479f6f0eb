#include "Image.h"

#include "Screen.h"
#include "internal/widgets/ImageWidget.h"

namespace forms {

Image::Image(Control& container, std::string name)
    : Control(&container, std::move(name))
{
    attach(new ImageWidget(*this));
}

void Image::setPicture(const Picture& picture)
{
    picture_ = picture;
    rect_.width = picture.pixelWidth() * Screen::TwipsPerPixelX();
    rect_.height = picture.pixelHeight() * Screen::TwipsPerPixelY();
    applyGeometry();
    if (QWidget* widget = nativeWidget())
        widget->update();
    report(Property::Picture, 0, picture.name());
    report(Property::Width, rect_.width);
    report(Property::Height, rect_.height);
}

void Image::Move(double left) { setLeft(left); }

void Image::Move(double left, double top)
{
    rect_.left = left;
    rect_.top = top;
    applyGeometry();
    report(Property::Left, left);
    report(Property::Top, top);
}

} // namespace forms
