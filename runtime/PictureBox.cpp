#include "PictureBox.h"

#include "KeyStroke.h"
#include "internal/PointerForwarding.h"
#include "internal/ServerDrawing.h"
#include "internal/surfaces/ChildState.h"
#include "internal/widgets/ContainerWidget.h"

namespace forms {

class PictureBox::Widget : public ContainerWidget {
public:
    using ContainerWidget::ContainerWidget;
};

class PictureBox::Drawing : public ServerDrawing {
public:
    using ServerDrawing::ServerDrawing;
};

namespace {

// What the box's drawing needs to know of a child: where it is, in whole
// pixels, whether it shows, and its look.
ChildState stateOf(const Control& child)
{
    ChildState state;
    state.key = &child;
    const PixelRect& pixels = child.pixelRect();
    state.rect = QRect(pixels.left, pixels.top, pixels.width, pixels.height);
    state.visible = child.Visible();
    state.look = child.drawnLook();
    return state;
}

} // namespace

PictureBox::PictureBox(Control& container, std::string name)
    : Control(&container, std::move(name))
    , widget_(new Widget)
{
    widget_->onPointerMove = forwardPointerMoves(*this);
    widget_->onKeyPress = [this](const KeyPress& press) { return owner().routeKey(press); };
    // The children in the order they were made, as the toolkit stacks them.
    drawing_ = std::make_unique<Drawing>(*widget_, [this] {
        std::vector<ChildState> states;
        for (const Control* control : owner().controls()) {
            if (control->container() == this)
                states.push_back(stateOf(*control));
        }
        return states;
    });
    attach(widget_);
    setBackColor(look_.backColor);
}

// The server's drawing of the box goes before the box's widget.
PictureBox::~PictureBox() { drawing_.reset(); }

void PictureBox::setBackColor(Color color)
{
    look_.backColor = color;
    showLook();
    report(Property::BackColor, color);
}

void PictureBox::setBorderStyle(int style)
{
    look_.bordered = style != 0;
    showLook();
}

void PictureBox::showLook()
{
    widget_->showLook(look_);
    drawing_->showLook(look_);
}

void PictureBox::childChanged(Control& child) { drawing_->followChild(stateOf(child)); }

void PictureBox::childRemoved(Control& child) { drawing_->forgetChild(&child); }

} // namespace forms
