#include "PictureBox.h"

#include "Form.h"
#include "internal/ColorConversion.h"
#include "internal/surfaces/ChildState.h"
#include "internal/widgets/ContainerWidget.h"
#include "internal/widgets/PointerEvents.h"

#include <QFrame>

namespace forms {

PictureBox::PictureBox(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new ContainerWidget)
{
    widget_->onPointerMove = forwardPointerMoves(*this);
    // The children in the order they were made, as the toolkit stacks them.
    widget_->childStates = [this] {
        std::vector<ChildState> states;
        for (const Control* control : form().controls()) {
            if (control->container() == this)
                states.push_back(control->state());
        }
        return states;
    };
    attach(widget_);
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

void PictureBox::childChanged(Control& child) { widget_->followChild(child.state()); }

void PictureBox::childRemoved(Control& child) { widget_->forgetChild(&child); }

void PictureBox::setBorderStyle(int style) { widget_->setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::Box); }

} // namespace forms
