#include "PictureBox.h"

#include "internal/ColorConversion.h"
#include "internal/widgets/ContainerWidget.h"

#include <QFrame>

namespace forms {

PictureBox::PictureBox(Control& container, std::string name)
    : Control(&container, std::move(name))
{
    attach(new ContainerWidget(*this));
    setBackColor(backColor_);
}

void PictureBox::setBackColor(Color color)
{
    backColor_ = color;
    QWidget* widget = nativeWidget();
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    widget->setPalette(palette);
    report(Property::BackColor, color);
}

void PictureBox::childChanged(Control& child) { static_cast<ContainerWidget*>(nativeWidget())->followChild(child); }

void PictureBox::childRemoved(Control& child) { static_cast<ContainerWidget*>(nativeWidget())->forgetChild(child); }

void PictureBox::setBorderStyle(int style)
{
    auto* frame = static_cast<ContainerWidget*>(nativeWidget());
    frame->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::Box);
}

} // namespace forms
