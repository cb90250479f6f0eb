#pragma once

#include "ControlObserver.h"
#include "ControlOwner.h"
#include "ImageLook.h"
#include "LabelLook.h"
#include "Rect.h"

#include <memory>
#include <string>
#include <variant>

class QWidget;

namespace forms {

// What every visible control has: a name, a rectangle in twips relative to its
// container, visibility and a place in the focus order. The rectangle is kept
// in twips as the program set it (half twips included) and drawn at whole pixels.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }

    double Left() const { return rect_.left; }
    double Top() const { return rect_.top; }
    double Width() const { return rect_.width; }
    double Height() const { return rect_.height; }
    // The rectangle in whole pixels, where the control is drawn: converted
    // from the twips once at every change of the rectangle, so that the
    // widget and the container's drawing take the same pixels unconverted.
    const PixelRect& pixelRect() const { return pixels_; }
    virtual void setLeft(double left);
    virtual void setTop(double top);
    virtual void setWidth(double width);
    virtual void setHeight(double height);
    void setRect(const Rect& rect);

    bool Visible() const { return visible_; }
    virtual void setVisible(bool visible);

    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }

    // The form this control lives on (a form is its own), and the control
    // that holds it (none for a form).
    ControlOwner& owner() const { return *owner_; }
    Control* container() const { return container_; }

    // The Qt widget behind the control, for the run time and for tests that
    // drive it as a person would. Program code never needs it.
    QWidget* nativeWidget() const { return widget_; }

    // Whether events for this control may still be delivered: it exists and
    // its form has not been unloaded.
    bool acceptsEvents() const;
    std::weak_ptr<const bool> lifeToken() const { return alive_; }

    // The control a widget belongs to (a widget inside a control's widget
    // belongs to that control), or nullptr.
    static Control* of(const QWidget* widget);

    // A container that shows its children itself (on the X server) follows
    // every change of one of them, and lets go of one that is destroyed.
    virtual void childChanged(Control& child);
    virtual void childRemoved(Control& child);
    // The look that a container's drawing needs to know of this control,
    // for a kind of control whose look the container can draw; other kinds
    // have none.
    using DrawnLook = std::variant<std::monostate, const ImageLook*, const LabelLook*>;
    virtual DrawnLook drawnLook() const { return {}; }

    // A control that acts on Escape anywhere on its form (a visible Cancel
    // button) says so, and acts when it is its turn.
    virtual bool cancelsOnEscape() const { return false; }
    virtual void escape() {}

protected:
    // A form passes nullptr and itself.
    Control(Control* container, std::string name, ControlOwner* owner = nullptr);

    // Takes the widget that shows this control; it is parented to the container's.
    void attach(QWidget* widget);
    // Every change of the rectangle ends here: it is converted to pixels,
    // the widget goes there and the container is told.
    void applyGeometry();
    // Puts the widget where the control is drawn.
    virtual void placeWidget();
    void report(Property property, double number, const std::string& text = {}) const;
    // Tells the container that this control's place, visibility or look changed.
    void notifyContainer();

    Rect rect_;
    bool visible_ = true;

private:
    std::string name_;
    Control* container_ = nullptr;
    ControlOwner* owner_ = nullptr;
    QWidget* widget_ = nullptr;
    PixelRect pixels_;
    int tabIndex_ = 0;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace forms
