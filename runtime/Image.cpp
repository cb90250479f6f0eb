#include "Image.h"

#include "Screen.h"
#include "internal/surfaces/ChildState.h"
#include "internal/widgets/ImageWidget.h"

namespace forms {

class Image::Widget : public ImageWidget {
public:
    using ImageWidget::ImageWidget;
};

Image::Image(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new Widget)
{
    attach(widget_);
}

void Image::setPicture(const Picture& picture)
{
    look_.picture = picture;
    // Pixels become twips here: a picture 100 pixels wide at 15 twips a pixel gives a width of
    // 1500.
    rect_.width = picture.pixelWidth() * Screen::TwipsPerPixelX();
    rect_.height = picture.pixelHeight() * Screen::TwipsPerPixelY();
    widget_->showLook(look_);
    applyGeometry();
    report(Property::Picture, 0, picture.name());
    report(Property::Width, rect_.width);
    report(Property::Height, rect_.height);
}

void Image::placeWidget()
{
    const PixelRect& r = pixelRect();
    widget_->place(QRect(r.left, r.top, r.width, r.height));
}

void Image::Move(double left) { setLeft(left); }

void Image::Move(double left, double top)
{
    // Both coordinates are set before the geometry is applied, so the control moves once instead
    // of passing through a place in between.
    rect_.left = left;
    rect_.top = top;
    applyGeometry();
    report(Property::Left, left);
    report(Property::Top, top);
}

} // namespace forms
