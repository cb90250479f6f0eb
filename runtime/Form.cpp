#include "Form.h"

#include "Application.h"
#include "KeyStroke.h"
#include "Screen.h"
#include "internal/FormLife.h"
#include "internal/FormSurface.h"
#include "internal/KeyRouter.h"
#include "internal/PointerForwarding.h"
#include "internal/PostIfAlive.h"

#include <algorithm>

namespace forms {

class Form::Surface : public FormSurface {
public:
    using FormSurface::FormSurface;
};

Form::Form(std::string name)
    : Control(nullptr, std::move(name), this)
    , surface_(std::make_unique<Surface>(static_cast<ControlOwner&>(*this), Name()))
{
    visible_ = false;
    surface_->onPointerMove = forwardPointerMoves(*this);
    surface_->onKeyPress = [this](const KeyPress& press) { return routeKey(press); };
    surface_->onCloseRequested = [this] { requestClose(); };
    surface_->onFrameKnown = [this](const FrameMargins& frame) {
        takeFrame(frame.left + frame.right, frame.top + frame.bottom);
    };
    surface_->onResized = [this] {
        postIfAlive(*this, [](Form& form) {
            if (form.onResize)
                form.onResize();
        });
    };
    attach(surface_->widget());
    setBackColor(look_.backColor);
    // The registry holds the form through these, so that it needs nothing of the form's class.
    const FormLife::Handling handling{
        [](Form& form) -> std::unique_ptr<Control> { return form.release(); },
        [](Form& form) {
            if (form.isTopmost())
                form.setTopmost(false);
        },
    };
    handle_ = FormLife::current().formCreated(this, handling);
}

Form::~Form()
{
    surface_->hide();
    // existing() can return null; a form that dies without a registry skips the notice.
    if (FormLife* registry = FormLife::existing())
        registry->formDestroyed(this);
}

void Form::addControl(Control* control) { controls_.push_back(control); }

void Form::removeControl(Control* control)
{
    // The remaining controls keep their order, which routeKey depends on to choose the Cancel
    // button. A control that is not listed changes nothing.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void Form::Show(int style)
{
    if (!loaded_) {
        // Asked before Load, so that a form that centres itself there
        // centres its frame too; a frame known already need not be asked.
        if (frameWidth_ == 0 && frameHeight_ == 0)
            surface_->learnFrame();
        // Set before onLoad runs, so that a Show made by the handler does not load the form again
        // and an Unload made there takes effect.
        loaded_ = true;
        FormLife::current().formLoaded(this);
        if (onLoad)
            onLoad();
        // The Load handler may have unloaded the form, which must then not appear.
        if (!loaded_)
            return;
    }
    if (style != Modal) {
        setVisible(true);
        return;
    }
    surface_->beginModal();
    setVisible(true);
    // Events are handled here until one of them hides or unloads the form; only then does the
    // caller's code after Show go on.
    while (visible_ && loaded_)
        Application::current().doEvents();
    surface_->endModal();
}

void Form::Hide() { setVisible(false); }

bool Form::routeKey(const KeyPress& press)
{
    if (!acceptsEvents())
        return false;
    KeyRouter::FormKeys keys;
    keys.preview = keyPreview_;
    keys.previewKey = [this](const KeyStroke& stroke) { return previewKey(stroke); };
    for (Control* control : controls_) {
        // The first control in creation order that cancels on Escape is taken, and later ones are
        // ignored.
        if (control->cancelsOnEscape()) {
            // The life token is captured beside the raw pointer, because the control may be
            // destroyed before the router calls this.
            keys.cancel = [control, alive = control->lifeToken()] {
                if (!alive.expired())
                    control->escape();
            };
            break;
        }
    }
    keys.post = [this](std::function<void()> event) {
        postIfAlive(*this, [event = std::move(event)](Form&) { event(); });
    };
    return KeyRouter::route(press, std::move(keys));
}

std::int16_t Form::previewKey(const KeyStroke& stroke)
{
    std::int16_t ascii = stroke.keyAscii;
    if (!keyPreview_)
        return ascii;
    // KeyDown may change its arguments; the change reaches no one else.
    std::int16_t code = stroke.keyCode;
    std::int16_t shift = stroke.shift;
    if (onKeyDown)
        onKeyDown(code, shift);
    // A key that types nothing has the character 0 and raises no KeyPress. The handler changes the
    // character in place: turning 97 into 65 makes a typed a an A, and 0 discards it.
    if (ascii != 0 && onKeyPress)
        onKeyPress(ascii);
    return ascii;
}

void Form::requestClose()
{
    // QueryUnload may itself unload the form or end its life.
    postIfAlive(*this, [alive = lifeToken()](Form& form) {
        std::int16_t cancel = 0;
        if (form.onQueryUnload)
            form.onQueryUnload(cancel, FormControlMenu);
        if (cancel == 0 && !alive.expired())
            form.Unload();
    });
}

void Form::Unload()
{
    if (!loaded_)
        return;
    surface_->hide();
    visible_ = false;
    loaded_ = false;
    // release() empties the form's slot, so the next use makes a new form. The receiver owns this
    // one from here on, so no member may be touched after the call.
    FormLife::current().formUnloaded(this, release());
}

void Form::setVisible(bool visible)
{
    visible_ = visible;
    if (!visible) {
        surface_->hide();
        report(Property::Visible, 0);
        return;
    }
    // The place is applied before the window is shown, so that it does not appear at an old one.
    applyGeometry();
    surface_->show(controls_);
    report(Property::Visible, 1);
}

void Form::takeFrame(int frameWidthPixels, int frameHeightPixels)
{
    const double width = frameWidthPixels * Screen::TwipsPerPixelX();
    const double height = frameHeightPixels * Screen::TwipsPerPixelY();
    const bool learnt = !loaded_;
    if (learnt) {
        rect_.width += width - frameWidth_;
        rect_.height += height - frameHeight_;
    }
    frameWidth_ = width;
    frameHeight_ = height;
    if (learnt)
        applyGeometry();
}

void Form::setBorderStyle(BorderStyle style)
{
    look_.borderStyle = style;
    showLook();
}

void Form::setWindowState(WindowState state)
{
    look_.windowState = state;
    showLook();
    // The screen's size overwrites the rectangle, and the earlier values are not kept.
    if (state == WindowState::Maximized) {
        rect_.left = 0;
        rect_.top = 0;
        rect_.width = Screen::Width();
        rect_.height = Screen::Height();
    }
    applyGeometry();
}

void Form::setTopmost(bool topmost)
{
    look_.topmost = topmost;
    showLook();
}

void Form::setBackColor(Color color)
{
    look_.backColor = color;
    showLook();
    report(Property::BackColor, color);
}

void Form::setCaption(const std::string& caption)
{
    look_.caption = caption;
    showLook();
    report(Property::Caption, 0, caption);
}

void Form::setIcon(const Picture& icon)
{
    look_.icon = icon;
    showLook();
}

void Form::showLook() { surface_->showLook(look_); }

void Form::setClientSize(double width, double height)
{
    rect_.width = width + frameWidth_;
    rect_.height = height + frameHeight_;
    applyGeometry();
}

void Form::placeWidget()
{
    if (!surface_)
        return;
    // The surface takes the outer corner but the client size: a width of 4920 twips less a frame
    // of 120 gives 4800, or 320 pixels at 15 twips each.
    surface_->place(FramePlacement{Screen::toPixelsX(rect_.left), Screen::toPixelsY(rect_.top),
                                   Screen::toPixelsX(rect_.width - frameWidth_),
                                   Screen::toPixelsY(rect_.height - frameHeight_)});
}

} // namespace forms
