/*
 * Holds each control's rectangle in twips and carries every change of it to pixels, the widget and
 * the container, in that order. The setters store first, apply next and report last, so an
 * observer sees the new state. A control registers with its owner when built and signs off when
 * destroyed.
 */
#include "Control.h"

#include "Application.h"
#include "Screen.h"

#include <QVariant>
#include <QWidget>

namespace forms {

Control::Control(Control* container, std::string name, ControlOwner* owner)
    : name_(std::move(name))
    , container_(container)
    , owner_(owner ? owner : &container->owner())
{
    // Without an explicit owner the container must not be null, since its owner is taken over. A
    // form passes itself and is not registered.
    if (!owner)
        owner_->addControl(this);
}

Control::~Control()
{
    // The container and owner must still be alive here, and the derived part of this control is
    // already gone.
    if (container_) {
        container_->childRemoved(*this);
        owner_->removeControl(this);
    }
    // Children are destroyed before their container, so each control takes
    // its own widget with it.
    delete widget_;
}

namespace {
constexpr const char* ControlProperty = "forms.control";
}

Control* Control::of(const QWidget* widget)
{
    // The nearest marked ancestor wins, starting with the widget itself.
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(ControlProperty);
        if (value.isValid())
            return static_cast<Control*>(value.value<void*>());
    }
    return nullptr;
}

void Control::attach(QWidget* widget)
{
    widget_ = widget;
    widget->setProperty(ControlProperty, QVariant::fromValue<void*>(this));
    if (container_ && container_->nativeWidget())
        widget->setParent(container_->nativeWidget());
    // Qt hides a widget when its parent is set, so visibility has to be applied after that.
    widget->setVisible(visible_);
    applyGeometry();
}

bool Control::acceptsEvents() const { return owner_ && owner_->isLoaded(); }

void Control::applyGeometry()
{
    pixels_ = PixelRect{Screen::toPixelsX(rect_.left), Screen::toPixelsY(rect_.top), Screen::toPixelsX(rect_.width),
                        Screen::toPixelsY(rect_.height)};
    placeWidget();
    if (widget_)
        notifyContainer();
}

void Control::placeWidget()
{
    if (widget_)
        widget_->setGeometry(pixels_.left, pixels_.top, pixels_.width, pixels_.height);
}

void Control::childChanged(Control&) {}

void Control::childRemoved(Control&) {}

void Control::notifyContainer()
{
    if (container_)
        container_->childChanged(*this);
}

void Control::setLeft(double left)
{
    rect_.left = left;
    applyGeometry();
    report(Property::Left, left);
}

void Control::setTop(double top)
{
    rect_.top = top;
    applyGeometry();
    report(Property::Top, top);
}

void Control::setWidth(double width)
{
    rect_.width = width;
    applyGeometry();
    report(Property::Width, width);
}

void Control::setHeight(double height)
{
    rect_.height = height;
    applyGeometry();
    report(Property::Height, height);
}

void Control::setRect(const Rect& rect)
{
    rect_ = rect;
    // Unlike the single setters, this reports nothing to the observer and notes no activity.
    applyGeometry();
}

void Control::setVisible(bool visible)
{
    visible_ = visible;
    if (widget_)
        widget_->setVisible(visible);
    notifyContainer();
    report(Property::Visible, visible ? 1 : 0);
}

void Control::report(Property property, double number, const std::string& text) const
{
    if (!Application::exists())
        return;
    Application& app = Application::current();
    // Activity is noted even without an observer, and even if the value set equals the old one.
    app.noteActivity(Application::ChangeKey());
    if (ControlObserver* observer = app.observer(Application::ChangeKey()))
        observer->changed(ControlChange{app.now(), name_, property, number, text});
}

} // namespace forms
